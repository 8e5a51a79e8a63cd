// The embedded view through its exported entry points, offscreen, against
// pages served on loopback: load and title events, page commands that leave
// the page where it is, and closing a view from inside its own notification.
#include "include/IPagelensView.h"
#include "platform/base/CodePage.h"
#include "platform/ui/Wnd.h"
#include "tests/common/LoopbackHttpServer.h"
#include "tests/platform/ui/UiTestSupport.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// The engine takes its schemes only before the application object exists,
// which the window-test environment makes when the tests start.
[[maybe_unused]] const bool g_schemes = (RegisterPagelensSchemes(), true);

constexpr int kLoadMs = 30000;

std::string U8(const char8_t* text)
{
    return reinterpret_cast<const char*>(text);
}

class RecordingSink : public IBrowserNotify {
public:
    int completes = 0;
    std::vector<std::string> navigations;
    std::vector<std::string> titles;
    std::vector<std::string> commands;
    std::function<void(const std::string&)> onNavigate;
    std::function<void()> onComplete;

    void OnDocumentComplete() override
    {
        ++completes;
        if (onComplete)
            onComplete();
    }
    void OnProtocolCommand(const char* url) override { commands.emplace_back(url); }
    void OnBeforeNavigate(const char* url) override
    {
        navigations.emplace_back(url);
        if (onNavigate)
            onNavigate(url);
    }
    void OnTitleChange(const char* title) override { titles.emplace_back(title); }

    bool Navigated(const std::string& part) const
    {
        for (const auto& n : navigations)
            if (n.find(part) != std::string::npos)
                return true;
        return false;
    }
};

// Pages of the tests; every page is UTF-8 as the operator's pages are.
LoopbackResponse Serve(const LoopbackRequest& req)
{
    LoopbackResponse res;
    res.headers.push_back("Content-Type: text/html; charset=utf-8");
    if (req.path == "/first.html") {
        // Sends a page command once loaded, then proves it is still running.
        res.body = U8(u8"<html><head><title>第一页</title></head><body>first<script>"
                      u8"window.stayed = 'yes';"
                      u8"setTimeout(function(){ location.href = 'wqprotocol://regok?username=%E5%BC%A0%E4%B8%89&code=a%26b'; "
                      u8"setTimeout(function(){ document.title = 'after ' + window.stayed; }, 300); }, 100);"
                      u8"</script></body></html>");
    } else if (req.path == "/second.html") {
        res.body = "<html><head><title>Second</title></head><body>second</body></html>";
    } else if (req.path == "/popup.html") {
        res.body = "<html><head><title>Popup</title></head><body><script>"
                   "setTimeout(function(){ window.open('wqprotocol://playorder?id=7'); }, 100);"
                   "setTimeout(function(){ window.open('/second.html', '_blank'); }, 400);"
                   "</script></body></html>";
    } else {
        res.status = 404;
        res.body = "<html><head><title>Missing</title></head></html>";
    }
    return res;
}

// One server for the whole program, never destroyed: the engine keeps idle
// and speculative connections open for as long as it lives, and the server
// would wait for them forever when it stops.
LoopbackHttpServer& Server()
{
    static LoopbackHttpServer* server = new LoopbackHttpServer(Serve);
    return *server;
}

class PagelensTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(host.CreateEx(0, nullptr, "host", WS_POPUP | WS_VISIBLE, CRect(0, 0, 640, 480), nullptr, 0));
        view = DLL_CreatePagelens();
        ASSERT_NE(view, nullptr);
    }

    void TearDown() override
    {
        if (view) {
            view->CloseView();
            DLL_DeletePagelens(view);
        }
        host.DestroyWindow();
        uitest::Pump(20);
    }

    void Open(const std::string& path)
    {
        view->CreateView(host.m_hWnd, RECT{0, 54, 640, 480}, &sink);
        Go(path);
    }

    void Go(const std::string& path) { GoTo(server.base() + path); }

    void GoTo(const std::string& address)
    {
        const std::u16string url = GbkToUtf16(address);
        view->Navigate(url.c_str());
    }

    QWebEngineView* Engine() { return uitest::WidgetOf(&host)->findChild<QWebEngineView*>(); }

    LoopbackHttpServer& server = Server();
    CWnd host;
    IPagelensView* view = nullptr;
    RecordingSink sink;
};

} // namespace

TEST_F(PagelensTest, LoadsHiddenReportsTitleAndCompletionThenShows)
{
    Open("/second.html");
    QWebEngineView* engine = Engine();
    ASSERT_NE(engine, nullptr);
    EXPECT_FALSE(engine->isVisible());
    EXPECT_EQ(engine->geometry(), QRect(0, 54, 640, 426));

    ASSERT_TRUE(uitest::PumpUntil([&] { return sink.completes > 0 && !sink.titles.empty(); }, kLoadMs));
    EXPECT_EQ(sink.titles.back(), "Second");
    EXPECT_TRUE(sink.Navigated("/second.html"));
    EXPECT_FALSE(engine->isVisible());

    view->Show(1);
    view->Resize(300, 200);
    EXPECT_TRUE(engine->isVisible());
    EXPECT_EQ(engine->geometry(), QRect(0, 54, 300, 200));
}

// The page's right-click menu speaks the program's language: its commands
// as the web engine's translation that the system installs has them, no
// word of English among them.
TEST_F(PagelensTest, ThePagesRightClickMenuSpeaksChinese)
{
    Open("/second.html");
    QWebEngineView* engine = Engine();
    ASSERT_NE(engine, nullptr);
    ASSERT_TRUE(uitest::PumpUntil([&] { return sink.completes > 0; }, kLoadMs));
    const QWebEnginePage::WebAction commands[] = {QWebEnginePage::Back, QWebEnginePage::Forward,
                                                  QWebEnginePage::Reload, QWebEnginePage::SavePage,
                                                  QWebEnginePage::ViewSource};
    const QRegularExpression english(QStringLiteral("[A-Za-z]{3,}"));
    for (const QWebEnginePage::WebAction command : commands) {
        const QString text = engine->pageAction(command)->text();
        EXPECT_FALSE(text.isEmpty()) << "command " << command;
        EXPECT_FALSE(english.match(text).hasMatch()) << text.toStdString();
    }
    EXPECT_EQ(engine->pageAction(QWebEnginePage::Back)->text(), QString::fromUtf16(u"后退"));
}

TEST_F(PagelensTest, PageCommandIsReportedAndThePageStays)
{
    Open("/first.html");
    ASSERT_TRUE(uitest::PumpUntil([&] { return !sink.titles.empty() && sink.titles.back().rfind("after", 0) == 0; },
                                  kLoadMs));
    // The script went on running in the same document: the command did not
    // replace the page.
    EXPECT_EQ(sink.titles.back(), "after yes");
    EXPECT_NE(std::find(sink.titles.begin(), sink.titles.end(), U8(u8"第一页")), sink.titles.end());
    EXPECT_EQ(sink.completes, 1);
    EXPECT_TRUE(Engine()->url().path() == "/first.html");

    // The command arrives as the program's own text: Chinese decoded to GBK,
    // an escaped delimiter left escaped so that the query splits right.
    const std::string expected = "wqprotocol://regok?username=张三&code=a%26b";
    ASSERT_TRUE(sink.Navigated("wqprotocol:"));
    EXPECT_TRUE(sink.Navigated(expected)) << sink.navigations.back();
    // Commands are routed by the window that owns the view, not the view.
    EXPECT_TRUE(sink.commands.empty());
    // No request for the command ever reached a server.
    for (const auto& r : server.requests())
        EXPECT_EQ(r.target.find("regok"), std::string::npos);
}

TEST_F(PagelensTest, WindowsThePageOpensCarryCommandsOrOpenInTheView)
{
    Open("/popup.html");
    ASSERT_TRUE(uitest::PumpUntil([&] { return sink.Navigated("wqprotocol://playorder?id=7"); }, kLoadMs));
    EXPECT_TRUE(Engine()->url().path() == "/popup.html");
    // An ordinary address opened as a new window loads in this view.
    ASSERT_TRUE(uitest::PumpUntil([&] { return !sink.titles.empty() && sink.titles.back() == "Second"; }, kLoadMs));
    EXPECT_TRUE(Engine()->url().path() == "/second.html");
}

TEST_F(PagelensTest, FailedLoadStillCompletesAndHistoryGoesBack)
{
    // Nothing listens on a port that was just free.
    std::string closed;
    {
        LoopbackHttpServer gone{Serve};
        closed = gone.base() + "/gone.html";
    }
    view->CreateView(host.m_hWnd, RECT{0, 54, 640, 480}, &sink);
    GoTo(closed);
    ASSERT_TRUE(uitest::PumpUntil([&] { return sink.completes == 1; }, kLoadMs));
    Go("/missing.html");
    ASSERT_TRUE(uitest::PumpUntil([&] { return sink.completes == 2; }, kLoadMs));
    Go("/second.html");
    ASSERT_TRUE(uitest::PumpUntil([&] { return sink.completes == 3; }, kLoadMs));
    EXPECT_TRUE(view->CanGoBack());
    EXPECT_FALSE(view->CanGoForward());

    sink.navigations.clear();
    view->GoBack();
    ASSERT_TRUE(uitest::PumpUntil([&] { return sink.completes == 4; }, kLoadMs));
    EXPECT_TRUE(Engine()->url().path() == "/missing.html");
    EXPECT_TRUE(sink.Navigated("/missing.html"));
    EXPECT_TRUE(view->CanGoForward());
}

TEST_F(PagelensTest, SinkMayCloseAndDeleteTheViewFromItsNotification)
{
    sink.onNavigate = [this](const std::string& url) {
        if (url.find("wqprotocol:") == 0 && view) {
            view->CloseView();
            DLL_DeletePagelens(view);
            view = nullptr;
        }
    };
    Open("/first.html");
    ASSERT_TRUE(uitest::PumpUntil([&] { return view == nullptr; }, kLoadMs));
    const std::size_t titles = sink.titles.size();
    uitest::Pump(600);
    // Nothing is told after the close, not even the page's later title.
    EXPECT_EQ(sink.titles.size(), titles);
    EXPECT_EQ(Engine(), nullptr);
}

TEST_F(PagelensTest, SinkMayDeleteTheViewWhenThePageCompletes)
{
    sink.onComplete = [this] {
        view->CloseView();
        DLL_DeletePagelens(view);
        view = nullptr;
    };
    Open("/second.html");
    ASSERT_TRUE(uitest::PumpUntil([&] { return view == nullptr; }, kLoadMs));
    uitest::Pump(200);
    EXPECT_EQ(sink.completes, 1);
}

TEST_F(PagelensTest, ParentDestroyedBeforeTheViewCloses)
{
    Open("/second.html");
    ASSERT_TRUE(uitest::PumpUntil([&] { return sink.completes > 0; }, kLoadMs));
    host.DestroyWindow();
    // The window's widget, and the view with it, goes at the next turn of
    // the event loop.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Every operation on the orphaned view does nothing.
    view->SetBackColor(RGB(1, 2, 3));
    view->Refresh();
    view->Show(1);
    EXPECT_FALSE(view->CanGoBack());
    Go("/first.html");
    uitest::Pump(300);
    EXPECT_FALSE(sink.Navigated("/first.html"));
    // The view can be placed again in a new window.
    CWnd other;
    ASSERT_TRUE(other.CreateEx(0, nullptr, "other", WS_POPUP | WS_VISIBLE, CRect(0, 0, 200, 100), nullptr, 0));
    view->CreateView(other.m_hWnd, RECT{0, 0, 200, 100}, &sink);
    Go("/first.html");
    ASSERT_TRUE(uitest::PumpUntil([&] { return sink.Navigated("/first.html"); }, kLoadMs));
    view->CloseView();
    other.DestroyWindow();
}

TEST(PagelensUnplaced, OperationsWithoutAWindowDoNothing)
{
    IPagelensView* view = DLL_CreatePagelens();
    const std::u16string url = u"http://127.0.0.1:1/";
    view->Navigate(url.c_str());
    view->GoBack();
    view->Refresh();
    view->Show(1);
    view->Resize(10, 10);
    view->SetBackColor(RGB(24, 31, 41));
    view->SetViewFocus();
    EXPECT_FALSE(view->CanGoBack());
    RecordingSink sink;
    view->CreateView(nullptr, RECT{0, 0, 10, 10}, &sink);
    view->Navigate(url.c_str());
    uitest::Pump(50);
    EXPECT_TRUE(sink.navigations.empty());
    DLL_DeletePagelens(view);
    DLL_DeletePagelens(nullptr);
}
