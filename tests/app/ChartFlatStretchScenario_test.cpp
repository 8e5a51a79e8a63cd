// A daily chart over a quiet, limit-locked stretch: thirty days of one price
// (wqsim's history.flat) and today's live bar after them. The DMI and CR
// indicators loaded from the chart's menu show numbers for the bars after
// the stretch, never "nan" or an empty value.
#include "tests/app/ChartScenarioSteps.h"

#include <QApplication>
#include <QMenu>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "quotes/ChartContainer.h"
#include "quotes/ChartCtrl.h"
#include "quotes/FormulaItem.h"
#include "quotes/GridStyle.h"
#include "quotes/WndChartContainer.h"
#include "quotes/WndKChart.h"
#include "quotes/WndQuoteGird.h"
#include "shell/ChildView.h"
#include "shell/PageQuote.h"

namespace {

class ChartFlatStretchScenario : public ChartScenarioSteps {
protected:
    std::vector<std::string> WqsimOptions() const override
    {
        std::vector<std::string> options = AppScenario::WqsimOptions();
        options.insert(options.end(), {"--fault", "history.flat=SHFE_RB_"});
        return options;
    }
    // A point inside the pane that shows the indicator group, below its
    // caption, where nothing is drawn (a click there hits no line).
    bool PointInPaneOf(CCChartCtrl& chart, int groupId, CPoint* out)
    {
        CPoint caption;
        if (!FindCaption(chart, groupId, &caption))
            return false;
        CRect client;
        ChartWindow(chart)->GetClientRect(&client);
        ChartHitInfo hit;
        for (int below = caption.y + 20; below < std::min<int>(caption.y + 60, client.bottom); below += 4)
            for (int across = client.right / 2; across > 40; across -= 10) {
                chart.Chart()->HitTest(&hit, across, below);
                if (hit.Kind == 0) {
                    *out = CPoint(across, below);
                    return true;
                }
            }
        return false;
    }
    // Puts the indicator in place of the one the pane shows, as the user does:
    // a click into the pane makes it the active one, and its context menu
    // loads the indicator there.
    void LoadInPaneOf(CCChartCtrl& chart, const char* shown, const char* wanted)
    {
        CPoint inPane;
        ASSERT_TRUE(WaitUntil([&] { return Find(chart, shown) && PointInPaneOf(chart, Find(chart, shown)->GroupId, &inPane); }));
        Click(ChartWindow(chart), inPane);
        AnswerMenu({QString::fromUtf16(u"加载指标"), wanted});
        QTest::mouseClick(uitest::WidgetOf(ChartWindow(chart)), Qt::RightButton, {}, QPoint(inPane.x, inPane.y));
        ASSERT_TRUE(WaitUntil([&] { return Find(chart, wanted) && !Find(chart, shown); })) << wanted;
    }
    // The line's values from the bar on, as the chart holds them, with the
    // ones that are no number.
    static int BadValuesFrom(const CFormulaItem& item, const char* line, std::size_t from, std::size_t* count)
    {
        const quotes::SeriesLine* values = item.Series.FindLine(line);
        *count = values ? values->Values.size() : 0;
        int bad = 0;
        for (std::size_t i = from; i < *count; ++i) {
            const double v = values->Values[i];
            bad += !std::isfinite(v) || quotes::IsEmptySeriesValue(v);
        }
        return bad;
    }
};

TEST_F(ChartFlatStretchScenario, DmiAndCrShowNumbersAfterThirtyDaysOfOnePrice)
{
    LoginAsDemo();
    CChartContainer* pane = nullptr;
    ASSERT_TRUE(WaitUntil([&] {
        pane = ActivePane();
        return pane && pane->GridView && pane->GridView->Table.RowCount() > 10;
    }));
    CQuoteGridCtrl& table = pane->GridView->Table;
    int row = -1;
    for (int i = 0; i < table.RowCount(); ++i)
        if (std::strstr(table.Rows[static_cast<size_t>(i)]->Contract.Key, "SHFE RB "))
            row = i;
    ASSERT_GE(row, 0) << "no 螺纹钢 row";
    ASSERT_LT(row - table.TopRow, 20) << "the row is off the screen";
    const int height = GetGridStyle().RowHeight;
    QTest::mouseDClick(uitest::WidgetOf(&table), Qt::LeftButton, {}, QPoint(60, (row - table.TopRow + 1) * height + height / 2));
    ASSERT_TRUE(WaitUntil([&] {
        return pane->ViewKind == 1 && pane->ChartView && std::strstr(pane->Contract.Key, "SHFE RB ") &&
               pane->ChartView->KLineChart.HeldBarCount() > 40;
    }));
    CCChartCtrl& kline = pane->ChartView->KLineChart;
    ASSERT_EQ(kline.PeriodKind(), 5) << "a daily chart opens";

    LoadInPaneOf(kline, "VOL", "DMI");
    LoadInPaneOf(kline, "MACD", "CR");
    // Computed, and handed to the chart for every bar it holds.
    for (const char* name : {"DMI", "CR"})
        ASSERT_TRUE(WaitUntil([&] {
            const CFormulaItem* item = Find(kline, name);
            return item->Formula && item->Formula->Calculated && !item->Series.Lines.empty() &&
                   item->Series.Lines.front()->Values.size() == static_cast<std::size_t>(kline.HeldBarCount());
        })) << name;

    // Thirty flat days and today's bar end the series; the averages of 14 and
    // 20 bars run wholly inside the stretch and out of it again.
    const std::size_t bars = static_cast<std::size_t>(kline.HeldBarCount());
    const std::size_t stretch = bars - 31;
    struct Line {
        const char* indicator;
        const char* line;
    } lines[] = {{"DMI", "PDI"}, {"DMI", "MDI"}, {"DMI", "ADX"}, {"DMI", "ADXR"},
                 {"CR", "CR"},   {"CR", "MA1"},  {"CR", "MA2"},  {"CR", "MA3"}};
    for (const Line& l : lines) {
        std::size_t count = 0;
        EXPECT_EQ(BadValuesFrom(*Find(kline, l.indicator), l.line, stretch, &count), 0)
            << l.indicator << " " << l.line << " has values that are no number over and after the stretch";
        EXPECT_EQ(count, bars) << l.line;
    }
    Settle();
}

}  // namespace
