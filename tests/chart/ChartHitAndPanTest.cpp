// What the chart answers for a point (the kinds the host's menus choose by),
// and Ctrl-drag panning with the pointer.
#include "chart/CandleSeries.h"
#include "chart/IndicatorGroup.h"
#include "chart/Shape.h"
#include "platform/ui/Input.h"
#include "tests/chart/ChartFixture.h"
#include "tests/platform/ui/UiTestSupport.h"

#include <QTest>
#include <QWidget>

#include <algorithm>

namespace {

SeriesLine* FlatLine(const char* name, double value, std::size_t count)
{
    auto* line = new SeriesLine;
    line->Name = name;
    line->Kind = 1;
    line->Values.resize(count);
    for (SeriesItem& item : line->Values)
        item.Value = value;
    return line;
}

struct ChartHitTest : ChartFixture {
    int ma = -1;
    int highest = 0, lowest = 0;       // the visible bars' highest high and lowest low
    int lowHighBar = 0, highLowBar = 0;  // the bars furthest from them

    void SetUp() override
    {
        ChartFixture::SetUp();
        CreateKLine(200);
        chart.AddPane();
        chart.SetVisibleRange(100, 199);
        lowHighBar = highLowBar = 100;
        float top = bars[100].High, bottom = bars[100].Low;
        for (int i = 100; i < 200; ++i) {
            top = std::max(top, bars[i].High);
            bottom = std::min(bottom, bars[i].Low);
            if (bars[i].High < bars[lowHighBar].High)
                lowHighBar = i;
            if (bars[i].Low > bars[highLowBar].Low)
                highLowBar = i;
        }
        highest = static_cast<int>(top);
        lowest = static_cast<int>(bottom) + 1;
        // An overlay line along the top of the candles, a drawn line along their bottom.
        ma = chart.AddIndicatorGroup("MA", "均线", 0);
        SeriesGroup data;
        data.Lines.push_back(FlatLine("MA", highest, bars.size()));
        chart.SetIndicatorData(ma, &data, 0, true);
        ShapeInfo segment;
        segment.Type = 3;
        segment.PointCount = 2;
        segment.Points[0] = {static_cast<int>(bars[100].Time), 0, static_cast<double>(lowest)};
        segment.Points[1] = {static_cast<int>(bars[199].Time), 0, static_cast<double>(lowest)};
        ASSERT_NE(chart.AddShape(&segment), nullptr);
        GrabWindow(chart.GetHwnd());  // lays the chart out and places the title row
    }
    ChartHitInfo Hit(CPoint p)
    {
        ChartHitInfo info;
        chart.HitTest(&info, p.x, p.y);
        return info;
    }
    CCandleSeries* Candles() const { return chart.MainSeries; }
};

TEST_F(ChartHitTest, EachPartOfTheChartAnswersItsKind)
{
    CIndicatorGroup* group = Pane(0)->Groups.at(ma);
    ASSERT_FALSE(group->NameRect.IsRectEmpty());
    ASSERT_FALSE(group->TitleRect.IsRectEmpty());
    const CPoint candle(Candles()->BarX(150), Candles()->ValueY((bars[150].Open + bars[150].Close) / 2));
    const CPoint line(Candles()->BarX(lowHighBar), Candles()->ValueY(highest));
    const CPoint drawing(Candles()->BarX(highLowBar), Candles()->ValueY(lowest));
    ASSERT_GT(std::min(Candles()->ValueY(bars[lowHighBar].Open), Candles()->ValueY(bars[lowHighBar].Close)) - line.y, 6)
        << "the line runs clear of that candle";
    ASSERT_GT(drawing.y - std::max(Candles()->ValueY(bars[highLowBar].Open), Candles()->ValueY(bars[highLowBar].Close)), 6)
        << "the drawing runs clear of that candle";
    CPoint title(group->TitleRect.right - 3, group->TitleRect.CenterPoint().y);
    ASSERT_FALSE(group->NameRect.PtInRect(title));
    const CPoint valueAxis = Pane(0)->MainAxis->CenterPoint();

    struct Case {
        const char* what;
        CPoint at;
        int kind, id;
    } cases[] = {
        {"a candle", candle, 1, 0},
        {"the overlay's line", line, 2, ma},
        {"the drawn line", drawing, 3, 0},
        {"the price axis", valueAxis, 5, 1},
        {"the indicator's title row", title, 6, ma},
        {"the indicator's name box", group->NameRect.CenterPoint(), 7, ma},
    };
    for (const Case& c : cases) {
        const ChartHitInfo info = Hit(c.at);
        EXPECT_EQ(info.Kind, c.kind) << c.what;
        EXPECT_EQ(info.Id, c.id) << c.what;
        EXPECT_EQ(info.BarIndex, chart.TimeAxis->IndexAt(c.at.x)) << c.what;
    }
    const ChartHitInfo onDrawing = Hit(drawing);
    EXPECT_EQ(onDrawing.ShapeKind, 3);
    EXPECT_EQ(onDrawing.Shape, Pane(0)->Shapes.front());
    EXPECT_EQ(onDrawing.BarTime, static_cast<int>(bars[static_cast<size_t>(highLowBar)].Time));
    EXPECT_NEAR(Hit(valueAxis).Value, Pane(0)->MainAxis->PixelToValue(valueAxis.y, false), 1e-9);
    // The name box comes in screen coordinates, where the host opens its menu.
    CRect screen = group->NameRect;
    Window()->ClientToScreen(&screen);
    const ChartHitInfo name = Hit(group->NameRect.CenterPoint());
    EXPECT_EQ(CRect(name.NameRect), screen);

    const CPoint axis = chart.TimeAxis->CenterPoint();
    const ChartHitInfo onAxis = Hit(axis);
    EXPECT_EQ(onAxis.Kind, 4);
    EXPECT_EQ(onAxis.BarIndex, chart.TimeAxis->IndexAt(axis.x));
    EXPECT_EQ(onAxis.BarTime, static_cast<int>(bars[static_cast<size_t>(onAxis.BarIndex)].Time));
}

// Ctrl held, a drag across the price pane takes the bars along with the
// pointer; without Ctrl the same drag leaves the view alone.
TEST_F(ChartFixture, CtrlDragPansTheBarsWithThePointer)
{
    CreateKLine(200);
    chart.SetVisibleRange(100, 149);
    GrabWindow(chart.GetHwnd());
    QWidget* widget = uitest::WidgetOf(Window());
    const CRect plot = Pane(0)->PlotRect;
    const QPoint press(plot.left + plot.Width() / 2, plot.top + 40);
    const int spacing = chart.TimeAxis->BarSpacing();
    auto drag = [&](Qt::KeyboardModifiers keys, std::initializer_list<int> moves) {
        QTest::mousePress(widget, Qt::LeftButton, keys, press);
        QPoint at = press;
        for (int dx : moves) {
            at = press + QPoint(dx, 0);
            QTest::mouseEvent(QTest::MouseMove, widget, Qt::NoButton, keys, at);
        }
        QTest::mouseRelease(widget, Qt::LeftButton, keys, at);
        // The keys are let go before the next drag.
        QTest::mouseEvent(QTest::MouseMove, widget, Qt::NoButton, Qt::NoModifier, at);
        Flush();
    };

    drag(Qt::NoModifier, {12 * spacing});
    EXPECT_EQ(View(), std::make_pair(100, 149)) << "a plain drag does not pan";

    const int grabbed = chart.TimeAxis->IndexAt(press.x());
    QTest::mousePress(widget, Qt::LeftButton, Qt::ControlModifier, press);
    for (int bars : {3, 12, -5}) {
        const QPoint at = press + QPoint(bars * spacing, 0);
        QTest::mouseEvent(QTest::MouseMove, widget, Qt::NoButton, Qt::ControlModifier, at);
        EXPECT_NEAR(chart.TimeAxis->IndexAt(at.x()), grabbed, 1) << "the bar grabbed stays under the pointer";
        EXPECT_EQ(View().second - View().first, 49) << bars;
    }
    QTest::mouseRelease(widget, Qt::LeftButton, Qt::ControlModifier, press + QPoint(-5 * spacing, 0));
    QTest::mouseEvent(QTest::MouseMove, widget, Qt::NoButton, Qt::NoModifier, press);
    Flush();

    // The pan stops at the oldest bar, and at the newest one with its margin.
    drag(Qt::ControlModifier, {200 * spacing});
    EXPECT_EQ(View(), std::make_pair(0, 49));
    drag(Qt::ControlModifier, {-400 * spacing});
    EXPECT_EQ(View().second - View().first, 49);
    EXPECT_GE(View().second, 199) << "the newest bar in view";
    EXPECT_LE(View().first, 199);
    // Ctrl is let go: the tests after this one in the same process must not
    // find it held (a pointer move alone keeps the last modifiers).
    QTest::keyRelease(widget, Qt::Key_Control);
    EXPECT_EQ(GetKeyState(VK_CONTROL) & 0x8000, 0) << "Ctrl stays held after the test";
}

} // namespace
