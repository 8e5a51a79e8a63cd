// The quote grid window: blocks from the block bar, the commodity bar of an
// exchange, favourites reordering and reloading, and where a chosen or
// opened contract goes.
#include <gtest/gtest.h>

#include "include/BackPlayNotify.h"
#include "platform/base/CArchive.h"
#include "platform/ui/Screenshot.h"
#include "quotes/CustomQuoteBar.h"
#include "quotes/WndQuoteGird.h"
#include "tests/quotes/QuoteViewFakes.h"
#include "tests/quotes/QuoteWindowFixture.h"

namespace {

// Each test runs a CWndQuoteGird filling an 800x500 FakePane top window, with the pane as its
// Container; the QuoteBarStandIn member hands the view FakeBars, which Blocks() and Commodities()
// cast back to. SetUp fixes the server time and empties the favourites, which live in the
// UserBlockStore singleton shared by all tests. Tests pick blocks, click bar items or post grid
// messages, then read the table rows, layout rects and what the pane and trade host recorded.
class WndQuoteGirdTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        market.serverTime = 1736476200;
        UserBlockStore::Instance().SetContracts({}, USER_BLOCK_NAME);
        ASSERT_TRUE(pane.CreateTop(800, 500));
        pane.ShowWindow(SW_SHOW);
        ASSERT_TRUE(view.Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 800, 500), &pane, 1));
        view.Container = &pane;
    }
    void TearDown() override
    {
        view.DestroyWindow();
        pane.DestroyWindow();
    }
    FakeBar& Blocks() { return *static_cast<FakeBar*>(view.BlockBar.get()); }
    FakeBar& Commodities() { return *static_cast<FakeBar*>(view.CommodityBar.get()); }
    std::vector<std::string> Rows() { return Codes(view.Table.RowContracts()); }
    // Window rect turned into the parent's client coordinates, so layout checks compare against
    // the 800x500 client area.
    static CRect Placement(CWnd& wnd)
    {
        CRect rc;
        wnd.GetWindowRect(&rc);
        wnd.GetParent()->ScreenToClient(&rc);
        return rc;
    }

    TestProgramDir dir;
    QuoteMarket market;
    FakeTradeHost trade;
    QuoteBarStandIn bars{[] { return std::make_unique<FakeBar>(); }};
    FakePane pane;
    CWndQuoteGird view;
};

TEST_F(WndQuoteGirdTest, BlockBarListsTheEightBlocksWithTheirLook)
{
    // Item ids follow the tip order from 1001: HOT is 1001 and DCE, sixth, is 1006, as later tests
    // show.
    EXPECT_EQ(Blocks().Tips(), (std::vector<std::string>{"HOT", "USER", "MI", "ZCE", "SHFE", "DCE", "CFFEX", "INE"}));
    EXPECT_EQ(Blocks().back, RGB(45, 57, 83));
    EXPECT_EQ(Blocks().padding, 60);
    EXPECT_EQ(Commodities().padding, 40);
    EXPECT_EQ(view.Table.Columns.size(), 24u);
}

TEST_F(WndQuoteGirdTest, AnExchangeListsItsContractsByCommodityWithACommodityBar)
{
    view.SelectBlock("DCE", true);
    // DCE rows come grouped by commodity, and the commodity bar gets one tip per commodity,
    // numbered from 1001.
    EXPECT_EQ(Rows(), (std::vector<std::string>{"AMI", "A2505", "M2505", "MA2509"}));
    EXPECT_EQ(Commodities().Tips(), (std::vector<std::string>{"A", "M", "MA"}));
    EXPECT_EQ(Commodities().items[0].Id, 1001);
    EXPECT_EQ(Blocks().selected, 1006);
    EXPECT_EQ(pane.block, "DCE");
    EXPECT_EQ(Codes(pane.blockContracts), Rows());
    // The commodity bar takes 28 px at the top and the block bar 28 px at the bottom, leaving the
    // table 28..472.
    EXPECT_EQ(Placement(Commodities()), CRect(0, 0, 800, 28));
    EXPECT_EQ(Placement(view.Table), CRect(0, 28, 800, 472));
    EXPECT_EQ(Placement(Blocks()), CRect(0, 472, 800, 500));

    market.Hold("M2505", MakeQuote(3000, 2990, 10, 10));
    market.Hold("MA2509", MakeQuote(2500, 2490, 900, 10));
    // Item 1003 is MA, the third tip; the table scrolls to and selects MA2509, its first row, at
    // index 3.
    Commodities().ClickItem(1003);
    EXPECT_EQ(view.Table.TopRow, 3);
    EXPECT_EQ(view.Table.SelectedRow, 3);
}

TEST_F(WndQuoteGirdTest, AnExchangeWithOneCommodityShowsNoCommodityBar)
{
    view.SelectBlock("CFFEX", true);
    EXPECT_EQ(Rows(), std::vector<std::string>{"IF2503"});
    // With a single commodity the bar gets an empty rect and the table moves up to 0.
    EXPECT_TRUE(Placement(Commodities()).IsRectEmpty());
    EXPECT_EQ(Placement(view.Table), CRect(0, 0, 800, 472));
}

TEST_F(WndQuoteGirdTest, FavouritesKeepTheUsersOrderAreDraggableAndFollowTheStore)
{
    UserBlockStore::Instance().SetContracts({market.Contract("M2505"), market.Contract("CU2501")}, USER_BLOCK_NAME);
    view.SelectBlock(USER_BLOCK_NAME, true);
    EXPECT_EQ(Rows(), (std::vector<std::string>{"M2505", "CU2501"}));
    // Only the favourites block allows row dragging; picking HOT below turns it off.
    EXPECT_TRUE(view.Table.RowDragEnabled);

    // Added from another view: the list reloads at once.
    UserBlockStore::Instance().AddContract(market.Contract("IF2503"), USER_BLOCK_NAME);
    EXPECT_EQ(Rows(), (std::vector<std::string>{"M2505", "CU2501", "IF2503"}));

    // A row drop stores the new order as the favourites.
    view.OnRowsReordered({market.Contract("IF2503"), market.Contract("M2505"), market.Contract("CU2501")});
    std::vector<DC_Contract> stored;
    UserBlockStore::Instance().GetContracts(USER_BLOCK_NAME, stored);
    EXPECT_EQ(Codes(stored), (std::vector<std::string>{"IF2503", "M2505", "CU2501"}));

    Blocks().ClickItem(1001);
    EXPECT_FALSE(view.Table.RowDragEnabled);
    EXPECT_EQ(Rows(), (std::vector<std::string>{"CU2501", "M2505", "MA2509", "IF2503"}));
}

TEST_F(WndQuoteGirdTest, SelectingTheShownBlockWithRowsDoesNotReload)
{
    view.SelectBlock("HOT", true);
    market.hot.pop_back();
    // Re-selecting HOT while it has rows keeps the four loaded rows though market.hot now holds
    // three.
    view.SelectBlock("HOT", true);
    EXPECT_EQ(view.Table.RowCount(), 4);
    // Replay starting or stopping reloads the main contracts.
    NotifyReplayStateChanged(true);
    EXPECT_EQ(view.Table.RowCount(), 3);
}

TEST_F(WndQuoteGirdTest, ASelectionGoesToTheTradePanelAndLinkedPanesOnceAndADoubleClickOpensTheChart)
{
    view.SelectBlock("HOT", true);
    // Selection reaches the trade host through the message queue, so the test pumps until the key
    // shows.
    ASSERT_TRUE(uitest::PumpUntil([&] { return trade.keys.size() == 1u; }));  // the first row was selected by the load
    EXPECT_EQ(trade.keys[0], market.Contract("CU2501").Key);
    EXPECT_EQ(pane.broadcasts, std::vector<std::string>{"CU2501"});

    // Selecting MA2509 twice and posting an extra UM_GRID_SELECT_CONTRACT still gives one trade
    // key and one broadcast for it.
    view.Table.SelectContract(&market.Contract("MA2509"));
    uitest::Pump(20);
    view.Table.SelectContract(&market.Contract("MA2509"));
    view.PostMessage(UM_GRID_SELECT_CONTRACT, 0, 0);
    EXPECT_TRUE(uitest::PumpUntil([&] { return trade.keys.size() == 2u; }));
    EXPECT_EQ(pane.broadcasts, (std::vector<std::string>{"CU2501", "MA2509"}));
    EXPECT_EQ(trade.keys.size(), 2u);

    // The open message carries a pointer to row 1's contract, M2505, in wParam; the pane is asked
    // to show it in view 1 and the grid takes it as its contract.
    view.SendMessage(UM_GRID_OPEN_CONTRACT, reinterpret_cast<WPARAM>(&view.Table.Rows[1]->Contract), 0);
    EXPECT_EQ(pane.contracts, std::vector<std::string>{"M2505"});
    EXPECT_EQ(pane.views, std::vector<int>{1});
    EXPECT_STREQ(view.Contract.Code, "M2505");
}

TEST_F(WndQuoteGirdTest, TitleStripButtonsToggleTheLinkAndAskThePaneToCloseOrMaximise)
{
    pane.panes = 2;
    // Showing the title strip pushes the table down 24 px.
    view.StripShown = true;
    view.RecalcLayout();
    EXPECT_EQ(Placement(view.Table), CRect(0, 24, 800, 472));
    GrabWindow(view.m_hWnd);
    // Cleared after the grab so only the clicks' messages are counted.
    pane.received.clear();
    uitest::Click(&view, QPoint(30, 12));
    EXPECT_TRUE(pane.linked);
    // The button at x 785 sends UM_SPLIT_WINDOW with 2 and the one at 760 with 3, in click order.
    uitest::Click(&view, QPoint(785, 12));
    uitest::Click(&view, QPoint(760, 12));
    uitest::Pump(20);
    std::vector<WPARAM> splits;
    for (const auto& m : pane.received)
        if (m.message == UM_SPLIT_WINDOW)
            splits.push_back(m.wParam);
    EXPECT_EQ(splits, (std::vector<WPARAM>{2, 3}));
}

TEST_F(WndQuoteGirdTest, TheStoredBlockNameIsWrittenAndSkippedOnLoad)
{
    view.SelectBlock("MI", false);
    EXPECT_EQ(view.BlockName, "MI");
    const std::string path = dir.path() + "/grid.lyt";
    {
        CFile file;
        ASSERT_TRUE(file.Open(path.c_str(), CFile::modeCreate | CFile::modeWrite));
        // Declared after file, so the archive is destroyed, and flushed, first at the end of the
        // block.
        CArchive ar(&file, CArchive::store);
        view.Serialize(ar);
        // 77 follows the view's record, so reading it back shows the load consumed exactly what
        // was stored.
        ar << 77;
    }
    CFile file;
    ASSERT_TRUE(file.Open(path.c_str(), CFile::modeRead));
    CArchive ar(&file, CArchive::load);
    // Set before loading: had the load applied the stored name, it would read MI afterwards.
    view.BlockName = "HOT";
    view.Serialize(ar);
    int next = 0;
    ar >> next;
    EXPECT_EQ(next, 77);
    EXPECT_EQ(view.BlockName, "HOT");
}

// With no stand-in in place a view makes its own bars: the block bar lists
// the eight blocks, and choosing an exchange lists its commodities.
TEST(WndQuoteGirdBars, AViewMakesItsOwnBars)
{
    TestProgramDir dir;
    QuoteMarket market;
    FakePane pane;
    ASSERT_TRUE(pane.CreateTop(800, 500));
    CWndQuoteGird view;
    ASSERT_TRUE(view.Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 800, 500), &pane, 1));
    view.Container = &pane;
    for (IQuoteBar* bar : {view.BlockBar.get(), view.CommodityBar.get()}) {
        ASSERT_NE(dynamic_cast<CustomQuoteBar*>(bar), nullptr);
        EXPECT_TRUE(bar->Window()->GetSafeHwnd());
    }
    EXPECT_EQ(view.BlockBar->GetItemCount(), 8);
    view.SelectBlock("DCE", true);
    EXPECT_EQ(view.CommodityBar->GetItemCount(), 3);
    // A plain TEST has no TearDown, so the view and then the pane are destroyed by hand.
    view.DestroyWindow();
    pane.DestroyWindow();
}

}  // namespace
