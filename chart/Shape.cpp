/*
 * Shapes keep their anchor points as bar time, bar index and price. The placing functions map
 * times to slots on the time axis and stamp each point with the bars it was placed against, so
 * that SetAxes can leave a point alone while those bars stay and place it again by time once they
 * change. Points are drawn in the middle of their slot. Hit tests try the handles first and then
 * the segments that Draw records. A drag stores the start pixels of the points and rebuilds the
 * points from the mouse offset. Serialize writes and reads version 2 records.
 */
#include "chart/Shape.h"

#include "chart/BarsToCome.h"
#include "chart/ChartDrawHelpers.h"
#include "chart/ShapeChart.h"
#include "chart/TimeAxis.h"
#include "include/DC_Period.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

// A handle is hit within less than 5 pixels on each axis, so the hit area is a 9 by 9 square
// around the point.
constexpr int kHandleTolerance = 5;

} // namespace

void CShape::GetInfo(ShapeInfo* out)
{
    if (!out)
        return;
    *out = ShapeInfo{};
    out->Type = Type;
    out->Colour = Colour;
    out->Width = Width;
    // At most size-1 characters are copied; the last byte is still zero from the reset above, so
    // Text always ends in a zero.
    std::strncpy(out->Text, Text, sizeof out->Text - 1);
    out->Icon = Icon;
    // Only three points fit in ShapeInfo; any further points are left out.
    out->PointCount = static_cast<int>(std::min<size_t>(Points.size(), 3));
    for (int i = 0; i < out->PointCount; ++i) {
        out->Points[i].Time = Points[static_cast<size_t>(i)].Time;
        out->Points[i].Price = Points[static_cast<size_t>(i)].Price;
    }
}

int CShape::GetPrices(double* out, int max)
{
    // Writes past max or into a null array are dropped, so a caller can pass null to learn the
    // count; each case returns the count its type has, whatever max is.
    auto put = [&](int i, double v) {
        if (out && i < max)
            out[i] = v;
    };
    size_t n = Points.size();
    double p0 = n > 0 ? Points[0].Price : 0, p1 = n > 1 ? Points[1].Price : 0;
    switch (Type) {
    case 1:
        put(0, p0);
        return 1;
    case 3: {
        double price = n > 1 ? PriceAtLastBar(Points[0], Points[1]) : 0;
        // A zero price from PriceAtLastBar means the line has no price at the last bar, so no
        // price is given.
        if (price == 0)
            return 0;
        put(0, price);
        return 1;
    }
    case 10:
        if (max >= 2) {
            put(0, p0);
            put(1, p1);
        }
        return 2;
    case 11:
    case 12: {
        static const double golden[] = {0, 0.382, 0.618, 1.382, 1.618};
        static const double percent[] = {0, 0.25, 0.5, 0.75, 1};
        const double* ratios = Type == 11 ? golden : percent;
        for (int i = 0; i < 5; ++i)
            put(i, p0 + ratios[i] * (p1 - p0));
        return 5;
    }
    case 15:
        if (max >= 3 && n > 1)
            for (int k = 1; k <= 3; ++k) {
                ChartDot end = Points[1];
                // Splits the rise into thirds and projects each third to the last bar: p0 100 and
                // p1 130 give line ends at 110, 120 and 130.
                end.Price = p0 + k * (p1 - p0) / 3;
                put(k - 1, PriceAtLastBar(Points[0], end));
            }
        return 3;
    default:
        return 0;
    }
}

int FindBarOfTime(const CTimeAxis& axis, int time)
{
    // A linear scan that compares only the low 32 bits of each bar time; an empty axis gives 0.
    int count = axis.BarCount();
    for (int i = 0; i < count; ++i)
        if (static_cast<int>(axis.Bar(i).Time) >= time)
            return i;
    return count > 0 ? count - 1 : 0;
}

namespace {

void NotePlacement(ChartDot& dot, const CTimeAxis& axis)
{
    const int count = axis.BarCount();
    // Stamps the bars the point was placed against, which PlacedAgainst and SetAxes compare with
    // the current bars later.
    dot.PlacedCount = count;
    dot.PlacedFirst = count > 0 ? static_cast<int>(axis.Bar(0).Time) : 0;
    dot.PlacedLast = count > 0 ? static_cast<int>(axis.Bar(count - 1).Time) : 0;
    dot.PlacedHandover = axis.Handovers;
}

bool PlacedAgainst(const ChartDot& dot, const CTimeAxis& axis)
{
    // A zero bar count never matches, so a point is never treated as placed against an empty axis.
    const int count = axis.BarCount();
    // Ticks handed over again may hold other ticks with the same times.
    return dot.PlacedCount == count && count > 0 && dot.PlacedFirst == static_cast<int>(axis.Bar(0).Time) &&
           dot.PlacedLast == static_cast<int>(axis.Bar(count - 1).Time) &&
           (axis.PeriodKind != PERIOD_TICK || dot.PlacedHandover == axis.Handovers);
}

} // namespace

void CShape::TakeTimeOfSlot(ChartDot& dot, const CTimeAxis& axis)
{
    const int count = axis.BarCount();
    if (count == 0)
        return;
    // A counted time is dropped here; PlaceByTime and SetAxes set it again where they need it.
    dot.CountedTime = 0;
    if (dot.BarIndex >= count)
        dot.Time = TimeOfSlotToCome(axis, dot.BarIndex);
    else
        dot.Time = static_cast<int>(axis.Bar(std::max(0, dot.BarIndex)).Time);
    // A negative index takes the first bar's time, because of the clamp to 0 above.
    NotePlacement(dot, axis);
}

void CShape::PlaceByTime(ChartDot& dot, const CTimeAxis& axis, int anchor)
{
    const int count = axis.BarCount();
    // A point that has a counted time is placed by it rather than by the time of the tick it now
    // sits on.
    const int counted = dot.CountedTime != 0 ? dot.CountedTime : dot.Time;
    // Without the tick it was counted from, a point whose tick came is
    // found by that tick's time.
    const bool anchorHeld = count > 0 && static_cast<int>(axis.Bar(0).Time) <= anchor;
    // Placement falls back to a plain time lookup off tick charts, without an anchor, for a point
    // not after the anchor, or when the anchor tick has left the bars while the point still
    // carries a counted time.
    if (axis.PeriodKind != PERIOD_TICK || anchor <= 0 || counted <= anchor || (!anchorHeld && dot.CountedTime != 0)) {
        dot.BarIndex = SlotOfTime(axis, dot.Time);
        NotePlacement(dot, axis);
        return;
    }
    dot.BarIndex = SlotAfterTick(axis, anchor, counted);
    // A slot that lands on a held tick takes that tick's time and keeps the counted time for the
    // file. A slot off the ticks keeps the counted time as its time and drops the counted time.
    if (dot.BarIndex >= 0 && dot.BarIndex < count) {
        dot.Time = static_cast<int>(axis.Bar(dot.BarIndex).Time);
        dot.CountedTime = counted;
    } else {
        dot.Time = counted;
        dot.CountedTime = 0;
    }
    NotePlacement(dot, axis);
}

void CShape::TimeTheSlotsToCome()
{
    if (!TimeAxis)
        return;
    for (ChartDot& dot : Points) {
        // A point that is now on the bars loses its counted time and from then on is placed by its
        // own time.
        if (dot.BarIndex >= TimeAxis->BarCount())
            TakeTimeOfSlot(dot, *TimeAxis);
        else
            dot.CountedTime = 0;
    }
}

void CShape::BindPoints(CTimeAxis* timeAxis, CAxis* valueAxis)
{
    TimeAxis = timeAxis;
    ValueAxis = valueAxis;
    if (!timeAxis)
        return;
    for (ChartDot& dot : Points) {
        // A time below 1 means the time is not known yet, so the point takes the time of the slot
        // it was given.
        if (dot.Time < 1)
            TakeTimeOfSlot(dot, *timeAxis);
        else
            PlaceByTime(dot, *timeAxis);
    }
}

void CShape::SetAxes(CTimeAxis* timeAxis, CAxis* valueAxis)
{
    TimeAxis = timeAxis;
    ValueAxis = valueAxis;
    if (!TimeAxis || Points.empty())
        return;
    // The bar count and the tick flag are read once, because every point below is compared against
    // the same bars.
    const int count = TimeAxis->BarCount();
    const bool ticks = TimeAxis->PeriodKind == PERIOD_TICK;
    for (ChartDot& dot : Points) {
        // A point without a time (drawn without bars) keeps its slot; one
        // placed against these very bars keeps it too.
        if (dot.Time <= 0 || PlacedAgainst(dot, *TimeAxis))
            continue;
        // Whether the bars before the point stayed, new ones coming at the
        // end only. Ticks of one second share a time, so on a tick chart the
        // first tick's time alone does not tell: its ticks stayed when they
        // grew (the control hands over its newest ticks, as many as it
        // holds, so a list that moved on did not grow).
        const bool firstStayed = count > 0 && dot.PlacedFirst == static_cast<int>(TimeAxis->Bar(0).Time) &&
                                 (!ticks || count > dot.PlacedCount);
        // Ticks carry no slot of their own in time: a point right of the
        // last tick stays as many ticks ahead while ticks come at the end,
        // and takes its tick's time once that tick has come.
        if (ticks && dot.PlacedCount > 0 && dot.BarIndex >= dot.PlacedCount && firstStayed) {
            if (dot.BarIndex < count) {
                // The counted time is kept only if it lies after the bar the shape was put down
                // with; otherwise the tick's own time now places the point.
                const int counted = dot.Time;
                TakeTimeOfSlot(dot, *TimeAxis);
                if (SeenUntil > 0 && counted > SeenUntil)
                    dot.CountedTime = counted;
            } else {
                // The point is still right of the last tick: it keeps its index, and only its
                // stamp moves to the grown bars.
                NotePlacement(dot, *TimeAxis);
            }
            continue;
        }
        // The series under it changed (grew, was replaced, was read with
        // the drawing file): a point still on the bar of its time stays,
        // any other finds its slot by its time, off the bars when they do
        // not hold it. Once ticks moved on, the tick at the point's index
        // may be a later one of its second: it is found by its time too.
        if (dot.CountedTime == 0 && (!ticks || firstStayed) && dot.PlacedCount >= 0 && dot.BarIndex >= 0 &&
            dot.BarIndex < count && static_cast<int>(TimeAxis->Bar(dot.BarIndex).Time) == dot.Time) {
            NotePlacement(dot, *TimeAxis);
            continue;
        }
        // Before the first bar it lies as many bars before it while that
        // bar stays the first (new bars come at the other end).
        if (dot.PlacedCount > 0 && dot.BarIndex < 0 && dot.PlacedFirst == static_cast<int>(TimeAxis->Bar(0).Time)) {
            NotePlacement(dot, *TimeAxis);
            continue;
        }
        // Points read from a file reach this line, because their PlacedCount of -1 fails every
        // check above; they are placed by time, counted from SeenUntil.
        PlaceByTime(dot, *TimeAxis, SeenUntil);
    }
}

CPoint CShape::PointToPixel(const ChartDot& dot) const
{
    if (!TimeAxis || !ValueAxis)
        return CPoint(-1, -1);
    // Half a slot width, from the pixel distance between slots 0 and 1: x 100 and 110 give 5, so a
    // point sits 5 pixels right of its slot's start.
    int half = (TimeAxis->ValueToPixel(1.0) - TimeAxis->ValueToPixel(0.0)) / 2;
    return CPoint(TimeAxis->ValueToPixel(dot.BarIndex) + half, ValueAxis->ValueToPixel(dot.Price));
}

int CShape::PlotLeft() const
{
    return TimeAxis ? TimeAxis->left : 0;
}

int CShape::PlotRight() const
{
    return TimeAxis ? TimeAxis->right : 0;
}

int CShape::PlotTop() const
{
    return ValueAxis ? ValueAxis->top : 0;
}

int CShape::PlotBottom() const
{
    return ValueAxis ? ValueAxis->bottom : 0;
}

bool CShape::HitSegments(CPoint point) const
{
    for (const CLine& line : Segments)
        if (HitSegment(point, POINT{line.x1, line.y1}, POINT{line.x2, line.y2}))
            return true;
    return false;
}

int CShape::HitHandlesAndSegments(CPoint point) const
{
    // Points are tried in order, and the first handle in tolerance wins.
    for (size_t i = 0; i < Points.size(); ++i) {
        CPoint p = PointToPixel(Points[i]);
        if (std::abs(point.x - p.x) < kHandleTolerance && std::abs(point.y - p.y) < kHandleTolerance)
            return static_cast<int>(i);
    }
    return HitSegments(point) ? -2 : -1;
}

int CShape::HitTest(CPoint point)
{
    return HitHandlesAndSegments(point);
}

void CShape::StartOrStopDrag(CPoint point)
{
    if (Dragging) {
        Dragging = 0;
        DragIndex = -1;
        return;
    }
    int hit = HitTest(point);
    // A hit on a segment (-2) also starts a drag, of the whole shape; only a miss is ignored.
    if (hit == -1)
        return;
    DragStartX = point.x;
    DragStartY = point.y;
    Dragging = 1;
    DragPixels.clear();
    // The pixel of every point is stored so that each later move applies the total offset from the
    // press, and rounding does not build up.
    for (const ChartDot& dot : Points)
        DragPixels.push_back(PointToPixel(dot));
    DragIndex = hit >= 0 ? hit : -1;
}

void CShape::DragTo(CPoint point, const ChartSnap* snap)
{
    if (!TimeAxis || !ValueAxis)
        return;
    int dx = point.x - DragStartX, dy = point.y - DragStartY;
    int count = TimeAxis->BarCount();
    auto rebuild = [&](size_t i, int previousTime) {
        ChartDot& dot = Points[i];
        CPoint p = DragPixels[i] + CPoint(dx, dy);
        dot.BarIndex = TimeAxis->IndexAt(p.x);
        dot.Price = ValueAxis->PixelToValue(p.y, false);
        // With no bars a point cannot get a slot time, so it takes previousTime instead.
        if (count == 0)
            dot.Time = previousTime;
        else
            TakeTimeOfSlot(dot, *TimeAxis);
    };
    size_t n = std::min(Points.size(), DragPixels.size());
    if (DragIndex < 0) {
        int previous = 0;
        // In a whole-shape drag, previousTime is the time the point before it has just been given.
        for (size_t i = 0; i < n; ++i) {
            rebuild(i, previous);
            previous = Points[i].Time;
        }
        return;
    }
    auto i = static_cast<size_t>(DragIndex);
    if (i >= n)
        return;
    rebuild(i, i > 0 ? Points[i - 1].Time : 0);
    // A snap with a value of 0 or more overrides the dragged point's bar and price and gives it
    // that bar's time.
    if (snap && snap->Value >= 0) {
        Points[i].BarIndex = snap->Bar;
        Points[i].Price = snap->Value;
        TakeTimeOfSlot(Points[i], *TimeAxis);
    }
}

void CShape::DrawHandles(CDC* dc)
{
    // Types 20 and 21 show their bounding box in place of point handles.
    if (Type == 20 || Type == 21) {
        DrawHollowRect(dc, BoundingBox, Colour);
        return;
    }
    for (const ChartDot& dot : Points) {
        CPoint p = PointToPixel(dot);
        // Two circles, 16 and 8 pixels across, are centred on each point.
        DrawTargetCircle(dc, p.x - 8, p.y - 8, 16, 16);
        DrawTargetCircle(dc, p.x - 4, p.y - 4, 8, 8);
    }
}

CLine ExtendLineGeometry(POINT p1, POINT p2, int xmin, int xmax, bool fromP1)
{
    // A vertical line cannot be solved for y, so it spans y from -10000 to 10000.
    if (p1.x == p2.x)
        return CLine{p1.x, -10000, p1.x, 10000};
    if (p1.y == p2.y)
        return CLine{xmin, p1.y, xmax, p1.y};
    CLine line;
    if (fromP1) {
        line.x1 = p1.x;
        line.y1 = p1.y;
    } else {
        line.x1 = xmin;
        // Integer arithmetic: p1 (0,0), p2 (10,5) and xmin -20 give y1 = 0 + (-20)*5/10 = -10.
        line.y1 = p1.y + (xmin - p1.x) * (p2.y - p1.y) / (p2.x - p1.x);
    }
    line.x2 = xmax;
    line.y2 = p1.y + (p2.y - p1.y) * (xmax - p1.x) / (p2.x - p1.x);
    return line;
}

CLine CShape::ExtendLine(CDC* dc, POINT p1, POINT p2, COLORREF colour, int width, int xmin, int xmax, bool fromP1)
{
    CLine line = ExtendLineGeometry(p1, p2, xmin, xmax, fromP1);
    if (dc)
        DrawLineAlpha(dc, POINT{line.x1, line.y1}, POINT{line.x2, line.y2}, colour, width, 255);
    return line;
}

CLine RayGeometry(POINT p1, POINT p2)
{
    // The end goes to x 10000 or x 0 in the direction of p2, with y taken from the slope. A
    // vertical ray goes to y 0 or y 10000. Equal points leave end at p1, a zero-length line that
    // Ray does not draw.
    double dx = p2.x - p1.x, dy = p2.y - p1.y;
    POINT end = p1;
    if (dx != 0) {
        end.x = dx > 0 ? 10000 : 0;
        end.y = static_cast<int>((end.x - p1.x) * dy / dx + p1.y);
    } else if (dy != 0) {
        end.y = dy < 0 ? 0 : 10000;
    }
    return CLine{p1.x, p1.y, end.x, end.y};
}

CLine CShape::Ray(CDC* dc, POINT p1, POINT p2, COLORREF colour, int width)
{
    CLine line = RayGeometry(p1, p2);
    if (dc && (line.x1 != line.x2 || line.y1 != line.y2))
        DrawLineAlpha(dc, POINT{line.x1, line.y1}, POINT{line.x2, line.y2}, colour, width, 255);
    return line;
}

double CShape::PriceAtLastBar(const ChartDot& a, const ChartDot& b) const
{
    if (!TimeAxis || TimeAxis->BarCount() == 0)
        return 0;
    int i1 = SlotOfTime(*TimeAxis, a.Time), i2 = SlotOfTime(*TimeAxis, b.Time);
    // Both points must lie in distinct slots that SlotOfTime finds; otherwise there is no line at
    // the last bar.
    if (i1 < 0 || i2 < 0 || i1 == i2)
        return 0;
    if (a.Price == b.Price)
        return a.Price;
    int ia = i1, ib = i2;
    double va = a.Price, vb = b.Price;
    if (ia > ib) {
        std::swap(ia, ib);
        std::swap(va, vb);
    }
    int count = TimeAxis->BarCount();
    // For example, slots 10 at 100 and 20 at 110 with 31 bars give, at slot 30, 100 + 20*10/10 =
    // 120.
    return va + (count - 1 - ia) * (vb - va) / (ib - ia);
}

int LeastSquares(const double* x, const double* y, int n, double& slope, double& intercept)
{
    if (!x || !y || n <= 0)
        return -1;
    double mx = 0, my = 0;
    for (int i = 0; i < n; ++i) {
        mx += x[i];
        my += y[i];
    }
    // The means are taken first so that the sums below are centred, which keeps the slope sxy/sxx.
    mx /= n;
    my /= n;
    double sxy = 0, sxx = 0;
    for (int i = 0; i < n; ++i) {
        sxy += (x[i] - mx) * (y[i] - my);
        sxx += (x[i] - mx) * (x[i] - mx);
    }
    // A single bar (or pairs on one x) has no slope: the fit is then the
    // level line through their mean rather than a division by zero.
    slope = sxx != 0 ? sxy / sxx : 0;
    intercept = my - slope * mx;
    return 0;
}

bool HalfEllipseHit(CPoint p, const CRect& r, bool upper)
{
    const int tol = 5;
    int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
    int w = r.Width(), h = r.Height();
    // Near the vertical centre line, only the top or bottom vertex counts as a hit; near the
    // horizontal centre line, only the left or right vertex counts.
    if (std::abs(p.x - cx) < tol)
        return std::abs(p.y - (upper ? r.top : r.bottom)) < tol;
    if (std::abs(p.y - cy) < tol)
        return std::abs(p.x - (p.x < cx ? r.left : r.right)) < tol;
    // A circle is checked by how far the point's distance from the centre lies from the radius, on
    // the chosen half only.
    if (w == h) {
        bool inHalf = upper ? p.y < cy : p.y > cy;
        double dx = p.x - cx, dy = p.y - cy;
        return inHalf && std::abs(static_cast<int>(std::sqrt(dx * dx + dy * dy)) - w / 2) < tol;
    }
    if (w == 0)
        return false;
    double a = w / 2.0, b = h / 2.0, dx = p.x - cx;
    // The squared height of the ellipse above its centre at dx, b*b*(1 - dx*dx/(a*a)), is negative
    // outside the ellipse's x range.
    double inside = b * b - b * b * dx * dx / (a * a);
    if (inside < 0)
        return false;
    double l = std::sqrt(inside);
    return upper ? std::abs(p.y - (cy - l)) < tol : std::abs(p.y - (cy + l)) < tol;
}

void CShape::Serialize(CArchive& archive)
{
    if (archive.IsStoring()) {
        // Each point writes StoredTime, so a counted time survives in the file in place of the
        // tick time it has taken.
        archive << 2 << Width << static_cast<int>(Colour) << Icon << Text << Type << SeenUntil
                << static_cast<int>(Points.size());
        for (const ChartDot& dot : Points)
            archive << dot.Price << dot.StoredTime();
        return;
    }
    int version = 0, colour = 0, count = 0;
    archive >> version;
    // A record older than version 2 is read no further and leaves the shape as it was.
    if (version < 2)
        return;
    archive >> Width >> colour >> Icon >> Text >> Type >> SeenUntil >> count;
    Colour = static_cast<COLORREF>(colour);
    Points.clear();
    // Reading stops at the first failure, and a point read only in part is not added.
    for (int i = 0; i < count && !archive.IsFailed(); ++i) {
        ChartDot dot;
        // The stored time goes into Time. BarIndex stays 0 and PlacedCount stays -1, so SetAxes
        // places the point by time.
        archive >> dot.Price >> dot.Time;
        if (!archive.IsFailed())
            Points.push_back(dot);
    }
}
