// Internal: the data behind the drawing objects, kept in Qt types. Only the
// platform layer includes this header.
#pragma once

#include "platform/ui/GdiObjects.h"

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QRegion>

#include <memory>

// A pixel buffer with at most one painter at a time, shared by every device
// context and graphics object that draws on it.
struct Surface {
    QImage image;
    // The pixels of a window with per-pixel alpha, or of a bitmap made
    // compatible with them: bitmaps made compatible with these keep alpha.
    bool perPixelAlpha = false;
    std::unique_ptr<QPainter> painter;
    int leases = 0;
    // The clip a device context last set on the painter: setting a clip is
    // costly and most drawing runs under an unchanged one. Whatever else
    // changes the painter's clip clears clipKnown.
    bool clipKnown = false;
    bool clipOn = false;
    QRegion clip;

    QPainter* Acquire();
    void Release();
};

enum class GdiKind { Pen, Brush, Font, Bitmap, Region };

struct GdiData : std::enable_shared_from_this<GdiData> {
    GdiKind kind = GdiKind::Pen;
    CGdiObject* wrapper = nullptr;
    // Pen
    int penStyle = PS_SOLID;
    int penWidth = 1;
    COLORREF color = 0;
    // Brush
    UINT brushStyle = BS_SOLID;
    int hatch = 0;
    QImage pattern;
    // Font
    LOGFONT logFont;
    QFont font;
    // Bitmap
    std::shared_ptr<Surface> surface;
    // Region
    QRegion region;

    HGDIOBJ Handle() { return reinterpret_cast<HGDIOBJ>(this); }
    static GdiData* FromHandle(HGDIOBJ h) { return reinterpret_cast<GdiData*>(h); }
};

// A shared pointer to the data behind a handle (from the wrapper or the stock
// table); null for an unknown handle.
std::shared_ptr<GdiData> SharedGdiData(HGDIOBJ handle);
std::shared_ptr<GdiData> StockGdiData(int index);
QFont QFontFromLogFont(const LOGFONT& lf);
QColor QColorFromRef(COLORREF c);
COLORREF QColorToRef(const QColor& c);
QBrush QBrushFromData(const GdiData& brush);
