// Pixel rules of the chart's own drawing helpers and of the pens' rubber bands.
#include "chart/ChartDrawHelpers.h"
#include "chart/ShapePen.h"
#include "common/draw/FontCache.h"
#include "platform/ui/Gdiplus.h"
#include "tests/chart/ChartFixture.h"

#include <algorithm>
#include <random>
#include <vector>

namespace {

// A black 200 x 120 memory canvas.
struct Canvas {
    CDC dc;
    CBitmap bitmap;
    // Holds the bitmap that was selected before; the destructor puts it back so the canvas bitmap
    // is no longer selected into the context.
    CBitmap* old = nullptr;
    Canvas()
    {
        dc.CreateCompatibleDC(nullptr);
        bitmap.CreateBitmap(200, 120, 1, 32, nullptr);
        old = dc.SelectObject(&bitmap);
        dc.FillSolidRect(0, 0, 200, 120, RGB(0, 0, 0));
    }
    ~Canvas() { dc.SelectObject(old); }
    COLORREF At(int x, int y) const { return dc.GetPixel(x, y); }
    // Counts every pixel of the 200 x 120 canvas that is not black.
    int Lit() const
    {
        int n = 0;
        for (int y = 0; y < 120; ++y)
            for (int x = 0; x < 200; ++x)
                n += dc.GetPixel(x, y) != RGB(0, 0, 0);
        return n;
    }
};

TEST(ChartDrawHelpers, RelativePolygonsGradientsAndCallouts)
{
    // Each step is added to the previous point, starting at (10,10), which gives (10,10), (50,10),
    // (50,50) and (10,50).
    POINT steps[] = {{10, 10}, {40, 0}, {0, 40}, {-40, 0}};
    auto points = AbsolutePolygon(steps, 4);
    ASSERT_EQ(points.size(), 4u);
    EXPECT_EQ(points[2].x, 50);
    EXPECT_EQ(points[2].y, 50);

    Canvas c;
    // The relative triangle is (100,10), (160,70), (100,70). It is red in its upper band and blue
    // in its lower one.
    POINT triangle[] = {{100, 10}, {60, 60}, {-60, 0}};
    FillRelPolygonGradient(&c.dc, triangle, 3, RGB(255, 0, 0), RGB(255, 0, 0), RGB(0, 0, 255), RGB(0, 0, 255));
    EXPECT_EQ(c.At(100, 30), RGB(255, 0, 0)) << "upper band";
    EXPECT_EQ(c.At(100, 65), RGB(0, 0, 255)) << "lower band";
    EXPECT_EQ(c.At(60, 20), RGB(0, 0, 0)) << "only the polygon shows through";
    // These fills lie outside the triangle, so they show only if the helper has removed its clip.
    c.dc.FillSolidRect(0, 0, 200, 120, RGB(0, 0, 0));
    EXPECT_EQ(c.At(60, 20), RGB(0, 0, 0)) << "the clip is taken away again";
    c.dc.FillSolidRect(55, 15, 10, 10, RGB(9, 9, 9));
    EXPECT_EQ(c.At(60, 20), RGB(9, 9, 9));

    Canvas callout;
    // The box covers 20..80 by 20..50. Its body stops 4 pixels above the bottom, and only the
    // pointer at the middle column reaches further down.
    DrawCallout(&callout.dc, CRect(20, 20, 80, 50), RGB(0, 80, 0), RGB(200, 200, 200));
    EXPECT_EQ(callout.At(50, 30), RGB(0, 80, 0)) << "box filled";
    EXPECT_NE(callout.At(50, 48), RGB(0, 0, 0)) << "the pointer reaches down at the middle";
    EXPECT_EQ(callout.At(30, 48), RGB(0, 0, 0)) << "the box is 4 pixels shorter elsewhere";
}

// The drop arrow of a title is the triangle a polygon with a pen and brush
// of its colour draws, wherever it lies, partly clipped or outside too, and
// leaves the context's background colour as it was.
TEST(ChartDrawHelpers, DropArrowIsTheTriangleAPolygonDraws)
{
    const COLORREF colour = RGB(210, 210, 0);
    for (const CPoint at : {CPoint(20, 20), CPoint(2, 1), CPoint(197, 118), CPoint(60, 40)}) {
        Canvas arrow, polygon;
        for (Canvas* c : {&arrow, &polygon}) {
            // Clipping to x < 62 cuts the arrow at (60,40) partly and leaves the one at (197,118)
            // wholly outside; (2,1) runs off the top edge.
            c->dc.IntersectClipRect(0, 0, 62, 120);
            c->dc.SetBkColor(RGB(1, 2, 3));
        }
        DrawChartDropArrow(&arrow.dc, at.x, at.y);
        CPen pen(PS_SOLID, 1, colour);
        CBrush brush(colour);
        polygon.dc.SelectObject(&pen);
        polygon.dc.SelectObject(&brush);
        // The triangle is 8 pixels wide at its top with its tip 4 rows lower.
        POINT pts[] = {{at.x - 4, at.y - 2}, {at.x + 4, at.y - 2}, {at.x, at.y + 2}};
        polygon.dc.Polygon(pts, 3);
        int differ = 0;
        for (int y = 0; y < 120; ++y)
            for (int x = 0; x < 200; ++x)
                differ += arrow.At(x, y) != polygon.At(x, y) ? 1 : 0;
        EXPECT_EQ(differ, 0) << at.x << "," << at.y;
        EXPECT_EQ(arrow.dc.GetBkColor(), RGB(1, 2, 3));
    }
    Canvas shown;
    DrawChartDropArrow(&shown.dc, 20, 20);
    // Unclipped, the arrow lights 25 pixels, in rows of 9, 7, 5, 3 and 1.
    EXPECT_EQ(shown.Lit(), 9 + 7 + 5 + 3 + 1);
}

// A solid frame is the outline of a Rectangle with a 1-pixel pen and no
// brush: right and bottom edges inside, nothing for a box thinner than two,
// the same under an XOR pen.
TEST(ChartDrawHelpers, SolidFrameIsTheOutlineOfARectangle)
{
    const COLORREF colour = RGB(90, 100, 180);
    // The frames include one starting left of the canvas, boxes 2 and 1 pixels wide, and one with
    // left > right and top > bottom.
    const CRect frames[] = {{10, 10, 150, 90}, {-5, 30, 40, 200}, {20, 20, 22, 60}, {30, 30, 31, 80}, {70, 60, 50, 40}};
    for (const int rop : {R2_COPYPEN, R2_XORPEN}) {
        for (const CRect& frame : frames) {
            Canvas helper, rectangle;
            for (Canvas* c : {&helper, &rectangle}) {
                // A red patch under part of the frames gives the XOR pass a background other than
                // black to differ on.
                c->dc.FillSolidRect(0, 0, 100, 60, RGB(200, 50, 50));
                c->dc.IntersectClipRect(0, 0, 120, 100);
                c->dc.SetROP2(rop);
                c->dc.SetBkColor(RGB(1, 2, 3));
            }
            DrawSolidFrame(&helper.dc, frame, colour);
            CPen pen(PS_SOLID, 1, colour);
            rectangle.dc.SelectObject(&pen);
            // The null brush makes Rectangle draw only its outline.
            rectangle.dc.SelectStockObject(NULL_BRUSH);
            rectangle.dc.Rectangle(&frame);
            int differ = 0;
            for (int y = 0; y < 120; ++y)
                for (int x = 0; x < 200; ++x)
                    differ += helper.At(x, y) != rectangle.At(x, y) ? 1 : 0;
            EXPECT_EQ(differ, 0) << rop << " " << frame.left << "," << frame.top;
            EXPECT_EQ(helper.dc.GetBkColor(), RGB(1, 2, 3));
        }
    }
}

// An indicator's line comes out pixel for pixel as Graphics::DrawLines of a
// one-pixel pen draws it: random lines of short and long, steep and flat
// steps, turning back, closed, partly or wholly outside, under origins and
// clips, between other drawing.
TEST(ChartDrawHelpers, CurveOfAOnePixelPenIsWhatGraphicsDraws)
{
    // The fixed seed makes any failing round repeat on every run.
    std::mt19937 random(1215);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
    for (int round = 0; round < 300; ++round) {
        Canvas curve, graphics;
        // Each round picks a viewport origin from -6 to 6 and a clip mode: 0 for none, 1 for
        // inside the hole, 2 for outside it.
        const int ox = pick(-6, 6), oy = pick(-6, 6), clip = pick(0, 2);
        const CRect hole(pick(0, 150), pick(0, 90), pick(150, 220), pick(90, 130));
        for (Canvas* c : {&curve, &graphics}) {
            c->dc.SetViewportOrg(ox, oy);
            if (clip == 1)
                c->dc.IntersectClipRect(&hole);
            if (clip == 2)
                c->dc.ExcludeClipRect(&hole);
            // This fill is drawn before the line, so the line is compared over existing content
            // too.
            c->dc.FillSolidRect(20, 20, 50, 30, RGB(0, 90, 0));
        }
        std::vector<POINT> points(static_cast<std::size_t>(pick(3, 60)));
        POINT at{pick(-10, 205), pick(-10, 125)};
        // One round in four takes steps of up to 200 pixels; the others take steps of up to 4.
        const int reach = pick(0, 3) == 0 ? 200 : 4;
        for (POINT& p : points) {
            p = at;
            // x moves back by at most 1 per step, and clamping keeps every point within 30 pixels
            // of the canvas.
            at.x = std::clamp(at.x + pick(-1, reach), -30, 230);
            at.y = std::clamp(at.y + pick(-reach, reach), -30, 150);
        }
        // One round in ten closes the line on its first point.
        if (pick(0, 9) == 0)
            points.back() = points.front();
        // Red starts at 1, so the line never has the black background colour.
        const COLORREF colour = RGB(pick(1, 255), pick(0, 255), pick(0, 255));
        DrawChartCurve(&curve.dc, colour, 1, points.data(), static_cast<int>(points.size()), 0);
        {
            std::vector<Gdiplus::Point> corners;
            for (const POINT& p : points)
                corners.emplace_back(p.x, p.y);
            Gdiplus::Graphics g(graphics.dc.GetSafeHdc());
            // Smoothing is turned off so that GDI+ draws single aliased pixels that can be
            // compared one by one.
            g.SetSmoothingMode(Gdiplus::SmoothingModeNone);
            Gdiplus::Pen pen(Gdiplus::Color(255, GetRValue(colour), GetGValue(colour), GetBValue(colour)), 1);
            g.DrawLines(&pen, corners.data(), static_cast<int>(corners.size()));
        }
        // This fill comes after both drawings and shows whether either one left state that changes
        // later drawing.
        for (Canvas* c : {&curve, &graphics})
            c->dc.FillSolidRect(60, 40, 30, 30, RGB(0, 0, 200));
        int differ = 0;
        for (int y = 0; y < 120; ++y)
            for (int x = 0; x < 200; ++x)
                differ += curve.At(x, y) != graphics.At(x, y) ? 1 : 0;
        // ASSERT stops at the first round that differs, and the message gives its settings.
        ASSERT_EQ(differ, 0) << "round " << round << " origin " << ox << "," << oy << " clip " << clip;
    }
}

TEST(ChartDrawHelpers, TargetCircleAndHalfArc)
{
    Canvas c;
    // The circle at (42,42) of size 16 is filled dark at its centre (50,50) and has a bright ring
    // at its top edge (50,42).
    DrawTargetCircle(&c.dc, 42, 42, 16, 16);
    EXPECT_EQ(c.At(50, 50), RGB(0, 0, 1)) << "filled dark";
    COLORREF ring = c.At(50, 42);
    EXPECT_GT(GetRValue(ring), 150);
    EXPECT_GT(GetGValue(ring), 150);

    Canvas arc;
    DrawHalfArc(&arc.dc, RGB(255, 255, 255), 20, 20, 80, 40, 180.0f);
    int upper = 0, lower = 0;
    // The arc's box is 20..100 by 20..60; rows above 40 count as upper.
    for (int x = 20; x <= 100; ++x)
        for (int y = 15; y < 70; ++y)
            (y < 40 ? upper : lower) += arc.At(x, y) != RGB(0, 0, 0);
    EXPECT_GT(upper, 40) << "from 180 degrees the upper half";
    EXPECT_LT(lower, 10);
}

// Pens drawing their rubber bands on a real pane.
struct PenPreview : ChartFixture {
    // Makes a pen of the given type on pane 0's axes and adds one point. It then draws the preview
    // for the mouse position into a black 820 x 520 bitmap and counts lit pixels on every second
    // row and column.
    int LitAfterPreview(int type, CPoint click, CPoint mouse)
    {
        std::unique_ptr<CShapePen> pen(CreateShapePen(type, chart.TimeAxis, Pane(0)->MainAxis));
        pen->AddPoint(click, nullptr);
        // DrawPreview takes the mouse position from the chart's fields, so they are set before
        // drawing.
        chart.MouseX = mouse.x;
        chart.MouseY = mouse.y;
        CDC dc;
        CBitmap bitmap;
        dc.CreateCompatibleDC(nullptr);
        bitmap.CreateBitmap(820, 520, 1, 32, nullptr);
        CBitmap* old = dc.SelectObject(&bitmap);
        dc.FillSolidRect(0, 0, 820, 520, RGB(0, 0, 0));
        pen->DrawPreview(&dc);
        int lit = 0;
        for (int y = 0; y < 520; y += 2)
            for (int x = 0; x < 820; x += 2)
                lit += dc.GetPixel(x, y) != RGB(0, 0, 0);
        dc.SelectObject(old);
        return lit;
    }
};

TEST_F(PenPreview, RubberBandsFollowTheirRules)
{
    CreateKLine(100);
    CPoint p0(300, 250);
    // The same type draws nothing with the mouse 9 pixels above the point and something at 50
    // pixels.
    EXPECT_EQ(LitAfterPreview(11, p0, CPoint(400, 241)), 0) << "golden section 9 pixels above: nothing";
    EXPECT_GT(LitAfterPreview(11, p0, CPoint(400, 200)), 0);
    EXPECT_EQ(LitAfterPreview(1, p0, CPoint(400, 200)), 0) << "one-point tools complete at once";
    EXPECT_EQ(LitAfterPreview(14, p0, CPoint(400, 200)), 0);
    // Only the sizes of the lit areas of the two types are compared, not where they lie.
    EXPECT_GT(LitAfterPreview(3, p0, CPoint(400, 200)), LitAfterPreview(5, p0, CPoint(400, 200)))
        << "a line across the pane is longer than its segment";
    EXPECT_GT(LitAfterPreview(22, p0, CPoint(400, 200)), LitAfterPreview(5, p0, CPoint(400, 200)))
        << "the measuring tool adds its statistics box";
}

} // namespace

namespace {

// The measuring tool's statistics box shows its six lines as measured: drawn
// line by line at the same places on the same box, the picture is the same
// pixel for pixel, the last line ("增仓") included.
TEST_F(PenPreview, MeasuringBoxShowsEveryLineItMeasured)
{
    CreateKLine(100);
    const CPoint p0(200, 150), m(420, 120);
    // Builds the measuring preview in the same way LitAfterPreview does.
    std::unique_ptr<CShapePen> pen(CreateShapePen(22, chart.TimeAxis, Pane(0)->MainAxis));
    pen->AddPoint(p0, nullptr);
    chart.MouseX = m.x;
    chart.MouseY = m.y;
    auto canvas = [](CDC& dc, CBitmap& bitmap) {
        dc.CreateCompatibleDC(nullptr);
        bitmap.CreateBitmap(820, 520, 1, 32, nullptr);
        dc.SelectObject(&bitmap);
        dc.FillSolidRect(0, 0, 820, 520, RGB(0, 0, 0));
    };
    CDC drawn, expected;
    CBitmap drawnBits, expectedBits;
    canvas(drawn, drawnBits);
    pen->DrawPreview(&drawn);

    canvas(expected, expectedBits);
    const CAxis& axis = *Pane(0)->MainAxis;
    // The span is the price under the mouse minus the price under the first point, both read
    // through pane 0's main axis.
    const double span = axis.PixelToValue(m.y, false) - axis.PixelToValue(p0.y, false);
    // The text comes from the bar indexes under the two x positions.
    const CString text = MeasuringToolText(*chart.TimeAxis, chart.TimeAxis->IndexAt(p0.x),
                                           chart.TimeAxis->IndexAt(m.x), span);
    ASSERT_GE(text.Find("增仓"), 0);
    expected.SelectObject(GetAppFont(105, 500));
    CRect measured(0, 0, 200, 0);
    // DT_CALCRECT only measures, wrapping at the 200-pixel width, and draws nothing.
    expected.DrawText(text, &measured, DT_WORDBREAK | DT_CALCRECT);
    const int lineHeight = expected.GetTextExtent("X", 1).cy;
    ASSERT_EQ(measured.Height(), 6 * lineHeight) << "six lines, none wrapped at 200 pixels";
    // The box starts at the mouse and adds 6 pixels of padding on each side, 12 in all.
    const CRect box(m.x, m.y, m.x + measured.Width() + 12, m.y + measured.Height() + 12);
    FillRoundRectAlpha(&expected, box.left, box.top, box.Width(), box.Height(), 4, RGB(100, 100, 100),
                       RGB(10, 20, 30), 255);
    expected.SetBkMode(TRANSPARENT);
    expected.SetTextColor(RGB(220, 220, 220));
    std::string all(text);
    // Each of the six lines is drawn on its own row, 6 pixels inside the box.
    for (int k = 0; k < 6; ++k) {
        const std::string line = all.substr(0, all.find('\n'));
        // Once the last newline has been used, the rest of the text becomes empty.
        all = all.find('\n') == std::string::npos ? "" : all.substr(all.find('\n') + 1);
        CRect at(box.left + 6, box.top + 6 + k * lineHeight, box.right - 6, box.top + 6 + (k + 1) * lineHeight);
        expected.DrawText(line.c_str(), -1, &at, DT_LEFT | DT_SINGLELINE);
    }
    int differing = 0;
    // Only the pixels inside the box are compared.
    for (int y = box.top; y < box.bottom; ++y)
        for (int x = box.left; x < box.right; ++x)
            // (the rubber band ends on the box's rounded-off corner at m)
            differing += CPoint(x, y) != m && drawn.GetPixel(x, y) != expected.GetPixel(x, y);
    EXPECT_EQ(differing, 0);
}

} // namespace
