/*
 * Draws the straight-line shapes from their points in pixel space and records, through AddSegment,
 * the parts the mouse can hit. Two helpers support them: one formats a number without trailing
 * zeros for the measuring tool's labels, and the other finds the perpendicular foot used to offset
 * parallels.
 */
#include "chart/ShapeLines.h"

#include "chart/ChartDrawHelpers.h"
#include "chart/TimeAxis.h"
#include "common/draw/DrawHelpers.h"

#include <algorithm>
#include <cmath>

CString TrimmedNumber(const char* format, double value)
{
    CString text;
    text.Format(format, value);
    std::string s(text);
    // Only text with a point is trimmed, so "100" stays as it is while "1.500" becomes "1.5" and
    // "2.000" becomes "2".
    if (s.find('.') != std::string::npos) {
        while (!s.empty() && s.back() == '0')
            s.pop_back();
        if (!s.empty() && s.back() == '.')
            s.pop_back();
    }
    return CString(s.c_str());
}

CPoint FootOnLine(CPoint p1, CPoint p2, CPoint p3)
{
    double dx = p2.x - p1.x, dy = p2.y - p1.y, len2 = dx * dx + dy * dy;
    if (len2 == 0)
        return p1;
    // o is p3's projection as a fraction of p1p2: p1=(0,0), p2=(10,0) and p3=(4,6) give o=0.4 and
    // the foot (4,0); coincident p1 and p2 return p1.
    double o = ((p3.x - p1.x) * dx + (p3.y - p1.y) * dy) / len2;
    return CPoint(static_cast<int>(p1.x + o * dx), static_cast<int>(p1.y + o * dy));
}

void CHorizVertLine::Draw(CDC* dc)
{
    if (Points.empty())
        return;
    CPoint p1 = Pixel(0);
    // Type 1 spans the plot's width at p1's height; every other type spans the plot's height at
    // p1's x.
    POINT a = Type == 1 ? POINT{PlotLeft(), p1.y} : POINT{p1.x, PlotTop()};
    POINT b = Type == 1 ? POINT{PlotRight(), p1.y} : POINT{p1.x, PlotBottom()};
    DrawLineAlpha(dc, a, b, Colour, 1, 255);
    AddSegment(a, b);
}

void CNormalLine::Draw(CDC* dc)
{
    if (Points.size() < 2)
        return;
    CPoint p1 = Pixel(0), p2 = Pixel(1);
    // Types 3 and 4 go through ExtendLine with the plot's left and right edges, type 4 with the
    // extra flag set; type 7 gets an arrow head of size 5; any other type is the plain segment.
    switch (Type) {
    case 3:
        AddSegment(ExtendLine(dc, p1, p2, Colour, Width, PlotLeft(), PlotRight()));
        break;
    case 4:
        AddSegment(ExtendLine(dc, p1, p2, Colour, Width, PlotLeft(), PlotRight(), true));
        break;
    case 7:
        DrawArrowLine(dc, p1, p2, Colour, Width, 5);
        AddSegment(p1, p2);
        break;
    default:
        DrawLineAlpha(dc, p1, p2, Colour, Width, 255);
        AddSegment(p1, p2);
        break;
    }
}

void CCLGJShape::Draw(CDC* dc)
{
    // The measuring tool always shows in its own light grey, also once saved.
    Colour = RGB(220, 220, 220);
    if (Points.size() < 2 || !TimeAxis || !ValueAxis)
        return;
    CPoint p1 = Pixel(0), p2 = Pixel(1);
    DrawLineAlpha(dc, p1, p2, Colour, Width, 255);
    AddSegment(p1, p2);
    DrawDottedLineW(dc, p1.x, p1.y, p2.x, p1.y, Colour, 1);
    DrawDottedLineW(dc, p2.x, p1.y, p2.x, p2.y, Colour, 1);
    int i1 = TimeAxis->IndexAt(p1.x);
    // The second index is clamped to the last bar.
    int i2 = std::min(TimeAxis->IndexAt(p2.x), TimeAxis->BarCount() - 1);
    double q1 = ValueAxis->PixelToValue(p1.y, false), q2 = ValueAxis->PixelToValue(p2.y, false);
    UINT format = DT_SINGLELINE | DT_VCENTER;
    CString bars;
    // Bars are counted inclusively: indexes 20 and 24 give 5, and a second point left of the first
    // shows 1.
    bars.Format("%d根", std::max(i1, i2) - i1 + 1);
    int midX = (p1.x + p2.x) / 2, midY = (p1.y + p2.y) / 2;
    CRect barsRect(midX, p1.y + 4, midX + 100, p1.y + 24);
    dc->DrawText(bars, &barsRect, format);
    CRect diffRect(p2.x, midY - 10, p2.x + 100, midY + 10);
    dc->DrawText(TrimmedNumber("%.3f", q2 - q1), &diffRect, format);
    CRect ratioRect = diffRect;
    ratioRect.OffsetRect(0, 10);
    // q1=10 and q2=11 show 1 and 10%; a zero q1 shows -- instead of dividing by zero.
    CString ratio = q1 != 0 ? TrimmedNumber("%.2f", (q2 - q1) / q1 * 100) + "%" : CString("--");
    dc->DrawText(ratio, &ratioRect, format);
}

void CChannel::Draw(CDC* dc)
{
    if (Points.size() < 3)
        return;
    CPoint p1 = Pixel(0), p2 = Pixel(1), p3 = Pixel(2);
    ExtendLine(dc, p1, p2, Colour, Width, PlotLeft(), PlotRight());
    AddSegment(p1, p2);
    // The offset from p3's foot on the base line to p3 moves the copy so that it passes through
    // p3.
    CSize offset = p3 - FootOnLine(p1, p2, p3);
    AddSegment(ExtendLine(dc, p1 + offset, p2 + offset, Colour, Width, PlotLeft(), PlotRight()));
}

void CPXX::Draw(CDC* dc)
{
    if (Points.size() < 3 || !TimeAxis || !ValueAxis)
        return;
    CPoint p1 = Pixel(0), p2 = Pixel(1), p3 = Pixel(2);
    ExtendLine(dc, p1, p2, Colour, Width, PlotLeft(), PlotRight());
    AddSegment(p1, p2);
    int d = 0;
    if (p1.x == p2.x) {
        d = std::abs(p3.x - p1.x);
    } else {
        double m = static_cast<double>(p2.y - p1.y) / (p2.x - p1.x);
        // d is p3's perpendicular pixel distance from the line; a vertical line uses the
        // horizontal distance instead.
        d = static_cast<int>(std::abs(m * (p3.x - p1.x) - (p3.y - p1.y)) / std::sqrt(m * m + 1));
    }
    if (d < 5)
        return;
    double h = ValueAxis->Height(), w = TimeAxis->Width();
    // Enough lines are drawn to cover the axes' diagonal: h=300, w=400 and d=50 give n=10, so
    // there are 9 parallels on each side.
    int n = static_cast<int>(std::sqrt(h * h + w * w)) / d;
    if (n <= 1)
        return;
    CSize offset = p3 - FootOnLine(p1, p2, p3);
    for (int k = 1; k < n; ++k)
        for (int sign : {1, -1}) {
            CSize shift(offset.cx * k * sign, offset.cy * k * sign);
            AddSegment(ExtendLine(dc, p1 + shift, p2 + shift, Colour, Width, PlotLeft(), PlotRight()));
        }
}

void CTriangle::Draw(CDC* dc)
{
    if (Points.size() < 3)
        return;
    CPoint p1 = Pixel(0), p2 = Pixel(1), p3 = Pixel(2);
    const CPoint sides[][2] = {{p1, p2}, {p1, p3}, {p3, p2}};
    for (const auto& side : sides) {
        DrawLineAlpha(dc, side[0], side[1], Colour, Width, 255);
        AddSegment(side[0], side[1]);
    }
}

void CRectShape::Draw(CDC* dc)
{
    if (Points.size() < 2)
        return;
    CPoint p1 = Pixel(0), p2 = Pixel(1);
    // Normalised corners let the rectangle be dragged in any direction.
    CRect r(std::min(p1.x, p2.x), std::min(p1.y, p2.y), std::max(p1.x, p2.x), std::max(p1.y, p2.y));
    FillRectAlpha(dc, r, 1, Colour, Width, 255);
    AddSegment(POINT{r.left, r.top}, POINT{r.right, r.top});
    AddSegment(POINT{r.right, r.top}, POINT{r.right, r.bottom});
    AddSegment(POINT{r.left, r.bottom}, POINT{r.right, r.bottom});
    AddSegment(POINT{r.left, r.top}, POINT{r.left, r.bottom});
}
