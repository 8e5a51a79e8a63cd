// A chart whose history the object store will not give: the user opens a
// K-line chart from the quote list while the store refuses the contract's
// files (wqsim's store.403). The chart says that its history could not be
// loaded instead of staying empty without a word, asks again on its own, and
// fills in once the store answers again, without the user doing anything.
#include "tests/app/AppScenario.h"

#include <QTest>

#include <cstring>
#include <string>

#include "platform/ui/Screenshot.h"
#include "quotes/ChartContainer.h"
#include "quotes/ChartCtrl.h"
#include "quotes/GridStyle.h"
#include "quotes/WndChartContainer.h"
#include "quotes/WndKChart.h"
#include "quotes/WndQuoteGird.h"
#include "shell/ChildView.h"
#include "shell/PageQuote.h"

namespace {

class ChartHistoryRetryScenario : public AppScenario {};

}  // namespace

TEST_F(ChartHistoryRetryScenario, FailedHistoryIsShownInTheChartAndFillsInOnceTheStoreAnswers)
{
    LoginAsDemo();
    CChartContainer* pane = nullptr;
    ASSERT_TRUE(WaitUntil([&] {
        pane = ActivePane();
        return pane && pane->GridView && pane->GridView->Table.RowCount() > 3;
    }));
    CQuoteGridCtrl& table = pane->GridView->Table;
    const int row = 1;
    const DC_Contract contract = table.Rows.at(static_cast<size_t>(row))->Contract;
    ASSERT_NE(contract.Breed, nullptr);
    // Every history file of the breed is refused (not "missing": 403).
    const std::string files = std::string(contract.Breed->Exchange->Code) + "_" + contract.Breed->Code;
    Control("/_wqsim/fault?store.403=" + files);

    const int height = GetGridStyle().RowHeight;
    QTest::mouseDClick(uitest::WidgetOf(&table), Qt::LeftButton, {},
                       QPoint(60, (row - table.TopRow + 1) * height + height / 2));
    ASSERT_TRUE(WaitUntil([&] { return pane->ViewKind == 1 && pane->ChartView; }));
    CCChartCtrl& chart = pane->ChartView->KLineChart;
    ASSERT_TRUE(WaitUntil([&] { return chart.HistoryFailed() && chart.LoadNote().IsWindowVisible(); }))
        << "the chart does not say that its history could not be loaded";
    CString note;
    chart.LoadNote().GetWindowText(note);
    EXPECT_EQ(note, CString(CChartLoadNote::kText));
    EXPECT_EQ(chart.HeldBarCount(), 0);
    // The note lies over the chart, where the user looks for the bars.
    CRect noteRect = ScreenRect(&chart.LoadNote());
    CRect chartRect = ScreenRect(CWnd::FromHandle(chart.Chart()->GetHwnd()));
    CRect inside;
    EXPECT_TRUE(inside.IntersectRect(&noteRect, &chartRect) && inside == noteRect);
    // ... and is drawn there, above the chart's own picture: its corner pixel
    // inside the frame is the note's, not the chart's background.
    Settle();
    const UiImage shown = GrabWindow(chart.Chart()->GetHwnd());
    const CPoint corner(noteRect.left - chartRect.left + 2, noteRect.top - chartRect.top + 2);
    ASSERT_TRUE(corner.x < shown.width && corner.y < shown.height);
    EXPECT_EQ(shown.ColorAt(corner.x, corner.y), RGB(40, 24, 24));
    Screenshot("ChartHistoryRetryScenario.Failed");

    // It keeps asking, each time after a longer pause.
    const int firstPause = chart.RetryDelayMs();
    ASSERT_TRUE(WaitUntil([&] { return chart.RetryDelayMs() > firstPause; }, 60000));

    Control("/_wqsim/fault?clear=1");
    // The control holds the bars first; its runner hands them to the chart a
    // moment later.
    ASSERT_TRUE(WaitUntil(
        [&] { return chart.HeldBarCount() > 0 && !chart.HistoryFailed() && chart.Chart()->GetBarCount() > 0; }, 90000))
        << "the chart did not fill in once the store answered";
    EXPECT_FALSE(chart.LoadNote().IsWindowVisible());
}
