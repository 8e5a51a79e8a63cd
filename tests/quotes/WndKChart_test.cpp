// The K-line window: its period bar, zooming, colour flip, stepping through
// the pane's contracts and its page-layout record.
#include <gtest/gtest.h>

#include "platform/base/CFile.h"
#include "common/Paths.h"
#include "tests/quotes/WorkspaceFixture.h"

namespace {

// Each test builds a one-pane workspace through WorkspaceFixture, loads CU2501 into the pane and
// switches it to view kind 1, which must leave a CWndKChart in pane->ChartView. Tests drive that
// view by toolbar command ids, chart-click messages, keys or an archive record, then check the
// view, its two charts and the pane. Active() casts the shown chart's engine object to FakeChart;
// the cast holds because the fixture installs the fake chart factory before any chart is made.
class WndKChartTest : public WorkspaceFixture {
protected:
    void SetUp() override
    {
        WorkspaceFixture::SetUp();
        ws = &NewWorkspace();
        pane = Pane(*ws, 0);
        pane->SetContract(&market.Contract("CU2501"));
        // Kind 1 is the K-line view: the switch-box test reads ViewKind 1 here and 2 once the
        // intraday chart is shown.
        pane->SwitchView(1, true);
        view = pane->ChartView;
        ASSERT_NE(view, nullptr);
    }
    FakeChart* Active() { return static_cast<FakeChart*>(view->ActiveChart()->Chart()); }

    CWndChartContainer* ws = nullptr;
    CChartContainer* pane = nullptr;
    CWndKChart* view = nullptr;
};

TEST_F(WndKChartTest, PeriodTableMatchesTheToolbar)
{
    ASSERT_EQ(CWndKChart::PeriodCount(), 14);
    EXPECT_EQ(CWndKChart::Periods()[0].Kind, 0);
    EXPECT_EQ(CWndKChart::Periods()[2].Count, 30);
    EXPECT_EQ(CWndKChart::Periods()[12].Kind, 7);
    EXPECT_EQ(CWndKChart::Periods()[12].Count, 3);
    // The strip has 19 buttons against the 14 periods, and it starts hidden.
    EXPECT_EQ(view->Strip->m_buttons.size(), 19u);
    EXPECT_FALSE(view->StripShown);
}

TEST_F(WndKChartTest, PeriodButtonsSwitchBetweenIntradayAndKLine)
{
    // Command 1001 shows the intraday chart and hides the K-line one; 1004 below brings the K-line
    // chart back with kind 3 and count 1 on the pane's contract.
    view->ToolbarCommand(1001);
    ASSERT_TRUE(view->IntradayActive());
    EXPECT_FALSE(view->KLineChart.IsWindowVisible());
    const int period[2] = {3, 5};
    view->SetPeriod(period, true);
    EXPECT_EQ(view->KLineChart.PeriodKind(), 5) << "SetPeriod is ignored while the intraday chart is active";

    view->ToolbarCommand(1004);
    EXPECT_FALSE(view->IntradayActive());
    EXPECT_EQ(view->KLineChart.PeriodKind(), 3);
    EXPECT_EQ(view->KLineChart.PeriodCount(), 1);
    EXPECT_STREQ(view->KLineChart.Contract().Code, "CU2501");

    // The toolbar message with the id in lParam has the same effect as calling ToolbarCommand.
    view->SendMessage(UM_TOOLBAR_CLICK, 0, 1001);
    EXPECT_TRUE(view->IntradayActive());
    EXPECT_EQ(view->IntradayChart.PeriodKind(), 0);
}

TEST_F(WndKChartTest, ZoomHalvesOrDoublesTheVisibleRange)
{
    struct Case {
        int id, first, last, wantFirst;
    };
    // The expected firsts fit min((first+last)/2, last-10) for 3003 and max(last-2*(last-first),
    // 0) for 3004: 70..100 gives 85 and 40, 89..100 gives 90 as the range never drops under ten,
    // 10..100 stops at 0, and last never moves.
    for (const Case& c : {Case{3003, 90, 100, 90}, Case{3003, 70, 100, 85}, Case{3003, 80, 101, 90}, Case{3003, 89, 100, 90},
                          Case{3004, 70, 100, 40}, Case{3004, 10, 100, 0}}) {
        FakeChart* chart = Active();
        ASSERT_NE(chart, nullptr);
        chart->VisibleFirst = c.first;
        chart->VisibleLast = c.last;
        view->ToolbarCommand(c.id);
        EXPECT_EQ(chart->VisibleFirst, c.wantFirst) << c.id << " " << c.first << ".." << c.last;
        EXPECT_EQ(chart->VisibleLast, c.last);
    }
}

TEST_F(WndKChartTest, FlipReachesBothCharts)
{
    // 3002 toggles the red-green setting on both charts and inverts the shown fake at once; a
    // second press clears it again.
    view->ToolbarCommand(3002);
    EXPECT_TRUE(view->KLineChart.RedGreenBars);
    EXPECT_TRUE(view->IntradayChart.RedGreenBars);
    EXPECT_TRUE(Active()->Inverted) << "the chart shown flips at once";
    view->ToolbarCommand(3002);
    EXPECT_FALSE(view->KLineChart.RedGreenBars);
    EXPECT_FALSE(Active()->Inverted);
}

// The switch box of the chart shown: K-line to intraday and back, in the
// same pane, which knows which view it shows.
TEST_F(WndKChartTest, SwitchBoxSwitchesChartsAndKeepsThePane)
{
    // The switch lands only after messages are pumped, so the test waits with PumpUntil instead of
    // checking on return.
    view->ActiveChart()->SendMessage(UM_CHART_CLICK, CHART_CLICK_SWITCH, 0);
    ASSERT_TRUE(uitest::PumpUntil([&] { return view->IntradayActive(); }));
    EXPECT_EQ(pane->ViewKind, 2);
    EXPECT_EQ(pane->ChartView, view);
    EXPECT_EQ(ws->Panes().size(), 1u);
    ASSERT_EQ(view->IntradayChart.Formulas().size(), 1u);
    EXPECT_EQ(view->IntradayChart.Formulas()[0]->Name, CString("VOL"));
    EXPECT_EQ(view->IntradayChart.Formulas()[0]->Id, 1);
    view->ActiveChart()->SendMessage(UM_CHART_CLICK, CHART_CLICK_SWITCH, 0);
    ASSERT_TRUE(uitest::PumpUntil([&] { return !view->IntradayActive(); }));
    EXPECT_EQ(pane->ViewKind, 1);
    EXPECT_STREQ(view->KLineChart.Contract().Code, "CU2501");
}

TEST_F(WndKChartTest, PageKeysStepThroughThePaneBlock)
{
    // Focus lets the keys reach the view. In the fixture's hot order CU2501, M2505, MA2509,
    // IF2503, PageDown goes to M2505, two PageUps wrap past CU2501 to IF2503, and
    // StepContract(true) wraps forward to CU2501.
    view->SetFocus();
    uitest::Key(view, Qt::Key_PageDown);
    EXPECT_STREQ(pane->Contract.Code, "M2505");
    EXPECT_STREQ(view->Contract.Code, "M2505");
    uitest::Key(view, Qt::Key_PageUp);
    uitest::Key(view, Qt::Key_PageUp);
    EXPECT_STREQ(view->Contract.Code, "IF2503");
    view->StepContract(true);
    EXPECT_STREQ(view->Contract.Code, "CU2501");
}

TEST_F(WndKChartTest, ClickOnTheTitleStripTogglesTheInfoPanel)
{
    ASSERT_EQ(pane->PanelShown, 1);
    // A click with code 0 hides the info panel and drops the Glancer; a second click makes a new
    // one.
    view->SendMessage(UM_CHART_CLICK, 0, 0);
    EXPECT_EQ(pane->PanelShown, 0);
    EXPECT_EQ(pane->Glancer, nullptr);
    view->SendMessage(UM_CHART_CLICK, 0, 0);
    EXPECT_NE(pane->Glancer, nullptr);
}

// A version-5 record carries the pane's linked flag; version 6 leaves it to
// the pane's own record.
TEST_F(WndKChartTest, OlderRecordsRestoreThePaneLinkFlag)
{
    for (int version : {5, 6}) {
        // Reset every round so version 6 cannot pass on the flag left by version 5.
        pane->Linked = 0;
        const CString path = GetModuleDir() + "\\kchart.rec";
        CFile memory;
        ASSERT_TRUE(memory.Open(path, CFile::modeCreate | CFile::modeReadWrite));
        {
            CArchive ar(&memory, CArchive::store);
            // The view's own fields are written by hand ahead of the K-line chart's record, and
            // the view's load reads both back.
            ar << version << static_cast<BYTE>(1) << 1 << 3 << 30 << static_cast<BYTE>(0) << static_cast<BYTE>(1);
            view->KLineChart.Serialize(ar);
            // Close flushes the archive's buffer into the file before it is rewound and read.
            ar.Close();
        }
        memory.SeekToBegin();
        CArchive ar(&memory, CArchive::load);
        view->Serialize(ar);
        EXPECT_EQ(pane->Linked, version == 5 ? 1 : 0) << version;
        EXPECT_TRUE(view->IntradayActive()) << version;
        EXPECT_EQ(view->KLineChart.PeriodKind(), 3) << version;
        EXPECT_EQ(view->KLineChart.PeriodCount(), 30) << version;
        EXPECT_FALSE(view->StripShown) << version;
    }
}

}  // namespace
