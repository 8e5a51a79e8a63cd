// The workspace: splitting, closing and maximising panes, grids, toolbar
// commands on the active pane and the page-layout file.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "platform/base/CFile.h"
#include "include/IBillReplay.h"
#include "quotes/GridStyle.h"
#include "tests/common/ServiceStandIns.h"
#include "tests/platform/ui/UiTestSupport.h"
#include "tests/quotes/QuoteViewFakes.h"
#include "tests/quotes/WorkspaceFixture.h"

namespace {

using WndChartContainerTest = WorkspaceFixture;

TEST_F(WndChartContainerTest, LaysOutSideListToolbarAndPanes)
{
    CWndChartContainer& ws = NewWorkspace();
    // The side list starts collapsed: the panes begin right of its expand
    // tab, which covers nothing of theirs (a value axis on their left).
    ASSERT_TRUE(ws.SideList.Collapsed);
    EXPECT_EQ(ws.LayoutRect, CRect(22, 32, 1198, 798));
    ws.EmptyButton.Reposition();
    CRect pane, covered;
    Pane(ws, 0)->GetWindowRect(&pane);
    EXPECT_FALSE(ws.EmptyButton.Place.IsRectEmpty());
    EXPECT_FALSE(covered.IntersectRect(&pane, &ws.EmptyButton.Place)) << "the tab lies over the pane";
    CRect toolbar;
    ws.Toolbar.GetWindowRect(&toolbar);
    EXPECT_EQ(toolbar.Height(), 30);
    EXPECT_EQ(ws.Toolbar.m_buttons.size(), 21u);
    EXPECT_EQ(ws.Toolbar.m_buttons.back().id, 3005);
    EXPECT_EQ(ws.GetPaneCount(), 1);

    CWndChartContainer& flat = NewWorkspace(600, 49);
    EXPECT_TRUE(flat.LayoutRect.IsRectEmpty());
}

TEST_F(WndChartContainerTest, SplitMaximiseAndCloseKeepOnePane)
{
    CWndChartContainer& ws = NewWorkspace();
    CChartContainer* first = Pane(ws, 0);
    ws.SplitPane(3, first);
    EXPECT_FALSE(ws.Layout().m_bMaximized) << "a single pane is never maximised";

    ws.SplitPane(0, first);
    ws.SplitPane(1, first);
    ASSERT_EQ(ws.GetPaneCount(), 3);
    EXPECT_EQ(ws.Panes().size(), 3u);
    ws.SplitPane(3, first);
    EXPECT_TRUE(ws.Layout().m_bMaximized);
    ws.SplitPane(3, first);
    EXPECT_FALSE(ws.Layout().m_bMaximized);

    ws.SplitPane(2, Pane(ws, 2));
    ws.SplitPane(2, Pane(ws, 1));
    ASSERT_EQ(ws.GetPaneCount(), 1);
    first->SwitchView(0, true);
    ws.SplitPane(2, first);
    ASSERT_EQ(ws.GetPaneCount(), 1);
    EXPECT_EQ(Pane(ws, 0), first);
    EXPECT_EQ(first->ViewKind, -1);
    EXPECT_EQ(first->GridView, nullptr);
}

TEST_F(WndChartContainerTest, TileClicksSplitAndCloseThroughTheWorkspace)
{
    CWndChartContainer& ws = NewWorkspace();
    CChartContainer* pane = Pane(ws, 0);
    pane->UpdateWindow();
    ASSERT_EQ(pane->Tiles.size(), 6u);
    uitest::Click(pane, QPoint(pane->Tiles[4].Rect.CenterPoint().x, pane->Tiles[4].Rect.CenterPoint().y));
    ASSERT_TRUE(uitest::PumpUntil([&] { return ws.GetPaneCount() == 2; }));
    CChartContainer* second = Pane(ws, 1);
    second->PostMessage(UM_SPLIT_WINDOW, 2, 0);
    ASSERT_TRUE(uitest::PumpUntil([&] { return ws.GetPaneCount() == 1; }));
    EXPECT_EQ(Pane(ws, 0), pane);
}

TEST_F(WndChartContainerTest, GridsOfSixOrMoreHideTheInfoPanels)
{
    struct Case {
        int rows, cols;
        BYTE shown;
    };
    for (const Case& c : {Case{2, 2, 1}, Case{2, 3, 0}}) {
        CWndChartContainer& ws = NewWorkspace();
        ws.SetGrid(c.rows, c.cols);
        ASSERT_EQ(ws.GetPaneCount(), c.rows * c.cols);
        for (CChartContainer* pane : ws.Panes())
            pane->SwitchView(1, true);
        ws.SetGrid(c.rows, c.cols);
        for (CChartContainer* pane : ws.Panes()) {
            EXPECT_EQ(pane->PanelShown, c.shown) << c.rows << "x" << c.cols;
            EXPECT_EQ(pane->Glancer != nullptr, c.shown != 0) << c.rows << "x" << c.cols;
        }
    }
}

TEST_F(WndChartContainerTest, GridPutsPanesWithAContractFirst)
{
    CWndChartContainer& ws = NewWorkspace();
    ws.SplitPane(0, Pane(ws, 0));
    CChartContainer* withContract = Pane(ws, 1);
    withContract->SetContract(&market.Contract("CU2501"));
    ws.SetGrid(1, 2);
    EXPECT_EQ(ws.Layout().GetActivePane(), withContract);
}

TEST_F(WndChartContainerTest, ToolbarCommandsReachTheActivePane)
{
    CWndChartContainer& ws = NewWorkspace();
    CChartContainer* pane = Pane(ws, 0);
    pane->SwitchView(0, true);
    ws.ToolbarCommand(3003);
    EXPECT_EQ(pane->ViewKind, 0) << "zoom does nothing on the quote grid";

    ws.ToolbarCommand(1010);
    ASSERT_EQ(pane->ViewKind, 1);
    EXPECT_EQ(pane->ChartView->KLineChart.PeriodKind(), 5);
    ws.ToolbarCommand(1006);
    EXPECT_EQ(pane->ChartView->KLineChart.PeriodKind(), 3);
    EXPECT_EQ(pane->ChartView->KLineChart.PeriodCount(), 5);
    ws.ToolbarCommand(1000);
    EXPECT_EQ(pane->ViewKind, 0);
}

TEST_F(WndChartContainerTest, ClickingIntoAPaneHandsItsContractToTheTradePanel)
{
    CWndChartContainer& ws = NewWorkspace();
    ws.SplitPane(1, Pane(ws, 0));
    CChartContainer* right = Pane(ws, 1);
    right->SetContract(&market.Contract("M2505"));
    CRect rc;
    right->GetWindowRect(&rc);
    ::SetCursorPos(rc.CenterPoint().x, rc.CenterPoint().y);
    uitest::MousePress(right, QPoint(rc.Width() / 2, rc.Height() / 2));
    uitest::Pump();
    EXPECT_EQ(ws.ActivePane(), right);
    ASSERT_FALSE(trade.keys.empty());
    EXPECT_EQ(trade.keys.back(), market.Contract("M2505").Key);
}

TEST_F(WndChartContainerTest, LayoutFileRoundTrip)
{
    CWndChartContainer& ws = NewWorkspace();
    ws.SplitPane(1, Pane(ws, 0));
    CChartContainer* grid = Pane(ws, 0);
    CChartContainer* chart = Pane(ws, 1);
    grid->SetBlockName("DCE");
    grid->SwitchView(0, true);
    chart->SetContract(&market.Contract("CU2501"));
    chart->SwitchView(1, true);
    chart->SetLinked(true);
    chart->ChartView->ToolbarCommand(1007);
    ASSERT_TRUE(ws.WriteLayoutFile("布局A"));

    CWndChartContainer& loaded = NewWorkspace();
    loaded.LoadLayout("布局A");
    ASSERT_EQ(loaded.GetPaneCount(), 2);
    CChartContainer* g = Pane(loaded, 0);
    CChartContainer* c = Pane(loaded, 1);
    EXPECT_EQ(g->ViewKind, 0);
    EXPECT_EQ(g->BlockName, CString("DCE"));
    EXPECT_EQ(c->ViewKind, 1);
    EXPECT_EQ(c->Linked, 1);
    EXPECT_STREQ(c->Contract.Key, market.Contract("CU2501").Key);
    ASSERT_NE(c->ChartView, nullptr);
    EXPECT_EQ(c->ChartView->KLineChart.PeriodKind(), 3);
    EXPECT_EQ(c->ChartView->KLineChart.PeriodCount(), 15);
    EXPECT_EQ(c->PanelShown, 1);
    EXPECT_NE(c->Glancer, nullptr);
    EXPECT_EQ(loaded.Layout().GetActivePane(), g);
}

// The quote list of a loaded layout selects a row of its own once its rows
// are loaded; that is no choice of the user's: the linked chart keeps the
// contract it showed when the layout was saved. Both panes are linked, the
// user clicks the rows, and the layout is loaded into the workspace shown.
TEST_F(WndChartContainerTest, LoadedLayoutKeepsTheLinkedChartsContract)
{
    // Block bars that list the blocks, so that the quote lists load rows.
    QuoteBarStandIn bars([] { return std::make_unique<FakeBar>(); });
    CWndChartContainer& ws = NewWorkspace();
    ws.SplitPane(1, Pane(ws, 0));
    CChartContainer* grid = Pane(ws, 0);
    CChartContainer* chart = Pane(ws, 1);
    grid->SetBlockName("HOT");
    grid->SwitchView(0, true);
    chart->SwitchView(1, true);
    grid->SetLinked(true);
    chart->SetLinked(true);
    ASSERT_NE(grid->GridView, nullptr);
    CQuoteGridCtrl& table = grid->GridView->Table;
    ASSERT_TRUE(uitest::PumpUntil([&] { return table.RowCount() == 4; }));
    table.UpdateWindow();
    auto clickRow = [&](const char* code) {
        const std::string key = market.Contract(code).Key;
        for (int i = 0; i < table.RowCount(); ++i)
            if (key == table.Rows[static_cast<size_t>(i)]->Contract.Key) {
                const int height = GetGridStyle().RowHeight;
                uitest::Click(&table, QPoint(40, (i + 1) * height + height / 2));
                return i;
            }
        return -1;
    };
    auto chartShows = [&](CChartContainer* pane, const char* code) {
        return std::strcmp(pane->Contract.Key, market.Contract(code).Key) == 0 && pane->ChartView &&
               pane->ChartView->ActiveChart() &&
               std::strcmp(pane->ChartView->ActiveChart()->Contract().Key, market.Contract(code).Key) == 0;
    };
    ASSERT_GT(clickRow("MA2509"), 0) << "the saved contract is not the list's first row";
    ASSERT_TRUE(uitest::PumpUntil([&] { return chartShows(chart, "MA2509"); }));
    ASSERT_TRUE(ws.WriteLayoutFile("linked"));
    ASSERT_GT(clickRow("IF2503"), 0);
    ASSERT_TRUE(uitest::PumpUntil([&] { return chartShows(chart, "IF2503"); }));

    static_cast<IWorkspaceContainer&>(ws).LoadLayoutFile("linked");
    ASSERT_EQ(ws.GetPaneCount(), 2);
    CChartContainer* g = Pane(ws, 0);
    CChartContainer* c = Pane(ws, 1);
    ASSERT_NE(g->GridView, nullptr);
    ASSERT_TRUE(uitest::PumpUntil([&] { return g->GridView->Table.RowCount() > 0; }));
    // The list's own selection is posted: wait until the list has taken its
    // selected row as its contract, which is when linked panes would hear of it.
    CWndQuoteGird* list = g->GridView;
    ASSERT_TRUE(uitest::PumpUntil([&] {
        const CQuoteGridCtrl& rows = list->Table;
        return rows.SelectedRow >= 0 && rows.SelectedRow < rows.RowCount() &&
               std::strcmp(list->Contract.Key, rows.Rows[static_cast<size_t>(rows.SelectedRow)]->Contract.Key) == 0;
    }));
    EXPECT_STREQ(c->Contract.Key, market.Contract("MA2509").Key);
    ASSERT_NE(c->ChartView, nullptr);
    EXPECT_STREQ(c->ChartView->ActiveChart()->Contract().Key, market.Contract("MA2509").Key);
}

TEST_F(WndChartContainerTest, UnusableLayoutFilesLeaveTheWorkspaceAsItWas)
{
    CWndChartContainer& ws = NewWorkspace();
    const CString path = CWndChartContainer::PageLayoutFile("old");
    CreateDirectoryPath(path.Left(path.ReverseFind('\\') + 1));
    {
        CFile file;
        ASSERT_TRUE(file.Open(path, CFile::modeCreate | CFile::modeWrite));
        CArchive ar(&file, CArchive::store, 4096);
        ar << 3 << 1 << 1;
        ar.Close();
    }
    ws.LoadLayout("old");
    EXPECT_EQ(ws.GetPaneCount(), 0) << "a version 3 record ends the record: the workspace stays empty";

    // A damaged file (cut inside its layout) gives the default: one pane.
    CWndChartContainer& source = NewWorkspace();
    source.SplitPane(1, Pane(source, 0));
    ASSERT_TRUE(source.WriteLayoutFile("cut"));
    std::filesystem::resize_file(programDir.path() + "/user/layout/quotepage/cut.lyt", 30);
    CWndChartContainer& damaged = NewWorkspace();
    damaged.SplitPane(1, Pane(damaged, 0));
    damaged.LoadLayout("cut");
    EXPECT_EQ(damaged.GetPaneCount(), 1);

    CWndChartContainer& other = NewWorkspace();
    other.LoadLayout("missing");
    EXPECT_EQ(other.GetPaneCount(), 1);
    EXPECT_FALSE(other.WriteLayoutFile("..\\escape"));
    EXPECT_FALSE(other.WriteLayoutFile("a/b"));
}

// The workspace and its panes reach whichever view a pane shows through the
// views' common base: a chart pane answers with the chart's own handling, a
// quote list with the base's (it keeps the contract and ignores a period).
TEST_F(WndChartContainerTest, ContractsAndPeriodsReachEachPanesView)
{
    CWndChartContainer& ws = NewWorkspace();
    ws.SplitPane(1, Pane(ws, 0));
    CChartContainer* list = Pane(ws, 0);
    CChartContainer* chart = Pane(ws, 1);
    list->SetContract(&market.Contract("MA2509"));
    list->SwitchView(0, true);
    chart->SetContract(&market.Contract("CU2501"));
    chart->SwitchView(1, true);
    ASSERT_NE(list->GridView, nullptr);
    ASSERT_NE(chart->ChartView, nullptr);
    CCChartCtrl& kline = chart->ChartView->KLineChart;

    // Hidden, every view drops its contract; shown again, the chart draws its
    // contract anew (a new chart object) and the list takes the pane's.
    ws.SetActive(false);
    EXPECT_STREQ(list->GridView->Contract.Key, "");
    ASSERT_NE(ChartOf(chart), nullptr);
    ChartOf(chart)->TitleTime = -1;
    ws.SetActive(true);
    EXPECT_STREQ(list->GridView->Contract.Key, market.Contract("MA2509").Key);
    ASSERT_NE(ChartOf(chart), nullptr);
    EXPECT_NE(ChartOf(chart)->TitleTime, -1) << "the chart is drawn again";
    EXPECT_STREQ(kline.Contract().Key, market.Contract("CU2501").Key);

    // The workspace's chosen extra period and a key-wizard period.
    ws.Layout().SetActivePane(chart);
    ws.Toolbar.m_nPeriodType = 3;
    ws.Toolbar.m_nPeriodCount = 15;
    ws.ToolbarCommand(ID_PERIOD_CHOOSER);
    EXPECT_EQ(kline.PeriodKind(), 3);
    EXPECT_EQ(kline.PeriodCount(), 15);
    KeyWizardItem weekly;
    weekly.Type = KEY_WIZARD_PERIOD;
    weekly.PeriodKind = 6;
    weekly.PeriodCount = 1;
    chart->ApplyWizardItem(weekly);
    EXPECT_EQ(kline.PeriodKind(), 6);
    CWndQuoteGird* grid = list->GridView;
    list->ApplyWizardItem(weekly);
    EXPECT_EQ(list->ViewKind, 0) << "a period leaves a quote list as it is";
    EXPECT_EQ(list->GridView, grid);
}

// A workspace leaves the bill replay it joined even when bill replay is no
// longer installed by the time it goes, closed first or deleted with its
// window up.
TEST_F(WndChartContainerTest, AWorkspaceGoneLeavesTheBillReplayItJoined)
{
    StandInBillReplay& bill = BillReplayStandIn();
    for (bool closedFirst : {false, true}) {
        SCOPED_TRACE(closedFirst ? "closed first" : "deleted with its window up");
        InstallServiceStandIns();
        const std::size_t before = bill.ListenerCount();
        CWndChartContainer& ws = NewWorkspace();
        EXPECT_GT(bill.ListenerCount(), before);
        InstalledService<IBillReplay>::Install(nullptr);
        if (closedFirst)
            ws.DestroyWindow();
        spaces.pop_back();
        InstallServiceStandIns();
        EXPECT_EQ(bill.ListenerCount(), before);
    }
}

}  // namespace
