// The shell's web views offscreen against loopback pages: the web window's
// delayed navigation, loading state and title-following tab caption, page
// commands reaching the owner, the tabbed web page with its back and
// refresh bar, the ranking page and the status bar's hidden view.
#include "include/IPagelensView.h"
#include "shell/DlgPagelens.h"
#include "widgets/ShellMessages.h"
#include "shell/TabPagelensView.h"
#include "shell/ServiceChat.h"
#include "widgets/WndPagelens.h"
#include "widgets/WndTabBar.h"
#include "shell/WqStateBar.h"
#include "tests/common/LoopbackHttpServer.h"
#include "tests/common/TestProgramDir.h"
#include "tests/platform/ui/UiTestSupport.h"
#include "tests/sim/WqsimFixture.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWebEngineView>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// The engine takes its schemes only before the application object exists.
[[maybe_unused]] const bool g_schemes = (RegisterPagelensSchemes(), true);

constexpr int kLoadMs = 30000;

LoopbackResponse Serve(const LoopbackRequest& req)
{
    LoopbackResponse res;
    res.headers.push_back("Content-Type: text/html; charset=utf-8");
    if (req.path == "/titled.html") {
        res.body = "<html><head><title>\xE8\xB4\xA6\xE5\x8D\x95\xE9\xA1\xB5</title></head><body>titled</body></html>";
    } else if (req.path == "/command.html") {
        res.body = "<html><head><title>Command</title></head><body><script>"
                   "setTimeout(function(){ location.href = 'wqprotocol://playorder?id=42'; }, 100);"
                   "</script></body></html>";
    } else if (req.path == "/a.html" || req.path == "/b.html" || req.path == "/kvo/nuvora/nuvora.html" ||
               req.path == "/relogin") {
        res.body = "<html><head><title>" + req.path + "</title></head><body>page</body></html>";
    } else {
        res.status = 404;
        res.body = "<html><head><title>Missing</title></head></html>";
    }
    return res;
}

// One server for the whole program, never destroyed: the engine keeps its
// connections open for as long as it lives.
LoopbackHttpServer& Server()
{
    static LoopbackHttpServer* server = new LoopbackHttpServer(Serve);
    return *server;
}

int Requests(const std::string& path)
{
    const auto all = Server().requests();
    return static_cast<int>(std::count_if(all.begin(), all.end(), [&](const auto& r) { return r.path == path; }));
}

class CommandSink : public IBrowserNotify {
public:
    std::vector<std::string> commands;
    void OnDocumentComplete() override {}
    void OnProtocolCommand(const char* url) override { commands.emplace_back(url); }
    void OnBeforeNavigate(const char*) override {}
    void OnTitleChange(const char*) override {}
};

QWebEngineView* EngineOf(const CWnd* wnd)
{
    return uitest::WidgetOf(wnd)->findChild<QWebEngineView*>();
}

class WebViews : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(host.CreateEx(0, nullptr, "host", WS_POPUP | WS_VISIBLE, CRect(0, 0, 800, 600), nullptr, 0));
    }
    void TearDown() override
    {
        host.DestroyWindow();
        uitest::Pump(20);
    }
    CString Url(const std::string& path) { return (Server().base() + path).c_str(); }

    TestProgramDir dir;
    CWnd host;
};

TEST_F(WebViews, NavigatesLaterShowsThePageAndItsTabFollowsTheTitle)
{
    CWndTabBar tabs;
    ASSERT_TRUE(tabs.Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 800, 24), &host, 1));
    tabs.AddTab("首页");
    tabs.AddTab("网页");
    CWndPagelens view;
    view.m_pTabBar = &tabs;
    view.m_nTabIndex = 1;
    ASSERT_TRUE(view.Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 24, 800, 600), &host, 101));
    ASSERT_NE(view.GetView(), nullptr);
    EXPECT_TRUE(view.m_bLoading);
    view.Navigate(Url("/titled.html"));
    QWebEngineView* engine = EngineOf(&view);
    ASSERT_NE(engine, nullptr);
    EXPECT_TRUE(engine->url().isEmpty()) << "the address is loaded only 50 ms later";
    EXPECT_FALSE(engine->isVisible());

    ASSERT_TRUE(uitest::PumpUntil([&] { return tabs.GetTabCaption(1) == CString("账单页"); }, kLoadMs));
    EXPECT_EQ(tabs.GetTabCaption(0), CString("首页"));
    ASSERT_TRUE(uitest::PumpUntil([&] { return !view.m_bLoading; }, kLoadMs));
    EXPECT_TRUE(engine->isVisible());
    EXPECT_EQ(engine->size(), QSize(800, 576));

    view.DestroyWindow();
    EXPECT_EQ(view.GetView(), nullptr);
}

TEST_F(WebViews, TitleChangesOnlyRenameAnExistingTabWithARealTitle)
{
    CWndTabBar tabs;
    ASSERT_TRUE(tabs.Create(nullptr, "", WS_CHILD, CRect(0, 0, 800, 24), &host, 1));
    tabs.AddTab("原标题");
    CWndPagelens view;
    struct Case {
        CWndTabBar* bar;
        int index;
        const char* utf8Title;
        const char* caption;
    } cases[] = {
        {&tabs, 0, nullptr, "原标题"},
        {&tabs, 0, "Nuvora", "原标题"},
        {&tabs, 3, "Other", "原标题"},
        {nullptr, 0, "Other", "原标题"},
        {&tabs, 0, "nuvora", "nuvora"},
        {&tabs, 0, "\xE8\xA1\x8C\xE6\x83\x85", "行情"},
    };
    for (const Case& c : cases) {
        view.m_pTabBar = c.bar;
        view.m_nTabIndex = c.index;
        view.OnTitleChange(c.utf8Title);
        EXPECT_EQ(tabs.GetTabCaption(0), CString(c.caption)) << (c.utf8Title ? c.utf8Title : "(null)");
    }
}

TEST_F(WebViews, PageCommandsReachTheOwnerOnly)
{
    CommandSink sink;
    CWndPagelens owned;
    owned.m_pSink = &sink;
    ASSERT_TRUE(owned.Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 400, 600), &host, 101));
    owned.Navigate(Url("/command.html"));
    ASSERT_TRUE(uitest::PumpUntil([&] { return !sink.commands.empty(); }, kLoadMs));
    EXPECT_EQ(sink.commands.front(), "wqprotocol://playorder?id=42");
    EXPECT_TRUE(EngineOf(&owned)->url().path() == "/command.html") << "the page stays";

    // An address given before creation loads once the window exists.
    CommandSink early;
    CWndPagelens before;
    before.m_pSink = &early;
    before.Navigate(Url("/command.html"));
    ASSERT_TRUE(before.Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(400, 0, 800, 600), &host, 102));
    ASSERT_TRUE(uitest::PumpUntil([&] { return !early.commands.empty(); }, kLoadMs));

    // Ordinary navigations are no commands; without an owner nothing goes anywhere.
    owned.OnBeforeNavigate("http://127.0.0.1/a.html");
    EXPECT_EQ(sink.commands.size(), 1u);
    CWndPagelens orphan;
    orphan.OnBeforeNavigate("wqprotocol://playorder?id=1");
}

TEST_F(WebViews, TabbedPageGoesBackRefreshesAndClosesTabs)
{
    CTabPagelensView page;
    ASSERT_TRUE(page.Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 800, 600), &host, 1001));
    page.OpenTab("甲", Url("/a.html"));
    ASSERT_EQ(page.m_views.size(), 1u);
    CWndPagelens* first = page.m_views[0];
    ASSERT_TRUE(uitest::PumpUntil([&] { return !first->m_bLoading; }, kLoadMs));
    first->Navigate(Url("/b.html"));
    QWebEngineView* engine = EngineOf(first);
    ASSERT_TRUE(uitest::PumpUntil([&] { return engine->url().path() == "/b.html" && engine->title() == "/b.html"; },
                                  kLoadMs));

    page.SendMessage(UM_TOOLBAR_CLICK, reinterpret_cast<WPARAM>(&page.m_toolbar), ID_PAGELENS_BACK);
    ASSERT_TRUE(uitest::PumpUntil([&] { return engine->url().path() == "/a.html"; }, kLoadMs));
    const int before = Requests("/a.html");
    page.SendMessage(UM_TOOLBAR_CLICK, reinterpret_cast<WPARAM>(&page.m_toolbar), ID_PAGELENS_REFRESH);
    ASSERT_TRUE(uitest::PumpUntil([&] { return Requests("/a.html") > before; }, kLoadMs));

    // A second tab becomes current; its caption stays what it was opened with.
    page.OpenTab("乙", Url("/titled.html"));
    ASSERT_EQ(page.m_views.size(), 2u);
    EXPECT_EQ(page.m_tabBar.GetCurrentTab(), 1);
    EXPECT_FALSE(first->IsWindowVisible());
    EXPECT_TRUE(page.m_views[1]->IsWindowVisible());
    EXPECT_EQ(CRect(0, 54, 800, 600), [&] {
        CRect rc;
        page.m_views[1]->GetWindowRect(&rc);
        page.ScreenToClient(&rc);
        return rc;
    }());

    // Closing the current tab shows the one that takes its place at once.
    page.OnTabClose(1);
    ASSERT_EQ(page.m_views.size(), 1u);
    EXPECT_EQ(page.m_tabBar.GetTabCount(), 1);
    EXPECT_TRUE(first->IsWindowVisible());
    EXPECT_EQ(page.m_tabBar.GetTabCaption(0), CString("甲"));
    page.OnTabClose(5);
    page.OnTabClose(0);
    EXPECT_TRUE(page.m_views.empty());
    EXPECT_EQ(page.m_tabBar.GetTabCount(), 0);
    // An empty page ignores its toolbar.
    page.SendMessage(UM_TOOLBAR_CLICK, reinterpret_cast<WPARAM>(&page.m_toolbar), ID_PAGELENS_BACK);
}

TEST_F(WebViews, RankingPageOpensItsTabOnceShown)
{
    WriteIniFile(dir.path() + "/config/login.ini", {{"IP", {{"webip", Server().hostPort()}}}});
    // Made as the main view makes it: hidden.
    auto* page = new CBangdanVeiw;
    ASSERT_TRUE(page->Create(nullptr, "", WS_CHILD, CRect(0, 0, 0, 0), &host, 1001));
    EXPECT_FALSE(page->IsWindowVisible());

    // The main view shows a page before telling it so; a page's web view
    // starts the engine only once it can be seen.
    const int before = Requests("/kvo/nuvora/nuvora.html");
    page->ShowWindow(SW_SHOW);
    page->OnPageShow();
    page->OnPageShow();
    ASSERT_EQ(page->m_views.size(), 1u);
    EXPECT_EQ(page->m_tabBar.GetTabCaption(0), CString("业绩榜单"));
    ASSERT_TRUE(uitest::PumpUntil([&] { return Requests("/kvo/nuvora/nuvora.html") > before; }, kLoadMs));
    EXPECT_TRUE(EngineOf(page->m_views[0])->url().fragment() == "/ranklist");
    page->DestroyWindow();
    delete page;
}

TEST_F(WebViews, WebDialogOpensOnceAndKeepsItsKeysForThePage)
{
    ShowWebDialog("在线客服", Url("/a.html"));
    CDlgPagelens& dialog = CDlgPagelens::Instance();
    ASSERT_TRUE(dialog.GetSafeHwnd());
    EXPECT_TRUE(dialog.IsWindowVisible());
    CRect rc;
    dialog.GetWindowRect(&rc);
    // 1024x768, cut only where the screen's work area is smaller.
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_EQ(rc.Size(), CSize(std::min(1024, area.width()), std::min(768, area.height())));
    CString title;
    dialog.GetWindowText(title);
    EXPECT_EQ(title, CString("在线客服"));
    // The view was made before the dialog showed: it starts once it is seen.
    QWebEngineView* engine = nullptr;
    ASSERT_TRUE(uitest::PumpUntil(
        [&] { return (engine = EngineOf(&dialog.m_view)) && engine->url().path() == "/a.html"; }, kLoadMs));

    // Enter and Escape belong to the page, not to the dialog.
    MSG key{};
    key.hwnd = dialog.m_view.GetSafeHwnd();
    key.message = WM_KEYDOWN;
    key.wParam = VK_ESCAPE;
    EXPECT_FALSE(dialog.PreTranslateMessage(&key));
    EXPECT_TRUE(dialog.IsWindowVisible());

    const HWND first = dialog.GetSafeHwnd();
    ShowWebDialog("其他", Url("/b.html"));
    EXPECT_EQ(dialog.GetSafeHwnd(), first);
    ASSERT_TRUE(uitest::PumpUntil([&] { return engine->url().path() == "/b.html"; }, kLoadMs));
    dialog.DestroyWindow();
}

TEST_F(WebViews, StatusBarReloginLoadsInItsHiddenView)
{
    CWqStateBar bar;
    ASSERT_TRUE(bar.Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 572, 800, 600), &host, 1003));
    ASSERT_TRUE(bar.m_webView.GetSafeHwnd());
    EXPECT_EQ(bar.m_webView.GetDlgCtrlID(), 201);
    // Its sink hears only that a page loaded (page commands are dropped).
    EXPECT_EQ(bar.m_webView.m_pSink, static_cast<IBrowserNotify*>(&bar.m_reloginSink));
    // A login waits for its relogin: the pages take it once that loaded.
    bar.m_watch->m_logins = 1;
    bar.m_watch->m_webReloginLoading = true;
    const int before = Requests("/relogin");
    const int hellos = Requests("/hello");
    bar.DefaultHooks().loadRelogin(Url("/relogin?token=t"));
    bar.DefaultHooks().loadRelogin(Url("/hello"));
    // No page is open: the session's first page waits for one, and it is
    // that first page that loads then.
    ASSERT_TRUE(uitest::PumpUntil([&] { return !bar.m_webView.m_bKeepAddress; }));
    EXPECT_EQ(Requests("/relogin"), before);
    CWndPagelens page;
    ASSERT_TRUE(page.Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 400, 500), &host, 102));
    ASSERT_TRUE(uitest::PumpUntil([&] { return Requests("/relogin") > before; }, kLoadMs));
    EXPECT_EQ(Requests("/hello"), hellos);
    EXPECT_FALSE(bar.m_webView.IsWindowVisible());
    EXPECT_TRUE(uitest::PumpUntil([&] { return bar.m_watch->WebLogins() == 1; }, kLoadMs))
        << "the loaded relogin did not reach the watch";
    page.DestroyWindow();
}

}  // namespace

// A hidden window's page (the session keeper of the status bar) does not
// start the browser engine; it loads as soon as a page opens that needs it.
TEST_F(WebViews, AHiddenWindowsPageWaitsForTheFirstVisiblePage)
{
    CommandSink hiddenSink;
    CWndPagelens hidden;
    hidden.m_pSink = &hiddenSink;
    ASSERT_TRUE(hidden.Create(nullptr, "", WS_CHILD, CRect(0, 0, 0, 0), &host, 101));
    hidden.Navigate(Url("/command.html"));
    // The address falls due (a timer): still hidden, the window waits.
    ASSERT_TRUE(uitest::PumpUntil([&] { return !hidden.m_bKeepAddress; }));
    EXPECT_EQ(hidden.GetView(), nullptr) << "no page needs the engine yet";
    EXPECT_EQ(EngineOf(&hidden), nullptr);

    CWndPagelens shown;
    ASSERT_TRUE(shown.Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 400, 600), &host, 102));
    ASSERT_TRUE(uitest::PumpUntil([&] { return hidden.GetView() != nullptr; }, kLoadMs));
    ASSERT_TRUE(uitest::PumpUntil([&] { return !hiddenSink.commands.empty(); }, kLoadMs));
    EXPECT_EQ(hiddenSink.commands.front(), "wqprotocol://playorder?id=42");

    // Once the engine runs, a hidden window navigates at once.
    hidden.Navigate(Url("/titled.html"));
    ASSERT_TRUE(uitest::PumpUntil([&] { return EngineOf(&hidden)->url().path() == "/titled.html"; }, kLoadMs));
    shown.DestroyWindow();
    hidden.DestroyWindow();
}

// A visible web window inside a page that is still hidden (a main-view page
// made at start-up) does not start the engine either; showing the page does.
TEST_F(WebViews, AViewInsideAHiddenPageStartsTheEngineWhenThePageShows)
{
    CWnd page;
    ASSERT_TRUE(page.CreateEx(0, nullptr, "", WS_CHILD, CRect(0, 0, 400, 600), &host, 103));
    CWndPagelens inner;
    ASSERT_TRUE(inner.Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 400, 600), &page, 104));
    inner.Navigate(Url("/a.html"));
    // The address falls due (a timer): the page still hidden, the window waits.
    ASSERT_TRUE(uitest::PumpUntil([&] { return !inner.m_bKeepAddress; }));
    EXPECT_EQ(inner.GetView(), nullptr) << "no page can be seen yet";

    page.ShowWindow(SW_SHOW);
    ASSERT_TRUE(uitest::PumpUntil([&] { return inner.GetView() != nullptr; }, kLoadMs));
    ASSERT_TRUE(uitest::PumpUntil([&] { return EngineOf(&inner) && EngineOf(&inner)->url().path() == "/a.html"; },
                                  kLoadMs));
    // The engine is not ended in the middle of its first load.
    ASSERT_TRUE(uitest::PumpUntil([&] { return !inner.m_bLoading; }, kLoadMs));
    inner.DestroyWindow();
    page.DestroyWindow();
}
