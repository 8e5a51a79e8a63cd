// A workspace pane: its empty tiles, stepping through its block, the key
// wizard's choices, the linked-pane broadcast, its keys and the info panel.
#include <gtest/gtest.h>

#include "widgets/DockBaseWnd.h"
#include "tests/quotes/WorkspaceFixture.h"

namespace {

using ChartContainerTest = WorkspaceFixture;

// Every shape yields six tiles. A tall pane gets 3 rows of 2, a wide one 2 rows of 3, and a very
// narrow one a single column of 6.
TEST_F(ChartContainerTest, TileGridFollowsThePaneShape)
{
    struct Case {
        int width, height, rows, cols;
    };
    for (const Case& c : {Case{300, 500, 3, 2}, Case{800, 400, 2, 3}, Case{399, 300, 3, 2}, Case{150, 600, 6, 1}}) {
        const std::vector<CRect> rects = CChartContainer::TileRects(c.width, c.height);
        ASSERT_EQ(rects.size(), 6u);
        // Rows are counted each time a tile starts lower than the one before. Columns are counted
        // only while still in the first row.
        int rows = 1;
        int cols = 1;
        for (size_t i = 1; i < rects.size(); ++i) {
            rows += rects[i].top > rects[i - 1].top;
            if (rows == 1)
                ++cols;
        }
        EXPECT_EQ(rows, c.rows) << c.width << "x" << c.height;
        EXPECT_EQ(cols, c.cols) << c.width << "x" << c.height;
        // Checks that a tile's height is held to about half of its width.
        EXPECT_LE(rects[0].Height() + 8, (rects[0].Width() + 8) / 2 + 1) << "height capped at half the width";
    }
}

TEST_F(ChartContainerTest, NextContractWrapsAroundTheBlock)
{
    CWndChartContainer& ws = NewWorkspace();
    CChartContainer* pane = Pane(ws, 0);
    struct Case {
        const char* from;
        bool previous;
        const char* to;
    };
    // Stepping wraps at the block's ends: next after IF2503 gives CU2501, and previous from CU2501
    // gives IF2503. AG2502 is outside the block, so both directions land on CU2501.
    for (const Case& c : {Case{"IF2503", false, "CU2501"}, Case{"CU2501", true, "IF2503"}, Case{"M2505", false, "MA2509"},
                          Case{"AG2502", false, "CU2501"}, Case{"AG2502", true, "CU2501"}}) {
        DC_Contract out;
        ASSERT_TRUE(pane->NextContract(&out, c.previous, market.Contract(c.from))) << c.from;
        EXPECT_STREQ(out.Code, c.to) << c.from << (c.previous ? " previous" : " next");
    }
    // With the block set to MI, NextContract reports false.
    pane->SetBlockName("MI");
    DC_Contract out;
    EXPECT_FALSE(pane->NextContract(&out, false, market.Contract("CU2501")));
}

TEST_F(ChartContainerTest, WizardContractOpensTheChartAndFollowsItsExchange)
{
    CWndChartContainer& ws = NewWorkspace();
    CChartContainer* pane = Pane(ws, 0);
    pane->SwitchView(0, true);
    KeyWizardItem item;
    item.Type = KEY_WIZARD_CONTRACT;
    item.Contract = market.Contract("A2505");
    // A wizard contract opens the chart view (ViewKind 1). It also sets the pane's and chart's
    // contract, the global default contract and the trade panel's key. Because A2505 is not in the
    // current block, the block becomes its exchange, DCE.
    pane->ApplyWizardItem(item);
    EXPECT_EQ(pane->ViewKind, 1);
    EXPECT_STREQ(pane->Contract.Key, item.Contract.Key);
    EXPECT_STREQ(pane->ChartView->Contract.Key, item.Contract.Key);
    EXPECT_EQ(pane->BlockName, CString("DCE"));
    EXPECT_STREQ(GlobalDefaultContract().Key, item.Contract.Key);
    ASSERT_FALSE(trade.keys.empty());
    EXPECT_EQ(trade.keys.back(), item.Contract.Key);

    pane->SetBlockName("HOT");
    item.Contract = market.Contract("M2505");
    // M2505 belongs to HOT, so here the block is kept.
    pane->ApplyWizardItem(item);
    EXPECT_EQ(pane->BlockName, CString("HOT")) << "a contract of the block keeps the block";

    KeyWizardItem toggle;
    toggle.Type = KEY_WIZARD_COMMAND;
    toggle.Key = "05";
    // Command 05 opens the intraday chart (ViewKind 2). Command 06 goes back to the list with the
    // USER block.
    pane->ApplyWizardItem(toggle);
    EXPECT_EQ(pane->ViewKind, 2);
    EXPECT_TRUE(pane->ChartView->IntradayActive());
    toggle.Key = "06";
    pane->ApplyWizardItem(toggle);
    EXPECT_EQ(pane->ViewKind, 0);
    EXPECT_EQ(pane->BlockName, CString("USER"));
}

TEST_F(ChartContainerTest, OnlyLinkedPanesFollowABroadcast)
{
    CWndChartContainer& ws = NewWorkspace();
    ws.SetGrid(1, 3);
    CChartContainer* source = Pane(ws, 0);
    CChartContainer* linked = Pane(ws, 1);
    CChartContainer* loose = Pane(ws, 2);
    source->SetContract(&market.Contract("CU2501"));
    loose->SetContract(&market.Contract("AG2502"));
    source->SetLinked(true);
    linked->SetLinked(true);
    linked->SwitchView(1, true);

    // A broadcast leaves the sending pane's own contract alone. Only linked panes follow,
    // including the chart inside the linked pane; the unlinked pane keeps AG2502.
    source->Broadcast(&market.Contract("M2505"));
    EXPECT_STREQ(source->Contract.Code, "CU2501");
    EXPECT_STREQ(linked->Contract.Code, "M2505");
    EXPECT_STREQ(linked->ChartView->Contract.Code, "M2505");
    EXPECT_STREQ(loose->Contract.Code, "AG2502");

    source->SetLinked(false);
    source->Broadcast(&market.Contract("MA2509"));
    EXPECT_STREQ(linked->Contract.Code, "M2505") << "an unlinked pane spreads nothing";
}

TEST_F(ChartContainerTest, ALinkedQuoteListMovesItsHighlightToABroadcastContract)
{
    CWndChartContainer& ws = NewWorkspace();
    ws.SetGrid(1, 2);
    CChartContainer* source = Pane(ws, 0);
    CChartContainer* grid = Pane(ws, 1);
    source->SetLinked(true);
    grid->SetLinked(true);
    grid->SwitchView(0, true);
    ASSERT_NE(grid->GridView, nullptr);
    CQuoteGridCtrl& table = grid->GridView->Table;
    table.LoadRows(market.hot, false);
    ASSERT_GT(table.RowCount(), 1);
    const DC_Contract target = table.Rows.back()->Contract;
    // The highlight must start somewhere other than the last row, so the move to it is actually
    // observed.
    ASSERT_NE(table.SelectedRow, table.RowCount() - 1);

    source->Broadcast(&target);
    EXPECT_EQ(table.SelectedRow, table.RowCount() - 1) << "the highlight follows the broadcast";
    EXPECT_STREQ(grid->GridView->Contract.Key, target.Key);
}

TEST_F(ChartContainerTest, EnterAndEscapeSwitchViews)
{
    CWndChartContainer& ws = NewWorkspace();
    CChartContainer* pane = Pane(ws, 0);
    pane->SetContract(&market.Contract("CU2501"));
    pane->SwitchView(0, true);
    pane->SetFocus();
    // In the list, Escape keeps ViewKind 0. Return goes from the list to the chart and then to
    // intraday, Return from intraday goes back to the chart, and Escape returns to the list.
    uitest::Key(pane, Qt::Key_Escape);
    EXPECT_EQ(pane->ViewKind, 0);
    uitest::Key(pane, Qt::Key_Return);
    ASSERT_EQ(pane->ViewKind, 1);
    uitest::Key(pane, Qt::Key_Return);
    EXPECT_EQ(pane->ViewKind, 2);
    EXPECT_TRUE(pane->ChartView->IntradayActive());
    uitest::Key(pane, Qt::Key_Return);
    EXPECT_EQ(pane->ViewKind, 1);
    uitest::Key(pane, Qt::Key_Escape);
    EXPECT_EQ(pane->ViewKind, 0);
}

// Back in the list the pane's contract stays the current row; the rows the
// list selects by itself reach no trade panel.
TEST_F(ChartContainerTest, EscapeBackToTheListKeepsTheRowAndTheTradeContract)
{
    CWndChartContainer& ws = NewWorkspace();
    CChartContainer* pane = Pane(ws, 0);
    for (const char* code : {"M2505", "AG2502"}) {
        pane->SetContract(&market.Contract(code));
        pane->SwitchView(1, true);
        pane->SetFocus();
        // Cleared just before Escape, so only keys handed out by the switch back to the list are
        // counted.
        trade.keys.clear();
        uitest::Key(pane, Qt::Key_Escape);
        ASSERT_EQ(pane->ViewKind, 0) << code;
        CQuoteGridCtrl& table = pane->GridView->Table;
        // The list selects its row after the switch, hence the wait of up to 10 seconds.
        ASSERT_TRUE(uitest::PumpUntil([&] { return table.SelectedRow >= 0; }, 10000)) << code;
        const std::string selected = table.Rows[static_cast<size_t>(table.SelectedRow)]->Contract.Code;
        // AG2502 is not a main contract: the list shows its first row.
        EXPECT_EQ(selected, std::string(code) == "M2505" ? "M2505" : "CU2501") << code;
        EXPECT_TRUE(trade.keys.empty()) << code << " handed " << (trade.keys.empty() ? "" : trade.keys.back());
        EXPECT_STREQ(pane->Contract.Code, code);
    }
}

TEST_F(ChartContainerTest, InfoPanelSitsAtTheRightEdgeAndCollapsesAway)
{
    // A pane 400 wide: the workspace's 2-pixel margins and the collapsed
    // list's expand tab beside it.
    CWndChartContainer& ws = NewWorkspace(424, 600);
    CChartContainer* pane = Pane(ws, 0);
    pane->SetContract(&market.Contract("CU2501"));
    pane->SwitchView(1, true);
    ASSERT_NE(pane->Glancer, nullptr) << "new panes show the panel beside a chart";
    CRect client;
    pane->GetClientRect(&client);
    ASSERT_EQ(client.Width(), 400);
    CRect panel;
    pane->Glancer->GetWindowRect(&panel);
    pane->ScreenToClient(&panel);
    // The panel takes at most half the 400-wide pane and sits flush against its right edge.
    EXPECT_LE(panel.Width(), 200);
    EXPECT_EQ(panel.right, 400);
    EXPECT_EQ(FakeGlancer::Last()->contracts.back().Key, std::string(market.Contract("CU2501").Key));

    pane->Glancer->SendMessage(UM_GLANCER_CLOSE, 0, 0);
    // After the close message the panel is removed later, not during the send, hence the pump.
    ASSERT_TRUE(uitest::PumpUntil([&] { return pane->Glancer == nullptr; }));
    EXPECT_EQ(pane->PanelShown, 0);
    EXPECT_GE(CChartContainer::GlancerWidth(1000), 240);
    // For a 300-wide pane the panel takes half, 150. A 1000-wide pane gets at least 240.
    EXPECT_EQ(CChartContainer::GlancerWidth(300), 150);
}

// A pane framed by a dock window names it: the dock's title area shows the
// contract of the pane's chart and is painted again when that changes.
TEST_F(ChartContainerTest, ADockWindowShowsThePanesContractInItsTitle)
{
    CWndChartContainer& ws = NewWorkspace();
    CDockBaseWnd dock;
    // The pane is placed under the dock's 20-pixel title strip, which is the area `title`
    // captures.
    dock.TitleHeight = 20;
    ASSERT_TRUE(dock.CreateEx(0, nullptr, "", WS_POPUP | WS_VISIBLE, CRect(0, 0, 500, 400), nullptr, 0));
    CChartContainer pane(&ws);
    ASSERT_TRUE(pane.Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 20, 500, 400), &dock, IDC_WORKSPACE_PANE));
    auto title = [&] { return uitest::OnScreen(&dock).copy(0, 0, 500, 20); };
    auto caption = [&] {
        CString text;
        dock.GetWindowText(text);
        return std::string(text.GetString());
    };
    // The strip as painted before any contract is set, used to tell that a caption appeared.
    const QImage blank = title();
    ASSERT_FALSE(blank.isNull());

    pane.SetContract(&market.Contract("CU2501"));
    pane.SwitchView(1, true);
    EXPECT_EQ(caption(), market.Contract("CU2501").Name);
    const QImage first = title();
    EXPECT_NE(first, blank) << "the caption is painted in the title area";

    pane.SetContract(&market.Contract("M2505"));
    EXPECT_EQ(caption(), market.Contract("M2505").Name);
    EXPECT_NE(title(), first) << "the title area shows the new caption";
}

}  // namespace
