// Renders a workspace with a quote grid, a K-line chart and the info panel,
// drawn by the real chart engine and panel library, into build/screens/.
#include <gtest/gtest.h>

#include <QDir>
#include <filesystem>

#include "platform/ui/Screenshot.h"
#include "tests/common/ServiceStandIns.h"
#include "tests/quotes/WorkspaceFixture.h"
#include "tests/platform/ui/ReviewPicture.h"

namespace {

// Creates the screens folder on each call, which mkpath allows when it already exists, and returns
// the file's path in it.
std::string WorkspaceScreenPath(const char* name)
{
    QDir().mkpath(QStringLiteral(WQ_SCREENS_DIR));
    return std::string(WQ_SCREENS_DIR) + "/" + name;
}

class WorkspaceScreensTest : public WorkspaceFixture {
protected:
    void SetUp() override
    {
        WorkspaceFixture::SetUp();
        // The base SetUp installed fakes; these lines put back the real chart engine and
        // info-panel library for the picture.
        CCChartCtrl::SetChartFactory(nullptr, nullptr);
        CCXGlancerCtrl::CreatePanel = &DLL_CreateGlancer;
        CCXGlancerCtrl::DeletePanel = &DLL_DeleteGlancer;
        // The toolbar pictures come from the program folder.
        const std::filesystem::path icons = std::filesystem::path(WQ_ASSETS_DIR) / "icon";
        // copy throws on failure, which ends SetUp with an error.
        std::filesystem::copy(icons, std::filesystem::path(programDir.path()) / "icon",
                              std::filesystem::copy_options::recursive);
        // The snapshot is built from the last bar: UpdateTime 5*3600 s after it, previous close
        // and settlement from the bar before, limits at ±6% of that settlement.
        const DC_KData& last = market.bars.back();
        DC_Quote& q = market.snapshot;
        q.TradingDay = last.TradingDay;
        q.UpdateTime = last.Time + 5 * 3600;
        q.PreClose = q.PreSettlement = market.bars[market.bars.size() - 2].Close;
        q.Open = last.Open;
        q.LastPrice = last.Close;
        q.High = last.High;
        q.Low = last.Low;
        q.UpperLimit = q.PreSettlement * 1.06f;
        q.LowerLimit = q.PreSettlement * 0.94f;
        q.Volume = last.Volume;
        q.OpenInterest = last.OpenInterest;
        q.PreOpenInterest = last.OpenInterest - 800;
        q.AveragePrice = (last.High + last.Low) / 2;
        // Five book levels 10 apart: level 0 is close-10 and close+10, level 4 close-50 and
        // close+50, with bid volumes 12..40 in steps of 7 and ask volumes 9..29 in steps of 5.
        for (int i = 0; i < 5; ++i) {
            q.BidPrice[i] = last.Close - 10.0f * static_cast<float>(i + 1);
            q.AskPrice[i] = last.Close + 10.0f * static_cast<float>(i + 1);
            q.BidVolume[i] = 12 + i * 7;
            q.AskVolume[i] = 9 + i * 5;
        }
        q.Change = q.LastPrice - q.PreSettlement;
        q.ChangeRatio = q.Change / q.PreSettlement;
        // 24 ticks 3 s apart end 3 s before UpdateTime; tick volume is 2+(i*5)%17, e.g. 5 at i=4,
        // and prices swing by (i*7%5-2)*10, so -20, 0, +20 for i 0..2.
        for (int i = 0; i < 24; ++i) {
            DC_TraceData row;
            row.Time = static_cast<int>(q.UpdateTime) - (24 - i) * 3;
            row.TickVolume = 2 + i * 5 % 17;
            row.LastPrice = last.Close + 10.0 * ((i * 7) % 5 - 2);
            row.BidPrice = row.LastPrice - 10;
            row.AskPrice = row.LastPrice + 10;
            row.BidVolume = 5 + i;
            row.AskVolume = 8 + i % 4;
            row.OpenInterest = last.OpenInterest + i * 3;
            row.Volume = last.Volume - (24 - i) * 11;
            row.TradingDay = last.TradingDay;
            market.traces.push_back(row);
        }
    }
    void TearDown() override
    {
        WorkspaceFixture::TearDown();
    }
};

TEST_F(WorkspaceScreensTest, QuoteGridChartAndInfoPanel)
{
    // The chart starts with MA, VOL and MACD, whatever tests before changed.
    IndicatorListStandIn().Reset();
    uitest::PointerAway();
    CWndChartContainer& ws = NewWorkspace(1400, 820);
    // Splitting pane 0 gives two panes: the first is switched to view 0, the second to view 1 on
    // CU2501.
    ws.SplitPane(1, Pane(ws, 0));
    CChartContainer* grid = Pane(ws, 0);
    CChartContainer* chart = Pane(ws, 1);
    grid->SwitchView(0, true);
    chart->SetContract(&market.Contract("CU2501"));
    chart->SwitchView(1, true);
    // The real library must have made a panel for the chart pane.
    ASSERT_NE(chart->Glancer, nullptr);
    ASSERT_NE(chart->Glancer->Panel, nullptr);
    CCChartCtrl& kline = chart->ChartView->KLineChart;
    // Bars load asynchronously, so messages are pumped until loading ends and the chart has bars.
    ASSERT_TRUE(uitest::PumpUntil([&] { return !kline.Loading() && kline.Chart() && kline.Chart()->GetBarCount() > 0; }));
    // The picture shows the indicators too: wait until each one's lines cover the bars.
    ASSERT_TRUE(uitest::PumpUntil([&] {
        // A formula still pending, or none at all yet, means the indicators are not ready.
        if (!kline.PendingFormulas().empty() || kline.Formulas().empty())
            return false;
        const std::size_t bars = static_cast<std::size_t>(kline.Chart()->GetBarCount());
        for (const CFormulaItem* item : kline.Formulas()) {
            const SeriesGroup* group = kline.ChartSeries(item);
            if (!group || group->Lines.empty() || group->Lines[0]->ItemCount() != bars)
                return false;
        }
        return true;
    }));
    // Redraw plus pumping lets painting finish before the capture.
    ws.RedrawWindow();
    uitest::Pump(100);
    EXPECT_TRUE(SaveWindowPng(ws.m_hWnd, WorkspaceScreenPath("workspace_grid_chart_panel.png").c_str()));
    uitest::ExpectReferencePicture(WorkspaceScreenPath("workspace_grid_chart_panel.png").c_str());

    // A second workspace with one empty pane is captured on its own.
    CWndChartContainer& empty = NewWorkspace(900, 600);
    uitest::Pump(50);
    EXPECT_TRUE(SaveWindowPng(empty.m_hWnd, WorkspaceScreenPath("workspace_empty_pane_tiles.png").c_str()));
    uitest::ExpectReferencePicture(WorkspaceScreenPath("workspace_empty_pane_tiles.png").c_str());
}

}  // namespace
