/*
 * Draws the half ellipse and the three concentric half circles from a shape's first two points,
 * and keeps the drawn geometry in fields so that HitTest, run after a paint, tests the curve as it
 * was last drawn.
 */
#include "chart/ShapeCurves.h"

#include "chart/ChartDrawHelpers.h"

#include <cmath>
#include <cstdlib>

void CArcShape::Draw(CDC* dc)
{
    if (Points.size() < 2)
        return;
    CPoint p1 = Pixel(0), p2 = Pixel(1);
    int rx = std::abs(p2.x - p1.x), ry = std::abs(p2.y - p1.y);
    // The ellipse is centred at (p2.x, p1.y): p1=(100,50) and p2=(160,80) give rx 60, ry 30 and
    // the box (100,20,220,80).
    EllipseRect = CRect(p2.x - rx, p1.y - ry, p2.x + rx, p1.y + ry);
    Half = p2.y > p1.y ? 1 : 0;
    DrawHalfArc(dc, Colour, EllipseRect.left, EllipseRect.top, EllipseRect.Width(), EllipseRect.Height(),
                Half ? 0.0f : 180.0f, Width);
}

int CArcShape::HitTest(CPoint point)
{
    int hit = HitHandlesAndSegments(point);
    if (hit != -1)
        return hit;
    if (EllipseRect.IsRectEmpty() && EllipseRect.Width() == 0)
        return -1;
    // -2 marks a hit on the curve itself and -1 no hit.
    return HalfEllipseHit(point, EllipseRect, Half == 0) ? -2 : -1;
}

void CCircleShape::Draw(CDC* dc)
{
    Rects.clear();
    if (Points.size() < 2)
        return;
    CPoint p1 = Pixel(0), p2 = Pixel(1);
    double dx = p2.x - p1.x, dy = p2.y - p1.y;
    int r = static_cast<int>(std::sqrt(dx * dx + dy * dy));
    if (r < 10)
        return;
    Half = p1.y < p2.y ? 1 : 0;
    // For r=48 the radii are 16, 22 and 28, all centred on p2.
    for (int radius : {r / 3, r / 3 + r / 8, r / 3 + 2 * (r / 8)}) {
        CRect box(p2.x - radius, p2.y - radius, p2.x + radius, p2.y + radius);
        Rects.push_back(box);
        DrawHalfArc(dc, Colour, box.left, box.top, box.Width(), box.Height(), Half ? 180.0f : 0.0f, Width);
    }
}

int CCircleShape::HitTest(CPoint point)
{
    int hit = HitHandlesAndSegments(point);
    if (hit != -1)
        return hit;
    for (const CRect& box : Rects)
        if (HalfEllipseHit(point, box, Half == 1))
            return -2;
    return -1;
}
