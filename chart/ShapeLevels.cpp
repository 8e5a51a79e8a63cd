/*
 * Draws the level, cycle, time-zone, fan and regression shapes from their placed points, mostly as
 * lines spanning the plot, and records through AddSegment each line the mouse can hit. Two helpers
 * give the level ratios and the Fibonacci bar offsets.
 */
#include "chart/ShapeLevels.h"

#include "chart/ChartDrawHelpers.h"
#include "chart/ChartStyle.h"
#include "chart/TimeAxis.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <vector>

const std::vector<double>& LevelRatios(int type)
{
    static const std::vector<double> golden{0.382, 0.618, 1.382, 1.618};
    static const std::vector<double> percent{0.25, 0.5, 0.75};
    // Type 11 gets the golden ratios; any other type gets the percentages.
    return type == 11 ? golden : percent;
}

std::vector<long long> FibonacciOffsets(int count)
{
    std::vector<long long> terms;
    long long a = 0, b = 1;
    for (int i = 0; i < count; ++i) {
        terms.push_back(a);
        long long next = a + b;
        a = b;
        b = next;
    }
    return terms;
}

void CHJFG_BFBShape::Draw(CDC* dc)
{
    if (Points.size() < 2)
        return;
    CPoint p1 = Pixel(0), p2 = Pixel(1);
    // Prices less than 10 pixels apart draw nothing.
    if (std::abs(p2.y - p1.y) < 10)
        return;
    int left = PlotLeft(), right = PlotRight();
    for (int y : {p1.y, p2.y}) {
        DrawLineAlpha(dc, POINT{left, y}, POINT{right, y}, Colour, Width, 255);
        AddSegment(POINT{left, y}, POINT{right, y});
    }
    CFont font;
    font.CreateFontIndirect(&GetChartStyle().SmallFont);
    CFont* oldFont = dc->SelectObject(&font);
    int oldMode = dc->SetBkMode(TRANSPARENT);
    COLORREF oldColour = dc->SetTextColor(Colour);
    // One label width, that of "0.618", puts every ratio's text in the same column at the right
    // edge.
    int w = dc->GetTextExtent("0.618").cx;
    for (double r : LevelRatios(Type)) {
        // Ratios are measured from p1 toward p2: p1.y=100, p2.y=300 and 0.382 give 176, while
        // 1.382 gives 376, which lies beyond p2.
        float level = static_cast<float>(p1.y) + static_cast<float>(r) * static_cast<float>(p2.y - p1.y);
        int y = static_cast<int>(level);
        DrawDottedLineW(dc, left, y, right, y, Colour, 1);
        AddSegment(POINT{left, y}, POINT{right, y});
        CString label;
        label.Format("%.3f", r);
        CRect box(right - w - 10, y, right, y + 40);
        dc->DrawText(label, &box, DT_LEFT | DT_TOP | DT_SINGLELINE);
    }
    dc->SetTextColor(oldColour);
    dc->SetBkMode(oldMode);
    dc->SelectObject(oldFont);
}

void CZQXShape::Draw(CDC* dc)
{
    if (Points.size() < 2 || !TimeAxis)
        return;
    // The step is the bar distance between the two points with its sign dropped, so lines always
    // run rightward from the first point: bars 10 and 15 give lines at 10, 15, 20, and so on.
    int i1 = Points[0].BarIndex, s = std::abs(Points[1].BarIndex - i1);
    if (s == 0)
        return;
    // The last index counts the empty bars of the right margin, so the cycles continue past the
    // final bar.
    int end = TimeAxis->BarCount() - 1 + TimeAxis->GetRightMargin();
    int half = (TimeAxis->ValueToPixel(1.0) - TimeAxis->ValueToPixel(0.0)) / 2;
    int top = PlotTop(), bottom = PlotBottom();
    for (int k = 0, index = i1; index < end; ++k, index += s) {
        int x = TimeAxis->ValueToPixel(index) + half;
        if (x > PlotRight())
            break;
        if (k < 2)
            DrawLineAlpha(dc, POINT{x, top}, POINT{x, bottom}, Colour, Width, 255);
        else
            DrawDottedLineW(dc, x, top, x, bottom, Colour, 1);
        AddSegment(POINT{x, top}, POINT{x, bottom});
    }
}

void CFBLQShape::Draw(CDC* dc)
{
    if (Points.empty() || !TimeAxis)
        return;
    CPoint p1 = Pixel(0);
    long long b = TimeAxis->ValueToPixel(1.0) - TimeAxis->ValueToPixel(0.0);
    int top = PlotTop(), bottom = PlotBottom();
    // a runs through 0, 1, 1, 2, 3, 5 and on; with b = 8 the lines sit 0, 8, 8, 16, 24 and 40
    // pixels right of p1.
    long long a = 0, next = 1;
    for (int n = 0; n < 10000; ++n) {
        long long x = p1.x + a * b;
        if (x > PlotRight())
            break;
        int xi = static_cast<int>(x);
        DrawLineAlpha(dc, POINT{xi, top}, POINT{xi, bottom}, Colour, Width, 255);
        AddSegment(POINT{xi, top}, POINT{xi, bottom});
        long long sum = a + next;
        a = next;
        next = sum;
        // This cap, together with the iteration limit, ends the loop even when b is zero or
        // negative and x never passes the right edge.
        if (a > 1000000000LL)
            break;
    }
}

void CSZX_GSXShape::Draw(CDC* dc)
{
    if (Points.size() < 2)
        return;
    CPoint p1 = Pixel(0), p2 = Pixel(1);
    if (p2.x < p1.x)
        return;
    if (Colour != 1) {
        DrawHollowRect(dc, CRect(std::min(p1.x, p2.x), std::min(p1.y, p2.y), std::max(p1.x, p2.x),
                                 std::max(p1.y, p2.y)), Colour);
    }
    Ray(dc, p1, p2, Colour, 1);
    // t(r) lies on p2's vertical at fraction r of the height from p1: p1=(0,0), p2=(80,160) and
    // r=0.25 give (80,40).
    auto t = [&](double r) { return POINT{p2.x, static_cast<int>(p1.y + r * (p2.y - p1.y))}; };
    if (Type == 15) {
        for (double r : {1.0 / 3, 2.0 / 3})
            AddSegment(Ray(dc, p1, t(r), Colour, Width));
        return;
    }
    // Type 16 also fans across p2's row; the same r gives (20,160) there.
    for (double r : {0.125, 0.25, 0.33, 0.5}) {
        AddSegment(Ray(dc, p1, t(r), Colour, Width));
        POINT across{static_cast<int>(p1.x + r * (p2.x - p1.x)), p2.y};
        AddSegment(Ray(dc, p1, across, Colour, Width));
    }
}

void CXXHG_Shape::Draw(CDC* dc)
{
    if (Points.size() < 2 || !TimeAxis || !ValueAxis)
        return;
    int i1 = Points[0].BarIndex, i2 = Points[1].BarIndex;
    if (i1 == i2)
        return;
    CPoint p1 = Pixel(0), p2 = Pixel(1);
    int top = PlotTop(), bottom = PlotBottom();
    for (int x : {p1.x, p2.x}) {
        DrawLineAlpha(dc, POINT{x, top}, POINT{x, bottom}, Colour, 1, 255);
        AddSegment(POINT{x, top}, POINT{x, bottom});
    }
    // Bars run from the lower index up to, but not including, the higher one, clipped to the bars
    // that exist.
    int lo = std::max(0, std::min(i1, i2)), hi = std::min(std::max(i1, i2), TimeAxis->BarCount());
    std::vector<double> xs, ys;
    for (int i = lo; i < hi; ++i) {
        const DC_KData& bar = TimeAxis->Bar(i);
        if (bar.Close == FLT_MIN)
            continue;
        xs.push_back(TimeAxis->ValueToPixel(i));
        ys.push_back(ValueAxis->ValueToPixel(bar.Close));
    }
    double a = 0, b = 0;
    // The fit is in pixels, y = a*x + b; a nonzero result from LeastSquares leaves only the two
    // verticals drawn.
    if (LeastSquares(xs.data(), ys.data(), static_cast<int>(xs.size()), a, b) != 0)
        return;
    int xlo = TimeAxis->ValueToPixel(std::min(i1, i2)), xhi = TimeAxis->ValueToPixel(std::max(i1, i2));
    double e = 0;
    // e is the largest vertical distance of any fitted close from the line.
    for (size_t i = 0; i < xs.size(); ++i)
        e = std::max(e, std::abs(ys[i] - (a * xs[i] + b)));
    int shift = static_cast<int>(e);
    // The line is drawn with copies e pixels above and below it: residuals 3, -7 and 5 give a
    // shift of 7, so the band holds every close.
    for (int d : {0, -shift, shift}) {
        POINT from{xlo, static_cast<int>(a * xlo + b) + d}, to{xhi, static_cast<int>(a * xhi + b) + d};
        AddSegment(ExtendLine(dc, from, to, Colour, Width, PlotLeft(), PlotRight()));
    }
}
