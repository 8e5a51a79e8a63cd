// The bill market as the main view's fourth page: its tab opens the web
// platform's bill market, and a bill chosen there is replayed in the page's
// second tab.
#include "tests/app/AppScenario.h"

#include "replay/OrderBackPlayManager.h"
#include "replay/OrderMarketView.h"
#include "shell/ChildView.h"
#include "shell/MainFrame.h"

namespace {

using BillMarketScenario = AppScenario;

TEST_F(BillMarketScenario, FourthTabShowsTheBillMarketAndAChosenBillIsReplayedInItsSecondTab)
{
    LoginAsDemo();
    ASSERT_EQ(static_cast<int>(MainView().m_pages.size()), CChildView::kPageCount);
    auto* market = dynamic_cast<COrderMarketView*>(MainView().m_pages[3].second);
    ASSERT_NE(market, nullptr) << "the fourth page is not the bill market";

    ClickPageTab(3);
    ASSERT_TRUE(WaitUntil([&] { return MainView().GetCurrentPage() == 3 && market->IsWindowVisible(); }));
    EXPECT_FALSE(MainView().m_pages[1].second->IsWindowVisible());
    ASSERT_NE(market->m_pWebView, nullptr);
    const bool listed = WaitUntil([&] {
        return RunPageScript(market->m_pWebView, "document.querySelectorAll('a[href^=\"wqprotocol://playorder\"]').length")
                   .toInt() > 0;
    });
    ASSERT_TRUE(listed) << "the bill market page did not list bills";
    Screenshot("BillMarketScenario.Market");

    // The user clicks "回放" on the first bill.
    RunPageScript(market->m_pWebView, "document.querySelector('a[href^=\"wqprotocol://playorder\"]').click(); true");
    ASSERT_TRUE(WaitUntil([&] { return market->m_tabs.size() == 2 && !market->m_bLoading; }, 60000))
        << "the bill did not load into a replay tab";
    EXPECT_TRUE(COrderBackPlayManager::GetInstance().HasBillTrades());
    EXPECT_TRUE(market->m_tabs[1]->IsWindowVisible());
}

} // namespace
