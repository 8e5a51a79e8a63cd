/*
 * Drawing primitives for the chart, all drawing on an MFC-style device context. Several have two
 * paths. Under the plain copy mix mode they put down solid or alpha-blended rectangles, many per
 * call, covering the pixels a GDI pen or polygon would. Otherwise they use GDI objects, or a GDI+
 * Graphics built on the context's handle for that one call, anti-aliased where set. Every GDI pen
 * and brush a routine selects is selected back before it returns. Each FillSolidRects call or
 * batch flush is bracketed by saving and restoring the caller's background colour. The
 * relative-polygon routines all go through AbsolutePolygon, and the callout is built from two of
 * them.
 */
#include "chart/ChartDrawHelpers.h"

#include "chart/SolidBatch.h"
#include "common/draw/DrawHelpers.h"
#include "platform/ui/Gdiplus.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

// Gdiplus::Color takes alpha first; the COLORREF's red, green and blue are copied unchanged, so
// the default 255 gives an opaque colour.
Gdiplus::Color ToColor(COLORREF c, int alpha = 255)
{
    return Gdiplus::Color(static_cast<BYTE>(alpha), GetRValue(c), GetGValue(c), GetBValue(c));
}

} // namespace

void DrawChartDropArrow(CDC* dc, int x, int y)
{
    const COLORREF colour = RGB(210, 210, 0);
    // Only under the plain copy mix mode do solid rectangles stand in for the polygon; any other
    // raster operation goes through the GDI pen and brush below.
    if (dc->GetROP2() == R2_COPYPEN) {
        // The triangle the polygon below fills with its outline, row by row:
        // nine pixels wide at the top down to one, without a painter call.
        RECT rows[5];
        COLORREF colours[5];
        for (int k = 0; k < 5; ++k) {
            rows[k] = RECT{x - 4 + k, y - 2 + k, x + 5 - k, y - 1 + k};
            colours[k] = colour;
        }
        const COLORREF background = dc->GetBkColor();
        dc->FillSolidRects(rows, colours, 5);
        dc->SetBkColor(background);
        return;
    }
    // The GDI path fills a triangle with tips at (x-4, y-2), (x+4, y-2) and (x, y+2), then selects
    // the old pen and brush back.
    CPen pen(PS_SOLID, 1, colour);
    CBrush brush(colour);
    CPen* oldPen = dc->SelectObject(&pen);
    CBrush* oldBrush = dc->SelectObject(&brush);
    POINT pts[] = {{x - 4, y - 2}, {x + 4, y - 2}, {x, y + 2}};
    dc->Polygon(pts, 3);
    dc->SelectObject(oldPen);
    dc->SelectObject(oldBrush);
}

void DrawSolidFrame(CDC* dc, const CRect& frame, COLORREF colour)
{
    CRect f = frame;
    f.NormalizeRect();
    // After normalizing, a frame narrower or shorter than 2 pixels draws nothing.
    if (f.Width() < 2 || f.Height() < 2)
        return;
    if (dc->GetROP2() != R2_COPYPEN) {
        CPen pen(PS_SOLID, 1, colour);
        CPen* oldPen = dc->SelectObject(&pen);
        // The null brush keeps Rectangle from filling; SelectStockObject returns the brush it
        // replaced, which is selected again by handle.
        CGdiObject* oldBrush = dc->SelectStockObject(NULL_BRUSH);
        dc->Rectangle(&f);
        dc->SelectObject(oldPen);
        if (oldBrush)
            dc->SelectObject(oldBrush->GetSafeHandle());
        return;
    }
    // The right and bottom edges lie inside, as the rectangle leaves them out.
    const RECT edges[] = {{f.left, f.top, f.right, f.top + 1}, {f.left, f.bottom - 1, f.right, f.bottom},
                          {f.left, f.top + 1, f.left + 1, f.bottom - 1}, {f.right - 1, f.top + 1, f.right, f.bottom - 1}};
    const COLORREF colours[] = {colour, colour, colour, colour};
    const COLORREF background = dc->GetBkColor();
    // Example: a 10 x 5 frame gives top and bottom rows of 10 pixels and side columns of 3, as the
    // sides skip the corner rows, so each pixel is filled once.
    dc->FillSolidRects(edges, colours, 4);
    dc->SetBkColor(background);
}

namespace {

// A straight 1-pixel anti-aliased line lies on whole pixels: it covers its
// pixels fully and its two end pixels by half.
void FillStraightLine(CDC* dc, POINT from, POINT to, COLORREF colour, int alpha)
{
    // The only caller guarantees exactly one of x or y is shared, so a shared x means vertical; a
    // and b are the ordered ends along the other axis.
    const bool vertical = from.x == to.x;
    const int a = vertical ? std::min(from.y, to.y) : std::min(from.x, to.x);
    const int b = vertical ? std::max(from.y, to.y) : std::max(from.x, to.x);
    auto piece = [&](int start, int end) {
        return vertical ? RECT{from.x, start, from.x + 1, end} : RECT{start, from.y, end, from.y + 1};
    };
    // Example: (5,10) to (9,10) blends x 6..8 at alpha and the end pixels 5 and 9 at alpha / 2,
    // both ends included.
    const RECT whole = piece(a + 1, b);
    const RECT ends[] = {piece(a, a + 1), piece(b, b + 1)};
    dc->BlendSolidRects(&whole, 1, colour, alpha);
    dc->BlendSolidRects(ends, 2, colour, alpha / 2);
}

} // namespace

void FillBoxAlpha(CDC* dc, const CRect& box, COLORREF fill, COLORREF border, int alpha)
{
    // An empty box draws nothing. The fill covers x..x+w-1 by y..y+h-1. The outline adds row y+h
    // and column x+w, and its top and left edges lie on fill pixels, which are blended with both.
    if (box.IsRectEmpty())
        return;
    const int x = box.left, y = box.top, w = box.Width(), h = box.Height();
    const RECT inside{x, y, x + w, y + h};
    dc->BlendSolidRects(&inside, 1, fill, alpha);
    // The outline of a w x h rectangle drawn with a 1-pixel pen covers
    // w + 1 x h + 1 pixels, each once.
    const RECT edges[] = {{x, y, x + w + 1, y + 1}, {x, y + h, x + w + 1, y + h + 1}, {x, y + 1, x + 1, y + h},
                          {x + w, y + 1, x + w + 1, y + h}};
    dc->BlendSolidRects(edges, 4, border, alpha);
}

void DrawLineAlpha(CDC* dc, POINT from, POINT to, COLORREF colour, int width, int alpha)
{
    // Only a 1-pixel line that is exactly horizontal or vertical takes the rectangle path. The
    // inequality sends sloped lines and zero-length lines to GDI+ anti-aliasing.
    if (width == 1 && (from.x == to.x) != (from.y == to.y)) {
        FillStraightLine(dc, from, to, colour, alpha);
        return;
    }
    Gdiplus::Graphics g(dc->GetSafeHdc());
    g.SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias);
    Gdiplus::Pen pen(ToColor(colour, alpha), static_cast<Gdiplus::REAL>(width));
    g.DrawLine(&pen, from.x, from.y, to.x, to.y);
}

void DrawChartCurve(CDC* dc, COLORREF colour, int width, const POINT* points, int count, float tension)
{
    if (count < 2)
        return;
    if (count == 2) {
        DrawLineAlpha(dc, points[0], points[1], colour, 1, 255);
        return;
    }
    // The indicators' lines: straight into the pixels, the same pixels.
    if (tension <= 0 && width == 1 && dc->ThinPolyline(points, count, colour))
        return;
    std::vector<Gdiplus::PointF> pts;
    pts.reserve(count);
    for (int i = 0; i < count; ++i)
        pts.emplace_back(static_cast<Gdiplus::REAL>(points[i].x), static_cast<Gdiplus::REAL>(points[i].y));
    Gdiplus::Graphics g(dc->GetSafeHdc());
    g.SetSmoothingMode(tension > 0 ? Gdiplus::SmoothingModeAntiAlias : Gdiplus::SmoothingModeNone);
    Gdiplus::Pen pen(ToColor(colour), static_cast<Gdiplus::REAL>(width));
    if (tension > 0)
        g.DrawCurve(&pen, pts.data(), count, tension);
    else
        g.DrawLines(&pen, pts.data(), count);
}

void DrawArrowLine(CDC* dc, POINT from, POINT to, COLORREF colour, int width, int headSize)
{
    Gdiplus::Graphics g(dc->GetSafeHdc());
    g.SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias);
    Gdiplus::Pen pen(ToColor(colour), static_cast<Gdiplus::REAL>(width));
    g.DrawLine(&pen, from.x, from.y, to.x, to.y);
    // The shaft is drawn first; a zero-length line then gets no head, as it has no direction.
    double dx = to.x - from.x, dy = to.y - from.y, len = std::sqrt(dx * dx + dy * dy);
    if (len < 1e-6)
        return;
    // The head is a triangle with length h and base h, its base centred h back from the tip along
    // the unit direction (ux, uy). Example: (0,0) to (20,0) with headSize 8 gives (20,0), (12,4)
    // and (12,-4).
    double ux = dx / len, uy = dy / len, h = headSize;
    Gdiplus::PointF head[] = {
        {static_cast<float>(to.x), static_cast<float>(to.y)},
        {static_cast<float>(to.x - ux * h - uy * h / 2), static_cast<float>(to.y - uy * h + ux * h / 2)},
        {static_cast<float>(to.x - ux * h + uy * h / 2), static_cast<float>(to.y - uy * h - ux * h / 2)}};
    Gdiplus::SolidBrush brush(ToColor(colour));
    g.FillPolygon(&brush, head, 3);
}

void DrawXorHandle(CDC* dc, POINT point)
{
    LOGBRUSH lb{};
    lb.lbStyle = BS_SOLID;
    lb.lbColor = RGB(255, 255, 255);
    // The 6-pixel geometric pen with square end caps turns the 1-pixel segment into a square
    // around the point; XOR with white inverts what lies under it.
    CPen pen(PS_GEOMETRIC | PS_SOLID | PS_ENDCAP_SQUARE, 6, &lb);
    CPen* old = dc->SelectObject(&pen);
    int oldRop = dc->SetROP2(R2_XORPEN);
    dc->MoveTo(point.x - 1, point.y);
    dc->LineTo(point.x, point.y);
    dc->SetROP2(oldRop);
    dc->SelectObject(old);
}

void DrawRingMarker(CDC* dc, int x, int y)
{
    Gdiplus::Graphics g(dc->GetSafeHdc());
    g.SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias);
    Gdiplus::Pen pen(Gdiplus::Color(255, 255, 255, 0), 2);
    // A ring of radius 4, 2 pixels wide, centred on (x, y).
    g.DrawEllipse(&pen, x - 4, y - 4, 8, 8);
}

void FillDiscAlpha(CDC* dc, int x, int y, COLORREF colour, int alpha)
{
    Gdiplus::Graphics g(dc->GetSafeHdc());
    g.SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias);
    Gdiplus::SolidBrush brush(ToColor(colour, alpha));
    // A disc of radius 30 centred on (x, y).
    g.FillEllipse(&brush, x - 30, y - 30, 60, 60);
}

void DrawChartGlyph(CDC* dc, int x, int y, COLORREF penColour, COLORREF fill, int kind, int w, int h, bool solid)
{
    // Kinds outside 0..15 draw nothing; l, r, t and b bound the box with half sizes w and h around
    // (x, y).
    if (kind < 0 || kind > 15)
        return;
    int l = x - w, r = x + w, t = y - h, b = y + h;
    CPen pen(PS_SOLID, 1, penColour);
    CBrush brush;
    // The dot (kind 2) and solid glyphs fill with the pen colour; a fill of 1 selects the null
    // brush, leaving the glyph hollow; any other value fills with that colour.
    if (kind == 2 || solid)
        brush.CreateSolidBrush(penColour);
    else if (fill != 1)
        brush.CreateSolidBrush(fill);
    else
        brush.CreateStockObject(NULL_BRUSH);
    CPen* oldPen = dc->SelectObject(&pen);
    CBrush* oldBrush = dc->SelectObject(&brush);
    auto poly = [&](std::vector<POINT> pts) { dc->Polygon(pts.data(), static_cast<int>(pts.size())); };
    auto line = [&](int x1, int y1, int x2, int y2) {
        dc->MoveTo(x1, y1);
        dc->LineTo(x2, y2);
    };
    switch (kind) {
    // Kind 0 is an upward block arrow: tip at the top, head across the full width, shaft w/3 to
    // each side of x, so w = 9 gives a shaft from x-3 to x+3. Kinds 1 and 3 are the same shape
    // pointing down and right.
    case 0: poly({{x, t}, {r, y}, {x + w / 3, y}, {x + w / 3, b}, {x - w / 3, b}, {x - w / 3, y}, {l, y}}); break;
    case 1: poly({{x, b}, {l, y}, {x - w / 3, y}, {x - w / 3, t}, {x + w / 3, t}, {x + w / 3, y}, {r, y}}); break;
    case 2: dc->Ellipse(x - 3, y - 3, x + 3, y + 3); break;
    case 3:
        poly({{x, y - h / 3}, {x + w - w / 3, y - h / 3}, {x + w - w / 3, t}, {r, y}, {x + w - w / 3, b},
              {x + w - w / 3, y + h / 3}, {x, y + h / 3}});
        break;
    case 4: case 6: poly({{l, b}, {r, b}, {x, t}}); break;
    case 5: case 7: poly({{l, t}, {r, t}, {x, b}}); break;
    case 8: poly({{r, t}, {r, b}, {x, y}}); break;
    case 9: poly({{l, t}, {l, b}, {x, y}}); break;
    // Rectangle and LineTo leave out the right and bottom edge and the last pixel, so the +1 and
    // -1 ends make the rectangle, plus and X reach the box's edges.
    case 10: dc->Rectangle(l, t, r + 1, b + 1); break;
    case 11: line(x, t, x, b + 1); line(l, y, r + 1, y); break;
    case 12: line(l, t, r + 1, b + 1); line(r, t, l - 1, b + 1); break;
    case 13: dc->Ellipse(l, t, r, b); break;
    case 14:
        line(x, t, x, b + 1);
        line(l, y, r + 1, y);
        line(l, t, r + 1, b + 1);
        line(r, t, l - 1, b + 1);
        // Kind 14 lays the plus and the X under the diamond of kind 15.
        poly({{l, y}, {x, t}, {r, y}, {x, b}});
        break;
    case 15: poly({{l, y}, {x, t}, {r, y}, {x, b}}); break;
    }
    dc->SelectObject(oldPen);
    dc->SelectObject(oldBrush);
}

void DrawDottedLineW(CDC* dc, int x1, int y1, int x2, int y2, COLORREF colour, int width)
{
    if (width == 1 && (x1 == x2 || y1 == y2)) {
        // The grid lines: every other pixel from the first point, both ends
        // included, put down in one call.
        const int length = std::max(std::abs(x2 - x1), std::abs(y2 - y1));
        const int sx = x2 > x1 ? 1 : x2 < x1 ? -1 : 0, sy = y2 > y1 ? 1 : y2 < y1 ? -1 : 0;
        CSolidBatch dots;
        dots.Reserve(length / 2 + 1);
        // Example: (0,5) to (6,5) gives dots at x 0, 2, 4 and 6, the four that Reserve sized for
        // (6 / 2 + 1).
        for (int k = 0; k <= length; k += 2)
            dots.Fill(x1 + sx * k, y1 + sy * k, 1, 1, colour);
        const COLORREF background = dc->GetBkColor();
        dots.Flush(dc);
        dc->SetBkColor(background);
        return;
    }
    // Other widths and sloped lines get a GDI+ dashed line, not anti-aliased, with dashes and gaps
    // one pen width long.
    Gdiplus::Graphics g(dc->GetSafeHdc());
    g.SetSmoothingMode(Gdiplus::SmoothingModeNone);
    Gdiplus::Pen pen(ToColor(colour), static_cast<Gdiplus::REAL>(width));
    const Gdiplus::REAL pattern[] = {1, 1, 1, 1};
    pen.SetDashPattern(pattern, 4);
    g.DrawLine(&pen, x1, y1, x2, y2);
}

bool HitSegment(POINT p, POINT a, POINT b)
{
    // A vertical segment is hit when the point lies within its y span and at most 4 pixels to
    // either side.
    if (a.x == b.x) {
        int lo = a.y < b.y ? a.y : b.y, hi = a.y < b.y ? b.y : a.y;
        return p.y >= lo && p.y <= hi && std::abs(p.x - a.x) <= 4;
    }
    // Any other segment needs the point inside its x span; a horizontal one then allows 4 pixels
    // above or below.
    if ((p.x < a.x && p.x < b.x) || (p.x > a.x && p.x > b.x))
        return false;
    if (a.y == b.y)
        return std::abs(p.y - a.y) <= 4;
    // A sloped segment compares against its y at p.x with a 10-pixel tolerance. Example: a (0,0),
    // b (100,50), p (40,27) puts the line at y 20, 7 away, so it is a hit.
    int y = static_cast<int>(static_cast<double>(b.y - a.y) / (b.x - a.x) * (p.x - a.x) + a.y);
    return std::abs(y - p.y) <= 10;
}

void DarkenColour(COLORREF& colour)
{
    // Each channel is scaled by 205/255, about 80%, with MulDiv rounding: 255 becomes 205 and 100
    // becomes 80.
    colour = RGB(MulDiv(GetRValue(colour), 205, 255), MulDiv(GetGValue(colour), 205, 255),
                 MulDiv(GetBValue(colour), 205, 255));
}

std::vector<POINT> AbsolutePolygon(const POINT* relative, int count)
{
    std::vector<POINT> points;
    // A null pointer or a non-positive count gives no points. Example: (10,10), (5,0), (0,5)
    // become (10,10), (15,10), (15,15).
    if (!relative || count <= 0)
        return points;
    POINT at = relative[0];
    points.push_back(at);
    for (int i = 1; i < count; ++i) {
        at.x += relative[i].x;
        at.y += relative[i].y;
        points.push_back(at);
    }
    return points;
}

void FillRectVerticalGradient(CDC* dc, const RECT& rect, COLORREF start, COLORREF end)
{
    int w = rect.right - rect.left, h = rect.bottom - rect.top;
    // An empty or inverted rectangle draws nothing; the brush runs from the start colour at the
    // top edge to the end colour at the bottom edge.
    if (w <= 0 || h <= 0)
        return;
    Gdiplus::Graphics g(dc->GetSafeHdc());
    Gdiplus::LinearGradientBrush brush(Gdiplus::Point(rect.left, rect.top), Gdiplus::Point(rect.left, rect.bottom),
                                       ToColor(start), ToColor(end));
    g.FillRectangle(&brush, rect.left, rect.top, w, h);
}

void FillRelPolygonGradient(CDC* dc, const POINT* relative, int count, COLORREF upperStart, COLORREF upperEnd,
                            COLORREF lowerStart, COLORREF lowerEnd)
{
    std::vector<POINT> points = AbsolutePolygon(relative, count);
    // Fewer than three points enclose no area, so nothing is drawn.
    if (points.size() < 3)
        return;
    CRect box(points[0].x, points[0].y, points[0].x, points[0].y);
    for (const POINT& p : points) {
        box.left = std::min<int>(box.left, p.x);
        box.right = std::max<int>(box.right, p.x);
        box.top = std::min<int>(box.top, p.y);
        box.bottom = std::max<int>(box.bottom, p.y);
    }
    // Only the polygon shows through: the gradient bands are painted through a
    // clip of the polygon, which is taken away again afterwards.
    int saved = dc->SaveDC();
    CRgn region;
    region.CreatePolygonRgn(points.data(), static_cast<int>(points.size()), ALTERNATE);
    // RGN_AND intersects with any clip already set, so the fill stays inside both.
    dc->SelectClipRgn(&region, RGN_AND);
    // The box is split at half its height, and integer division puts the odd row in the lower
    // band: a height of 11 gives 5 rows above and 6 below.
    int half = (box.bottom - box.top) / 2;
    FillRectVerticalGradient(dc, CRect(box.left, box.top, box.right, box.top + half), upperStart, upperEnd);
    FillRectVerticalGradient(dc, CRect(box.left, box.top + half, box.right, box.bottom), lowerStart, lowerEnd);
    dc->RestoreDC(saved);
}

void DrawRelPolyline(CDC* dc, const POINT* relative, int count, COLORREF colour)
{
    std::vector<POINT> points = AbsolutePolygon(relative, count);
    if (points.empty())
        return;
    CPen pen(PS_SOLID, 1, colour);
    CPen* old = dc->SelectObject(&pen);
    // The polyline stays open; it closes only when the relative steps lead back to the start.
    dc->Polyline(points.data(), static_cast<int>(points.size()));
    dc->SelectObject(old);
}

void DrawLineXY(CDC* dc, int x1, int y1, int x2, int y2, COLORREF colour, int width)
{
    DrawLineAlpha(dc, POINT{x1, y1}, POINT{x2, y2}, colour, width, 255);
}

void DrawHalfArc(CDC* dc, COLORREF colour, int x, int y, int width, int height, float startAngle, int penWidth)
{
    Gdiplus::Graphics g(dc->GetSafeHdc());
    g.SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias);
    Gdiplus::Pen pen(ToColor(colour), static_cast<Gdiplus::REAL>(penWidth));
    g.DrawArc(&pen, x, y, width, height, startAngle, 180.0f);
}

void DrawTargetCircle(CDC* dc, int x, int y, int width, int height)
{
    Gdiplus::Graphics g(dc->GetSafeHdc());
    g.SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias);
    Gdiplus::SolidBrush brush(Gdiplus::Color(255, 0, 0, 1));
    // A sweep of 405 degrees from -45 covers more than a full turn, so the pie is a whole disc and
    // the arc a whole ring.
    g.FillPie(&brush, static_cast<float>(x), static_cast<float>(y), static_cast<float>(width),
              static_cast<float>(height), -45.0f, 405.0f);
    Gdiplus::Pen pen(Gdiplus::Color(255, 255, 255, 100), 2);
    g.DrawArc(&pen, x, y, width, height, -45.0f, 405.0f);
}

void DrawCrossAA(CDC* dc, COLORREF colour, int left, int top, int right, int bottom)
{
    // The X is inset 4 pixels from each side of the width, which also sets its height. Example:
    // left 0, right 20 gives half 6 and 2-pixel diagonals from cx-6 to cx+6.
    int half = (right - left) / 2 - 4;
    int cx = (left + right) / 2, cy = (top + bottom) / 2;
    DrawLineAlpha(dc, POINT{cx - half, cy - half}, POINT{cx + half, cy + half}, colour, 2, 255);
    DrawLineAlpha(dc, POINT{cx - half, cy + half}, POINT{cx + half, cy - half}, colour, 2, 255);
}

void DrawCallout(CDC* dc, const RECT& rect, COLORREF fill, COLORREF border)
{
    int w = rect.right - rect.left, h = rect.bottom - rect.top;
    // The outline is traced from the top-left corner: across the top, down to h-4, in to the
    // pointer base, down to the tip at (left + w/2, bottom), back up to the base, along to the
    // left side and up. Example: left 0, top 0, w 40, h 24 gives the tip (20,24) and the base
    // (16,20) to (24,20).
    POINT relative[] = {{rect.left, rect.top}, {w, 0},  {0, h - 4},    {4 - w / 2, 0},
                        {-4, 4},               {-4, -4}, {4 - w / 2, 0}, {0, -(h - 4)}};
    // All four gradient colours are the fill, so the body is flat; the border polyline is then
    // drawn over it.
    FillRelPolygonGradient(dc, relative, 8, fill, fill, fill, fill);
    DrawRelPolyline(dc, relative, 8, border);
}

void FillRoundRectAlpha(CDC* dc, int x, int y, int width, int height, int radius, COLORREF pen, COLORREF fill,
                        int alpha)
{
    DrawRoundRectAA(dc, x, y, width, height, radius, pen, 1, fill, TRUE, alpha);
}

void DrawHollowRect(CDC* dc, const RECT& rect, COLORREF colour)
{
    // RestoreDC puts back the caller's pen and brush before the local pen is destroyed at the end
    // of the scope.
    int saved = dc->SaveDC();
    CPen pen(PS_SOLID, 1, colour);
    dc->SelectObject(&pen);
    dc->SelectStockObject(NULL_BRUSH);
    dc->Rectangle(&rect);
    dc->RestoreDC(saved);
}
