// A bill the user starts and leaves at once for another page, before it
// begins: from the bill market (before its data came, or during its title
// card) and from the user centre (once its cards came, or during its title
// card). Back on its page, it plays from its title card at its first trade's
// lead-in, without a press of play, however long the user was away.
#include "tests/app/AppScenario.h"

#include <cstdint>

#include "replay/OrderMarketView.h"
#include "replay/UserCenterView.h"
#include "replay/WndOrderBackPlay.h"
#include "replay/WndUserPageMain.h"
#include "shell/ChildView.h"
#include "widgets/WndTabBar.h"

namespace {

class BillReplayUnseenStartScenario : public AppScenario {
protected:
    COrderMarketView& BillMarket() { return *dynamic_cast<COrderMarketView*>(MainView().m_pages[3].second); }
    CUserCenterView& UserCentre() { return *dynamic_cast<CUserCenterView*>(MainView().m_pages[1].second); }

    // The user clicks 行情报价 right away: the click reaches the main view
    // before anything the replay posted itself.
    void GoToTheQuotePage()
    {
        Click(&MainView(), MainView().m_rcTabs[0].CenterPoint());
        ASSERT_EQ(MainView().GetCurrentPage(), 0) << "the quote page did not come up";
    }
    void ComeBackTo(int page)
    {
        ClickPageTab(page);
        ASSERT_TRUE(WaitUntil([&] { return MainView().GetCurrentPage() == page; }));
    }

    // Seen again, the bill starts as if it had just come: its title card,
    // then its first trade's lead-in, playing.
    void ExpectItStartsFromItsTitleCard(CWndOrderBackPlay& replay)
    {
        ASSERT_TRUE(replay.IsWindowVisible()) << "the replay is not shown";
        ASSERT_FALSE(replay.Cards.empty());
        EXPECT_FALSE(replay.Paused) << "the bill waits for play (\"播放已暂停\")";
        EXPECT_NE(replay.TitleState, 0) << "the bill did not start from its title card";
        EXPECT_EQ(replay.Current, 0);
        const std::int64_t leadIn = replay.Cards.front()->Trades.front()->Time - 15;
        EXPECT_TRUE(WaitUntil([&] { return replay.TimeShown && replay.Time > leadIn; }, 120000))
            << "the bill did not play";
        EXPECT_FALSE(replay.Paused);
        EXPECT_EQ(replay.WindowStart, leadIn) << "the bill did not begin at its lead-in";
    }

    // Left during the title card it shows now; back once that card ended
    // out of sight.
    void LeaveDuringTheTitleCardAndComeBack(CWndOrderBackPlay& replay, int page)
    {
        GoToTheQuotePage();
        ASSERT_TRUE(WaitUntil([&] { return replay.TitleState == 0 && replay.TimeShown; }, 120000))
            << "the title card never ended";
        ComeBackTo(page);
    }
};

TEST_F(BillReplayUnseenStartScenario, ABillFromTheBillMarketLeftBeforeItBeganPlaysFromItsTitleCardOnceSeen)
{
    LoginAsDemo();
    COrderMarketView& market = BillMarket();
    ClickPageTab(3);
    ASSERT_TRUE(WaitUntil([&] {
        return market.m_pWebView &&
               RunPageScript(market.m_pWebView, "document.querySelectorAll('a[href^=\"wqprotocol://playorder\"]').length")
                       .toInt() > 0;
    })) << "the bill market page did not list bills";
    const QString replayFirstBill = "document.querySelector('a[href^=\"wqprotocol://playorder\"]').click(); true";

    // Before the data: the service holds the bill's reply back a while.
    Control("/_wqsim/fault?web.delay=2000");
    RunPageScript(market.m_pWebView, replayFirstBill);
    ASSERT_TRUE(WaitUntil([&] { return market.m_bLoading; })) << "the bill did not start loading";
    GoToTheQuotePage();
    CWndOrderBackPlay* replay = nullptr;
    ASSERT_TRUE(WaitUntil([&] {
        replay = market.m_tabs.size() == 2 ? dynamic_cast<CWndOrderBackPlay*>(market.m_tabs[1]) : nullptr;
        return replay && !market.m_bLoading && replay->BeginWhenSeen;
    }, 60000)) << "the bill did not load to wait until seen";
    Control("/_wqsim/fault?clear=1");
    EXPECT_TRUE(replay->TitleState == 0 && !replay->TimeShown) << "the bill began out of sight";
    ComeBackTo(3);
    {
        SCOPED_TRACE("left before the data");
        ExpectItStartsFromItsTitleCard(*replay);
    }

    // During the title card of the bill replayed again.
    RunPageScript(market.m_pWebView, replayFirstBill);
    ASSERT_TRUE(WaitUntil([&] {
        return !market.m_bLoading && replay->IsWindowVisible() && replay->TitleState != 0;
    }, 60000)) << "the bill showed no title card";
    LeaveDuringTheTitleCardAndComeBack(*replay, 3);
    SCOPED_TRACE("left during the title card");
    ExpectItStartsFromItsTitleCard(*replay);
}

TEST_F(BillReplayUnseenStartScenario, ABillFromTheUserCentreLeftBeforeItBeganPlaysFromItsTitleCardOnceSeen)
{
    LoginAsDemo();
    CWndUserPageMain* page = OpenAccountPage();
    ASSERT_NE(page, nullptr) << "the account page listed no trades";
    ASSERT_GE(page->m_list.CheckRects.size(), 2u);
    // The check-all box clears every tick while any is set.
    if (!page->m_list.Checked.empty())
        Click(page, page->m_checkAll.CenterPoint());
    Click(page, page->m_list.CheckRects[0].CenterPoint());
    Click(page, page->m_list.CheckRects[1].CenterPoint());
    ASSERT_EQ(page->m_list.Checked.size(), 2u);

    // Once its cards came: "账单回放" fills the strip at once, and the user
    // is gone before its title card begins.
    Click(page, page->m_replayButton.CenterPoint());
    IBillReplayTab* tab = UserCentre().BillReplay();
    auto* replay = tab ? dynamic_cast<CWndOrderBackPlay*>(tab->Window()) : nullptr;
    ASSERT_NE(replay, nullptr) << "the bill replay did not open";
    ASSERT_FALSE(replay->Cards.empty());
    ASSERT_TRUE(replay->TitleState == 0 && !replay->TimeShown) << "the bill began before its cards were shown";
    GoToTheQuotePage();
    ASSERT_TRUE(WaitUntil([&] { return replay->BeginWhenSeen; })) << "the bill did not wait to be seen";
    ComeBackTo(1);
    {
        SCOPED_TRACE("left once its cards came");
        ExpectItStartsFromItsTitleCard(*replay);
    }

    // During the title card of the bill replayed again from the account tab.
    CWndTabBar& tabs = UserCentre().TabBar();
    Click(&tabs, tabs.m_tabRects[0].CenterPoint());
    ASSERT_TRUE(WaitUntil([&] { return UserCentre().GetCurrentTab() == 0; }));
    Click(page, page->m_replayButton.CenterPoint());
    ASSERT_TRUE(WaitUntil([&] { return replay->IsWindowVisible() && replay->TitleState != 0; }, 60000))
        << "the bill showed no title card";
    LeaveDuringTheTitleCardAndComeBack(*replay, 1);
    SCOPED_TRACE("left during the title card");
    ExpectItStartsFromItsTitleCard(*replay);
}

} // namespace
