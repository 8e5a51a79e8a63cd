/*
 * Backs pens, brushes, fonts, bitmaps and regions with reference-counted GdiData whose address is
 * the handle. A wrapper takes a shared pointer through Attach; the first wrapper to attach is the
 * one FromHandle returns, and DeleteObject drops only this wrapper's share, so the data lives on
 * while other holders keep theirs. Stock objects are made lazily, once per index, in a locked
 * table, and a bitmap's Surface lends out a painter that exists only while a lease is held.
 */
#include "platform/ui/GdiData.h"

#include "platform/ui/DcData.h"

#include "platform/ui/Fonts.h"
#include "platform/ui/PixelBlock.h"
#include "platform/ui/Resources.h"

#include <QFontMetrics>
#include <QPolygon>

#include <cmath>
#include <cstring>
#include <map>
#include <mutex>

QPainter* Surface::Acquire()
{
    // The painter is created on the first lease; a new painter starts with no clip, so the cached
    // clip is marked unknown.
    if (!painter) {
        painter = std::make_unique<QPainter>(&image);
        clipKnown = false;
    }
    ++leases;
    return painter.get();
}

void Surface::Release()
{
    // Releasing with no lease held does nothing; the last release ends the painter.
    if (leases > 0 && --leases == 0)
        painter.reset();
}

QColor QColorFromRef(COLORREF c)
{
    // COLORREF holds only red, green and blue, so alpha is dropped in both directions.
    return QColor(GetRValue(c), GetGValue(c), GetBValue(c));
}

COLORREF QColorToRef(const QColor& c)
{
    return RGB(static_cast<BYTE>(c.red()), static_cast<BYTE>(c.green()), static_cast<BYTE>(c.blue()));
}

QBrush QBrushFromData(const GdiData& b)
{
    switch (b.brushStyle) {
    case BS_NULL:
        return QBrush(Qt::NoBrush);
    case BS_HATCHED: {
        static const Qt::BrushStyle hatches[] = {Qt::HorPattern, Qt::VerPattern, Qt::FDiagPattern,
                                                 Qt::BDiagPattern, Qt::CrossPattern, Qt::DiagCrossPattern};
        // Hatch indexes 0 to 5 map to these styles in order; any other index falls back to the
        // first.
        return QBrush(QColorFromRef(b.color), hatches[b.hatch >= 0 && b.hatch < 6 ? b.hatch : 0]);
    }
    case BS_PATTERN:
        return QBrush(b.pattern);
    default:
        return QBrush(QColorFromRef(b.color));
    }
}

std::shared_ptr<GdiData> SharedGdiData(HGDIOBJ handle)
{
    if (!handle)
        return nullptr;
    // The handle is the data's own address, and data made by MakeData is owned by a shared
    // pointer, which shared_from_this needs.
    return GdiData::FromHandle(handle)->shared_from_this();
}

static std::shared_ptr<GdiData> MakeData(GdiKind kind)
{
    auto d = std::make_shared<GdiData>();
    d->kind = kind;
    return d;
}

std::shared_ptr<GdiData> StockGdiData(int index)
{
    static std::mutex lock;
    static std::map<int, std::shared_ptr<GdiData>> stock;
    std::lock_guard<std::mutex> guard(lock);
    // operator[] inserts an empty slot for a new index; an unknown index leaves it empty, so each
    // later call tries again and returns null.
    auto& slot = stock[index];
    if (slot)
        return slot;
    switch (index) {
    case WHITE_BRUSH: case LTGRAY_BRUSH: case GRAY_BRUSH: case DKGRAY_BRUSH: case BLACK_BRUSH: {
        static const COLORREF colors[] = {RGB(255, 255, 255), RGB(192, 192, 192), RGB(128, 128, 128),
                                          RGB(64, 64, 64), RGB(0, 0, 0)};
        slot = MakeData(GdiKind::Brush);
        slot->color = colors[index];
        break;
    }
    case NULL_BRUSH:
        slot = MakeData(GdiKind::Brush);
        slot->brushStyle = BS_NULL;
        break;
    case WHITE_PEN: case BLACK_PEN: case NULL_PEN:
        slot = MakeData(GdiKind::Pen);
        // The black and null pens are both colour 0 and differ only by PS_NULL.
        slot->color = index == WHITE_PEN ? RGB(255, 255, 255) : 0;
        slot->penStyle = index == NULL_PEN ? PS_NULL : PS_SOLID;
        break;
    case SYSTEM_FONT: case DEFAULT_GUI_FONT:
        slot = MakeData(GdiKind::Font);
        slot->logFont = DefaultLogFont();
        slot->font = QFontFromLogFont(slot->logFont);
        break;
    default:
        return nullptr;
    }
    // Stock objects keep one wrapper each for the life of the process, so
    // that selecting them back returns a usable object.
    CGdiObject* wrapper = slot->kind == GdiKind::Pen ? static_cast<CGdiObject*>(new CPen)
                          : slot->kind == GdiKind::Brush ? static_cast<CGdiObject*>(new CBrush)
                                                         : static_cast<CGdiObject*>(new CFont);
    // A fresh slot has no wrapper, so Attach registers this one and CGdiObject::FromHandle on a
    // stock handle finds it.
    wrapper->Attach(slot);
    return slot;
}

HGDIOBJ GetStockObject(int index)
{
    auto d = StockGdiData(index);
    return d ? d->Handle() : nullptr;
}

// CGdiObject

static HGDIOBJ HandleOf(const CGdiObject* o)
{
    return o ? o->m_hObject : nullptr;
}

HGDIOBJ CGdiObject::GetSafeHandle() const
{
    return HandleOf(this);
}

CGdiObject::~CGdiObject()
{
    // Destroying a wrapper releases its share only; the data stays valid while other shared
    // pointers hold it.
    DeleteObject();
}

BOOL CGdiObject::DeleteObject()
{
    if (!m_data)
        return FALSE;
    // Only the registered wrapper clears the back pointer, so deleting a second wrapper of the
    // same data leaves FromHandle answering with the first.
    if (m_data->wrapper == this)
        m_data->wrapper = nullptr;
    m_data.reset();
    m_hObject = nullptr;
    return TRUE;
}

void CGdiObject::Attach(std::shared_ptr<GdiData> data)
{
    // Any previous data is released first, so a wrapper holds one object at a time.
    DeleteObject();
    m_data = std::move(data);
    if (m_data) {
        // The first wrapper keeps its place; later ones share the data without becoming what
        // FromHandle returns.
        if (!m_data->wrapper)
            m_data->wrapper = this;
        m_hObject = m_data->Handle();
    }
}

BOOL CGdiObject::CreateStockObject(int index)
{
    auto d = StockGdiData(index);
    if (!d)
        return FALSE;
    Attach(d);
    return TRUE;
}

CGdiObject* CGdiObject::FromHandle(HGDIOBJ handle)
{
    // Null once the registered wrapper has been deleted or detached, even while the data lives on.
    return handle ? GdiData::FromHandle(handle)->wrapper : nullptr;
}

// CPen

BOOL CPen::CreatePen(int style, int width, COLORREF color)
{
    auto d = MakeData(GdiKind::Pen);
    d->penStyle = style;
    // Widths below 1, including 0, become 1.
    d->penWidth = width < 1 ? 1 : width;
    d->color = color;
    Attach(d);
    return TRUE;
}

BOOL CPen::CreatePen(int style, int width, const LOGBRUSH* brush)
{
    // Only the brush's colour is used; its style and hatch are not read.
    return CreatePen(style, width, brush ? brush->lbColor : 0);
}

// CBrush

BOOL CBrush::CreateSolidBrush(COLORREF color)
{
    auto d = MakeData(GdiKind::Brush);
    d->color = color;
    Attach(d);
    return TRUE;
}

BOOL CBrush::CreateHatchBrush(int hatch, COLORREF color)
{
    auto d = MakeData(GdiKind::Brush);
    d->brushStyle = BS_HATCHED;
    d->hatch = hatch;
    d->color = color;
    Attach(d);
    return TRUE;
}

BOOL CBrush::CreatePatternBrush(CBitmap* bitmap)
{
    if (!bitmap || !bitmap->Data() || !bitmap->Data()->surface)
        return FALSE;
    auto d = MakeData(GdiKind::Brush);
    d->brushStyle = BS_PATTERN;
    // A copy, so later drawing on the bitmap leaves the brush unchanged.
    d->pattern = bitmap->Data()->surface->image.copy();
    Attach(d);
    return TRUE;
}

BOOL CBrush::CreateBrushIndirect(const LOGBRUSH* b)
{
    if (!b)
        return FALSE;
    if (b->lbStyle == BS_HATCHED)
        return CreateHatchBrush(static_cast<int>(b->lbHatch), b->lbColor);
    if (b->lbStyle == BS_NULL) {
        auto d = MakeData(GdiKind::Brush);
        d->brushStyle = BS_NULL;
        Attach(d);
        return TRUE;
    }
    // Every other style, patterns included, becomes a solid brush of lbColor.
    return CreateSolidBrush(b->lbColor);
}

int CBrush::GetLogBrush(LOGBRUSH* b) const
{
    if (!m_data || !b)
        return 0;
    b->lbStyle = m_data->brushStyle;
    b->lbColor = m_data->color;
    b->lbHatch = static_cast<UINT_PTR>(m_data->hatch);
    return sizeof(LOGBRUSH);
}

// CFont

BOOL CFont::CreateFontIndirect(const LOGFONT* lf)
{
    if (!lf)
        return FALSE;
    auto d = MakeData(GdiKind::Font);
    d->logFont = *lf;
    d->font = QFontFromLogFont(*lf);
    Attach(d);
    return TRUE;
}

BOOL CFont::CreatePointFont(int pointSize10, const char* faceName, CDC* dc)
{
    LOGFONT lf;
    // lfHeight carries tenths of a point here; CreatePointFontIndirect turns it into a pixel
    // height.
    lf.lfHeight = pointSize10;
    lf.lfCharSet = DEFAULT_CHARSET;
    std::strncpy(lf.lfFaceName, faceName ? faceName : "", LF_FACESIZE - 1);
    return CreatePointFontIndirect(&lf, dc);
}

BOOL CFont::CreatePointFontIndirect(const LOGFONT* lf, CDC*)
{
    if (!lf)
        return FALSE;
    LOGFONT copy = *lf;
    // Negative means em height in pixels: 120 tenths becomes -(120 * 96 / 720) = -16.
    copy.lfHeight = -PointsToPixels(lf->lfHeight);
    return CreateFontIndirect(&copy);
}

BOOL CFont::CreateFont(int height, int width, int escapement, int orientation, int weight, BYTE italic,
                       BYTE underline, BYTE strikeOut, BYTE charSet, BYTE outPrecision, BYTE clipPrecision,
                       BYTE quality, BYTE pitchAndFamily, const char* faceName)
{
    LOGFONT lf;
    lf.lfHeight = height;
    // Width, escapement, orientation and the precisions are kept in the stored LOGFONT for
    // GetLogFont; QFontFromLogFont does not read them.
    lf.lfWidth = width;
    lf.lfEscapement = escapement;
    lf.lfOrientation = orientation;
    lf.lfWeight = weight;
    lf.lfItalic = italic;
    lf.lfUnderline = underline;
    lf.lfStrikeOut = strikeOut;
    lf.lfCharSet = charSet;
    lf.lfOutPrecision = outPrecision;
    lf.lfClipPrecision = clipPrecision;
    lf.lfQuality = quality;
    lf.lfPitchAndFamily = pitchAndFamily;
    std::strncpy(lf.lfFaceName, faceName ? faceName : "", LF_FACESIZE - 1);
    return CreateFontIndirect(&lf);
}

int CFont::GetLogFont(LOGFONT* lf) const
{
    if (!m_data || !lf)
        return 0;
    *lf = m_data->logFont;
    return sizeof(LOGFONT);
}

// CBitmap

BOOL CBitmap::CreateCompatibleBitmap(CDC* dc, int width, int height)
{
    if (width < 0 || height < 0)
        return FALSE;
    const DcData* model = dc ? dc->Data() : nullptr;
    // A bitmap made for a surface with per-pixel alpha keeps alpha; a null dc or any other surface
    // gives an opaque bitmap.
    const bool alpha = model && model->surface && model->surface->perPixelAlpha;
    auto d = MakeData(GdiKind::Bitmap);
    d->surface = std::make_shared<Surface>();
    if (alpha) {
        // The alpha image is at least 1 by 1, so a 0 by 0 request yields one pixel, and it starts
        // fully transparent; opaque bitmaps start black.
        d->surface->image = QImage(QSize(width, height).expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
        d->surface->image.fill(Qt::transparent);
        d->surface->perPixelAlpha = true;
    } else {
        d->surface->image = UnfilledImage(QSize(width, height));
        d->surface->image.fill(Qt::black);
    }
    Attach(d);
    return TRUE;
}

BOOL CBitmap::CreateBitmap(int width, int height, UINT, UINT, const void* bits)
{
    if (!CreateCompatibleBitmap(nullptr, width, height))
        return FALSE;
    // bits is read as 4 bytes per pixel whatever the planes and bits-per-pixel arguments say: a 2
    // by 3 bitmap takes 24 bytes.
    if (bits)
        SetBitmapBits(static_cast<DWORD>(width * height * 4), bits);
    return TRUE;
}

BOOL CBitmap::LoadBitmap(UINT resourceId)
{
    std::vector<BYTE> bytes;
    if (!FindBinaryResource("BITMAP", resourceId, bytes))
        return FALSE;
    QImage img = QImage::fromData(bytes.data(), static_cast<int>(bytes.size()));
    if (img.isNull())
        return FALSE;
    auto d = MakeData(GdiKind::Bitmap);
    d->surface = std::make_shared<Surface>();
    // 32-bit RGB matches the 4-bytes-per-pixel layout GetBitmapBits and SetBitmapBits assume, with
    // no alpha.
    d->surface->image = img.convertToFormat(QImage::Format_RGB32);
    Attach(d);
    return TRUE;
}

int CBitmap::GetBitmap(BITMAP* info) const
{
    if (!m_data || !m_data->surface || !info)
        return 0;
    const QImage& img = m_data->surface->image;
    info->bmWidth = img.width();
    info->bmHeight = img.height();
    // Always reported as 32 bits per pixel, 4 bytes per pixel per row; bmBits is null, so pixels
    // are read with GetBitmapBits.
    info->bmWidthBytes = img.width() * 4;
    info->bmPlanes = 1;
    info->bmBitsPixel = 32;
    info->bmBits = nullptr;
    return sizeof(BITMAP);
}

CSize CBitmap::GetBitmapDimension() const
{
    if (!m_data || !m_data->surface)
        return CSize(0, 0);
    return CSize(m_data->surface->image.width(), m_data->surface->image.height());
}

DWORD CBitmap::GetBitmapBits(DWORD count, void* bits) const
{
    if (!m_data || !m_data->surface || !bits)
        return 0;
    const QImage& img = m_data->surface->image;
    // The copy stops at count or at the image's size, whichever is smaller, row by row from the
    // top, and the last row may be partial: width 10 and count 50 copy a 40-byte row, then 10
    // bytes, and return 50.
    DWORD total = std::min<DWORD>(count, static_cast<DWORD>(img.width() * img.height() * 4));
    auto* out = static_cast<BYTE*>(bits);
    DWORD done = 0;
    for (int y = 0; y < img.height() && done < total; ++y) {
        DWORD row = std::min<DWORD>(total - done, static_cast<DWORD>(img.width() * 4));
        std::memcpy(out + done, img.constScanLine(y), row);
        done += row;
    }
    return done;
}

DWORD CBitmap::SetBitmapBits(DWORD count, const void* bits)
{
    if (!m_data || !m_data->surface || !bits)
        return 0;
    QImage& img = m_data->surface->image;
    DWORD total = std::min<DWORD>(count, static_cast<DWORD>(img.width() * img.height() * 4));
    const auto* in = static_cast<const BYTE*>(bits);
    DWORD done = 0;
    for (int y = 0; y < img.height() && done < total; ++y) {
        DWORD row = std::min<DWORD>(total - done, static_cast<DWORD>(img.width() * 4));
        auto* line = reinterpret_cast<uint32_t*>(img.scanLine(y));
        std::memcpy(line, in + done, row);
        // Each whole pixel copied is made opaque: with 10 bytes in a row, 10 / 4 = 2 pixels get
        // alpha 0xFF and the partial third keeps what was copied.
        for (DWORD i = 0; i < row / 4; ++i)
            line[i] |= 0xFF000000u;
        done += row;
    }
    return done;
}

// CRgn

static int RegionKind(const QRegion& r)
{
    if (r.isEmpty())
        return NULLREGION;
    return r.rectCount() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

static BOOL SetRegion(CRgn* rgn, const QRegion& region)
{
    std::shared_ptr<GdiData> d = rgn->Data();
    // A CRgn with no data gets fresh data here, so SetRectRgn and CombineRgn work on an uncreated
    // region; existing data is changed in place, which every holder of it sees.
    if (!d) {
        d = MakeData(GdiKind::Region);
        rgn->Attach(d);
    }
    d->region = region;
    return TRUE;
}

BOOL CRgn::CreateRectRgn(int left, int top, int right, int bottom)
{
    // Corners are normalised: (10, 10, 0, 0) gives the same 10 by 10 rectangle at the origin as
    // (0, 0, 10, 10).
    QRect r(QPoint(std::min(left, right), std::min(top, bottom)),
            QSize(std::abs(right - left), std::abs(bottom - top)));
    // Fresh data first, so SetRegion does not change a region this object shared with others.
    Attach(MakeData(GdiKind::Region));
    return SetRegion(this, QRegion(r));
}

BOOL CRgn::CreateRectRgnIndirect(const RECT* r)
{
    return r && CreateRectRgn(r->left, r->top, r->right, r->bottom);
}

// Scanline spans of a rectangle whose corners are quarter ellipses: each row
// is kept where its centre line lies inside the rounded shape.
static QRegion RoundRectRegion(int left, int top, int right, int bottom, int ew, int eh)
{
    QRegion region;
    int width = right - left, height = bottom - top;
    if (width <= 0 || height <= 0)
        return region;
    // Corner radii are clamped to half the rectangle.
    double rx = std::min(ew, width) / 2.0, ry = std::min(eh, height) / 2.0;
    for (int y = top; y < bottom; ++y) {
        double cy = y + 0.5, inset = 0;
        double dy = 0;
        if (ry > 0 && cy < top + ry)
            dy = (top + ry) - cy;
        else if (ry > 0 && cy > bottom - ry)
            dy = cy - (bottom - ry);
        if (dy > 0 && rx > 0) {
            double t = dy / ry;
            inset = rx - rx * std::sqrt(std::max(0.0, 1 - t * t));
        }
        // For a 10 by 10 box with ew = eh = 4, rx = ry = 2; row 0 has cy = 0.5, dy = 1.5, t =
        // 0.75, inset = 2 - 2 * sqrt(0.4375), about 0.68, rounded to 1, so its span runs from 1 to
        // 9; row 1 gives an inset of about 0.06, rounded to 0, the full width.
        int in = static_cast<int>(std::lround(inset));
        if (right - in > left + in)
            region += QRect(left + in, y, width - 2 * in, 1);
    }
    return region;
}

BOOL CRgn::CreateRoundRectRgn(int left, int top, int right, int bottom, int ew, int eh)
{
    Attach(MakeData(GdiKind::Region));
    return SetRegion(this, RoundRectRegion(left, top, right, bottom, ew, eh));
}

BOOL CRgn::CreateEllipticRgn(int left, int top, int right, int bottom)
{
    Attach(MakeData(GdiKind::Region));
    // An ellipse is a rounded rectangle whose corner ellipse spans the whole box.
    return SetRegion(this, RoundRectRegion(left, top, right, bottom, right - left, bottom - top));
}

BOOL CRgn::CreatePolygonRgn(const POINT* points, int count, int fillMode)
{
    // Fewer than three points leaves the region as it was and returns FALSE.
    if (!points || count < 3)
        return FALSE;
    QPolygon poly;
    for (int i = 0; i < count; ++i)
        poly << QPoint(points[i].x, points[i].y);
    Attach(MakeData(GdiKind::Region));
    return SetRegion(this, QRegion(poly, fillMode == WINDING ? Qt::WindingFill : Qt::OddEvenFill));
}

int CRgn::CombineRgn(const CRgn* a, const CRgn* b, int mode)
{
    if (!a || !a->Data())
        return ERROR;
    // ra and rb are copies taken before anything is written, so this may be a or b itself.
    QRegion ra = a->Data()->region;
    // A null or uncreated b counts as empty, so RGN_OR with it copies a.
    QRegion rb = b && b->Data() ? b->Data()->region : QRegion();
    QRegion out;
    switch (mode) {
    case RGN_AND: out = ra & rb; break;
    case RGN_OR: out = ra | rb; break;
    case RGN_XOR: out = ra ^ rb; break;
    case RGN_DIFF: out = ra - rb; break;
    case RGN_COPY: out = ra; break;
    // An unknown mode leaves this region unchanged.
    default: return ERROR;
    }
    SetRegion(this, out);
    return RegionKind(out);
}

int CRgn::CopyRgn(const CRgn* source)
{
    // A null or uncreated source gives ERROR.
    return CombineRgn(source, nullptr, RGN_COPY);
}

BOOL CRgn::PtInRegion(int x, int y) const
{
    return m_data && m_data->region.contains(QPoint(x, y));
}

BOOL CRgn::RectInRegion(const RECT* r) const
{
    // RECT's right and bottom are exclusive, so width and height are their differences.
    return m_data && r && m_data->region.intersects(QRect(r->left, r->top, r->right - r->left, r->bottom - r->top));
}

int CRgn::GetRgnBox(RECT* r) const
{
    if (!m_data || !r)
        return ERROR;
    QRect b = m_data->region.boundingRect();
    *r = RECT{b.left(), b.top(), b.left() + b.width(), b.top() + b.height()};
    return RegionKind(m_data->region);
}

int CRgn::OffsetRgn(int dx, int dy)
{
    if (!m_data)
        return ERROR;
    m_data->region.translate(dx, dy);
    return RegionKind(m_data->region);
}

void CRgn::SetRectRgn(int left, int top, int right, int bottom)
{
    // Unlike CreateRectRgn, this changes the existing data in place and takes the corners as
    // given.
    SetRegion(this, QRegion(QRect(left, top, right - left, bottom - top)));
}

BOOL CRgn::EqualRgn(const CRgn* other) const
{
    // Both objects must have data, or the answer is FALSE.
    return m_data && other && other->Data() && m_data->region == other->Data()->region;
}
