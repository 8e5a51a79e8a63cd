/*
 * Drawing helpers over a device context. Bitmap blits and simple pens use the DC's own calls,
 * while anti-aliased, alpha-blended shapes, images and text go through a Graphics object built on
 * the DC for each call. A global object starts the drawing interface once for the whole program.
 * Text arrives in GBK and is converted to UTF-16 before it is drawn. Every helper that takes a DC
 * returns at once when it is null, and those that select GDI objects into it select the previous
 * ones back before returning.
 */
#include "common/draw/DrawHelpers.h"

#include "platform/base/CodePage.h"
#include "platform/ui/Resources.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

using namespace Gdiplus;

namespace {

// The drawing interface is started while the program loads and shut down at
// exit, so that no helper ever runs outside it.
struct GdiplusStarter {
    ULONG_PTR token = 0;
    GdiplusStarter()
    {
        GdiplusStartupInput input;
        GdiplusStartup(&token, &input, nullptr);
    }
    ~GdiplusStarter() { GdiplusShutdown(token); }
} g_gdiplus;

// Advances by one on each DrawLoadingDots call, so every redraw turns the spinner one step.
int g_loadingCounter = 0;

Color ToColor(COLORREF c, int alpha = 255)
{
    // A COLORREF holds no alpha, so alpha is passed separately and is opaque by default.
    return Color(static_cast<BYTE>(alpha), GetRValue(c), GetGValue(c), GetBValue(c));
}

std::u16string Wide(const char* text)
{
    // A null text becomes empty, and the bytes are read as GBK.
    return GbkToUtf16(text ? text : "");
}

// Clockwise rounded-rectangle outline starting on the top edge.
void AddRoundRect(GraphicsPath& path, int left, int top, int right, int bottom, int r)
{
    // Each straight edge stops r short of both corners, and a quarter arc inside a 2r by 2r box
    // joins it to the next edge.
    path.AddLine(left + r, top, right - r, top);
    path.AddArc(right - 2 * r, top, 2 * r, 2 * r, 270, 90);
    path.AddLine(right, top + r, right, bottom - r);
    path.AddArc(right - 2 * r, bottom - 2 * r, 2 * r, 2 * r, 0, 90);
    path.AddLine(right - r, bottom, left + r, bottom);
    path.AddArc(left, bottom - 2 * r, 2 * r, 2 * r, 90, 90);
    path.AddLine(left, bottom - r, left, top + r);
    path.AddArc(left, top, 2 * r, 2 * r, 180, 90);
}

} // namespace

void DrawResBitmap(CDC* dc, UINT resourceId, const CRect& dest, int xSrc, int ySrc)
{
    CBitmap bitmap;
    if (!dc || !bitmap.LoadBitmap(resourceId))
        return;
    CDC mem;
    mem.CreateCompatibleDC(dc);
    CBitmap* old = mem.SelectObject(&bitmap);
    // Copies dest's size starting at (xSrc, ySrc) of the bitmap, so part of a larger bitmap can be
    // drawn.
    dc->BitBlt(dest.left, dest.top, dest.Width(), dest.Height(), &mem, xSrc, ySrc, SRCCOPY);
    // The old bitmap goes back into the memory DC before the CBitmap is destroyed at the end of
    // the scope.
    mem.SelectObject(old);
}

void DrawTransparentBitmap(CDC* dc, UINT resourceId, CPoint point)
{
    CBitmap bitmap;
    if (!dc || !bitmap.LoadBitmap(resourceId))
        return;
    BITMAP info;
    bitmap.GetBitmap(&info);
    CDC mem;
    mem.CreateCompatibleDC(dc);
    CBitmap* old = mem.SelectObject(&bitmap);
    // The bitmap is drawn at its own size, and pixels of colour RGB(33, 43, 57) are left out so
    // the background shows through.
    dc->TransparentBlt(point.x, point.y, info.bmWidth, info.bmHeight, &mem, 0, 0, info.bmWidth, info.bmHeight,
                       RGB(33, 43, 57));
    mem.SelectObject(old);
}

void DrawDropArrow(CDC* dc, COLORREF color, int x, int y)
{
    if (!dc)
        return;
    CPen pen(PS_SOLID, 1, color);
    CBrush brush(color);
    CPen* oldPen = dc->SelectObject(&pen);
    CBrush* oldBrush = dc->SelectObject(&brush);
    // A downward triangle 7 pixels wide: for (10, 10) the base runs from (7, 9) to (13, 9) and the
    // tip is at (10, 12).
    POINT pts[3] = {{x - 3, y - 1}, {x + 3, y - 1}, {x, y + 2}};
    dc->Polygon(pts, 3);
    dc->SelectObject(oldPen);
    dc->SelectObject(oldBrush);
}

void DrawLoadingDots(CDC* dc, BOOL fillBackground, const CRect& rect)
{
    if (!dc)
        return;
    if (fillBackground)
        FillRectAlpha(dc, rect, RGB(0, 0, 0), RGB(0, 0, 0), 0, 230);
    Graphics g(dc->m_hDC);
    g.SetSmoothingMode(SmoothingModeAntiAlias);
    int cx = (rect.left + rect.right) / 2, cy = (rect.top + rect.bottom) / 2;
    for (int k = 0; k < 10; ++k) {
        // Ten dots 36 degrees apart on a circle of radius 30; y uses the cosine, so k = 0 sits
        // below the centre.
        double angle = 2 * k * 3.1416 / 10;
        // Alphas run from 0 to 252 in steps of 28. With the counter at 0, dot 9 is invisible and
        // dot 8 is brightest, and each call moves both one dot back.
        int alpha = ((k + g_loadingCounter + 1) % 10) * 28;
        SolidBrush brush(Color(static_cast<BYTE>(alpha), 50, 100, 200));
        // Each dot is a 6 by 6 ellipse whose box starts 6 pixels left of and above its point on
        // the circle.
        int x = static_cast<int>(std::sin(angle) * 30 + cx) - 6;
        int y = static_cast<int>(std::cos(angle) * 30 + cy) - 6;
        g.FillEllipse(&brush, x, y, 6, 6);
    }
    ++g_loadingCounter;
}

void FillDimRect(CDC* dc, const CRect& rect)
{
    if (!dc)
        return;
    Graphics g(dc->m_hDC);
    // Black at alpha 200 darkens whatever is beneath the rectangle.
    SolidBrush brush(Color(200, 0, 0, 0));
    g.FillRectangle(&brush, rect.left, rect.top, rect.Width(), rect.Height());
}

void FillGradientRoundRect(CDC* dc, COLORREF from, COLORREF to, int angle, int r, int left, int top, int right,
                           int bottom)
{
    if (!dc)
        return;
    Graphics g(dc->m_hDC);
    g.SetSmoothingMode(SmoothingModeHighQuality);
    // The brush box starts one pixel left of the shape. The angle is in degrees, and tiling
    // repeats the gradient beyond the box.
    LinearGradientBrush brush(Rect(left - 1, top, right - left, bottom - top), ToColor(from), ToColor(to),
                              static_cast<REAL>(angle), FALSE);
    brush.SetWrapMode(WrapModeTile);
    GraphicsPath path;
    AddRoundRect(path, left, top, right, bottom, r);
    g.FillPath(&brush, &path);
}

Image* LoadImageFromFile(const char* path)
{
    std::u16string wide = Wide(path);
    // The caller owns the image and must check GetLastStatus, because a failed load still returns
    // an object.
    return new Image(wide.c_str());
}

Image* LoadPngResource(UINT resourceId)
{
    std::vector<BYTE> bytes;
    // Returns null when the PNG resource is missing or empty; otherwise the caller owns the image.
    if (!FindBinaryResource("PNG", resourceId, bytes) || bytes.empty())
        return nullptr;
    // Decoded at once, so the image does not depend on the bytes afterwards.
    return Image::FromBytes(bytes.data(), bytes.size());
}

void FillTriangle(CDC* dc, POINT a, POINT b, POINT c, COLORREF color)
{
    if (!dc)
        return;
    Graphics g(dc->m_hDC);
    SolidBrush brush(ToColor(color));
    Point pts[3] = {Point(a.x, a.y), Point(b.x, b.y), Point(c.x, c.y)};
    g.FillPolygon(&brush, pts, 3);
}

void FillRectAlpha(CDC* dc, const CRect& rect, COLORREF fill, COLORREF border, int penWidth, int alpha)
{
    if (!dc)
        return;
    Graphics g(dc->m_hDC);
    // A fill colour of 1 skips the fill and draws only the border.
    if (fill != 1) {
        SolidBrush brush(ToColor(fill, alpha));
        g.FillRectangle(&brush, rect.left, rect.top, rect.Width(), rect.Height());
    }
    // The border is skipped when it matches the fill or when the pen width is not positive; the
    // fill and the border both use alpha.
    if (border != fill && penWidth > 0) {
        Pen pen(ToColor(border, alpha), static_cast<REAL>(penWidth));
        g.DrawRectangle(&pen, rect.left, rect.top, rect.Width(), rect.Height());
    }
}

void FillCircleAA(CDC* dc, int left, int top, int width, int height)
{
    if (!dc)
        return;
    Graphics g(dc->m_hDC);
    g.SetSmoothingMode(SmoothingModeAntiAlias);
    // Color takes alpha first, so this is one opaque colour, the same on every call; the outline
    // is drawn before the fill of the same box.
    Color color(255, 255, 255, 1);
    Pen pen(color, 1);
    SolidBrush brush(color);
    g.DrawEllipse(&pen, left, top, width, height);
    g.FillEllipse(&brush, left, top, width, height);
}

void DrawLineAA(CDC* dc, POINT from, POINT to, COLORREF color, int width)
{
    if (!dc)
        return;
    Graphics g(dc->m_hDC);
    g.SetSmoothingMode(SmoothingModeAntiAlias);
    Pen pen(ToColor(color), static_cast<REAL>(width));
    g.DrawLine(&pen, from.x, from.y, to.x, to.y);
}

void DrawSmoothCurve(CDC* dc, const POINT* points, int count, float tension)
{
    if (!dc || !points || count < 1)
        return;
    const COLORREF curve = RGB(27, 185, 215);
    // Two points give a straight line of width 1; more points give a cardinal curve of width 2 in
    // a fixed colour, anti-aliased only when tension is positive.
    if (count == 2) {
        DrawLineAA(dc, points[0], points[1], curve, 1);
        return;
    }
    Graphics g(dc->m_hDC);
    if (tension > 0)
        g.SetSmoothingMode(SmoothingModeAntiAlias);
    std::vector<Point> pts;
    for (int i = 0; i < count; ++i)
        pts.emplace_back(points[i].x, points[i].y);
    Pen pen(ToColor(curve), 2);
    g.DrawCurve(&pen, pts.data(), count, tension);
}

void FillCircle(CDC* dc, int cx, int cy, COLORREF color, int radius, int alpha)
{
    if (!dc)
        return;
    Graphics g(dc->m_hDC);
    g.SetSmoothingMode(SmoothingModeAntiAlias);
    SolidBrush brush(ToColor(color, alpha));
    // The bounding box measures 2 * radius on each side, centred on (cx, cy).
    g.FillEllipse(&brush, cx - radius, cy - radius, 2 * radius, 2 * radius);
}

void DrawDashedLine(CDC* dc, int x1, int y1, int x2, int y2, COLORREF color, int dashLength)
{
    if (!dc)
        return;
    Graphics g(dc->m_hDC);
    Pen pen(ToColor(color), 1);
    // Dash and gap are both d long, at least 1, and the four entries repeat dash, gap, dash, gap.
    REAL d = dashLength <= 1 ? 1.0f : static_cast<REAL>(dashLength);
    REAL pattern[4] = {d, d, d, d};
    pen.SetDashPattern(pattern, 4);
    g.DrawLine(&pen, x1, y1, x2, y2);
}

CSize MeasureText(const char* text, const LOGFONT& font)
{
    // Measured on the screen DC, so the size is in screen units for the given font; the old font
    // is selected back before the DC is released.
    HDC screen = ::GetDC(nullptr);
    CDC* dc = CDC::FromHandle(screen);
    CFont f;
    f.CreateFontIndirect(&font);
    CFont* old = dc->SelectObject(&f);
    CSize size = dc->GetTextExtent(text ? text : "", text ? static_cast<int>(std::strlen(text)) : 0);
    dc->SelectObject(old);
    ::ReleaseDC(nullptr, screen);
    return size;
}

void DrawImageCentered(CDC* dc, Image* image, int left, int top, int right, int bottom)
{
    if (!dc || !image)
        return;
    Graphics g(dc->m_hDC);
    int w = static_cast<int>(image->GetWidth()), h = static_cast<int>(image->GetHeight());
    // Centred by halving the spare room: an image 40 wide in a 100-wide area starts 30 to the
    // right of left, and a larger image starts to the left of it.
    g.DrawImage(image, left + (right - left - w) / 2, top + (bottom - top - h) / 2);
}

void DrawImageFile(CDC* dc, const char* path, const CRect& rect)
{
    if (!dc)
        return;
    std::unique_ptr<Image> image(LoadImageFromFile(path));
    if (image->GetLastStatus() != Ok)
        return;
    Graphics g(dc->m_hDC);
    int w = static_cast<int>(image->GetWidth()), h = static_cast<int>(image->GetHeight());
    // An image larger than the rectangle in either direction is stretched to fill it exactly,
    // without keeping its aspect; a smaller one is centred at its own size.
    if (w > rect.Width() || h > rect.Height()) {
        g.SetInterpolationMode(InterpolationModeHighQuality);
        g.DrawImage(image.get(), rect.left, rect.top, rect.Width(), rect.Height());
    } else {
        g.DrawImage(image.get(), rect.left + (rect.Width() - w) / 2, rect.top + (rect.Height() - h) / 2);
    }
}

// The arguments come in the order x, then the path, then y.
void DrawImageFileAt(CDC* dc, int x, const char* path, int y)
{
    if (!dc)
        return;
    std::unique_ptr<Image> image(LoadImageFromFile(path));
    if (image->GetLastStatus() != Ok)
        return;
    Graphics g(dc->m_hDC);
    g.DrawImage(image.get(), x, y);
}

static std::unique_ptr<Font> FontFor(CDC* dc, const LOGFONT* font)
{
    // Without a LOGFONT, the font currently selected into dc is used.
    if (font)
        return std::make_unique<Font>(dc->m_hDC, font);
    return std::make_unique<Font>(dc->m_hDC);
}

void DrawVerticalText(CDC* dc, const char* text, COLORREF color, const CRect& rect, const LOGFONT* font)
{
    if (!dc)
        return;
    Graphics g(dc->m_hDC);
    std::unique_ptr<Font> f = FontFor(dc, font);
    StringFormat format;
    // Text runs vertically and is centred both along and across the rectangle.
    format.SetFormatFlags(StringFormatFlagsDirectionVertical);
    format.SetAlignment(StringAlignmentCenter);
    format.SetLineAlignment(StringAlignmentCenter);
    SolidBrush brush(ToColor(color));
    std::u16string wide = Wide(text);
    g.DrawString(wide.c_str(), static_cast<INT>(wide.size()), f.get(),
                 RectF(static_cast<REAL>(rect.left), static_cast<REAL>(rect.top), static_cast<REAL>(rect.Width()),
                       static_cast<REAL>(rect.Height())),
                 &format, &brush);
}

void DrawTextAA(CDC* dc, const char* text, COLORREF color, const CRect& rect, int alignment, const LOGFONT* font)
{
    if (!dc)
        return;
    Graphics g(dc->m_hDC);
    std::unique_ptr<Font> f;
    if (font) {
        f = std::make_unique<Font>(dc->m_hDC, font);
    } else {
        // The screen's current font.
        HDC screen = ::GetDC(nullptr);
        f = std::make_unique<Font>(screen);
        ::ReleaseDC(nullptr, screen);
    }
    StringFormat format;
    // Alignment 1 centres the text, 2 aligns it to the far side and any other value to the near
    // side; vertically it is always centred.
    format.SetAlignment(alignment == 1 ? StringAlignmentCenter : alignment == 2 ? StringAlignmentFar
                                                                                : StringAlignmentNear);
    format.SetLineAlignment(StringAlignmentCenter);
    SolidBrush brush(ToColor(color));
    std::u16string wide = Wide(text);
    g.DrawString(wide.c_str(), static_cast<INT>(wide.size()), f.get(),
                 RectF(static_cast<REAL>(rect.left), static_cast<REAL>(rect.top), static_cast<REAL>(rect.Width()),
                       static_cast<REAL>(rect.Height())),
                 &format, &brush);
}

void ShadeColor(COLORREF& color, int amount)
{
    // A positive amount moves each channel toward 255 by amount/255 of its gap and leaves 0
    // channels at 0, so 100 with 51 gives 131. A negative amount scales the channel down, so 200
    // with -51 gives MulDiv(200, 204, 255) = 160.
    auto shade = [amount](int c) {
        if (amount > 0)
            return c == 0 ? 0 : c + MulDiv(255 - c, amount, 255);
        return MulDiv(c, 255 + amount, 255);
    };
    color = RGB(static_cast<BYTE>(shade(GetRValue(color))), static_cast<BYTE>(shade(GetGValue(color))),
                static_cast<BYTE>(shade(GetBValue(color))));
}

void DrawOpenCloseBadge(CDC* dc, BOOL buy, BOOL open)
{
    if (!dc)
        return;
    COLORREF fill = buy ? RGB(255, 73, 75) : RGB(60, 200, 101);
    // Drawn at fixed coordinates: a 16 by 16 badge at (12, 7) with radius 2, filled and outlined
    // in red when buy is set and in green otherwise.
    DrawRoundRectAA(dc, 12, 7, 16, 16, 2, fill, 1, fill, TRUE, 255);
    CFont font;
    font.CreatePointFont(90, "Microsoft YaHei");
    CFont* oldFont = dc->SelectObject(&font);
    int oldMode = dc->SetBkMode(TRANSPARENT);
    COLORREF oldColor = dc->SetTextColor(buy ? RGB(255, 245, 245) : RGB(245, 255, 245));
    CRect box(14, 9, 28, 23);
    // The letter, K or P depending on open, is centred in a box 2 pixels inside the badge.
    dc->DrawText(open ? "K" : "P", -1, &box, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    dc->SetTextColor(oldColor);
    dc->SetBkMode(oldMode);
    // Text colour, background mode and font are put back in reverse order.
    dc->SelectObject(oldFont);
}

void DrawCloseX(CDC* dc, COLORREF background, COLORREF line, const CRect& rect)
{
    if (!dc)
        return;
    // A background of 0 leaves the rectangle unfilled.
    if (background != 0)
        dc->FillSolidRect(&rect, background);
    // The cross is inset 4 pixels from half the width: a rectangle 20 wide gives half = 6, so each
    // stroke runs from 6 before the centre to 6 past it on both axes.
    int half = (rect.right - rect.left) / 2 - 4;
    int cx = (rect.left + rect.right) / 2, cy = (rect.top + rect.bottom) / 2;
    DrawLineAA(dc, POINT{cx - half, cy - half}, POINT{cx + half, cy + half}, line, 2);
    DrawLineAA(dc, POINT{cx - half, cy + half}, POINT{cx + half, cy - half}, line, 2);
}

void DrawRoundTextButton(CDC* dc, const char* text, COLORREF border, COLORREF textColor, const CRect& rect,
                         COLORREF fill)
{
    if (!dc)
        return;
    // Radius 4, pen width 1 and full opacity. The text uses the DC's current font and background
    // mode and is centred on a single line.
    DrawRoundRectAA(dc, rect.left, rect.top, rect.Width(), rect.Height(), 4, border, 1, fill, TRUE, 255);
    COLORREF old = dc->SetTextColor(textColor);
    CRect box = rect;
    dc->DrawText(text ? text : "", -1, &box, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    dc->SetTextColor(old);
}

void DrawRoundRectAA(CDC* dc, int x, int y, int width, int height, int radius, COLORREF penColor, int penWidth,
                     COLORREF fillColor, BOOL fill, int alpha)
{
    if (!dc)
        return;
    Graphics g(dc->m_hDC);
    g.SetSmoothingMode(SmoothingModeAntiAlias);
    GraphicsPath path;
    // Width and height become right and bottom for the path.
    AddRoundRect(path, x, y, x + width, y + height, radius);
    // The fill, when asked for, is drawn before the outline, so the outline stays on top, and
    // alpha applies to both.
    if (fill) {
        SolidBrush brush(ToColor(fillColor, alpha));
        g.FillPath(&brush, &path);
    }
    Pen pen(ToColor(penColor, alpha), static_cast<REAL>(penWidth));
    g.DrawPath(&pen, &path);
}
