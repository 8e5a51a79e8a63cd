// What the user reads and sets stays right: a key acts once on a chart
// (Escape with the crosshair shown only hides it, Enter on a daily bar opens
// 静态复盘 and the pane stays daily), and a column the user widened survives
// 确定 in the settings while every quote of wqsim's whole market is drawn
// whole in the quote table.
#include "tests/app/ChartScenarioSteps.h"

#include <cstring>
#include <filesystem>
#include <sstream>

#include "include/ITickvault.h"
#include "platform/ui/Screenshot.h"
#include "platform/ui/TextDrawCheck.h"
#include "quotes/ChartContainer.h"
#include "quotes/DlgMiniHisDynaChart.h"
#include "quotes/GridStyle.h"
#include "quotes/QuoteGridColumns.h"
#include "quotes/WndChartContainer.h"
#include "quotes/WndKChart.h"
#include "quotes/WndQuoteGird.h"
#include "shell/ChildView.h"
#include "shell/DlgSetting.h"
#include "shell/PageQuote.h"
#include "shell/AppResources.h"

namespace {

class ReadAndSetScenario : public ChartScenarioSteps {
protected:
    CChartContainer& LoginToTheList() { return *LoginToTheQuoteList(3); }
    static bool CrosshairShown(CCChartCtrl& chart)
    {
        DC_KData bar{};
        return chart.Chart()->GetCursorBar(&bar);
    }
};

TEST_F(ReadAndSetScenario, EscapeAndEnterActOnceOnADailyChart)
{
    CChartContainer& pane = LoginToTheList();
    CQuoteGridCtrl& table = pane.GridView->Table;
    const int height = GetGridStyle().RowHeight;
    DoubleClick(&table, CPoint(60, (1 - table.TopRow + 1) * height + height / 2));
    ASSERT_TRUE(WaitUntil([&] {
        return pane.ViewKind == 1 && pane.ChartView && pane.ChartView->KLineChart.Chart() &&
               pane.ChartView->KLineChart.Chart()->GetBarCount() > 0;
    }));
    CCChartCtrl& kline = pane.ChartView->KLineChart;
    ASSERT_EQ(kline.PeriodKind(), 5);
    ASSERT_EQ(kline.PeriodCount(), 1) << "a new K-line chart is daily";
    CWnd* chart = ChartWindow(kline);
    chart->SetFocus();
    Settle();

    // End puts the crosshair on the last bar; Escape takes it away and
    // nothing else: the pane still shows the chart.
    Key(chart, Qt::Key_End);
    ASSERT_TRUE(WaitUntil([&] { return CrosshairShown(kline); }));
    Key(chart, Qt::Key_Escape);
    ASSERT_TRUE(WaitUntil([&] { return !CrosshairShown(kline); }));
    Settle();
    EXPECT_EQ(pane.ViewKind, 1) << "Escape that hid the crosshair also left the chart";
    EXPECT_NE(pane.ChartView, nullptr);

    // Enter on a daily bar opens 静态复盘; the pane stays on the daily chart.
    Key(chart, Qt::Key_End);
    ASSERT_TRUE(WaitUntil([&] { return CrosshairShown(kline); }));
    bool opened = false;
    RunSoon([&] {
        ASSERT_TRUE(WaitUntil([&] { return FindVisible<CDlgMiniHisDynaChart>() != nullptr; }));
        CDlgMiniHisDynaChart* history = FindVisible<CDlgMiniHisDynaChart>();
        opened = true;
        Screenshot("ReadAndSetScenario.StaticReplay");
        history->EndDialog(IDCANCEL);
    });
    Key(chart, Qt::Key_Return);
    ASSERT_TRUE(WaitUntil([&] { return opened && FindVisible<CDlgMiniHisDynaChart>() == nullptr; }));
    Settle();
    EXPECT_EQ(pane.ViewKind, 1) << "Enter that opened 静态复盘 also switched the pane";
    ASSERT_NE(pane.ChartView, nullptr);
    EXPECT_FALSE(pane.ChartView->IntradayActive());

    // The crosshair stays on the bar: one Escape hides it, and without the
    // crosshair Escape is the pane's again: back to the list.
    Key(chart, Qt::Key_Escape);
    ASSERT_TRUE(WaitUntil([&] { return !CrosshairShown(kline); }));
    EXPECT_EQ(pane.ViewKind, 1);
    Key(chart, Qt::Key_Escape);
    EXPECT_TRUE(WaitUntil([&] { return pane.ViewKind == 0; }));
}

TEST_F(ReadAndSetScenario, AWidenedColumnSurvivesConfirmedSettingsAndEveryQuoteIsWhole)
{
    CChartContainer& pane = LoginToTheList();
    CWndQuoteGird& grid = *pane.GridView;
    CQuoteGridCtrl& table = grid.Table;
    Settle();

    // The user drags the right edge of 最新's header 80 pixels to the right.
    const int position = 2;
    ASSERT_EQ(table.Columns[position].Id, QG_COL_LAST);
    const CRect header = table.Columns[position].HeaderRect;
    ASSERT_FALSE(header.IsRectEmpty());
    const int widthBefore = table.Columns[position].Width;
    QWidget* widget = uitest::WidgetOf(&table);
    const QPoint edge(header.right, header.CenterPoint().y);
    QTest::mouseMove(widget, edge);
    QTest::mousePress(widget, Qt::LeftButton, {}, edge);
    for (int dx = 10; dx <= 80; dx += 10)
        QTest::mouseMove(widget, edge + QPoint(dx, 0));
    QTest::mouseRelease(widget, Qt::LeftButton, {}, edge + QPoint(80, 0));
    ASSERT_TRUE(WaitUntil([&] { return table.Columns[position].Width >= widthBefore + 70; }))
        << table.Columns[position].Width;
    const int widened = table.Columns[position].Width;

    // 设置: the user changes a chart option only and presses 确定.
    RunSoon([&] {
        ASSERT_TRUE(WaitUntil([&] { return FindVisible<CDlgSetting>() != nullptr; }));
        CDlgSetting* dlg = FindVisible<CDlgSetting>();
        ClickCenter(dlg->GetDlgItem(IDC_SETTING_OK));
    });
    Click(&MainView(), MainView().m_rcEntries[CChildView::kSettings].CenterPoint());
    ASSERT_TRUE(WaitUntil([&] { return FindVisible<CDlgSetting>() == nullptr; }));
    Settle();
    EXPECT_EQ(table.Columns[position].Width, widened) << "确定 without a new grid font reset the width";

    // Every exchange of the market in the table: no text drawn beyond its
    // cell, no number shortened.
    std::vector<DC_Exchange> exchanges(30);
    exchanges.resize(static_cast<size_t>(std::max(0, GetTickvault()->GetExchanges(exchanges.data(), 30))));
    ASSERT_GE(exchanges.size(), 5u);
    std::ostringstream faults;
    int lines = 0;
    SetTextDrawObserver([&](const TextDrawRecord& r) {
        ++lines;
        if (r.Overflows() && !(r.Format & DT_NOCLIP))
            faults << "\"" << static_cast<const char*>(r.Text) << "\" " << r.Width << " px in " << r.RectWidth()
                   << " px\n";
    });
    for (const DC_Exchange& exchange : exchanges) {
        grid.SelectBlock(exchange.Code, true);
        ASSERT_TRUE(WaitUntil([&] { return table.RowCount() > 0; })) << exchange.Code;
        // Page through all rows: each page is painted with its quotes.
        for (int top = 0; top < table.RowCount(); top += 10) {
            table.EnsureVisible(std::min(table.RowCount() - 1, top + 20));
            table.EnsureVisible(top);
            GrabWindow(table.m_hWnd);
        }
    }
    SetTextDrawObserver(nullptr);
    EXPECT_GT(lines, 500);
    EXPECT_EQ(faults.str(), "");
}

}  // namespace
