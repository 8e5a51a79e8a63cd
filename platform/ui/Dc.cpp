/*
 * Implements the device context on top of QPainter and QImage. A CDC holds the handle of a DcData,
 * whose DcState keeps the selected pen, brush, font and bitmap, the clip, colours, modes and
 * origins; SaveDC and RestoreDC push and pop whole copies of it. Drawing goes through
 * DcData::Painter, which leases the surface, brings clip, origin and modes back to a known state,
 * and leaves pen and brush empty, so each call sets only what it uses. Thin lines are drawn pixel
 * by pixel to keep the end-pixel rule and dash patterns exact. Text uses shaped text with a
 * plain-painter fallback, and blits map raster operations onto composition modes.
 */
#include "platform/ui/DcData.h"

#include "platform/ui/Fonts.h"
#include "platform/ui/QtText.h"
#include "platform/ui/ShapedText.h"
#include "platform/ui/SmallClip.h"
#include "platform/ui/TextDrawCheck.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainterPath>
#include <QScreen>
#include <QTextBoundaryFinder>

#include <cmath>

// DcData

DcData::DcData()
{
    // A new context starts with the stock black pen, white brush and system font, so it can draw
    // before any SelectObject.
    st.pen = StockGdiData(BLACK_PEN);
    st.brush = StockGdiData(WHITE_BRUSH);
    st.font = StockGdiData(SYSTEM_FONT);
}

DcData::~DcData()
{
    // Returns any surface lease this context still holds.
    ReleaseSurface();
}

void DcData::SetSurface(std::shared_ptr<Surface> s)
{
    // The old surface's lease is released before the new surface is stored, so a context never
    // holds two leases.
    ReleaseSurface();
    surface = std::move(s);
}

void DcData::ReleaseSurface()
{
    // Release only balances an Acquire made in Painter; a surface that was never painted through
    // is not released.
    if (surface && leased)
        surface->Release();
    leased = false;
    surface.reset();
}

bool DcData::EffectiveClip(QRegion& clip) const
{
    if (systemClip && st.userClip) {
        // The intersection is cached and recomputed only when either region differs from its
        // cached copy, since the same clip is asked for on every primitive.
        if (!clipMemoKept || *systemClip != clipMemoSystem || *st.userClip != clipMemoUser) {
            clipMemoSystem = *systemClip;
            clipMemoUser = *st.userClip;
            clipMemo = clipMemoSystem & clipMemoUser;
            clipMemoKept = true;
        }
        clip = clipMemo;
    } else if (systemClip)
        clip = *systemClip;
    else if (st.userClip)
        clip = *st.userClip;
    else
        return false;
    return true;
}

QPainter* DcData::Painter()
{
    // With no surface there is nothing to draw on. Callers treat the null painter as "draw
    // nothing" and still report success.
    if (!surface)
        return nullptr;
    if (!leased) {
        // The first drawing call acquires the surface, and the lease is kept until ReleaseSurface.
        surface->Acquire();
        leased = true;
    }
    QPainter* p = surface->painter.get();
    // Each state is set only when it differs: drawing a few thousand
    // primitives in a row spends most of its time otherwise in the painter's
    // state changes.
    QRegion clip;
    const bool clipped = EffectiveClip(clip);
    // The clip last applied is remembered on the surface, which several contexts can share. The
    // painter's clip is changed only when this context's clip differs from the one recorded there.
    if (!surface->clipKnown || surface->clipOn != clipped || (clipped && surface->clip != clip)) {
        // The transform is reset first because setClipRegion takes logical coordinates. Resetting
        // it makes the region apply in device coordinates.
        p->resetTransform();
        if (clipped)
            p->setClipRegion(clip);
        else
            p->setClipping(false);
        surface->clipKnown = true;
        surface->clipOn = clipped;
        surface->clip = clipped ? clip : QRegion();
    }
    // Each call starts from a plain translation by the context's offset. A call that translated or
    // rotated the painter, like TextOut, is undone here on the next draw.
    const QTransform origin = QTransform::fromTranslate(Offset().x(), Offset().y());
    if (p->transform() != origin)
        p->setTransform(origin);
    // Hints, composition mode, opacity, pen and brush are reset because the drawing calls change
    // them without restoring them.
    if (p->renderHints() & (QPainter::Antialiasing | QPainter::SmoothPixmapTransform))
        p->setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform, false);
    if (p->compositionMode() != QPainter::CompositionMode_SourceOver)
        p->setCompositionMode(QPainter::CompositionMode_SourceOver);
    if (p->opacity() != 1.0)
        p->setOpacity(1.0);
    if (p->pen().style() != Qt::NoPen)
        p->setPen(Qt::NoPen);
    if (p->brush().style() != Qt::NoBrush)
        p->setBrush(Qt::NoBrush);
    return p;
}

QFont DcData::Font() const
{
    // With no font selected, the default logical font is used.
    return st.font ? st.font->font : QFontFromLogFont(DefaultLogFont());
}

QRect DcData::DeviceBounds() const
{
    if (surface)
        return surface->image.rect();
    QScreen* screen = QGuiApplication::primaryScreen();
    // With no surface the bounds are the primary screen's; if there is no screen, a fixed 1024 by
    // 768 area is used.
    return screen ? screen->geometry() : QRect(0, 0, 1024, 768);
}

namespace {

DcData* Dc(const CDC* dc)
{
    // A null CDC gives null, and every caller then fails or does nothing.
    return dc ? DcData::FromHandle(dc->m_hDC) : nullptr;
}

QPainter::CompositionMode Rop2Mode(int rop2)
{
    // Only XOR, NOT, MASKPEN and MERGEPEN get raster operations. R2_COPYPEN and any other mode
    // draw with source-over.
    switch (rop2) {
    case R2_XORPEN: return QPainter::RasterOp_SourceXorDestination;
    case R2_NOT: return QPainter::RasterOp_NotDestination;
    case R2_MASKPEN: return QPainter::RasterOp_SourceAndDestination;
    case R2_MERGEPEN: return QPainter::RasterOp_SourceOrDestination;
    default: return QPainter::CompositionMode_SourceOver;
    }
}

QColor Rop2Color(int rop2, COLORREF c)
{
    // R2_BLACK and R2_WHITE ignore the colour passed in; with Rop2Mode they are drawn source-over.
    if (rop2 == R2_BLACK)
        return Qt::black;
    if (rop2 == R2_WHITE)
        return Qt::white;
    return QColorFromRef(c);
}

bool PenIsNull(const DcData* d)
{
    // R2_NOP draws nothing, so it counts as having no pen.
    return !d->st.pen || d->st.pen->penStyle == PS_NULL || d->st.rop2 == R2_NOP;
}

bool BrushIsNull(const DcData* d)
{
    return !d->st.brush || d->st.brush->brushStyle == BS_NULL || d->st.rop2 == R2_NOP;
}

// On/off runs of the 1-pixel styled pens.
std::vector<int> PenPattern(int style)
{
    // Runs alternate on and off, starting with on. For example, PS_DASHDOT draws 9 pixels, skips
    // 6, draws 3 and skips 6, a period of 24.
    switch (style & PS_STYLE_MASK) {
    case PS_DASH: return {18, 6};
    case PS_DOT: return {3, 3};
    case PS_DASHDOT: return {9, 6, 3, 6};
    case PS_DASHDOTDOT: return {9, 3, 3, 3, 3, 3};
    default: return {};
    }
}

// The pixels of a 1-pixel line from (x0, y0) towards (x1, y1); the end point
// itself is left out, as the system's line drawing does.
void LinePixels(int x0, int y0, int x1, int y1, QPolygon& out)
{
    // Bresenham stepping that works in every octant. For example, (0,0) to (3,1) emits (0,0),
    // (1,0) and (2,1); (3,1) itself is not emitted.
    int dx = std::abs(x1 - x0), dy = std::abs(y1 - y0);
    int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
    int err = dx - dy;
    int x = x0, y = y0;
    // A zero-length line emits no pixels.
    while (x != x1 || y != y1) {
        out << QPoint(x, y);
        int e2 = 2 * err;
        if (e2 > -dy) {
            err -= dy;
            x += sx;
        }
        if (e2 < dx) {
            err += dx;
            y += sy;
        }
    }
}

// A solid 1-pixel copy-pen path made only of horizontal and vertical
// segments is filled as rectangles with the same pixels, the end pixel of
// each segment left out; false (nothing drawn) when a segment is slanted.
bool StraightSegments(QPainter* p, const QPolygon& pts, int segments, const QColor& color)
{
    // Every segment is checked before any is drawn, so a slanted one leaves the surface untouched
    // for the slower path.
    const int n = static_cast<int>(pts.size());
    for (int i = 0; i < segments; ++i) {
        // The modulo makes the last segment of a closed path run back to the first point.
        const QPoint a = pts[i], b = pts[(i + 1) % n];
        if (a.x() != b.x() && a.y() != b.y())
            return false;
    }
    for (int i = 0; i < segments; ++i) {
        const QPoint a = pts[i], b = pts[(i + 1) % n];
        if (a == b)
            continue;
        // Each rectangle covers from the start point up to, but not including, the end point. For
        // example, going from (5,2) to (1,2) fills x 2 to 5 with width 4.
        QRect r;
        if (a.y() == b.y())
            r = a.x() < b.x() ? QRect(a.x(), a.y(), b.x() - a.x(), 1) : QRect(b.x() + 1, a.y(), a.x() - b.x(), 1);
        else
            r = a.y() < b.y() ? QRect(a.x(), a.y(), 1, b.y() - a.y()) : QRect(a.x(), b.y() + 1, 1, a.y() - b.y());
        p->fillRect(r, color);
    }
    return true;
}

// Strokes a path of segments with the selected pen; thin pens step pixel by
// pixel so that the end pixel rule and the dash patterns are exact.
void StrokeSegments(DcData* d, QPainter* p, const QPolygon& pts, bool closed)
{
    if (PenIsNull(d) || pts.size() < 2)
        return;
    const GdiData& pen = *d->st.pen;
    QColor color = Rop2Color(d->st.rop2, pen.color);
    p->setCompositionMode(Rop2Mode(d->st.rop2));
    int n = static_cast<int>(pts.size());
    // A closed path has one more segment, the one back to the first point.
    int segments = closed ? n : n - 1;
    // The rectangle shortcut is used only for solid thin paths in R2_COPYPEN with no slanted
    // segment; every other thin case goes pixel by pixel below.
    if (pen.penWidth <= 1 && PenPattern(pen.penStyle).empty() && d->st.rop2 == R2_COPYPEN &&
        StraightSegments(p, pts, segments, color))
        return;
    if (pen.penWidth <= 1) {
        QPolygon pixels;
        for (int i = 0; i < segments; ++i) {
            QPoint a = pts[i], b = pts[(i + 1) % n];
            // The pixels of all segments form one list, so the dash pattern carries on across
            // corners instead of restarting on each segment.
            LinePixels(a.x(), a.y(), b.x(), b.y(), pixels);
        }
        std::vector<int> pattern = PenPattern(pen.penStyle);
        if (!pattern.empty()) {
            QPolygon kept;
            int period = 0;
            for (int v : pattern)
                period += v;
            for (int i = 0; i < pixels.size(); ++i) {
                // Each pixel's place in the period picks its run. For example, with PS_DOT (3, 3),
                // pixels 0 to 2 are on and 3 to 5 are off, then the pattern repeats.
                int pos = i % period, run = 0;
                bool on = true;
                for (size_t k = 0; k < pattern.size(); ++k) {
                    run += pattern[k];
                    if (pos < run) {
                        on = (k % 2) == 0;
                        break;
                    }
                }
                if (on)
                    kept << pixels[i];
            }
            pixels = kept;
        }
        // A point drawn with a 1-pixel pen marks exactly one pixel.
        QPen qp(color, 1);
        qp.setCapStyle(Qt::SquareCap);
        p->setPen(qp);
        p->drawPoints(pixels);
        return;
    }
    QPen qp(color, pen.penWidth);
    int cap = pen.penStyle & PS_ENDCAP_MASK;
    // The end cap comes from the pen style's cap bits; round is used when neither flat nor square
    // is set.
    qp.setCapStyle(cap == PS_ENDCAP_FLAT ? Qt::FlatCap : cap == PS_ENDCAP_SQUARE ? Qt::SquareCap : Qt::RoundCap);
    qp.setJoinStyle(Qt::RoundJoin);
    p->setPen(qp);
    QPolygonF f;
    for (const QPoint& pt : pts)
        f << QPointF(pt.x() + 0.5, pt.y() + 0.5);
    if (closed)
        p->drawPolygon(f);
    else
        p->drawPolyline(f);
}

void FillWithBrush(DcData* d, QPainter* p, const QPainterPath& path)
{
    if (BrushIsNull(d))
        return;
    p->setCompositionMode(Rop2Mode(d->st.rop2));
    QBrush b = QBrushFromData(*d->st.brush);
    // The black and white modes fill with a plain colour instead of the brush's pattern.
    if (d->st.rop2 == R2_BLACK || d->st.rop2 == R2_WHITE)
        b = QBrush(Rop2Color(d->st.rop2, 0));
    p->fillPath(path, b);
}

QString WithoutPrefixes(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A "&" is dropped and the character after it is kept, so "&&" becomes one "&". A lone "&"
        // at the end is dropped.
        if (text[i] == u'&' && i + 1 < text.size())
            ++i;
        else if (text[i] == u'&')
            continue;
        out += text[i];
    }
    return out;
}

// Breaks a paragraph at word (and CJK character) boundaries so that each line
// fits width as measured by horizontalAdvance, the measure of DT_CALCRECT and
// GetTextExtent. Laying out with fractional advances instead could find a line
// one fraction too wide for the very width it was measured at, and drawing
// into a measured rectangle then lost its last line. A word wider than width
// stands on a line of its own.
QStringList WrapParagraph(const QString& para, const QFont& font, int width)
{
    QStringList lines;
    // An empty paragraph, or a width of zero or less, comes back unchanged as one line.
    if (para.isEmpty() || width <= 0) {
        lines << para;
        return lines;
    }
    QFontMetrics fm(font);
    auto trimmed = [&](qsizetype from, qsizetype to) {
        QString piece = para.mid(from, to - from);
        // Trailing spaces don't count towards the width, so a line may end on a space that would
        // otherwise overflow.
        while (piece.endsWith(u' '))
            piece.chop(1);
        return piece;
    };
    QTextBoundaryFinder breaks(QTextBoundaryFinder::Line, para);
    qsizetype start = 0, fits = -1;  // fits: the furthest break that still fits
    while (breaks.toNextBoundary() != -1) {
        const qsizetype at = breaks.position();
        // Each break is accepted as long as the text from start up to it still fits.
        if (fm.horizontalAdvance(trimmed(start, at)) <= width) {
            fits = at;
            continue;
        }
        // The line is cut at the last break that fitted, and measuring starts again from there.
        if (fits > start) {
            lines << trimmed(start, fits);
            start = fits;
            if (fm.horizontalAdvance(trimmed(start, at)) <= width) {
                fits = at;
                continue;
            }
        }
        // Even this single piece is too wide, so it goes on a line of its own, wider than width,
        // and the next line starts after it.
        lines << trimmed(start, at);
        start = fits = at;
    }
    // The remainder becomes the last line. The isEmpty test means the result is never an empty
    // list.
    if (start < para.size() || lines.isEmpty())
        lines << trimmed(start, para.size());
    return lines;
}

QPainter::CompositionMode BltMode(DWORD rop, bool& handled)
{
    // Unlisted raster operations set handled to false, and the callers pass them to PatBlt as
    // pattern-only operations.
    handled = true;
    switch (rop) {
    case SRCCOPY: return QPainter::CompositionMode_Source;
    case SRCPAINT: return QPainter::RasterOp_SourceOrDestination;
    case SRCAND: return QPainter::RasterOp_SourceAndDestination;
    case SRCINVERT: return QPainter::RasterOp_SourceXorDestination;
    case NOTSRCCOPY: return QPainter::RasterOp_NotSource;
    default: handled = false; return QPainter::CompositionMode_Source;
    }
}

// The source pixels of a blit in the source's device coordinates.
QImage SourcePixels(CDC* src, int x, int y, int w, int h)
{
    DcData* s = Dc(src);
    // A source with no surface gives a null image, which the blits report as failure.
    if (!s || !s->surface)
        return QImage();
    QPoint o = s->Offset();
    return s->surface->image.copy(QRect(x + o.x(), y + o.y(), w, h));
}

std::shared_ptr<GdiData> StockBitmapData()
{
    // A single shared 1x1 black bitmap, built once. Every new memory context holds it until a real
    // bitmap is selected.
    static std::shared_ptr<GdiData> one = [] {
        auto d = std::make_shared<GdiData>();
        d->kind = GdiKind::Bitmap;
        d->surface = std::make_shared<Surface>();
        d->surface->image = QImage(1, 1, QImage::Format_RGB32);
        d->surface->image.fill(Qt::black);
        // The static wrapper gives SelectObject a CBitmap to return when a real bitmap replaces
        // the stock one.
        static CBitmap wrapper;
        wrapper.Attach(d);
        return d;
    }();
    return one;
}

template <class T>
T* WrapperOf(const std::shared_ptr<GdiData>& d)
{
    // Each GdiData points back to its wrapper object; data with no wrapper gives null.
    return d ? static_cast<T*>(d->wrapper) : nullptr;
}

} // namespace

// CDC

static HDC HandleOf(const CDC* dc)
{
    return dc ? dc->m_hDC : nullptr;
}

HDC CDC::GetSafeHdc() const
{
    return HandleOf(this);
}

CDC::CDC() = default;

CDC::~CDC()
{
    // Only data this CDC created is freed; a handle set by Attach is left alone.
    if (m_ownsData)
        delete m_data;
}

CDC* CDC::FromHandle(HDC dc)
{
    // Returns the CDC that AttachData recorded as owner when it took ownership of the data.
    return dc ? DcData::FromHandle(dc)->owner : nullptr;
}

void CDC::AttachData(DcData* data, bool owned)
{
    // Data owned before is freed first, so attaching again does not leak it.
    if (m_ownsData)
        delete m_data;
    m_data = data;
    m_ownsData = owned;
    m_hDC = m_hAttribDC = data ? data->Handle() : nullptr;
    // Only an owning CDC becomes the one FromHandle returns.
    if (data && owned)
        data->owner = this;
}

BOOL CDC::CreateCompatibleDC(CDC*)
{
    auto* d = new DcData;
    d->memory = true;
    // The stock 1x1 bitmap is selected at once, so drawing before any SelectObject lands on a
    // one-pixel black image.
    d->st.bitmap = StockBitmapData();
    d->SetSurface(d->st.bitmap->surface);
    AttachData(d, true);
    return TRUE;
}

BOOL CDC::DeleteDC()
{
    if (!m_hDC)
        return FALSE;
    // Passing null frees the owned data and clears both handles.
    AttachData(nullptr, true);
    return TRUE;
}

BOOL CDC::Attach(HDC dc)
{
    if (!dc)
        return FALSE;
    // Only the handles are set; m_data and the ownership flag are left as they were.
    m_hDC = m_hAttribDC = dc;
    return TRUE;
}

HDC CDC::Detach()
{
    HDC old = m_hDC;
    m_hDC = m_hAttribDC = nullptr;
    return old;
}

namespace {

// One point of the context's state, as the caller sees it.
CPoint PointOf(const DcData* d, QPoint DcState::*slot)
{
    // A null context reads as (0,0).
    return d ? CPoint((d->st.*slot).x(), (d->st.*slot).y()) : CPoint();
}

// Sets one point of the context's state and hands back the one it replaces.
CPoint ExchangePoint(DcData* d, QPoint DcState::*slot, int x, int y)
{
    CPoint old = PointOf(d, slot);
    if (d)
        d->st.*slot = QPoint(x, y);
    return old;
}

} // namespace

namespace {

// Puts object into the context's slot and hands back the object it replaces.
template <class T>
T* SelectInto(DcData* d, T* object, std::shared_ptr<GdiData> DcState::*slot)
{
    // A null context, a null object, or an object without data selects nothing and returns null.
    if (!d || !object || !object->Data())
        return nullptr;
    auto old = d->st.*slot;
    d->st.*slot = object->Data();
    // The replaced object is returned through its wrapper, which is null for data that has none.
    return WrapperOf<T>(old);
}

} // namespace

CPen* CDC::SelectObject(CPen* pen)
{
    return SelectInto(Dc(this), pen, &DcState::pen);
}

CBrush* CDC::SelectObject(CBrush* brush)
{
    return SelectInto(Dc(this), brush, &DcState::brush);
}

CFont* CDC::SelectObject(CFont* font)
{
    return SelectInto(Dc(this), font, &DcState::font);
}

CBitmap* CDC::SelectObject(CBitmap* bitmap)
{
    DcData* d = Dc(this);
    // Only memory contexts accept a bitmap, and only one that has a surface.
    if (!d || !d->memory || !bitmap || !bitmap->Data() || !bitmap->Data()->surface)
        return nullptr;
    auto old = d->st.bitmap;
    d->st.bitmap = bitmap->Data();
    // Drawing moves to the bitmap's surface, and the lease on the old surface is released.
    d->SetSurface(bitmap->Data()->surface);
    return WrapperOf<CBitmap>(old);
}

int CDC::SelectObject(CRgn* region)
{
    // A region is not kept as a selected object; it replaces the clip, and the return value is the
    // kind of clip that results.
    return SelectClipRgn(region, RGN_COPY);
}

HGDIOBJ CDC::SelectObject(HGDIOBJ object)
{
    auto data = SharedGdiData(object);
    DcData* d = Dc(this);
    if (!d || !data)
        return nullptr;
    std::shared_ptr<GdiData> old;
    switch (data->kind) {
    case GdiKind::Pen: old = d->st.pen; d->st.pen = data; break;
    case GdiKind::Brush: old = d->st.brush; d->st.brush = data; break;
    case GdiKind::Font: old = d->st.font; d->st.font = data; break;
    case GdiKind::Bitmap:
        // As with CBitmap, a context that is not a memory context refuses a bitmap.
        if (!d->memory)
            return nullptr;
        old = d->st.bitmap;
        d->st.bitmap = data;
        d->SetSurface(data->surface);
        break;
    case GdiKind::Region:
        // A region only sets the clip and returns null, since there is no previous region object
        // to hand back.
        d->st.userClip = data->region;
        return nullptr;
    }
    // The previous object comes back as a handle so it can be selected again later.
    return old ? old->Handle() : nullptr;
}

CGdiObject* CDC::SelectStockObject(int index)
{
    // Stock objects go through the handle form, and the result is whatever wrapper the old handle
    // maps to.
    HGDIOBJ old = SelectObject(GetStockObject(index));
    return CGdiObject::FromHandle(old);
}

CPen* CDC::GetCurrentPen() const { DcData* d = Dc(this); return d ? WrapperOf<CPen>(d->st.pen) : nullptr; }
CBrush* CDC::GetCurrentBrush() const { DcData* d = Dc(this); return d ? WrapperOf<CBrush>(d->st.brush) : nullptr; }
CFont* CDC::GetCurrentFont() const { DcData* d = Dc(this); return d ? WrapperOf<CFont>(d->st.font) : nullptr; }
CBitmap* CDC::GetCurrentBitmap() const { DcData* d = Dc(this); return d ? WrapperOf<CBitmap>(d->st.bitmap) : nullptr; }

// Each setter stores the new value and returns the previous one. A null context stores nothing and
// returns a zero value.
#define DC_SETTER(Name, field, Type)                                                                              \
    Type CDC::Name(Type value)                                                                                     \
    {                                                                                                              \
        DcData* d = Dc(this);                                                                                      \
        if (!d)                                                                                                    \
            return Type{};                                                                                         \
        Type old = d->st.field;                                                                                    \
        d->st.field = value;                                                                                       \
        return old;                                                                                                \
    }
DC_SETTER(SetTextColor, textColor, COLORREF)
DC_SETTER(SetBkColor, bkColor, COLORREF)
DC_SETTER(SetBkMode, bkMode, int)
DC_SETTER(SetROP2, rop2, int)
DC_SETTER(SetTextAlign, textAlign, UINT)
DC_SETTER(SetPolyFillMode, polyFillMode, int)
DC_SETTER(SetStretchBltMode, stretchMode, int)
#undef DC_SETTER

COLORREF CDC::GetTextColor() const { DcData* d = Dc(this); return d ? d->st.textColor : 0; }
COLORREF CDC::GetBkColor() const { DcData* d = Dc(this); return d ? d->st.bkColor : 0; }
int CDC::GetBkMode() const { DcData* d = Dc(this); return d ? d->st.bkMode : 0; }
int CDC::GetROP2() const { DcData* d = Dc(this); return d ? d->st.rop2 : 0; }

CPoint CDC::SetViewportOrg(int x, int y)
{
    return ExchangePoint(Dc(this), &DcState::viewportOrg, x, y);
}

CPoint CDC::OffsetViewportOrg(int dx, int dy)
{
    // Moves the origin by the given amount and returns the old one. For example, origin (10,5)
    // moved by (3,-2) becomes (13,3), and (10,5) is returned.
    CPoint old = GetViewportOrg();
    SetViewportOrg(old.x + dx, old.y + dy);
    return old;
}

CPoint CDC::GetViewportOrg() const
{
    return PointOf(Dc(this), &DcState::viewportOrg);
}

CPoint CDC::SetWindowOrg(int x, int y)
{
    return ExchangePoint(Dc(this), &DcState::windowOrg, x, y);
}

CPoint CDC::GetWindowOrg() const
{
    return PointOf(Dc(this), &DcState::windowOrg);
}

int CDC::GetDeviceCaps(int index) const
{
    DcData* d = Dc(this);
    QRect b = d ? d->DeviceBounds() : QRect();
    switch (index) {
    // Resolution is a fixed 96 dpi and depth 32 bits; the size comes from the surface or the
    // screen.
    case LOGPIXELSX: case LOGPIXELSY: return 96;
    case HORZRES: return b.width();
    case VERTRES: return b.height();
    case BITSPIXEL: return 32;
    default: return 0;
    }
}

int CDC::SaveDC()
{
    DcData* d = Dc(this);
    if (!d)
        return 0;
    // Each save pushes a copy of the whole state and returns its 1-based level.
    d->saved.push_back(d->st);
    return static_cast<int>(d->saved.size());
}

BOOL CDC::RestoreDC(int saved)
{
    DcData* d = Dc(this);
    if (!d || d->saved.empty())
        return FALSE;
    // A positive level counts from 1 at the bottom, and a negative one counts back from the top.
    // For example, with three saves, both 2 and -2 restore the second state and drop the second
    // and third saves.
    int index = saved < 0 ? static_cast<int>(d->saved.size()) + saved : saved - 1;
    if (index < 0 || index >= static_cast<int>(d->saved.size()))
        return FALSE;
    d->st = d->saved[index];
    d->saved.resize(index);
    // A memory context's surface follows the restored bitmap; any other context keeps its surface.
    if (d->memory && d->st.bitmap)
        d->SetSurface(d->st.bitmap->surface);
    return TRUE;
}

// Clipping

static int ClipKind(const DcData* d)
{
    // With no clip at all, the context reports a simple region covering the whole device.
    QRegion clip;
    if (!d->EffectiveClip(clip))
        return SIMPLEREGION;
    if (clip.isEmpty())
        return NULLREGION;
    // A clip of one rectangle is simple; a clip of more rectangles is complex.
    return clip.rectCount() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

int CDC::SelectClipRgn(CRgn* region, int mode)
{
    DcData* d = Dc(this);
    if (!d)
        return ERROR;
    // A null region resets the user clip, which is allowed only with RGN_COPY.
    if (!region || !region->Data()) {
        if (mode != RGN_COPY)
            return ERROR;
        d->st.userClip.reset();
        return ClipKind(d);
    }
    // The region is used as given, without the offset that the clip-rectangle calls below apply.
    const QRegion& r = region->Data()->region;
    // The combining modes start from the current user clip or, when there is none, from the whole
    // device.
    QRegion current = d->st.userClip ? *d->st.userClip : QRegion(d->DeviceBounds());
    switch (mode) {
    case RGN_AND: d->st.userClip = current & r; break;
    case RGN_OR: d->st.userClip = current | r; break;
    case RGN_XOR: d->st.userClip = current ^ r; break;
    case RGN_DIFF: d->st.userClip = current - r; break;
    // RGN_COPY, and any mode not listed, take the region as it is.
    default: d->st.userClip = r; break;
    }
    return ClipKind(d);
}

int CDC::IntersectClipRect(int left, int top, int right, int bottom)
{
    DcData* d = Dc(this);
    if (!d)
        return ERROR;
    // Logical coordinates are moved by the offset into device coordinates, where the clip is kept.
    QRect r = QRect(left, top, right - left, bottom - top).translated(d->Offset());
    QRegion current = d->st.userClip ? *d->st.userClip : QRegion(d->DeviceBounds());
    d->st.userClip = current & QRegion(r);
    return ClipKind(d);
}

int CDC::ExcludeClipRect(int left, int top, int right, int bottom)
{
    DcData* d = Dc(this);
    if (!d)
        return ERROR;
    QRect r = QRect(left, top, right - left, bottom - top).translated(d->Offset());
    QRegion current = d->st.userClip ? *d->st.userClip : QRegion(d->DeviceBounds());
    d->st.userClip = current - QRegion(r);
    return ClipKind(d);
}

int CDC::GetClipBox(LPRECT rect) const
{
    DcData* d = Dc(this);
    if (!d || !rect)
        return ERROR;
    QRegion clip;
    QRect box = d->EffectiveClip(clip) ? clip.boundingRect() : d->DeviceBounds();
    // The box is turned back into logical coordinates; with no clip, it is the device bounds.
    box.translate(-d->Offset());
    *rect = RECT{box.left(), box.top(), box.left() + box.width(), box.top() + box.height()};
    return ClipKind(d);
}

BOOL CDC::PtVisible(int x, int y) const
{
    DcData* d = Dc(this);
    if (!d)
        return FALSE;
    // With no clip, any point on the device is visible.
    QPoint p = QPoint(x, y) + d->Offset();
    QRegion clip;
    if (d->EffectiveClip(clip))
        return clip.contains(p);
    return d->DeviceBounds().contains(p);
}

// Lines and shapes

CPoint CDC::MoveTo(int x, int y)
{
    return ExchangePoint(Dc(this), &DcState::current, x, y);
}

CPoint CDC::GetCurrentPosition() const
{
    return PointOf(Dc(this), &DcState::current);
}

BOOL CDC::LineTo(int x, int y)
{
    DcData* d = Dc(this);
    if (!d)
        return FALSE;
    // The current position moves to the end point even when nothing is drawn.
    QPoint from = d->st.current;
    d->st.current = QPoint(x, y);
    if (QPainter* p = d->Painter())
        StrokeSegments(d, p, QPolygon({from, QPoint(x, y)}), false);
    return TRUE;
}

BOOL CDC::Polyline(const POINT* points, int count)
{
    DcData* d = Dc(this);
    // Fewer than two points fail.
    if (!d || !points || count < 2)
        return FALSE;
    QPolygon poly;
    for (int i = 0; i < count; ++i)
        poly << QPoint(points[i].x, points[i].y);
    if (QPainter* p = d->Painter())
        StrokeSegments(d, p, poly, false);
    return TRUE;
}

BOOL CDC::Polygon(const POINT* points, int count)
{
    DcData* d = Dc(this);
    if (!d || !points || count < 2)
        return FALSE;
    QPolygon poly;
    for (int i = 0; i < count; ++i)
        poly << QPoint(points[i].x, points[i].y);
    QPainter* p = d->Painter();
    if (!p)
        return TRUE;
    QPainterPath path;
    path.addPolygon(QPolygonF(poly));
    path.closeSubpath();
    // The fill is painted first and the outline after it, so the pen covers the edge of the fill.
    path.setFillRule(d->st.polyFillMode == WINDING ? Qt::WindingFill : Qt::OddEvenFill);
    FillWithBrush(d, p, path);
    StrokeSegments(d, p, poly, true);
    return TRUE;
}

BOOL CDC::Rectangle(int left, int top, int right, int bottom)
{
    DcData* d = Dc(this);
    if (!d)
        return FALSE;
    // Reversed corners are swapped into order first.
    if (right < left)
        std::swap(left, right);
    if (bottom < top)
        std::swap(top, bottom);
    QPainter* p = d->Painter();
    // A rectangle under 2 pixels wide or high draws nothing but still succeeds.
    if (!p || right - left < 2 || bottom - top < 2)
        return TRUE;
    QPainterPath inner;
    if (PenIsNull(d)) {
        // Without a pen the filled area is one pixel smaller each way.
        inner.addRect(QRectF(left, top, right - left - 1, bottom - top - 1));
        FillWithBrush(d, p, inner);
        return TRUE;
    }
    int w = d->st.pen->penWidth;
    // A thin pen outlines the outermost pixels, from left to right - 1, and the brush fills inside
    // them. For example, (0,0,10,6) fills x 1 to 8 and y 1 to 4.
    if (w <= 1) {
        inner.addRect(QRectF(left + 1, top + 1, right - left - 2, bottom - top - 2));
        FillWithBrush(d, p, inner);
        StrokeSegments(d, p, QPolygon({QPoint(left, top), QPoint(right - 1, top), QPoint(right - 1, bottom - 1),
                                       QPoint(left, bottom - 1)}),
                       true);
        return TRUE;
    }
    // With a wide pen the whole box is filled, then the stroke is drawn half its width in from
    // each edge, so it stays inside the rectangle.
    inner.addRect(QRectF(left, top, right - left, bottom - top));
    FillWithBrush(d, p, inner);
    QPen qp(Rop2Color(d->st.rop2, d->st.pen->color), w);
    qp.setJoinStyle(Qt::MiterJoin);
    p->setCompositionMode(Rop2Mode(d->st.rop2));
    p->setPen(qp);
    p->setBrush(Qt::NoBrush);
    p->drawRect(QRectF(left + w / 2.0, top + w / 2.0, right - left - w, bottom - top - w));
    return TRUE;
}

static BOOL ShapeWithPainter(CDC* dc, const QPainterPath& path)
{
    DcData* d = Dc(dc);
    if (!d)
        return FALSE;
    QPainter* p = d->Painter();
    if (!p)
        return TRUE;
    FillWithBrush(d, p, path);
    if (!PenIsNull(d)) {
        p->setCompositionMode(Rop2Mode(d->st.rop2));
        QPen qp(Rop2Color(d->st.rop2, d->st.pen->color), d->st.pen->penWidth);
        p->setPen(qp);
        p->setBrush(Qt::NoBrush);
        p->drawPath(path);
    }
    return TRUE;
}

BOOL CDC::RoundRect(int left, int top, int right, int bottom, int width, int height)
{
    QPainterPath path;
    // The half-pixel inset puts the outline on pixel centres inside the box. The corner width and
    // height are diameters, so they are halved into radii.
    path.addRoundedRect(QRectF(left + 0.5, top + 0.5, right - left - 1, bottom - top - 1), width / 2.0, height / 2.0);
    return ShapeWithPainter(this, path);
}

BOOL CDC::Ellipse(int left, int top, int right, int bottom)
{
    QPainterPath path;
    path.addEllipse(QRectF(left + 0.5, top + 0.5, right - left - 1, bottom - top - 1));
    return ShapeWithPainter(this, path);
}

static double RadialAngle(double cx, double cy, int x, int y)
{
    // Gives degrees counter-clockwise from the positive x axis; y is negated because screen y
    // grows downward.
    return std::atan2(-(y - cy), x - cx) * 180.0 / M_PI;
}

static QPainterPath ArcPath(int left, int top, int right, int bottom, int x1, int y1, int x2, int y2, bool pie)
{
    QRectF box(left + 0.5, top + 0.5, right - left - 1, bottom - top - 1);
    double cx = box.center().x(), cy = box.center().y();
    double start = RadialAngle(cx, cy, x1, y1), end = RadialAngle(cx, cy, x2, y2);
    double sweep = end - start;
    // The arc runs counter-clockwise from start to end, and makes a full turn when the two radials
    // give the same angle. For example, start 170 and end -170 give a sweep of 20.
    while (sweep <= 0)
        sweep += 360;
    QPainterPath path;
    if (pie) {
        path.moveTo(box.center());
        path.arcTo(box, start, sweep);
        path.closeSubpath();
    } else {
        path.arcMoveTo(box, start);
        path.arcTo(box, start, sweep);
    }
    return path;
}

BOOL CDC::Arc(int left, int top, int right, int bottom, int x1, int y1, int x2, int y2)
{
    DcData* d = Dc(this);
    if (!d)
        return FALSE;
    QPainter* p = d->Painter();
    // Arcs use only the pen; with no pen nothing is drawn and the call still succeeds.
    if (!p || PenIsNull(d))
        return TRUE;
    p->setCompositionMode(Rop2Mode(d->st.rop2));
    p->setPen(QPen(Rop2Color(d->st.rop2, d->st.pen->color), d->st.pen->penWidth));
    p->drawPath(ArcPath(left, top, right, bottom, x1, y1, x2, y2, false));
    return TRUE;
}

BOOL CDC::Pie(int left, int top, int right, int bottom, int x1, int y1, int x2, int y2)
{
    return ShapeWithPainter(this, ArcPath(left, top, right, bottom, x1, y1, x2, y2, true));
}

void CDC::FillRect(const RECT* r, CBrush* brush)
{
    DcData* d = Dc(this);
    if (!d || !r || !brush || !brush->Data())
        return;
    // The raster mode and the selected brush are ignored; the given brush paints over the
    // rectangle.
    if (QPainter* p = d->Painter())
        p->fillRect(QRect(r->left, r->top, r->right - r->left, r->bottom - r->top), QBrushFromData(*brush->Data()));
}

void CDC::FillSolidRect(const RECT* r, COLORREF color)
{
    if (r)
        FillSolidRect(r->left, r->top, r->right - r->left, r->bottom - r->top, color);
}

void CDC::FillSolidRect(int x, int y, int cx, int cy, COLORREF color)
{
    DcData* d = Dc(this);
    if (!d)
        return;
    // The class library fills through the background colour and leaves it set.
    d->st.bkColor = color;
    if (QPainter* p = d->Painter())
        p->fillRect(QRect(x, y, cx, cy).normalized(), QColorFromRef(color));
}

void CDC::FrameRect(const RECT* r, CBrush* brush)
{
    DcData* d = Dc(this);
    if (!d || !r || !brush || !brush->Data())
        return;
    QPainter* p = d->Painter();
    if (!p || r->right <= r->left || r->bottom <= r->top)
        return;
    QBrush b = QBrushFromData(*brush->Data());
    int w = r->right - r->left, h = r->bottom - r->top;
    // Paints four edges one pixel wide, all inside r.
    p->fillRect(QRect(r->left, r->top, w, 1), b);
    p->fillRect(QRect(r->left, r->bottom - 1, w, 1), b);
    p->fillRect(QRect(r->left, r->top, 1, h), b);
    p->fillRect(QRect(r->right - 1, r->top, 1, h), b);
}

void CDC::InvertRect(const RECT* r)
{
    DcData* d = Dc(this);
    if (!d || !r)
        return;
    if (QPainter* p = d->Painter()) {
        // Filling with NOT-destination inverts every pixel; the colour used for the fill does not
        // matter.
        p->setCompositionMode(QPainter::RasterOp_NotDestination);
        p->fillRect(QRect(r->left, r->top, r->right - r->left, r->bottom - r->top), Qt::black);
    }
}

void CDC::Draw3dRect(const RECT* r, COLORREF topLeft, COLORREF bottomRight)
{
    if (r)
        Draw3dRect(r->left, r->top, r->right - r->left, r->bottom - r->top, topLeft, bottomRight);
}

void CDC::Draw3dRect(int x, int y, int cx, int cy, COLORREF topLeft, COLORREF bottomRight)
{
    // The top and left edges stop one pixel short of the far corners, which the bottom-right
    // colour covers. For example, a 4x3 box gets a top edge at x 0 to 2 and a right edge at x 3, y
    // 0 to 2. The background colour is left set to bottomRight.
    FillSolidRect(x, y, cx - 1, 1, topLeft);
    FillSolidRect(x, y, 1, cy - 1, topLeft);
    FillSolidRect(x + cx - 1, y, 1, cy, bottomRight);
    FillSolidRect(x, y + cy - 1, cx, 1, bottomRight);
}

BOOL CDC::FillRgn(CRgn* region, CBrush* brush)
{
    DcData* d = Dc(this);
    if (!d || !region || !region->Data() || !brush || !brush->Data())
        return FALSE;
    // The raster mode is ignored; the brush paints over the region.
    if (QPainter* p = d->Painter()) {
        QPainterPath path;
        path.addRegion(region->Data()->region);
        p->fillPath(path, QBrushFromData(*brush->Data()));
    }
    return TRUE;
}

COLORREF CDC::SetPixel(int x, int y, COLORREF color)
{
    DcData* d = Dc(this);
    if (!d)
        return CLR_NONE;
    if (QPainter* p = d->Painter())
        p->fillRect(QRect(x, y, 1, 1), QColorFromRef(color));
    // Returns the colour that was asked for, not one read back from the surface.
    return color;
}

COLORREF CDC::GetPixel(int x, int y) const
{
    DcData* d = Dc(this);
    if (!d || !d->surface)
        return CLR_NONE;
    // The point is moved into image coordinates, and a point outside the image gives CLR_NONE.
    QPoint p = QPoint(x, y) + d->Offset();
    if (!d->surface->image.rect().contains(p))
        return CLR_NONE;
    QRgb c = d->surface->image.pixel(p);
    return RGB(qRed(c), qGreen(c), qBlue(c));
}

// Text

BOOL CDC::TextOut(int x, int y, const char* text, int length)
{
    DcData* d = Dc(this);
    if (!d || !text)
        return FALSE;
    QPainter* p = d->Painter();
    if (!p)
        return TRUE;
    // A negative length reads up to the terminating zero.
    QString s = ToQ(std::string_view(text, length < 0 ? strlen(text) : static_cast<size_t>(length)));
    QFont font = d->Font();
    QFontMetrics fm(font);
    // This translate and any rotation are undone by the next Painter call, which resets the
    // transform.
    p->translate(x, y);
    LONG esc = d->st.font ? d->st.font->logFont.lfEscapement : 0;
    // Escapement is in tenths of a degree counter-clockwise, while Qt rotates clockwise, hence the
    // sign. For example, 900 rotates by -90.
    if (esc != 0)
        p->rotate(-esc / 10.0);
    p->setFont(font);
    p->setPen(QColorFromRef(d->st.textColor));
    // Where the baseline starts, the background painted first.
    auto place = [&](int w) {
        UINT align = d->st.textAlign;
        // Alignment shifts the start left by the whole or half the width, and up by the ascent or
        // the full height. The point returned lies on the baseline.
        double dx = (align & TA_CENTER) == TA_CENTER ? -w / 2.0 : (align & TA_RIGHT) ? -w : 0;
        double dy = (align & TA_BASELINE) == TA_BASELINE ? -fm.ascent() : (align & TA_BOTTOM) ? -fm.height() : 0;
        if (d->st.bkMode == OPAQUE)
            p->fillRect(QRectF(dx, dy, w, fm.height()), QColorFromRef(d->st.bkColor));
        return QPointF(dx, dy + fm.ascent());
    };
    // Shaped drawing is tried first; if it declines, the painter draws the string at the same
    // placement.
    if (!DrawShapedText(p, font, s, place))
        p->drawText(place(fm.horizontalAdvance(s)), s);
    return TRUE;
}

int CDC::DrawText(const char* text, int length, LPRECT rect, UINT format)
{
    DcData* d = Dc(this);
    if (!d || !text || !rect)
        return 0;
    QString s = ToQ(std::string_view(text, length < 0 ? strlen(text) : static_cast<size_t>(length)));
    // Unless DT_NOPREFIX is set, prefix ampersands are removed and no mnemonic underline is drawn.
    if (!(format & DT_NOPREFIX) && s.contains(u'&'))
        s = WithoutPrefixes(s);
    // Carriage returns are dropped, so CRLF splits the same way as LF.
    s.remove(u'\r');
    QFont font = d->Font();
    QFontMetrics fm(font);
    const LineMetrics metrics = FontLineMetrics(font);
    int width = rect->right - rect->left;
    QStringList lines;
    if (format & DT_SINGLELINE) {
        // DT_SINGLELINE removes line feeds, so the text joins into one line.
        lines << QString(s).replace(u'\n', QString());
    } else {
        for (const QString& para : s.split(u'\n'))
            lines << ((format & DT_WORDBREAK) ? WrapParagraph(para, font, width) : QStringList{para});
    }
    // The lines before elision are kept for the check records below.
    const QStringList given = lines;
    // All three ellipsis flags elide at the right end of each line.
    if (format & (DT_END_ELLIPSIS | DT_WORD_ELLIPSIS | DT_PATH_ELLIPSIS)) {
        for (QString& line : lines)
            line = fm.elidedText(line, Qt::ElideRight, width);
    }
    int lineHeight = metrics.height;
    int total = lineHeight * static_cast<int>(lines.size());
    // DT_CALCRECT only measures: right and bottom are set to fit the text and nothing is drawn.
    // For example, three lines of height 16 give bottom = top + 48.
    if (format & DT_CALCRECT) {
        int widest = 0;
        for (const QString& line : lines)
            widest = std::max(widest, ShapedTextWidth(font, line));
        rect->right = rect->left + widest;
        rect->bottom = rect->top + total;
        return total;
    }
    // When text-draw checking is on, each line is reported with its text before and after eliding.
    if (TextDrawCheckOn()) {
        for (qsizetype i = 0; i < lines.size(); ++i) {
            TextDrawRecord record;
            record.Text = FromQ(given[i]);
            record.Drawn = FromQ(lines[i]);
            record.Width = ShapedTextWidth(font, lines[i]);
            record.Rect = *rect;
            record.Format = format;
            record.Colour = d->st.textColor;
            record.Elided = lines[i] != given[i];
            ReportTextDraw(record);
        }
    }
    QPainter* p = d->Painter();
    // Without a painter the text height is still returned.
    if (!p)
        return total;
    int y = rect->top;
    if (format & DT_SINGLELINE) {
        // Vertical centring and bottom alignment apply only to single lines. For example, top 0,
        // bottom 30 and line height 16 give y = 7.
        if (format & DT_VCENTER)
            y = (rect->top + rect->bottom - lineHeight) / 2;
        else if (format & DT_BOTTOM)
            y = rect->bottom - lineHeight;
    }
    p->setFont(font);
    p->setPen(QColorFromRef(d->st.textColor));
    // A line drawn by the painter itself is measured only where it must be:
    // a left-aligned line on a transparent background is not.
    const bool measure = (format & (DT_CENTER | DT_RIGHT)) || d->st.bkMode == OPAQUE;
    auto drawLines = [&](QPainter* painter) {
        // Where a line's baseline starts, its background painted first.
        auto place = [&](int w) {
            int x = rect->left;
            if (format & DT_CENTER)
                x = rect->left + (width - w) / 2;
            else if (format & DT_RIGHT)
                x = rect->right - w;
            if (d->st.bkMode == OPAQUE)
                painter->fillRect(QRect(x, y, w, lineHeight), QColorFromRef(d->st.bkColor));
            return QPointF(x, y + metrics.ascent);
        };
        for (const QString& line : lines) {
            if (!DrawShapedText(painter, font, line, place))
                painter->drawText(place(measure ? fm.horizontalAdvance(line) : 0), line);
            y += lineHeight;
        }
    };
    // DT_NOCLIP lets the text spill outside rect.
    if (format & DT_NOCLIP) {
        drawLines(p);
        return total;
    }
    const QRect own(rect->left, rect->top, width, rect->bottom - rect->top);
    QRegion clip;
    const bool clipped = d->EffectiveClip(clip);
    // With no clip, or a clip of one rectangle, the painter's clip can often be left as it is.
    if (!clipped || clip.rectCount() <= 1) {
        const QRect bounds = clipped ? clip.boundingRect() & d->surface->image.rect() : d->surface->image.rect();
        const QRect area = own.translated(d->Offset()) & bounds;
        // No part of rect is visible, so nothing is drawn, but the height is still returned.
        if (area.isEmpty())
            return total;
        // A rectangle around all the context may draw on clips nothing.
        if (area == bounds) {
            drawLines(p);
            return total;
        }
        // Otherwise a writable surface lets DrawInSmallClip draw into just the visible area. If it
        // declines, the painter's clip is narrowed below instead.
        if (WritableImage(d->surface.get()) && DrawInSmallClip(d->surface->image, *p, area, d->Offset(), drawLines))
            return total;
    }
    p->setClipRect(own, Qt::IntersectClip);
    // Narrowing the clip here goes around the cached state in Painter, so the cache is marked
    // unknown and the next call sets the clip again.
    d->surface->clipKnown = false;
    drawLines(p);
    return total;
}

CSize CDC::GetTextExtent(const char* text, int length) const
{
    DcData* d = Dc(this);
    if (!d || !text)
        return CSize(0, 0);
    QString s = ToQ(std::string_view(text, length < 0 ? strlen(text) : static_cast<size_t>(length)));
    const QFont font = d->Font();
    // The width is the shaped width and the height is the line height, the same measures DrawText
    // uses.
    return CSize(ShapedTextWidth(font, s), FontLineMetrics(font).height);
}

BOOL CDC::GetTextMetrics(TEXTMETRIC* tm) const
{
    DcData* d = Dc(this);
    if (!d || !tm)
        return FALSE;
    QFontMetrics fm(d->Font());
    tm->tmHeight = fm.height();
    tm->tmAscent = fm.ascent();
    tm->tmDescent = fm.descent();
    // Internal leading is taken as the font's height minus its pixel size.
    tm->tmInternalLeading = fm.height() - d->Font().pixelSize();
    tm->tmExternalLeading = fm.leading();
    tm->tmAveCharWidth = fm.averageCharWidth();
    tm->tmMaxCharWidth = fm.maxWidth();
    // Weight comes from the selected logical font; with none selected it is FW_NORMAL.
    tm->tmWeight = d->st.font ? d->st.font->logFont.lfWeight : FW_NORMAL;
    return TRUE;
}

// Blits

BOOL CDC::BitBlt(int x, int y, int width, int height, CDC* src, int xSrc, int ySrc, DWORD rop)
{
    DcData* d = Dc(this);
    if (!d)
        return FALSE;
    bool sourceRop = false;
    QPainter::CompositionMode mode = BltMode(rop, sourceRop);
    // Raster operations that don't use the source are handled by PatBlt.
    if (!sourceRop)
        return PatBlt(x, y, width, height, rop);
    // From another surface, and from inside it, the pixels are drawn where
    // they lie: a back buffer is not copied on every paint.
    DcData* s = Dc(src);
    if (s && s->surface && s->surface != d->surface) {
        const QRect from(QPoint(xSrc, ySrc) + s->Offset(), QSize(width, height));
        // A source area reaching past the source image goes through the copying path below
        // instead.
        if (s->surface->image.rect().contains(from)) {
            // A plain copy tries CopyDirect first, and skips the painter when that succeeds.
            if (rop == SRCCOPY && CopyDirect(d, s->surface->image, from, QPoint(x, y)))
                return TRUE;
            if (QPainter* p = d->Painter()) {
                p->setCompositionMode(mode);
                p->drawImage(QPoint(x, y), s->surface->image, from);
            }
            return TRUE;
        }
    }
    QImage pixels = SourcePixels(src, xSrc, ySrc, width, height);
    // A source with no surface fails the blit.
    if (pixels.isNull())
        return FALSE;
    if (QPainter* p = d->Painter()) {
        p->setCompositionMode(mode);
        p->drawImage(QPoint(x, y), pixels);
    }
    return TRUE;
}

BOOL CDC::StretchBlt(int x, int y, int width, int height, CDC* src, int xSrc, int ySrc, int srcWidth, int srcHeight,
                     DWORD rop)
{
    DcData* d = Dc(this);
    if (!d)
        return FALSE;
    bool sourceRop = false;
    QPainter::CompositionMode mode = BltMode(rop, sourceRop);
    if (!sourceRop)
        return PatBlt(x, y, width, height, rop);
    QImage pixels = SourcePixels(src, xSrc, ySrc, srcWidth, srcHeight);
    if (pixels.isNull())
        return FALSE;
    if (QPainter* p = d->Painter()) {
        p->setCompositionMode(mode);
        // Only HALFTONE smooths the scaling.
        p->setRenderHint(QPainter::SmoothPixmapTransform, d->st.stretchMode == HALFTONE);
        // Negative widths or heights mirror the source image, and the target rectangle is
        // normalised.
        p->drawImage(QRect(x, y, width, height).normalized(), pixels.mirrored(width < 0, height < 0));
    }
    return TRUE;
}

BOOL CDC::TransparentBlt(int x, int y, int width, int height, CDC* src, int xSrc, int ySrc, int srcWidth,
                         int srcHeight, UINT key)
{
    DcData* d = Dc(this);
    if (!d)
        return FALSE;
    QImage pixels = SourcePixels(src, xSrc, ySrc, srcWidth, srcHeight);
    if (pixels.isNull())
        return FALSE;
    // Scaling to the target size happens before keying, so the key is tested on the scaled pixels.
    if (srcWidth != width || srcHeight != height)
        pixels = pixels.scaled(width, height);
    QImage keyed = pixels.convertToFormat(QImage::Format_ARGB32);
    QRgb keyRgb = qRgb(GetRValue(key), GetGValue(key), GetBValue(key));
    for (int row = 0; row < keyed.height(); ++row) {
        auto* line = reinterpret_cast<QRgb*>(keyed.scanLine(row));
        for (int col = 0; col < keyed.width(); ++col)
            if ((line[col] & 0x00FFFFFF) == (keyRgb & 0x00FFFFFF))
                line[col] = 0;
    }
    if (QPainter* p = d->Painter())
        p->drawImage(QPoint(x, y), keyed);
    return TRUE;
}

BOOL CDC::AlphaBlend(int x, int y, int width, int height, CDC* src, int xSrc, int ySrc, int srcWidth,
                     int srcHeight, BLENDFUNCTION blend)
{
    DcData* d = Dc(this);
    if (!d)
        return FALSE;
    QImage pixels = SourcePixels(src, xSrc, ySrc, srcWidth, srcHeight);
    if (pixels.isNull())
        return FALSE;
    if (QPainter* p = d->Painter()) {
        // Only the constant alpha is applied here, and the opacity is reset by the next Painter
        // call.
        p->setOpacity(blend.SourceConstantAlpha / 255.0);
        p->drawImage(QRect(x, y, width, height), pixels);
    }
    return TRUE;
}

BOOL CDC::PatBlt(int x, int y, int width, int height, DWORD rop)
{
    DcData* d = Dc(this);
    if (!d)
        return FALSE;
    QPainter* p = d->Painter();
    if (!p)
        return TRUE;
    // Negative sizes are normalised.
    QRect r = QRect(x, y, width, height).normalized();
    switch (rop) {
    case BLACKNESS: p->fillRect(r, Qt::black); break;
    case WHITENESS: p->fillRect(r, Qt::white); break;
    case DSTINVERT:
        p->setCompositionMode(QPainter::RasterOp_NotDestination);
        p->fillRect(r, Qt::black);
        break;
    // PATINVERT XORs the brush over the destination, using the same fill as PATCOPY.
    case PATINVERT:
        p->setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        [[fallthrough]];
    case PATCOPY:
        if (!BrushIsNull(d))
            p->fillRect(r, QBrushFromData(*d->st.brush));
        break;
    // Raster operations not listed fail without drawing.
    default: return FALSE;
    }
    return TRUE;
}

// Handle-based forms

HDC CreateCompatibleDC(HDC)
{
    // The CDC is created on the heap and owns its data, so DeleteDC can find it again through
    // FromHandle.
    auto* dc = new CDC;
    dc->CreateCompatibleDC(nullptr);
    return dc->m_hDC;
}

BOOL DeleteDC(HDC dc)
{
    CDC* owner = CDC::FromHandle(dc);
    if (!owner)
        return FALSE;
    // Deleting the CDC also frees the data it owns.
    delete owner;
    return TRUE;
}
