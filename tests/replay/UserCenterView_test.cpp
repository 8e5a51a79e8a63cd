// The user centre's tabs: web tabs from the menu buttons, the bill replay
// tab, the toolbar and the page events, with scripted web and replay windows.
#include "replay/UserCenterView.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/ui/Screenshot.h"

#include "platform/base/CTime.h"
#include "platform/ui/Dialog.h"
#include "replay/ReplayResources.h"
#include "widgets/ShellMessages.h"
#include "tests/common/LoopbackHttpServer.h"
#include "tests/common/TestProgramDir.h"
#include "tests/platform/ui/UiTestSupport.h"
#include "tests/replay/AccountPageSettled.h"
#include "tests/replay/ReplayFakes.h"
#include "tests/platform/ui/ReviewPicture.h"

namespace {

// Stands in for the bill replay window. It keeps the cards it is given with their last flags,
// whether its tab is shown, how often it was hidden and the last grid, so tests can read what the
// view forwarded.
struct FakeReplayWindow : IBillReplayTab {
    FakeReplayWindow(CWnd* parent, UINT id, CloseReplayTabFn close) : close(std::move(close))
    {
        window.Create(AfxRegisterWndClass(0), "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 10, 10), parent, id);
    }
    CWnd* Window() override { return &window; }
    void ClearCards() override { cards.clear(); }
    void AddCard(TradeDetail* trade, bool last) override { cards.emplace_back(trade, last); }
    void OnTabShown(bool shown) override
    {
        notesVisible = shown;
        // Each hide counts as one pause; showing adds nothing.
        pauses += shown ? 0 : 1;
    }
    void OnSplitLayout(int rows, int cols) override { grid = {rows, cols}; }
    CloseReplayTabFn close;
    CWnd window;
    std::vector<std::pair<TradeDetail*, bool>> cards;
    bool notesVisible = false;
    int pauses = 0;
    std::pair<int, int> grid;
};

// Web tabs become plain child windows, and each url used is recorded. The map from window to tab
// index answers IsWebTab and is what SetWebTabIndex keeps current. No toolbar window is made.
struct FakeParts : IUserCenterParts {
    std::unique_ptr<CWnd> CreateWebTab(CWnd* parent, UINT id, IBrowserNotify*, const CString& url, CWndTabBar*,
                                       int index) override
    {
        auto web = std::make_unique<CWnd>();
        web->Create(AfxRegisterWndClass(0), "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 10, 10), parent, id);
        urls.push_back(url);
        webTabs.push_back(web.get());
        indexes[web.get()] = index;
        return web;
    }
    bool IsWebTab(CWnd* window) override { return indexes.count(window) != 0; }
    void SetWebTabIndex(CWnd* window, int index) override { indexes[window] = index; }
    void GoBack(CWnd* window) override { backs.push_back(window); }
    void Reload(CWnd* window) override { reloads.push_back(window); }
    std::unique_ptr<CWnd> CreateToolbar(CWnd*, UINT) override { return nullptr; }
    std::vector<CString> urls;
    std::vector<CWnd*> webTabs;
    std::map<CWnd*, int> indexes;
    std::vector<CWnd*> backs, reloads;
    // Filled by the replay factory set in SetUp: the newest window and how many have been made.
    FakeReplayWindow* lastReplay = nullptr;
    int replayWindows = 0;
};

class UserCenterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Web pages point at the loopback server, so the account page's requests get its fixed
        // body.
        fakes.web.baseUrl = server.base().c_str();
        SetUserCenterParts(&parts);
        // Each request for a bill replay tab makes a FakeReplayWindow and notes it in parts, which
        // lets a test tell a reopened tab from the first one.
        GetBillReplayTabFactory() = [this](CWnd* parent, UINT id, CloseReplayTabFn close) -> IBillReplayTab* {
            parts.lastReplay = new FakeReplayWindow(parent, id, std::move(close));
            ++parts.replayWindows;
            return parts.lastReplay;
        };
        EnsureReplayResources();
        namespace fs = std::filesystem;
        // The user centre icons are copied into the test's program directory before the view is
        // created.
        fs::create_directories(dir.path() + "/icon");
        fs::copy(fs::path(WQ_ASSETS_DIR) / "icon" / "usercenter", dir.path() + "/icon/usercenter");
        ASSERT_TRUE(parent.Create(IDD_GJ_FILTER, nullptr));
        parent.MoveWindow(0, 0, 1280, 860, FALSE);
        parent.ShowWindow(SW_SHOW);
        // The view fills the 1280 by 860 parent. SetUp then waits until the account page is no
        // longer busy and has settled, so each test starts from a quiet page.
        ASSERT_TRUE(view.CreateView(&parent, CRect(0, 0, 1280, 860), 1002));
        ASSERT_TRUE(uitest::PumpUntil([&] { return !view.AccountPage()->m_busy; }));
        ASSERT_TRUE(AccountPageSettled(*view.AccountPage()));
    }
    void TearDown() override
    {
        // The view goes before its parent. The registrations are cleared because parts and the
        // factory's captured this end with the fixture.
        view.DestroyWindow();
        parent.DestroyWindow();
        SetUserCenterParts(nullptr);
        GetBillReplayTabFactory() = nullptr;
    }
    void ClickMenu(int i)
    {
        // Clicks the centre of menu button i, as a mouse would.
        uitest::Click(&view, QPoint(view.m_menuButtons[i].CenterPoint().x, view.m_menuButtons[i].CenterPoint().y));
    }

    TestProgramDir dir;
    // The replay fakes run at a fixed time.
    ScopedReplayFakes fakes{CTime(2018, 9, 10, 10, 0, 0).GetTime()};
    // No answer the page could read: it stays empty, with nothing to ask
    // again (a refusal would be told and asked again).
    LoopbackHttpServer server{[](const LoopbackRequest&) {
        LoopbackResponse r;
        r.body = "no reply";
        return r;
    }};
    FakeParts parts;
    CDialog parent{IDD_GJ_FILTER};
    CUserCenterView view;
};

} // namespace

TEST_F(UserCenterTest, MenuButtonsOpenWebTabsOnceAndTheColumnShowsOnlyOnTheAccountTab)
{
    EXPECT_EQ(view.TabBar().GetTabCaption(0), CString("个人中心"));
    EXPECT_EQ(view.m_column.Width(), 320);
    // The account tab, with its 320-wide column, is saved and compared with a reference picture.
    std::filesystem::create_directories(WQ_SCREENS_DIR);
    EXPECT_TRUE(SaveWindowPng(view.GetSafeHwnd(), WQ_SCREENS_DIR "/user_centre.png"));
    uitest::ExpectReferencePicture(WQ_SCREENS_DIR "/user_centre.png");
    ClickMenu(1);
    ASSERT_EQ(parts.urls.size(), 1u);
    EXPECT_EQ(parts.urls[0], CString(server.base().c_str()) + "/kvo/nuvora/nuvora.html#/member/myorder");
    EXPECT_EQ(view.GetCurrentTab(), 1);
    EXPECT_EQ(view.TabBar().GetTabCaption(1), CString("我的订单"));
    // On a web tab the column is hidden and the page takes the whole 1280 width.
    EXPECT_EQ(view.m_column.Width(), 0);
    CRect web;
    view.GetPage(1)->GetWindowRect(&web);
    EXPECT_EQ(web.Width(), 1280);
    // The same menu again selects the open tab.
    view.OnTabSelect(0);
    ClickMenu(1);
    EXPECT_EQ(parts.urls.size(), 1u);
    EXPECT_EQ(view.GetCurrentTab(), 1);
    // Toolbar on a web tab: back and reload the page.
    view.SendMessage(UM_TOOLBAR_CLICK, 0, 1001);
    view.SendMessage(UM_TOOLBAR_CLICK, 0, 1002);
    EXPECT_EQ(parts.backs, (std::vector<CWnd*>{view.GetPage(1)}));
    EXPECT_EQ(parts.reloads, (std::vector<CWnd*>{view.GetPage(1)}));
    // Choosing the page again returns to the account page.
    view.OnPageReselect();
    EXPECT_EQ(view.GetCurrentTab(), 0);
    // Closing keeps the remaining web tabs' indexes right.
    ClickMenu(0);
    view.OnTabSelect(0);
    ClickMenu(2);
    // The tabs are now the account page, menu 1, menu 0 and menu 2. Closing index 1 moves the last
    // tab from 3 to 2, and the fake sees that through SetWebTabIndex.
    EXPECT_EQ(view.GetPageCount(), 4);
    CWnd* last = view.GetPage(3);
    view.OnTabClose(1);
    EXPECT_EQ(view.GetPageCount(), 3);
    EXPECT_EQ(parts.indexes[last], 2);
    view.OnTabClose(0);
    EXPECT_EQ(view.GetPageCount(), 3) << "the account tab never closes";
}

TEST_F(UserCenterTest, BillReplayTabComesBackAfterClosingAndTheToolbarLeavesIt)
{
    TradeDetail a, b;
    // The third argument reaches the card as its last flag, so b's card is the one marked.
    view.AddBillTrade(&a, true, false);
    view.AddBillTrade(&b, false, true);
    ASSERT_NE(parts.lastReplay, nullptr);
    EXPECT_EQ(parts.lastReplay->cards.size(), 2u);
    EXPECT_TRUE(parts.lastReplay->cards[1].second);
    EXPECT_EQ(view.GetCurrentTab(), 0) << "adding trades does not select the tab";
    view.ShowBillReplayTab();
    EXPECT_EQ(view.GetCurrentTab(), 1);
    EXPECT_TRUE(parts.lastReplay->notesVisible);
    view.OnSplitLayout(2, 3);
    EXPECT_EQ(parts.lastReplay->grid, (std::pair<int, int>{2, 3}));
    // Refresh on the bill replay tab only goes back to the account tab.
    view.AccountPage()->m_needsRefresh = false;
    view.SendMessage(UM_TOOLBAR_CLICK, 0, 1002);
    EXPECT_EQ(view.GetCurrentTab(), 0);
    EXPECT_FALSE(view.AccountPage()->m_busy);
    EXPECT_GE(parts.lastReplay->pauses, 1);
    EXPECT_FALSE(parts.lastReplay->notesVisible);

    // The window closes its own tab through the host, after its call.
    parts.lastReplay->close(parts.lastReplay->Window());
    // The tab is still there when close returns; it is removed later, once the message loop is
    // pumped.
    EXPECT_NE(view.BillReplay(), nullptr);
    ASSERT_TRUE(uitest::PumpUntil([&] { return view.BillReplay() == nullptr; }));
    EXPECT_EQ(view.GetPageCount(), 1);
    view.ShowBillReplayTab();
    // The reopened tab gets a new window, the second one from the factory.
    EXPECT_EQ(parts.replayWindows, 2);
    EXPECT_EQ(view.TabBar().GetTabCaption(view.GetCurrentTab()), CString("账单回放"));
}

TEST_F(UserCenterTest, OnlyARefreshCommandMarksTheAccountPageForReloading)
{
    view.AccountPage()->m_needsRefresh = false;
    // Only the refresh command sets m_needsRefresh; a playorder command leaves it as it was.
    view.OnProtocolCommand("wqprotocol://playorder?id=3");
    EXPECT_FALSE(view.AccountPage()->m_needsRefresh);
    view.OnProtocolCommand("wqprotocol://refresh");
    EXPECT_TRUE(view.AccountPage()->m_needsRefresh);
}
