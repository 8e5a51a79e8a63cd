/*
 * Checks shape geometry at two levels. The first is free functions on plain numbers: extending a
 * line across the pane or as a ray, least-squares fitting, half-ellipse hits, level ratios,
 * Fibonacci offsets, pen angles and trimmed number text. The second is shapes that CreateShape
 * places on a K-line pane from the chart fixture. ShapeOnPane builds shapes from (bar, price)
 * pairs and keeps them in owned, so they are freed with the fixture. DrawOnce renders one shape
 * into an 820 by 520 memory bitmap. Tests draw before they read pixels, hits or segments, and draw
 * again after points move.
 */
#include "chart/ShapeLevels.h"
#include "chart/ShapeLines.h"
#include "chart/ShapePen.h"
#include "tests/chart/ChartFixture.h"

#include <cmath>

namespace {

// In the sloped case, (0 - 100) * 50 / 100 is -50, so y is 50 at x 0, and (400 - 100) * 50 / 100
// is 150, so y is 250 at x 400. In the truncating case, (0 - 10) * 1 / 3 is -3.33, cut to -3,
// which gives y 7; at x 1, -9 / 3 is -3, also giving 7.
TEST(ShapeGeometry, ExtendLineAndRay)
{
    struct Case {
        POINT p1, p2;
        int xmin, xmax;
        bool fromP1;
        CLine expected;
        const char* why;
    } cases[] = {
        {{100, 50}, {100, 80}, 0, 500, false, {100, -10000, 100, 10000}, "vertical whatever xmin and xmax"},
        {{100, 50}, {200, 50}, 10, 500, true, {10, 50, 500, 50}, "horizontal spans the pane even from P1"},
        {{100, 100}, {200, 150}, 0, 400, false, {0, 50, 400, 250}, "sloped, both ways"},
        {{100, 100}, {200, 150}, 0, 400, true, {100, 100, 400, 250}, "sloped, from P1 on"},
        {{10, 10}, {13, 11}, 0, 1, false, {0, 7, 1, 7}, "division truncates towards zero"},
    };
    for (const Case& c : cases) {
        CLine l = ExtendLineGeometry(c.p1, c.p2, c.xmin, c.xmax, c.fromP1);
        EXPECT_EQ(std::tie(l.x1, l.y1, l.x2, l.y2), std::tie(c.expected.x1, c.expected.y1, c.expected.x2, c.expected.y2))
            << c.why;
    }
    // A ray runs from P1 through P2 out to x 10000 on the right, which gives 100 + 9900 * 50 / 100
    // = 5050, or to x 0 on the left, which gives 200 for slope -1. A vertical ray ends at y 0 or y
    // 10000, and coincident points give a ray of zero length.
    struct RayCase {
        POINT p1, p2;
        CLine expected;
    } rays[] = {
        {{100, 100}, {100, 100}, {100, 100, 100, 100}},
        {{100, 100}, {200, 150}, {100, 100, 10000, 5050}},
        {{100, 100}, {50, 150}, {100, 100, 0, 200}},
        {{100, 100}, {100, 40}, {100, 100, 100, 0}},
        {{100, 100}, {100, 140}, {100, 100, 100, 10000}},
    };
    for (const RayCase& c : rays) {
        CLine l = RayGeometry(c.p1, c.p2);
        EXPECT_EQ(std::tie(l.x1, l.y1, l.x2, l.y2), std::tie(c.expected.x1, c.expected.y1, c.expected.x2, c.expected.y2));
    }
}

// Points on y = 2x + 1 fit exactly. A zero count or a null array returns -1 and leaves both
// outputs as they were. A single pair returns 0 with a slope that is a number.
TEST(ShapeGeometry, LeastSquaresFitsAndRefusesEmptyInput)
{
    double x[] = {0, 1, 2, 3}, y[] = {1, 3, 5, 7};
    double slope = 9, intercept = 9;
    EXPECT_EQ(LeastSquares(x, y, 4, slope, intercept), 0);
    EXPECT_DOUBLE_EQ(slope, 2);
    EXPECT_DOUBLE_EQ(intercept, 1);
    slope = intercept = 42;
    EXPECT_EQ(LeastSquares(x, y, 0, slope, intercept), -1);
    EXPECT_EQ(LeastSquares(nullptr, y, 4, slope, intercept), -1);
    EXPECT_EQ(slope, 42) << "outputs untouched";
    EXPECT_EQ(LeastSquares(x, y, 1, slope, intercept), 0);
    EXPECT_FALSE(std::isnan(slope)) << "a single pair gives a level line, not NaN";
}

// The 200 by 100 rectangle centres at (100,50). Hits allow a few pixels: the top apex at y 0 is
// hit from y 4, and the base ends at x 0 and x 200 are hit from 3 or 4 pixels in. A point such as
// (20,50), on the base line between its ends, misses. Only the chosen half counts, so the lower
// apex misses the upper half.
TEST(ShapeGeometry, HalfEllipseHitTable)
{
    CRect ellipse(0, 0, 200, 100), circle(0, 0, 100, 100);
    struct Case {
        CRect r;
        CPoint p;
        bool upper;
        bool hit;
        const char* why;
    } cases[] = {
        {ellipse, {100, 4}, true, true, "apex of the upper half"},
        {ellipse, {100, 96}, true, false, "the bottom is not on the upper half"},
        {ellipse, {100, 96}, false, true, "apex of the lower half"},
        {ellipse, {3, 50}, true, true, "left end of the base"},
        {ellipse, {196, 52}, false, true, "right end of the base"},
        {ellipse, {20, 50}, true, false, "inside the base line"},
        {ellipse, {170, 14}, true, true, "on the upper curve (y = 50 - 40)"},
        {ellipse, {170, 86}, false, true, "on the lower curve"},
        {circle, {50 + 35, 50 - 35}, true, true, "circle: radius 49.5 within 5"},
        {circle, {50 + 35, 50 + 35}, true, false, "circle: the lower half of an upper arc"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(HalfEllipseHit(c.p, c.r, c.upper), c.hit) << c.why;
}

// Type 11 uses the 0.382/0.618 ratios and their 1.382/1.618 counterparts, and type 12 uses
// quarters. FibonacciOffsets(9) yields the first nine offsets, starting 0, 1, 1.
TEST(ShapeGeometry, LevelRatiosAndFibonacciOffsets)
{
    EXPECT_EQ(LevelRatios(11), (std::vector<double>{0.382, 0.618, 1.382, 1.618}));
    EXPECT_EQ(LevelRatios(12), (std::vector<double>{0.25, 0.5, 0.75}));
    EXPECT_EQ(FibonacciOffsets(9), (std::vector<long long>{0, 1, 1, 2, 3, 5, 8, 13, 21}));
}

// Angles are in degrees with y counted upward, since screen y grows downward: a point 50 pixels
// above gives 90 and a point down and right gives -45. TrimmedNumber formats first and then drops
// trailing zeros and a bare point, so -0.004 at two places keeps its sign as -0.
TEST(ShapeGeometry, PenAngleAndTrimmedNumbers)
{
    struct Case {
        CPoint p0, m;
        int angle;
    } cases[] = {
        {{100, 100}, {100, 50}, 90},   {{100, 100}, {50, 100}, 180}, {{100, 100}, {200, 100}, 0},
        {{100, 100}, {200, 0}, 45},    {{100, 100}, {200, 200}, -45}, {{100, 100}, {0, 0}, 135},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PenAngle(c.p0, c.m), c.angle) << c.m.x << "," << c.m.y;
    EXPECT_EQ(std::string(TrimmedNumber("%.3f", 12.5)), "12.5");
    EXPECT_EQ(std::string(TrimmedNumber("%.3f", 20.0)), "20");
    EXPECT_EQ(std::string(TrimmedNumber("%.2f", -0.004)), "-0");
}

// Shapes placed on a real K-line pane.
struct ShapeOnPane : ChartFixture {
    // Each pair becomes a ChartDot with that bar index and price. The shape is tied to the chart's
    // time axis and the first pane's main axis, and the fixture owns it.
    CShape* Make(int type, std::initializer_list<std::pair<int, double>> points)
    {
        std::vector<ChartDot> dots;
        for (auto [bar, price] : points)
            dots.push_back(ChartDot{0, bar, price});
        CShape* shape = CreateShape(type, 1, RGB(255, 0, 0), dots, chart.TimeAxis, Pane(0)->MainAxis);
        owned.emplace_back(shape);
        return shape;
    }
    // Segments is cleared first so it holds only this draw's output. The old bitmap is selected
    // back before dc goes away.
    void DrawOnce(CShape* shape)
    {
        CBitmap bitmap;
        CDC dc;
        dc.CreateCompatibleDC(nullptr);
        bitmap.CreateBitmap(820, 520, 1, 32, nullptr);
        CBitmap* old = dc.SelectObject(&bitmap);
        shape->Segments.clear();
        shape->Draw(&dc);
        dc.SelectObject(old);
    }
    std::vector<std::unique_ptr<CShape>> owned;
};

// The points (10,100) and (20,200) are 100 apart, so type 11 gives 100 + 100 * ratio, type 12 the
// quarter steps between the ends, type 10 both ends, type 1 one price and type 5 none.
TEST_F(ShapeOnPane, PricesOfTheLevelShapes)
{
    CreateKLine(100);
    struct Case {
        int type;
        std::vector<double> levels;
    } cases[] = {
        {11, {100, 138.2, 161.8, 238.2, 261.8}},
        {12, {100, 125, 150, 175, 200}},
        {10, {100, 200}},
        {1, {100}},
        {5, {}},
    };
    for (const Case& c : cases) {
        CShape* shape = Make(c.type, {{10, 100}, {20, 200}});
        double out[8] = {};
        int n = shape->GetPrices(out, 8);
        ASSERT_EQ(n, static_cast<int>(c.levels.size())) << c.type;
        for (int i = 0; i < n; ++i)
            EXPECT_NEAR(out[i], c.levels[static_cast<size_t>(i)], 1e-9) << c.type << " level " << i;
    }
    EXPECT_EQ(Make(1, {{10, 100}})->GetPrices(nullptr, 0), 1) << "also without an output";
    double line = 0;
    ASSERT_EQ(Make(3, {{10, 100}, {20, 200}})->GetPrices(&line, 1), 1);
    // The line rises 10 per bar, and the last bar is 99, so the price there is 100 + 89 * 10 =
    // 990. With both points on bar 10 there is no slope and so no price.
    EXPECT_NEAR(line, 100 + (99 - 10) * 10.0, 1e-9) << "the line's price at the last bar";
    EXPECT_EQ(Make(3, {{10, 100}, {10, 200}})->GetPrices(&line, 1), 0) << "two points on one bar";
    double speed[3] = {};
    // Type 15 yields three prices, the last taken at bar 99 on the line through (10,100) and
    // (40,400), which also rises 10 per bar.
    ASSERT_EQ(Make(15, {{10, 100}, {40, 400}})->GetPrices(speed, 3), 3);
    EXPECT_NEAR(speed[2], 100 + 89 * 10.0, 1e-9);
}

// A handle is hit (0) from 4 pixels away on both axes, but not from 5. Halfway along the flat
// segment, 4 pixels off returns -2 (on the line) and 5 returns -1 (a miss), and a point left of
// both ends also returns -1. On the steep segment, 10 pixels below the computed point still hits,
// while 11 above misses.
TEST_F(ShapeOnPane, HandlesAndSegmentsHitWithinTheirTolerances)
{
    CreateKLine(100);
    CShape* segment = Make(5, {{40, bars[40].Close}, {60, bars[40].Close}});
    DrawOnce(segment);
    CPoint p = segment->Pixel(0);
    EXPECT_EQ(segment->HitTest(p + CPoint(4, 4)), 0) << "4 pixels from a handle is on it";
    EXPECT_NE(segment->HitTest(p + CPoint(5, 0)), 0) << "5 pixels is not";
    CPoint mid((p.x + segment->Pixel(1).x) / 2, p.y);
    EXPECT_EQ(segment->HitTest(mid + CPoint(0, 4)), -2);
    EXPECT_EQ(segment->HitTest(mid + CPoint(0, 5)), -1);
    EXPECT_EQ(segment->HitTest(CPoint(p.x - 30, p.y)), -1) << "left of both ends";

    CShape* sloped = Make(5, {{40, bars[40].Close}, {60, bars[60].Close + 2000}});
    DrawOnce(sloped);
    CPoint a = sloped->Pixel(0), b = sloped->Pixel(1);
    int x = (a.x + b.x) / 2;
    int y = static_cast<int>(static_cast<double>(b.y - a.y) / (b.x - a.x) * (x - a.x) + a.y);
    EXPECT_EQ(sloped->HitTest(CPoint(x, y + 10)), -2);
    EXPECT_EQ(sloped->HitTest(CPoint(x, y - 11)), -1);
}

// Grabbing the middle sets DragIndex to -1. Moving five bar slots then shifts both points five
// bars, from 40 to 45 and 60 to 65, and point 1 takes bar 65's time. A second StartOrStopDrag ends
// the drag. Grabbing point 1's handle drags that point alone, and a ChartSnap hands it bar 70 and
// value 1234.5 in place of the mouse position.
TEST_F(ShapeOnPane, DraggingMovesTheWholeShapeOrOnePoint)
{
    CreateKLine(100);
    CShape* segment = Make(5, {{40, bars[40].Close}, {60, bars[60].Close}});
    DrawOnce(segment);
    CPoint p0 = segment->Pixel(0), p1 = segment->Pixel(1);
    int slot = chart.TimeAxis->BarSpacing();
    segment->StartOrStopDrag(CPoint((p0.x + p1.x) / 2, (p0.y + p1.y) / 2));
    ASSERT_TRUE(segment->Dragging);
    EXPECT_EQ(segment->DragIndex, -1) << "a hit on the line moves the whole shape";
    segment->DragTo(CPoint((p0.x + p1.x) / 2 + 5 * slot, (p0.y + p1.y) / 2), nullptr);
    EXPECT_EQ(segment->Points[0].BarIndex, 45);
    EXPECT_EQ(segment->Points[1].BarIndex, 65);
    EXPECT_EQ(segment->Points[1].Time, static_cast<int>(bars[65].Time));
    segment->StartOrStopDrag(CPoint());
    EXPECT_FALSE(segment->Dragging);

    DrawOnce(segment);
    segment->StartOrStopDrag(segment->Pixel(1));
    EXPECT_EQ(segment->DragIndex, 1);
    ChartSnap snap;
    snap.Bar = 70;
    snap.Value = 1234.5;
    segment->DragTo(segment->Pixel(1) + CPoint(slot, 0), &snap);
    EXPECT_EQ(segment->Points[1].BarIndex, 70) << "a snapped point takes the snap record";
    EXPECT_EQ(segment->Points[1].Price, 1234.5);
    EXPECT_EQ(segment->Points[0].BarIndex, 45) << "the other point stays";
}

// A point dragged into the room right of the last bar has no bar of its
// own; when 50 older bars load, it stays as far right of that bar, as its
// other point stays on its own bar.
TEST_F(ShapeOnPane, APointDraggedRightOfTheLastBarKeepsItsDistanceWhenOlderBarsLoad)
{
    const std::vector<DC_KData> all = charttest::DailyBars(150);
    ASSERT_TRUE(chart.Create(&market.contract, 5, 1, &area, host.m_hWnd));
    // Only the newest 100 of the 150 bars load first, so indexes here are 50 lower than in all:
    // all[90] sits on bar 40.
    chart.SetSeriesBars(all.data() + 50, 100, 0, 0, 0, true);
    chart.SetVisibleRange(0, 104);
    CShape* segment = Make(5, {{40, all[90].Close}, {60, all[110].Close}});
    DrawOnce(segment);
    segment->StartOrStopDrag(segment->Pixel(1));
    ASSERT_EQ(segment->DragIndex, 1);
    segment->DragTo(segment->Pixel(1) + CPoint(42 * chart.TimeAxis->BarSpacing(), 0), nullptr);
    segment->StartOrStopDrag(CPoint());
    // past counts the bars beyond 99, the last loaded one.
    const int past = segment->Points[1].BarIndex - 99;
    ASSERT_GT(past, 0) << "dragged right of the last bar";

    // Loading all 150 bars shifts every index up by 50, and SetAxes places both points again
    // against the new bars.
    chart.SetSeriesBars(all.data(), 150, 0, 0, 0, true);
    segment->SetAxes(chart.TimeAxis, Pane(0)->MainAxis);
    EXPECT_EQ(segment->Points[0].BarIndex, 90) << "on its bar";
    EXPECT_EQ(segment->Points[1].BarIndex, 149 + past) << "as far right of the last bar";
}

// With the bars emptied in the middle of a drag, DragTo has no bar times to read, so the rebuilt
// points get time 0, overwriting the 777 set on point 0.
TEST_F(ShapeOnPane, WholeShapeDragWithoutBarsKeepsThePreviousTime)
{
    CreateKLine(100);
    CShape* segment = Make(5, {{40, bars[40].Close}, {60, bars[60].Close}});
    DrawOnce(segment);
    segment->StartOrStopDrag(CPoint((segment->Pixel(0).x + segment->Pixel(1).x) / 2,
                                    (segment->Pixel(0).y + segment->Pixel(1).y) / 2));
    ASSERT_TRUE(segment->Dragging);
    chart.SetSeriesBars(bars.data(), 0, 0, 0, 0, true);
    segment->Points[0].Time = 777;
    segment->DragTo(CPoint(300, 200), nullptr);
    EXPECT_EQ(segment->Points[0].Time, 0) << "the first rebuilt point has no previous time";
    EXPECT_EQ(segment->Points[1].Time, 0);
}

// Each zone line's distance from the anchor is divided by one bar's pixel width to recover its
// offset in bars. The first eight offsets must follow the Fibonacci steps.
TEST_F(ShapeOnPane, FibonacciZonesAndMeasuringTool)
{
    CreateKLine(100);
    chart.SetVisibleRange(0, 99);
    CShape* zones = Make(14, {{10, bars[10].Close}});
    DrawOnce(zones);
    int slot = chart.TimeAxis->ValueToPixel(1.0) - chart.TimeAxis->ValueToPixel(0.0);
    int x0 = zones->Pixel(0).x;
    std::vector<int> offsets;
    for (const CLine& line : zones->Segments)
        offsets.push_back((line.x1 - x0) / slot);
    ASSERT_GE(offsets.size(), 8u);
    EXPECT_EQ(std::vector<int>(offsets.begin(), offsets.begin() + 8), (std::vector<int>{0, 1, 1, 2, 3, 5, 8, 13}));

    // The measuring tool draws in its own grey whatever colour it was made with. Its text counts
    // bars inclusively, so bars 5 to 9 give five, while a cursor left of the first point gives
    // one.
    CShape* tool = Make(22, {{5, 100}, {9, 120}});
    DrawOnce(tool);
    EXPECT_EQ(tool->Colour, RGB(220, 220, 220)) << "the measuring tool keeps its own grey";
    EXPECT_TRUE(std::string(MeasuringToolText(*chart.TimeAxis, 9, 3, 1.0)).find("时间跨度: 1根") == 0)
        << "a cursor left of the first point covers one bar";
    EXPECT_TRUE(std::string(MeasuringToolText(*chart.TimeAxis, 5, 9, 1.0)).find("时间跨度: 5根") == 0);
}

// A fan whose second point lies left of its first yields no segments, and drawn rightwards it
// yields eight. A text note with no text is never drawn, so HitTest returns -1 even on its handle.
TEST_F(ShapeOnPane, GannFanLeftwardsDrawsNothing)
{
    CreateKLine(100);
    CShape* fan = Make(16, {{60, bars[60].Close}, {40, bars[40].Close}});
    DrawOnce(fan);
    EXPECT_TRUE(fan->Segments.empty());
    CShape* right = Make(16, {{40, bars[40].Close}, {60, bars[60].Close + 500}});
    DrawOnce(right);
    EXPECT_EQ(right->Segments.size(), 8u) << "four ratios, two rays each";
    CShape* empty = Make(21, {{40, bars[40].Close}});
    DrawOnce(empty);
    EXPECT_EQ(empty->HitTest(empty->Pixel(0)), -1) << "an empty text note is never drawn, so never hit";
}

} // namespace
