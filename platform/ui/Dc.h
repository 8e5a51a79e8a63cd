// Device contexts with the system's drawing rules: LineTo leaves out its end
// pixel, Rectangle/FillRect/Ellipse leave out the right and bottom edges,
// DrawText knows the usual flags, and bit blits take raster operations.
#pragma once

#include "platform/ui/GdiObjects.h"

struct DcData;
class CWnd;

class WQUI_API CDC {
public:
    CDC();
    CDC(const CDC&) = delete;
    CDC& operator=(const CDC&) = delete;
    virtual ~CDC();

    HDC m_hDC = nullptr;
    HDC m_hAttribDC = nullptr;
    BOOL m_bPrinting = FALSE;

    HDC GetSafeHdc() const;
    operator HDC() const { return m_hDC; }
    static CDC* FromHandle(HDC dc);
    BOOL IsPrinting() const { return m_bPrinting; }

    // A memory context: draws into the bitmap selected into it (initially a
    // 1 x 1 bitmap, like the system's).
    BOOL CreateCompatibleDC(CDC* dc);
    BOOL DeleteDC();
    // Adopts the state of another context (used by double buffers).
    BOOL Attach(HDC dc);
    HDC Detach();

    // Objects
    CPen* SelectObject(CPen* pen);
    CBrush* SelectObject(CBrush* brush);
    CFont* SelectObject(CFont* font);
    CBitmap* SelectObject(CBitmap* bitmap);
    int SelectObject(CRgn* region);
    CGdiObject* SelectStockObject(int index);
    HGDIOBJ SelectObject(HGDIOBJ object);
    CPen* GetCurrentPen() const;
    CBrush* GetCurrentBrush() const;
    CFont* GetCurrentFont() const;
    CBitmap* GetCurrentBitmap() const;

    // Attributes
    COLORREF SetTextColor(COLORREF color);
    COLORREF GetTextColor() const;
    COLORREF SetBkColor(COLORREF color);
    COLORREF GetBkColor() const;
    int SetBkMode(int mode);
    int GetBkMode() const;
    int SetROP2(int mode);
    int GetROP2() const;
    UINT SetTextAlign(UINT flags);
    int SetPolyFillMode(int mode);
    int SetStretchBltMode(int mode);
    CPoint SetViewportOrg(int x, int y);
    CPoint SetViewportOrg(POINT p) { return SetViewportOrg(p.x, p.y); }
    CPoint OffsetViewportOrg(int dx, int dy);
    CPoint GetViewportOrg() const;
    CPoint SetWindowOrg(int x, int y);
    CPoint GetWindowOrg() const;
    int GetDeviceCaps(int index) const;
    int SaveDC();
    BOOL RestoreDC(int saved);

    // Clipping (regions in device coordinates, rectangles in logical ones)
    int SelectClipRgn(CRgn* region, int mode = RGN_COPY);
    int IntersectClipRect(int left, int top, int right, int bottom);
    int IntersectClipRect(const RECT* r) { return IntersectClipRect(r->left, r->top, r->right, r->bottom); }
    int ExcludeClipRect(int left, int top, int right, int bottom);
    int ExcludeClipRect(const RECT* r) { return ExcludeClipRect(r->left, r->top, r->right, r->bottom); }
    int GetClipBox(LPRECT rect) const;
    BOOL PtVisible(int x, int y) const;

    // Lines and shapes
    CPoint MoveTo(int x, int y);
    CPoint MoveTo(POINT p) { return MoveTo(p.x, p.y); }
    BOOL LineTo(int x, int y);
    BOOL LineTo(POINT p) { return LineTo(p.x, p.y); }
    CPoint GetCurrentPosition() const;
    BOOL Polyline(const POINT* points, int count);
    BOOL Polygon(const POINT* points, int count);
    BOOL Rectangle(int left, int top, int right, int bottom);
    BOOL Rectangle(const RECT* r) { return Rectangle(r->left, r->top, r->right, r->bottom); }
    BOOL RoundRect(int left, int top, int right, int bottom, int width, int height);
    BOOL RoundRect(const RECT* r, POINT p) { return RoundRect(r->left, r->top, r->right, r->bottom, p.x, p.y); }
    BOOL Ellipse(int left, int top, int right, int bottom);
    BOOL Ellipse(const RECT* r) { return Ellipse(r->left, r->top, r->right, r->bottom); }
    BOOL Arc(int left, int top, int right, int bottom, int x1, int y1, int x2, int y2);
    BOOL Pie(int left, int top, int right, int bottom, int x1, int y1, int x2, int y2);
    void FillRect(const RECT* r, CBrush* brush);
    void FillSolidRect(const RECT* r, COLORREF color);
    void FillSolidRect(int x, int y, int cx, int cy, COLORREF color);
    // Many solid rectangles in one call: each is filled with its own colour,
    // one after another, as as many FillSolidRect calls would (the background
    // colour is left at the last one), without a painter call per rectangle.
    void FillSolidRects(const RECT* rects, const COLORREF* colours, int count);
    // Rectangles filled with one colour at an opacity of 0..255 over what is
    // there, pixel for pixel as a translucent solid brush fills them; the
    // right and bottom edges stay out.
    void BlendSolidRects(const RECT* rects, int count, COLORREF colour, int alpha);
    // An open polyline of a one-pixel opaque solid pen without anti-aliasing,
    // exactly as Gdiplus::Graphics(dc).DrawLines draws it, written straight
    // into the pixels: no painter state and no copy of the points per call.
    // FALSE, with nothing drawn, where Graphics draws it another way (then
    // the caller draws it through Graphics).
    BOOL ThinPolyline(const POINT* points, int count, COLORREF colour);
    void FrameRect(const RECT* r, CBrush* brush);
    void InvertRect(const RECT* r);
    void Draw3dRect(const RECT* r, COLORREF topLeft, COLORREF bottomRight);
    void Draw3dRect(int x, int y, int cx, int cy, COLORREF topLeft, COLORREF bottomRight);
    BOOL FillRgn(CRgn* region, CBrush* brush);
    COLORREF SetPixel(int x, int y, COLORREF color);
    COLORREF GetPixel(int x, int y) const;

    // Text (GBK)
    BOOL TextOut(int x, int y, const char* text, int length);
    BOOL TextOut(int x, int y, const CString& text) { return TextOut(x, y, text, text.GetLength()); }
    // Returns the height of the text; with DT_CALCRECT only measures and
    // adjusts the rectangle.
    int DrawText(const char* text, int length, LPRECT rect, UINT format);
    int DrawText(const CString& text, LPRECT rect, UINT format) { return DrawText(text, text.GetLength(), rect, format); }
    CSize GetTextExtent(const char* text, int length) const;
    CSize GetTextExtent(const CString& text) const { return GetTextExtent(text, text.GetLength()); }
    CSize GetOutputTextExtent(const CString& text) const { return GetTextExtent(text); }
    BOOL GetTextMetrics(TEXTMETRIC* metrics) const;

    // Bit blits from another context (usually a memory context)
    BOOL BitBlt(int x, int y, int width, int height, CDC* src, int xSrc, int ySrc, DWORD rop);
    BOOL StretchBlt(int x, int y, int width, int height, CDC* src, int xSrc, int ySrc, int srcWidth,
                    int srcHeight, DWORD rop);
    // Copies the source leaving out the pixels of the key colour.
    BOOL TransparentBlt(int x, int y, int width, int height, CDC* src, int xSrc, int ySrc, int srcWidth,
                        int srcHeight, UINT transparentColor);
    BOOL AlphaBlend(int x, int y, int width, int height, CDC* src, int xSrc, int ySrc, int srcWidth,
                    int srcHeight, BLENDFUNCTION blend);
    BOOL PatBlt(int x, int y, int width, int height, DWORD rop);

    // Internal: the state behind this context.
    DcData* Data() const { return m_data; }

protected:
    // Used by the paint and client contexts of windows.
    void AttachData(DcData* data, bool owned);

private:
    DcData* m_data = nullptr;
    bool m_ownsData = true;
};

// The context of a paint message: begins painting in its constructor and
// ends it in its destructor.
class WQUI_API CPaintDC : public CDC {
public:
    explicit CPaintDC(CWnd* wnd);
    ~CPaintDC() override;
    struct { BOOL fErase; RECT rcPaint; } m_ps{};

private:
    CWnd* m_wnd;
};

// Draws straight into a window's pixels outside a paint message.
class WQUI_API CClientDC : public CDC {
public:
    explicit CClientDC(CWnd* wnd);
    ~CClientDC() override;
    HWND m_hWnd = nullptr;
};

class WQUI_API CWindowDC : public CClientDC {
public:
    explicit CWindowDC(CWnd* wnd) : CClientDC(wnd) {}
};

WQUI_API HDC GetDC(HWND wnd);
WQUI_API int ReleaseDC(HWND wnd, HDC dc);
WQUI_API HDC CreateCompatibleDC(HDC dc);
WQUI_API BOOL DeleteDC(HDC dc);
