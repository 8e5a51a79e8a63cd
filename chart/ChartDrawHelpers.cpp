#include "chart/ChartDrawHelpers.h"

#include "platform/ui/Gdiplus.h"

#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

Gdiplus::Color ToColor(COLORREF c, int alpha = 255)
{
    return Gdiplus::Color(static_cast<BYTE>(alpha), GetRValue(c), GetGValue(c), GetBValue(c));
}

} // namespace

void DrawChartDropArrow(CDC* dc, int x, int y)
{
    CPen pen(PS_SOLID, 1, RGB(210, 210, 0));
    CBrush brush(RGB(210, 210, 0));
    CPen* oldPen = dc->SelectObject(&pen);
    CBrush* oldBrush = dc->SelectObject(&brush);
    POINT pts[] = {{x - 4, y - 2}, {x + 4, y - 2}, {x, y + 2}};
    dc->Polygon(pts, 3);
    dc->SelectObject(oldPen);
    dc->SelectObject(oldBrush);
}

void DrawLineAlpha(CDC* dc, POINT from, POINT to, COLORREF colour, int width, int alpha)
{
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
    std::vector<Gdiplus::Point> pts;
    pts.reserve(count);
    for (int i = 0; i < count; ++i)
        pts.emplace_back(points[i].x, points[i].y);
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
    double dx = to.x - from.x, dy = to.y - from.y, len = std::sqrt(dx * dx + dy * dy);
    if (len < 1e-6)
        return;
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
    g.DrawEllipse(&pen, x - 4, y - 4, 8, 8);
}

void FillDiscAlpha(CDC* dc, int x, int y, COLORREF colour, int alpha)
{
    Gdiplus::Graphics g(dc->GetSafeHdc());
    g.SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias);
    Gdiplus::SolidBrush brush(ToColor(colour, alpha));
    g.FillEllipse(&brush, x - 30, y - 30, 60, 60);
}

void DrawChartGlyph(CDC* dc, int x, int y, COLORREF penColour, COLORREF fill, int kind, int w, int h, bool solid)
{
    if (kind < 0 || kind > 15)
        return;
    int l = x - w, r = x + w, t = y - h, b = y + h;
    CPen pen(PS_SOLID, 1, penColour);
    CBrush brush;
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
    case 10: dc->Rectangle(l, t, r + 1, b + 1); break;
    case 11: line(x, t, x, b + 1); line(l, y, r + 1, y); break;
    case 12: line(l, t, r + 1, b + 1); line(r, t, l - 1, b + 1); break;
    case 13: dc->Ellipse(l, t, r, b); break;
    case 14:
        line(x, t, x, b + 1);
        line(l, y, r + 1, y);
        line(l, t, r + 1, b + 1);
        line(r, t, l - 1, b + 1);
        poly({{l, y}, {x, t}, {r, y}, {x, b}});
        break;
    case 15: poly({{l, y}, {x, t}, {r, y}, {x, b}}); break;
    }
    dc->SelectObject(oldPen);
    dc->SelectObject(oldBrush);
}

void DrawDottedLineW(CDC* dc, int x1, int y1, int x2, int y2, COLORREF colour, int width)
{
    Gdiplus::Graphics g(dc->GetSafeHdc());
    g.SetSmoothingMode(Gdiplus::SmoothingModeNone);
    Gdiplus::Pen pen(ToColor(colour), static_cast<Gdiplus::REAL>(width));
    const Gdiplus::REAL pattern[] = {1, 1, 1, 1};
    pen.SetDashPattern(pattern, 4);
    g.DrawLine(&pen, x1, y1, x2, y2);
}

bool HitSegment(POINT p, POINT a, POINT b)
{
    if (a.x == b.x) {
        int lo = a.y < b.y ? a.y : b.y, hi = a.y < b.y ? b.y : a.y;
        return p.y >= lo && p.y <= hi && std::abs(p.x - a.x) <= 4;
    }
    if ((p.x < a.x && p.x < b.x) || (p.x > a.x && p.x > b.x))
        return false;
    if (a.y == b.y)
        return std::abs(p.y - a.y) <= 4;
    int y = static_cast<int>(static_cast<double>(b.y - a.y) / (b.x - a.x) * (p.x - a.x) + a.y);
    return std::abs(y - p.y) <= 10;
}

void DarkenColour(COLORREF& colour)
{
    colour = RGB(MulDiv(GetRValue(colour), 205, 255), MulDiv(GetGValue(colour), 205, 255),
                 MulDiv(GetBValue(colour), 205, 255));
}
