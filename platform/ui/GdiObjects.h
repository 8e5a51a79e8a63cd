// The drawing objects a device context selects: pens, brushes, fonts,
// bitmaps and regions. Each wraps shared internal data, so that a device
// context keeps what it has selected valid even when the wrapper goes away.
#pragma once

#include "platform/ui/WinGdi.h"

#include <memory>

struct GdiData;
class CDC;

class WQUI_API CGdiObject {
public:
    CGdiObject() = default;
    CGdiObject(const CGdiObject&) = delete;
    CGdiObject& operator=(const CGdiObject&) = delete;
    virtual ~CGdiObject();

    HGDIOBJ m_hObject = nullptr;
    // Null for a null object, as callers of the class library relied on.
    HGDIOBJ GetSafeHandle() const;
    operator HGDIOBJ() const { return m_hObject; }
    BOOL DeleteObject();
    BOOL CreateStockObject(int index);
    // The wrapper that created the object behind a handle, or nullptr.
    static CGdiObject* FromHandle(HGDIOBJ handle);

    // Internal: the shared data of this object (null when none is created).
    const std::shared_ptr<GdiData>& Data() const { return m_data; }
    void Attach(std::shared_ptr<GdiData> data);

protected:
    std::shared_ptr<GdiData> m_data;
};

class WQUI_API CPen : public CGdiObject {
public:
    CPen() = default;
    CPen(int style, int width, COLORREF color) { CreatePen(style, width, color); }
    CPen(int style, int width, const LOGBRUSH* brush) { CreatePen(style, width, brush); }
    BOOL CreatePen(int style, int width, COLORREF color);
    BOOL CreatePen(int style, int width, const LOGBRUSH* brush);
    operator HPEN() const { return m_hObject; }
};

class CBitmap;

class WQUI_API CBrush : public CGdiObject {
public:
    CBrush() = default;
    explicit CBrush(COLORREF color) { CreateSolidBrush(color); }
    CBrush(int hatch, COLORREF color) { CreateHatchBrush(hatch, color); }
    BOOL CreateSolidBrush(COLORREF color);
    BOOL CreateHatchBrush(int hatch, COLORREF color);
    BOOL CreatePatternBrush(CBitmap* bitmap);
    BOOL CreateBrushIndirect(const LOGBRUSH* brush);
    int GetLogBrush(LOGBRUSH* brush) const;
    operator HBRUSH() const { return m_hObject; }
};

class WQUI_API CFont : public CGdiObject {
public:
    BOOL CreateFontIndirect(const LOGFONT* font);
    // Size in tenths of a point at 96 dots per inch; face in GBK.
    BOOL CreatePointFont(int pointSize10, const char* faceName, CDC* dc = nullptr);
    BOOL CreatePointFontIndirect(const LOGFONT* font, CDC* dc = nullptr);
    BOOL CreateFont(int height, int width, int escapement, int orientation, int weight, BYTE italic,
                    BYTE underline, BYTE strikeOut, BYTE charSet, BYTE outPrecision, BYTE clipPrecision,
                    BYTE quality, BYTE pitchAndFamily, const char* faceName);
    int GetLogFont(LOGFONT* font) const;
    operator HFONT() const { return m_hObject; }
};

class WQUI_API CBitmap : public CGdiObject {
public:
    // A 32-bit bitmap of the size; its pixels start black. Compatible with
    // a context on the pixels of a window with per-pixel alpha (or on such a
    // bitmap), it has alpha too, and its pixels start transparent.
    BOOL CreateCompatibleBitmap(CDC* dc, int width, int height);
    BOOL CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits);
    // A bitmap resource of the program (see Resources.h).
    BOOL LoadBitmap(UINT resourceId);
    int GetBitmap(BITMAP* info) const;
    CSize GetBitmapDimension() const;
    // Pixels as 0x00RRGGBB words, row by row.
    DWORD GetBitmapBits(DWORD count, void* bits) const;
    DWORD SetBitmapBits(DWORD count, const void* bits);
    operator HBITMAP() const { return m_hObject; }
};

class WQUI_API CRgn : public CGdiObject {
public:
    BOOL CreateRectRgn(int left, int top, int right, int bottom);
    BOOL CreateRectRgnIndirect(const RECT* rect);
    // Corners are quarter ellipses of the given width and height.
    BOOL CreateRoundRectRgn(int left, int top, int right, int bottom, int ellipseWidth, int ellipseHeight);
    BOOL CreateEllipticRgn(int left, int top, int right, int bottom);
    BOOL CreatePolygonRgn(const POINT* points, int count, int fillMode);
    int CombineRgn(const CRgn* a, const CRgn* b, int mode);
    int CopyRgn(const CRgn* source);
    BOOL PtInRegion(int x, int y) const;
    BOOL PtInRegion(POINT p) const { return PtInRegion(p.x, p.y); }
    BOOL RectInRegion(const RECT* rect) const;
    int GetRgnBox(RECT* rect) const;
    int OffsetRgn(int dx, int dy);
    void SetRectRgn(int left, int top, int right, int bottom);
    BOOL EqualRgn(const CRgn* other) const;
    operator HRGN() const { return m_hObject; }
};

WQUI_API HGDIOBJ GetStockObject(int index);
