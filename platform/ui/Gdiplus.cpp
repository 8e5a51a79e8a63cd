/*
 * Implements a GDI+-style drawing API on Qt. Brushes, pens, paths, fonts and images each hold a
 * shared GdipData, and each kind uses only its own part of it: a QBrush, pen settings, a
 * QPainterPath, a QFont or a pixel Surface. A Graphics draws either onto a device context (DcData)
 * or onto an image's Surface. Every drawing call goes through Begin, which prepares a QPainter
 * with the Graphics' own transform, clip and smoothing before the shape is drawn. GdiplusStartup
 * must run first: otherwise a Graphics records GdiplusNotInitialized and every drawing call
 * returns that status. Angles are negated because GDI+ turns clockwise with y down and Qt turns
 * counter-clockwise.
 */
#include "platform/ui/Gdiplus.h"

#include "platform/ui/DcData.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/ThinPolyline.h"

#include <QFontMetricsF>
#include <QImageReader>
#include <QLinearGradient>
#include <QPainterPath>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <optional>
#include <vector>

namespace Gdiplus {

// One record shared by every wrapper kind; a Pen built from a Brush copies that brush's QBrush
// into penBrush rather than sharing the Brush.
struct GdipData {
    QBrush brush;
    // Pen
    QColor penColor;
    // When set, the pen paints with this brush instead of penColor; SetColor clears it so that the
    // colour takes effect again.
    std::optional<QBrush> penBrush;
    // Width in user units; ToQPen and DrawThinLines treat zero or less as one unit.
    REAL penWidth = 1;
    DashStyle dash = DashStyleSolid;
    // On and off run lengths used only when dash is DashStyleCustom; SetDashPattern only stores an
    // even, positive count.
    QList<qreal> dashPattern;
    Qt::PenCapStyle cap = Qt::FlatCap;
    // Path
    QPainterPath path;
    // Font
    QFont font;
    // Image pixels
    std::shared_ptr<Surface> surface;
};

namespace {

// Startups not yet matched by a shutdown; GdiplusStarted is true while this is above zero.
std::atomic<int> g_users{0};
// Tokens start at 1, so a token handed out is never zero, which GdiplusShutdown needs before it
// counts a shutdown.
std::atomic<ULONG_PTR> g_nextToken{1};

// Channels map one to one, alpha included, so a Color with alpha 128 gives a half-transparent
// QColor.
QColor ToQ(const Color& c)
{
    return QColor(c.GetR(), c.GetG(), c.GetB(), c.GetA());
}

// A negative length means the text runs up to its terminating zero, so "ab" followed by a zero
// with length -1 gives a two-character string.
QString ToQ(const WCHAR* text, INT length)
{
    // Null text gives an empty string rather than a failure.
    if (!text)
        return QString();
    if (length < 0) {
        length = 0;
        while (text[length])
            ++length;
    }
    return QString::fromUtf16(text, length);
}

// Builds a fresh QPen from the pen data on each draw, so later pen setter calls take effect on the
// next drawing call; joins are always mitred.
QPen ToQPen(const Pen* pen)
{
    const GdipData& d = *pen->Data();
    // A pen brush takes precedence over the colour, and a width of zero or less is drawn one unit
    // wide.
    QPen p(d.penBrush ? *d.penBrush : QBrush(d.penColor), d.penWidth <= 0 ? 1 : d.penWidth);
    p.setCapStyle(d.cap);
    p.setJoinStyle(Qt::MiterJoin);
    // A custom style with an empty pattern matches none of the branches and is drawn solid.
    if (d.dash == DashStyleCustom && !d.dashPattern.isEmpty())
        p.setDashPattern(d.dashPattern);
    else if (d.dash == DashStyleDash)
        p.setStyle(Qt::DashLine);
    else if (d.dash == DashStyleDot)
        p.setStyle(Qt::DotLine);
    else if (d.dash == DashStyleDashDot)
        p.setStyle(Qt::DashDotLine);
    else if (d.dash == DashStyleDashDotDot)
        p.setStyle(Qt::DashDotDotLine);
    return p;
}

// Runs for the pixel-stepping dashed line, one unit per pixel step; even indices are drawn and odd
// ones are gaps. Solid and any unlisted style give an empty list, which tells the caller to draw
// the line with the painter instead.
QList<qreal> DashRuns(const GdipData& d)
{
    switch (d.dash) {
    case DashStyleCustom: return d.dashPattern;
    case DashStyleDash: return {3, 1};
    case DashStyleDot: return {1, 1};
    case DashStyleDashDot: return {3, 1, 1, 1};
    case DashStyleDashDotDot: return {3, 1, 1, 1, 1, 1};
    default: return {};
    }
}

// Cardinal spline through the points as cubic Bezier pieces.
QPainterPath CardinalSpline(const std::vector<QPointF>& pts, REAL tension)
{
    // Empty input gives an empty path; a single point gives a path holding only its start.
    QPainterPath path;
    if (pts.empty())
        return path;
    path.moveTo(pts[0]);
    size_t n = pts.size();
    for (size_t i = 0; i + 1 < n; ++i) {
        // Missing neighbours at either end reuse the end point. With points (0,0),(3,0),(3,3) and
        // tension 0.5, the first piece uses p0=p1=(0,0), p2=(3,0) and p3=(3,3), so c1=(0.5,0) and
        // c2=(3,0)-(3,3)/6=(2.5,-0.5). A tension of 0 puts c1 on p1 and c2 on p2, giving straight
        // segments.
        QPointF p0 = pts[i == 0 ? 0 : i - 1], p1 = pts[i], p2 = pts[i + 1], p3 = pts[i + 2 < n ? i + 2 : n - 1];
        QPointF c1 = p1 + (p2 - p0) * (tension / 3.0);
        QPointF c2 = p2 - (p3 - p1) * (tension / 3.0);
        path.cubicTo(c1, c2, p2);
    }
    return path;
}

// Every Surface made here holds premultiplied ARGB32, whatever format the source image had.
std::shared_ptr<Surface> SurfaceFromImage(QImage img)
{
    auto s = std::make_shared<Surface>();
    s->image = img.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    return s;
}

} // namespace

// Start-up

Status GdiplusStartup(ULONG_PTR* token, const GdiplusStartupInput* input, GdiplusStartupOutput*)
{
    // Null input is accepted; a given input must ask for version 1, and a null token pointer is
    // refused.
    if (!token || (input && input->GdiplusVersion != 1))
        return InvalidParameter;
    // Each successful startup is counted, so nested start-ups need as many shutdowns.
    ++g_users;
    *token = g_nextToken++;
    return Ok;
}

void GdiplusShutdown(ULONG_PTR token)
{
    // The count never goes below zero, so extra shutdowns have no effect; the token must only be
    // nonzero.
    if (token && g_users > 0)
        --g_users;
}

bool GdiplusStarted()
{
    return g_users > 0;
}

// Brushes

Brush::Brush() : m_data(std::make_shared<GdipData>()) {}
Brush::~Brush() = default;

// The Brush base constructor has already made m_data, so only the brush needs setting.
SolidBrush::SolidBrush(const Color& color)
{
    m_data->brush = QBrush(ToQ(color));
}

Status SolidBrush::SetColor(const Color& color)
{
    m_data->brush = QBrush(ToQ(color));
    return Ok;
}

// Places the gradient line along the angle so that it spans the whole rectangle. It starts at the
// corner with the smallest projection onto the direction and runs for the spread between the
// smallest and largest projections. For a rectangle at (0,0) of size 10 by 20: at 0 degrees the
// projections are 0,10,0,10, giving (0,0) to (10,0); at 90 degrees they are 0,0,20,20, giving
// (0,0) to (0,20).
static QLinearGradient AngledGradient(const RectF& r, REAL angle)
{
    double rad = angle * M_PI / 180.0;
    QPointF d(std::cos(rad), std::sin(rad));
    QPointF corners[] = {{r.X, r.Y}, {r.X + r.Width, r.Y}, {r.X, r.Y + r.Height}, {r.X + r.Width, r.Y + r.Height}};
    double lo = 0, hi = 0;
    QPointF from;
    for (int i = 0; i < 4; ++i) {
        double proj = corners[i].x() * d.x() + corners[i].y() * d.y();
        // The first corner seeds both the low and the high value, so the comparisons work for
        // negative projections too.
        if (i == 0 || proj < lo) {
            lo = proj;
            from = corners[i];
        }
        if (i == 0 || proj > hi)
            hi = proj;
    }
    return QLinearGradient(from, from + d * (hi - lo));
}

LinearGradientBrush::LinearGradientBrush(const RectF& rect, const Color& start, const Color& end, REAL angle, BOOL)
{
    QLinearGradient g = AngledGradient(rect, angle);
    g.setColorAt(0, ToQ(start));
    g.setColorAt(1, ToQ(end));
    // Past its ends the gradient repeats by default; SetWrapMode can change this.
    g.setSpread(QGradient::RepeatSpread);
    m_data->brush = QBrush(g);
}

LinearGradientBrush::LinearGradientBrush(const Rect& rect, const Color& start, const Color& end, REAL angle, BOOL s)
    : LinearGradientBrush(RectF(rect), start, end, angle, s)
{
}

// The gradient runs exactly from one point to the other, with the start colour at the first point.
LinearGradientBrush::LinearGradientBrush(const PointF& from, const PointF& to, const Color& start, const Color& end)
{
    QLinearGradient g(QPointF(from.X, from.Y), QPointF(to.X, to.Y));
    g.setColorAt(0, ToQ(start));
    g.setColorAt(1, ToQ(end));
    g.setSpread(QGradient::RepeatSpread);
    m_data->brush = QBrush(g);
}

LinearGradientBrush::LinearGradientBrush(const Point& from, const Point& to, const Color& start, const Color& end)
    : LinearGradientBrush(PointF(from), PointF(to), start, end)
{
}

// Only a brush holding a gradient can change its wrap mode; a solid brush gives WrongState.
Status LinearGradientBrush::SetWrapMode(WrapMode mode)
{
    const QGradient* g = m_data->brush.gradient();
    if (!g)
        return WrongState;
    // The gradient inside a QBrush cannot be edited in place, so a copy is changed and then put
    // back into a new brush. Clamp maps to pad, tile to repeat, and every other mode to reflect.
    QLinearGradient copy = *static_cast<const QLinearGradient*>(g);
    copy.setSpread(mode == WrapModeClamp ? QGradient::PadSpread
                   : mode == WrapModeTile ? QGradient::RepeatSpread : QGradient::ReflectSpread);
    m_data->brush = QBrush(copy);
    return Ok;
}

// Pen

Pen::Pen(const Color& color, REAL width) : m_data(std::make_shared<GdipData>())
{
    m_data->penColor = ToQ(color);
    m_data->penWidth = width;
}

Pen::Pen(const Brush* brush, REAL width) : m_data(std::make_shared<GdipData>())
{
    // The brush's QBrush is copied, so later changes to that Brush do not reach the pen. A null
    // brush leaves the pen on its default colour.
    if (brush)
        m_data->penBrush = brush->Data()->brush;
    m_data->penWidth = width;
}

Pen::~Pen() = default;

Status Pen::SetDashStyle(DashStyle style) { m_data->dash = style; return Ok; }
Status Pen::SetColor(const Color& color) { m_data->penColor = ToQ(color); m_data->penBrush.reset(); return Ok; }
Status Pen::SetWidth(REAL width) { m_data->penWidth = width; return Ok; }

Status Pen::SetDashPattern(const REAL* pattern, INT count)
{
    // The pattern must hold dash and gap pairs; on failure the pen keeps its previous dash
    // settings.
    if (!pattern || count <= 0 || count % 2)
        return InvalidParameter;
    m_data->dashPattern.clear();
    for (INT i = 0; i < count; ++i)
        m_data->dashPattern << pattern[i];
    // Switching to the custom style makes both ToQPen and DashRuns use the stored pattern.
    m_data->dash = DashStyleCustom;
    return Ok;
}

static Qt::PenCapStyle ToCap(LineCap cap)
{
    // Round and square caps map across; every other cap is drawn flat.
    return cap == LineCapRound ? Qt::RoundCap : cap == LineCapSquare ? Qt::SquareCap : Qt::FlatCap;
}

Status Pen::SetStartCap(LineCap cap) { m_data->cap = ToCap(cap); return Ok; }
Status Pen::SetEndCap(LineCap cap) { m_data->cap = ToCap(cap); return Ok; }
// QPen holds one cap style for both ends, so only the start cap is stored.
Status Pen::SetLineCap(LineCap start, LineCap, INT) { m_data->cap = ToCap(start); return Ok; }

// Path

GraphicsPath::GraphicsPath(FillMode mode) : m_data(std::make_shared<GdipData>())
{
    // Winding fill maps to Qt's winding rule; every other mode uses odd-even.
    m_data->path.setFillRule(mode == FillModeWinding ? Qt::WindingFill : Qt::OddEvenFill);
}

GraphicsPath::~GraphicsPath() = default;

// Joins each new segment to the current figure. When the path is not at the segment's start, a
// connecting line is added first, so successive AddLine calls build one connected figure.
static void LineToFrom(QPainterPath& path, QPointF a, QPointF b)
{
    // A fresh path (isEmpty: at most its implicit start) begins at the point.
    if (path.isEmpty())
        path.moveTo(a);
    else if (path.currentPosition() != a)
        path.lineTo(a);
    path.lineTo(b);
}

Status GraphicsPath::AddLine(REAL x1, REAL y1, REAL x2, REAL y2)
{
    LineToFrom(m_data->path, QPointF(x1, y1), QPointF(x2, y2));
    return Ok;
}

Status GraphicsPath::AddLine(INT x1, INT y1, INT x2, INT y2)
{
    return AddLine(static_cast<REAL>(x1), static_cast<REAL>(y1), static_cast<REAL>(x2), static_cast<REAL>(y2));
}

Status GraphicsPath::AddLines(const PointF* pts, INT count)
{
    // At least two points are needed. Each segment starts where the previous one ended, so
    // LineToFrom adds no extra joining lines.
    if (!pts || count < 2)
        return InvalidParameter;
    for (INT i = 0; i + 1 < count; ++i)
        LineToFrom(m_data->path, QPointF(pts[i].X, pts[i].Y), QPointF(pts[i + 1].X, pts[i + 1].Y));
    return Ok;
}

Status GraphicsPath::AddLines(const Point* pts, INT count)
{
    // Widens integer points to float and passes them to the float overload, which does the checks.
    std::vector<PointF> f(pts, pts + (pts && count > 0 ? count : 0));
    return AddLines(f.data(), count);
}

Status GraphicsPath::AddArc(REAL x, REAL y, REAL w, REAL h, REAL start, REAL sweep)
{
    // A zero or negative width or height is refused before anything is added.
    if (w <= 0 || h <= 0)
        return InvalidParameter;
    QRectF box(x, y, w, h);
    QPainterPath& p = m_data->path;
    // GDI+ turns clockwise with y down; Qt's angles turn counter-clockwise.
    if (p.isEmpty())
        p.arcMoveTo(box, -start);
    // Angles are negated for Qt. A start of 90 with a sweep of 90 becomes -90 and -90: from the
    // bottom of the ellipse, turning clockwise on screen, to its left side. On a non-empty path,
    // arcTo first draws a line from the current point to the arc's start.
    p.arcTo(box, -start, -sweep);
    return Ok;
}

Status GraphicsPath::AddArc(INT x, INT y, INT w, INT h, REAL start, REAL sweep)
{
    return AddArc(static_cast<REAL>(x), static_cast<REAL>(y), static_cast<REAL>(w), static_cast<REAL>(h), start, sweep);
}

Status GraphicsPath::AddRectangle(const RectF& r)
{
    // addRect makes a closed figure of its own, apart from any open lines before it.
    m_data->path.addRect(QRectF(r.X, r.Y, r.Width, r.Height));
    return Ok;
}

Status GraphicsPath::AddRectangle(const Rect& r) { return AddRectangle(RectF(r)); }

Status GraphicsPath::AddEllipse(REAL x, REAL y, REAL w, REAL h)
{
    m_data->path.addEllipse(QRectF(x, y, w, h));
    return Ok;
}

Status GraphicsPath::AddEllipse(INT x, INT y, INT w, INT h)
{
    return AddEllipse(static_cast<REAL>(x), static_cast<REAL>(y), static_cast<REAL>(w), static_cast<REAL>(h));
}

Status GraphicsPath::AddBezier(REAL x1, REAL y1, REAL x2, REAL y2, REAL x3, REAL y3, REAL x4, REAL y4)
{
    QPainterPath& p = m_data->path;
    // As with lines, the curve joins the current figure with a straight line when it does not
    // start at the current point.
    if (p.isEmpty())
        p.moveTo(x1, y1);
    else if (p.currentPosition() != QPointF(x1, y1))
        p.lineTo(x1, y1);
    p.cubicTo(x2, y2, x3, y3, x4, y4);
    return Ok;
}

Status GraphicsPath::AddPolygon(const PointF* pts, INT count)
{
    // At least three points are needed; the polygon is closed as a separate figure.
    if (!pts || count < 3)
        return InvalidParameter;
    QPolygonF poly;
    for (INT i = 0; i < count; ++i)
        poly << QPointF(pts[i].X, pts[i].Y);
    m_data->path.addPolygon(poly);
    m_data->path.closeSubpath();
    return Ok;
}

Status GraphicsPath::AddPolygon(const Point* pts, INT count)
{
    std::vector<PointF> f(pts, pts + (pts && count > 0 ? count : 0));
    return AddPolygon(f.data(), count);
}

Status GraphicsPath::StartFigure()
{
    QPainterPath& p = m_data->path;
    // Moving to the current point ends the subpath, so a later CloseFigure closes back to here
    // rather than to the earlier figure's start. An empty path is left as it is.
    if (!p.isEmpty())
        p.moveTo(p.currentPosition());
    return Ok;
}

Status GraphicsPath::CloseFigure()
{
    m_data->path.closeSubpath();
    return Ok;
}

Status GraphicsPath::Reset()
{
    // A fresh QPainterPath uses the odd-even rule, so the path's rule is saved and put back.
    Qt::FillRule rule = m_data->path.fillRule();
    m_data->path = QPainterPath();
    m_data->path.setFillRule(rule);
    return Ok;
}

Status GraphicsPath::GetBounds(RectF* bounds) const
{
    if (!bounds)
        return InvalidParameter;
    // An empty path gives a zero rectangle at the origin.
    QRectF b = m_data->path.boundingRect();
    *bounds = RectF(static_cast<REAL>(b.x()), static_cast<REAL>(b.y()), static_cast<REAL>(b.width()),
                    static_cast<REAL>(b.height()));
    return Ok;
}

// Fonts

FontFamily::FontFamily(const WCHAR* name)
{
    // A null name leaves the family name empty.
    if (name)
        m_name = name;
}

Font::Font(HDC dc, const LOGFONT* logFont) : m_data(std::make_shared<GdipData>())
{
    (void)dc;
    // A null LOGFONT falls back to the program's default font.
    m_data->font = QFontFromLogFont(logFont ? *logFont : DefaultLogFont());
}

Font::Font(HDC dc, HFONT font) : m_data(std::make_shared<GdipData>())
{
    (void)dc;
    // Uses the QFont stored behind the GDI font handle; a handle with no data falls back to the
    // default font.
    auto data = SharedGdiData(font);
    m_data->font = data ? data->font : QFontFromLogFont(DefaultLogFont());
}

Font::Font(HDC dc) : m_data(std::make_shared<GdipData>())
{
    // Takes the font currently selected into the device context, or the default font when the
    // handle names no known context.
    DcData* d = DcData::FromHandle(dc);
    m_data->font = d ? d->Font() : QFontFromLogFont(DefaultLogFont());
}

// Starts from the default font and replaces its family, size and style. Points are converted at 96
// dots per inch, and every other unit is taken as pixels; for example, 12 points gives 16 pixels.
// The size is rounded and kept at 1 pixel or more, so 0.3 becomes 1.
static QFont FamilyFont(const std::u16string& family, REAL emSize, INT style, Unit unit)
{
    LOGFONT lf = DefaultLogFont();
    QFont f = QFontFromLogFont(lf);
    f.setFamily(QString::fromStdU16String(family));
    double px = unit == UnitPoint ? emSize * 96.0 / 72.0 : emSize;
    f.setPixelSize(std::max(1, static_cast<int>(std::lround(px))));
    f.setWeight((style & FontStyleBold) ? QFont::Bold : QFont::Normal);
    f.setItalic(style & FontStyleItalic);
    f.setUnderline(style & FontStyleUnderline);
    return f;
}

Font::Font(const WCHAR* family, REAL emSize, INT style, Unit unit) : m_data(std::make_shared<GdipData>())
{
    m_data->font = FamilyFont(family ? family : u"", emSize, style, unit);
}

Font::Font(const FontFamily* family, REAL emSize, INT style, Unit unit) : m_data(std::make_shared<GdipData>())
{
    m_data->font = FamilyFont(family ? family->Name() : u"", emSize, style, unit);
}

Font::~Font() = default;

// Returns the font's line spacing in pixels: ascent plus descent plus leading.
REAL Font::GetHeight(REAL) const
{
    return static_cast<REAL>(QFontMetricsF(m_data->font).lineSpacing());
}

StringFormat::StringFormat(INT flags) : m_flags(flags) {}

// Images

Image::Image() : m_data(std::make_shared<GdipData>()) {}

Image::Image(const WCHAR* fileName, BOOL) : m_data(std::make_shared<GdipData>())
{
    // Paths may use the system's '\' separator.
    QImageReader reader(ToQ(fileName, -1).replace(u'\\', u'/'));
    QImage img = reader.read();
    if (img.isNull()) {
        // A missing file reports FileNotFound; every other read failure reports InvalidParameter.
        m_status = reader.error() == QImageReader::FileNotFoundError ? FileNotFound : InvalidParameter;
        // A 1 by 1 placeholder keeps surface non-null, so later code can dereference it; the size
        // getters still report 0 because the status is not Ok.
        m_data->surface = SurfaceFromImage(QImage(1, 1, QImage::Format_ARGB32_Premultiplied));
        return;
    }
    m_data->surface = SurfaceFromImage(img);
}

Image::~Image() = default;

// Always returns a new object, which the caller owns and deletes; a failed load shows up only
// through GetLastStatus.
Image* Image::FromFile(const WCHAR* fileName, BOOL icm)
{
    return new Image(fileName, icm);
}

Image* Image::FromBytes(const void* bytes, size_t size)
{
    // Returns null when the bytes cannot be decoded, unlike FromFile. The size is passed to Qt as
    // an int.
    QImage img = QImage::fromData(static_cast<const uchar*>(bytes), static_cast<int>(size));
    if (img.isNull())
        return nullptr;
    auto* image = new Image;
    image->m_data->surface = SurfaceFromImage(img);
    return image;
}

UINT Image::GetWidth() const
{
    return m_status == Ok && m_data->surface ? static_cast<UINT>(m_data->surface->image.width()) : 0;
}

UINT Image::GetHeight() const
{
    return m_status == Ok && m_data->surface ? static_cast<UINT>(m_data->surface->image.height()) : 0;
}

// Copies the pixels, so drawing into the clone leaves the original unchanged; the load status is
// copied too.
Image* Image::Clone() const
{
    auto* copy = new Image;
    copy->m_status = m_status;
    if (m_data->surface)
        copy->m_data->surface = SurfaceFromImage(m_data->surface->image.copy());
    return copy;
}

Bitmap::Bitmap(INT width, INT height, PixelFormat)
{
    // A size of zero or less gives a 1 by 1 placeholder and InvalidParameter, as a failed load
    // does.
    if (width <= 0 || height <= 0) {
        m_status = InvalidParameter;
        m_data->surface = SurfaceFromImage(QImage(1, 1, QImage::Format_ARGB32_Premultiplied));
        return;
    }
    QImage img(width, height, QImage::Format_ARGB32_Premultiplied);
    // A new bitmap starts fully transparent.
    img.fill(Qt::transparent);
    m_data->surface = SurfaceFromImage(img);
}

Bitmap::Bitmap(const WCHAR* fileName, BOOL icm) : Image(fileName, icm) {}

Status Bitmap::GetPixel(INT x, INT y, Color* color) const
{
    // A null output pointer, a missing surface or a point outside the image gives
    // InvalidParameter.
    if (!color || !m_data->surface || !m_data->surface->image.rect().contains(x, y))
        return InvalidParameter;
    // pixelColor removes the premultiplication, so the Color holds straight (non-premultiplied)
    // channels.
    QColor c = m_data->surface->image.pixelColor(x, y);
    *color = Color(static_cast<BYTE>(c.alpha()), static_cast<BYTE>(c.red()), static_cast<BYTE>(c.green()),
                   static_cast<BYTE>(c.blue()));
    return Ok;
}

Status Bitmap::SetPixel(INT x, INT y, const Color& color)
{
    if (!m_data->surface || !m_data->surface->image.rect().contains(x, y))
        return InvalidParameter;
    // setPixelColor applies the premultiplication needed by the stored format.
    m_data->surface->image.setPixelColor(x, y, ToQ(color));
    return Ok;
}

// Graphics

struct Graphics::State {
    // The target is either a device context or a shared image surface. leased records whether this
    // Graphics has acquired the surface, so that the destructor releases it exactly once. The
    // transform and clip belong to this Graphics alone and are applied on every drawing call.
    DcData* dc = nullptr;
    std::shared_ptr<Surface> surface;
    bool leased = false;
    QTransform transform;
    std::optional<QRectF> clip;
    bool smoothImages = false;
};

// The constructor never fails outright; its status is stored, and each drawing call returns it.
Graphics::Graphics(HDC dc) : m_state(std::make_unique<State>())
{
    m_state->dc = DcData::FromHandle(dc);
    if (!GdiplusStarted())
        m_status = GdiplusNotInitialized;
    else if (!m_state->dc)
        m_status = InvalidParameter;
}

// The image's surface is shared rather than copied, so drawing changes the image's own pixels.
Graphics::Graphics(Image* image) : m_state(std::make_unique<State>())
{
    if (!GdiplusStarted())
        m_status = GdiplusNotInitialized;
    else if (!image || !image->Data()->surface)
        m_status = InvalidParameter;
    else
        m_state->surface = image->Data()->surface;
}

Graphics::~Graphics()
{
    // Releases the surface only if Begin acquired it.
    if (m_state->leased && m_state->surface)
        m_state->surface->Release();
}

// The painter for one drawing call. Shapes drawn anti-aliased are moved by
// half a pixel so that whole coordinates name pixel centres, as in GDI+.
static QPainter* Begin(Graphics::State& s, SmoothingMode smoothing, bool shape)
{
    // A device context keeps its own painter state, such as its transform and clip, and this
    // Graphics adds to it.
    QPainter* p = nullptr;
    if (s.dc) {
        p = s.dc->Painter();
    } else if (s.surface) {
        // The surface is acquired on the first drawing call and held until the Graphics is
        // destroyed.
        if (!s.leased) {
            s.surface->Acquire();
            s.leased = true;
        }
        p = s.surface->painter.get();
        // The surface's painter state is reset on every call, so settings left by earlier calls do
        // not carry over. Clearing the clip marks the surface's cached clip as unknown.
        p->resetTransform();
        p->setClipping(false);
        s.surface->clipKnown = false;
        p->setCompositionMode(QPainter::CompositionMode_SourceOver);
        p->setOpacity(1.0);
    }
    if (!p)
        return nullptr;
    if (s.clip) {
        // The clip is set before this Graphics' transform is added, so it is mapped by that
        // transform here. The transform used is the one current at drawing time, not when SetClip
        // was called. Changing the painter's clip marks the cached clip as unknown.
        p->setClipRect(s.transform.mapRect(*s.clip), Qt::IntersectClip);
        if (s.dc && s.dc->surface)
            s.dc->surface->clipKnown = false;
        else if (s.surface)
            s.surface->clipKnown = false;
    }
    // Combining keeps the device context's own mapping beneath this Graphics' transform.
    p->setTransform(s.transform, true);
    bool aa = smoothing == SmoothingModeAntiAlias || smoothing == SmoothingModeHighQuality;
    p->setRenderHint(QPainter::Antialiasing, aa);
    p->setRenderHint(QPainter::SmoothPixmapTransform, s.smoothImages);
    // The shift comes after the clip, so the clip does not move. A one-unit anti-aliased line
    // along x=2 then covers the pixel column from 2.0 to 3.0, filling one column instead of
    // blending half into two.
    if (aa && shape)
        p->translate(0.5, 0.5);
    // Each call sets only the pen or brush it needs; without this reset, an earlier call's brush
    // would fill outlines and an earlier pen would stroke fills.
    p->setPen(Qt::NoPen);
    p->setBrush(Qt::NoBrush);
    return p;
}

// Declares p in the caller's scope. A failed constructor status is returned unchanged, and a
// target with no painter gives InvalidParameter.
#define GRAPHICS_BEGIN(shape)                                                                                          \
    if (m_status != Ok)                                                                                                \
        return m_status;                                                                                               \
    QPainter* p = Begin(*m_state, m_smoothing, shape);                                                                 \
    if (!p)                                                                                                            \
        return InvalidParameter;

Status Graphics::SetSmoothingMode(SmoothingMode mode)
{
    // Only recorded here; Begin applies it on the next drawing call.
    m_smoothing = mode;
    return m_status;
}

Status Graphics::SetInterpolationMode(InterpolationMode mode)
{
    // Only nearest-neighbour and low quality turn off smoothing when images are scaled.
    m_state->smoothImages = mode != InterpolationModeNearestNeighbor && mode != InterpolationModeLowQuality;
    return m_status;
}

Status Graphics::SetTextRenderingHint(TextRenderingHint) { return m_status; }

Status Graphics::TranslateTransform(REAL dx, REAL dy)
{
    // Each call adds a shift to those made before.
    m_state->transform.translate(dx, dy);
    return m_status;
}

Status Graphics::ResetTransform()
{
    m_state->transform.reset();
    return m_status;
}

Status Graphics::SetClip(const RectF& r)
{
    // Replaces any earlier clip; the rectangle is in this Graphics' coordinates.
    m_state->clip = QRectF(r.X, r.Y, r.Width, r.Height);
    return m_status;
}

Status Graphics::SetClip(const Rect& r) { return SetClip(RectF(r)); }

Status Graphics::ResetClip()
{
    m_state->clip.reset();
    return m_status;
}

Status Graphics::Clear(const Color& color)
{
    GRAPHICS_BEGIN(false)
    p->setCompositionMode(QPainter::CompositionMode_Source);
    // Source mode replaces pixels instead of blending, so a transparent colour really clears to
    // transparent. p->window() covers the whole device, but a clip still limits the fill.
    p->fillRect(p->window(), ToQ(color));
    return Ok;
}

// Thin dashed lines without anti-aliasing step pixel by pixel so that the
// pattern lands exactly; both end points belong to the line, as in GDI+.
static bool DrawThinDashedLine(QPainter* p, const GdipData& pen, REAL x1, REAL y1, REAL x2, REAL y2)
{
    // Solid pens get no runs and return false, so the caller draws the line with the painter.
    QList<qreal> runs = DashRuns(pen);
    if (runs.isEmpty())
        return false;
    // Steps through the pixels with Bresenham's method between the rounded end points; index
    // counts the steps taken and selects the position within the pattern.
    int ax = static_cast<int>(std::lround(x1)), ay = static_cast<int>(std::lround(y1));
    int bx = static_cast<int>(std::lround(x2)), by = static_cast<int>(std::lround(y2));
    int dx = std::abs(bx - ax), dy = std::abs(by - ay), sx = ax < bx ? 1 : -1, sy = ay < by ? 1 : -1;
    int err = dx - dy, index = 0;
    double period = 0;
    for (qreal r : runs)
        period += r;
    // Whether each position of one period is drawn, worked out once.
    std::vector<char> drawn;
    // For a pattern with a whole-number period up to 4096, the drawn or gap state of each position
    // is worked out once. DashDot {3,1,1,1} gives a period of 6 and the table 1,1,1,0,1,0.
    // Fractional patterns such as {1.5,0.5} search the runs at each step instead.
    const bool whole = period == std::floor(period) && period > 0 && period <= 4096;
    if (whole) {
        for (int position = 0; position < static_cast<int>(period); ++position) {
            double acc = 0;
            char value = 0;
            for (int k = 0; k < runs.size(); ++k) {
                acc += runs[k];
                if (position < acc) {
                    value = k % 2 == 0;
                    break;
                }
            }
            drawn.push_back(value);
        }
    }
    QPolygon on;
    on.reserve(std::max(dx, dy) + 1);
    for (;;) {
        if (whole) {
            // For DashDot from (0,0) to (7,0), the steps 0 to 7 read table positions
            // 0,1,2,3,4,5,0,1 and plot x=0,1,2,4,6,7.
            if (drawn[static_cast<size_t>(index % static_cast<int>(period))])
                on << QPoint(ax, ay);
        } else {
            double pos = std::fmod(static_cast<double>(index), period), acc = 0;
            for (int k = 0; k < runs.size(); ++k) {
                acc += runs[k];
                if (pos < acc) {
                    if (k % 2 == 0)
                        on << QPoint(ax, ay);
                    break;
                }
            }
        }
        // The check comes after plotting, so the end point is included.
        if (ax == bx && ay == by)
            break;
        // A step is taken in x when e2 > -dy and in y when e2 < dx, so a diagonal step moves both
        // coordinates.
        int e2 = 2 * err;
        if (e2 > -dy) {
            err -= dy;
            ax += sx;
        }
        if (e2 < dx) {
            err += dx;
            ay += sy;
        }
        ++index;
    }
    // The collected points are drawn in one call through the painter, so the clip and transform
    // still apply.
    p->setPen(QPen(pen.penBrush ? *pen.penBrush : QBrush(pen.penColor), 1));
    p->drawPoints(on);
    return true;
}

Status Graphics::DrawLine(const Pen* pen, REAL x1, REAL y1, REAL x2, REAL y2)
{
    if (!pen)
        return InvalidParameter;
    GRAPHICS_BEGIN(true)
    bool aa = p->testRenderHint(QPainter::Antialiasing);
    // The pixel-stepping dashes are used only without anti-aliasing and with a width of one or
    // less. Solid pens fall through to the painter.
    if (!aa && pen->Data()->penWidth <= 1 && DrawThinDashedLine(p, *pen->Data(), x1, y1, x2, y2))
        return Ok;
    p->setPen(ToQPen(pen));
    p->drawLine(QPointF(x1, y1), QPointF(x2, y2));
    return Ok;
}

Status Graphics::DrawLine(const Pen* pen, INT x1, INT y1, INT x2, INT y2)
{
    return DrawLine(pen, static_cast<REAL>(x1), static_cast<REAL>(y1), static_cast<REAL>(x2), static_cast<REAL>(y2));
}

// A one-pixel opaque solid line without anti-aliasing goes straight into the
// pixels, as the painter would set them; false where only the painter may
// draw it (other pens, a clip of the Graphics' own, a transform beyond a
// shift, pixels that cannot be written directly).
static bool DrawThinLines(Graphics::State& s, QPainter* p, const GdipData& pen, const QPolygonF& poly)
{
    // Any pen or painter setting the direct pixel writer cannot reproduce sends the drawing back
    // to the painter. A width of zero or less counts as one pixel, as it does in ToQPen.
    if (pen.penBrush || pen.penColor.alpha() != 255 || (pen.penWidth > 0 && pen.penWidth != 1) ||
        pen.dash != DashStyleSolid || pen.cap != Qt::FlatCap || s.clip ||
        p->testRenderHint(QPainter::Antialiasing) || p->compositionMode() != QPainter::CompositionMode_SourceOver ||
        p->opacity() != 1.0)
        return false;
    const QTransform device = p->deviceTransform();
    // Translation is allowed because it reduces to a pixel offset; scaling or rotation is not.
    if (device.type() > QTransform::TxTranslate)
        return false;
    Surface* surface = s.dc ? s.dc->surface.get() : s.surface.get();
    QImage* image = WritableImage(surface);
    // Pixels are written directly only when the painter draws on this very image at a device-pixel
    // ratio of 1, so the writes land where the painter's would.
    if (!image || image->devicePixelRatio() != 1.0 || p->device() != image)
        return false;
    QRegion clip;
    // For a device context, the effective clip is passed as a region; a surface with any painter
    // clip goes back to the painter.
    const bool clipped = s.dc && s.dc->EffectiveClip(clip);
    if (!s.dc && p->hasClipping())
        return false;
    // With alpha at 255, the colour's rgba value needs no premultiplying before it is written into
    // the premultiplied image.
    return DrawThinPolyline(*image, clipped ? &clip : nullptr, QPointF(device.dx(), device.dy()), poly.constData(),
                            static_cast<int>(poly.size()), pen.penColor.rgba());
}

Status Graphics::DrawLines(const Pen* pen, const PointF* pts, INT count)
{
    // At least two points are needed. The direct pixel path is tried first, and the painter draws
    // only when that path declines.
    if (!pen || !pts || count < 2)
        return InvalidParameter;
    GRAPHICS_BEGIN(true)
    QPolygonF poly;
    for (INT i = 0; i < count; ++i)
        poly << QPointF(pts[i].X, pts[i].Y);
    if (DrawThinLines(*m_state, p, *pen->Data(), poly))
        return Ok;
    p->setPen(ToQPen(pen));
    p->drawPolyline(poly);
    return Ok;
}

Status Graphics::DrawLines(const Pen* pen, const Point* pts, INT count)
{
    // Widens integer points to float; the float overload does the checks.
    std::vector<PointF> f(pts, pts + (pts && count > 0 ? count : 0));
    return DrawLines(pen, f.data(), count);
}

Status Graphics::DrawRectangle(const Pen* pen, REAL x, REAL y, REAL w, REAL h)
{
    if (!pen)
        return InvalidParameter;
    GRAPHICS_BEGIN(true)
    p->setPen(ToQPen(pen));
    // Only the outline is drawn, because Begin left no brush set.
    p->drawRect(QRectF(x, y, w, h));
    return Ok;
}

Status Graphics::DrawRectangle(const Pen* pen, INT x, INT y, INT w, INT h)
{
    return DrawRectangle(pen, static_cast<REAL>(x), static_cast<REAL>(y), static_cast<REAL>(w), static_cast<REAL>(h));
}

Status Graphics::FillRectangle(const Brush* brush, REAL x, REAL y, REAL w, REAL h)
{
    if (!brush)
        return InvalidParameter;
    GRAPHICS_BEGIN(true)
    p->fillRect(QRectF(x, y, w, h), brush->Data()->brush);
    return Ok;
}

Status Graphics::FillRectangle(const Brush* brush, INT x, INT y, INT w, INT h)
{
    return FillRectangle(brush, static_cast<REAL>(x), static_cast<REAL>(y), static_cast<REAL>(w), static_cast<REAL>(h));
}

Status Graphics::DrawEllipse(const Pen* pen, REAL x, REAL y, REAL w, REAL h)
{
    if (!pen)
        return InvalidParameter;
    GRAPHICS_BEGIN(true)
    p->setPen(ToQPen(pen));
    // Only the outline is drawn, because Begin left no brush set.
    p->drawEllipse(QRectF(x, y, w, h));
    return Ok;
}

Status Graphics::DrawEllipse(const Pen* pen, INT x, INT y, INT w, INT h)
{
    return DrawEllipse(pen, static_cast<REAL>(x), static_cast<REAL>(y), static_cast<REAL>(w), static_cast<REAL>(h));
}

Status Graphics::FillEllipse(const Brush* brush, REAL x, REAL y, REAL w, REAL h)
{
    if (!brush)
        return InvalidParameter;
    GRAPHICS_BEGIN(true)
    p->setBrush(brush->Data()->brush);
    // Begin left no pen set, so the ellipse has no outline.
    p->drawEllipse(QRectF(x, y, w, h));
    return Ok;
}

Status Graphics::FillEllipse(const Brush* brush, INT x, INT y, INT w, INT h)
{
    return FillEllipse(brush, static_cast<REAL>(x), static_cast<REAL>(y), static_cast<REAL>(w), static_cast<REAL>(h));
}

Status Graphics::DrawArc(const Pen* pen, REAL x, REAL y, REAL w, REAL h, REAL start, REAL sweep)
{
    if (!pen)
        return InvalidParameter;
    GRAPHICS_BEGIN(true)
    QPainterPath path;
    // Starting at the arc's start point keeps the stroke free of any line from the centre; angles
    // are negated as in AddArc.
    path.arcMoveTo(QRectF(x, y, w, h), -start);
    path.arcTo(QRectF(x, y, w, h), -start, -sweep);
    p->setPen(ToQPen(pen));
    p->drawPath(path);
    return Ok;
}

Status Graphics::DrawArc(const Pen* pen, INT x, INT y, INT w, INT h, REAL start, REAL sweep)
{
    return DrawArc(pen, static_cast<REAL>(x), static_cast<REAL>(y), static_cast<REAL>(w), static_cast<REAL>(h), start,
                   sweep);
}

// Builds a closed wedge: a line from the centre to the arc's start, the arc itself, then back to
// the centre. A start of 0 with a sweep of 90 goes from the centre to the right-hand point, along
// the arc to the bottom point, and back.
static QPainterPath PiePath(REAL x, REAL y, REAL w, REAL h, REAL start, REAL sweep)
{
    QPainterPath path;
    QRectF box(x, y, w, h);
    path.moveTo(box.center());
    path.arcTo(box, -start, -sweep);
    path.closeSubpath();
    return path;
}

Status Graphics::DrawPie(const Pen* pen, REAL x, REAL y, REAL w, REAL h, REAL start, REAL sweep)
{
    if (!pen)
        return InvalidParameter;
    GRAPHICS_BEGIN(true)
    p->setPen(ToQPen(pen));
    p->drawPath(PiePath(x, y, w, h, start, sweep));
    return Ok;
}

Status Graphics::FillPie(const Brush* brush, REAL x, REAL y, REAL w, REAL h, REAL start, REAL sweep)
{
    if (!brush)
        return InvalidParameter;
    GRAPHICS_BEGIN(true)
    p->fillPath(PiePath(x, y, w, h, start, sweep), brush->Data()->brush);
    return Ok;
}

Status Graphics::DrawPolygon(const Pen* pen, const PointF* pts, INT count)
{
    // Two points are accepted here; drawPolygon still closes the outline back to the first point.
    if (!pen || !pts || count < 2)
        return InvalidParameter;
    GRAPHICS_BEGIN(true)
    QPolygonF poly;
    for (INT i = 0; i < count; ++i)
        poly << QPointF(pts[i].X, pts[i].Y);
    p->setPen(ToQPen(pen));
    p->drawPolygon(poly);
    return Ok;
}

Status Graphics::DrawPolygon(const Pen* pen, const Point* pts, INT count)
{
    std::vector<PointF> f(pts, pts + (pts && count > 0 ? count : 0));
    return DrawPolygon(pen, f.data(), count);
}

Status Graphics::FillPolygon(const Brush* brush, const PointF* pts, INT count, FillMode mode)
{
    // Filling needs at least three points; the fill mode is chosen on each call rather than
    // stored.
    if (!brush || !pts || count < 3)
        return InvalidParameter;
    GRAPHICS_BEGIN(true)
    QPolygonF poly;
    for (INT i = 0; i < count; ++i)
        poly << QPointF(pts[i].X, pts[i].Y);
    QPainterPath path;
    path.addPolygon(poly);
    path.closeSubpath();
    path.setFillRule(mode == FillModeWinding ? Qt::WindingFill : Qt::OddEvenFill);
    p->fillPath(path, brush->Data()->brush);
    return Ok;
}

Status Graphics::FillPolygon(const Brush* brush, const Point* pts, INT count, FillMode mode)
{
    std::vector<PointF> f(pts, pts + (pts && count > 0 ? count : 0));
    return FillPolygon(brush, f.data(), count, mode);
}

Status Graphics::DrawPath(const Pen* pen, const GraphicsPath* path)
{
    if (!pen || !path)
        return InvalidParameter;
    GRAPHICS_BEGIN(true)
    p->setPen(ToQPen(pen));
    // Stroking ignores the path's fill rule.
    p->drawPath(path->Data()->path);
    return Ok;
}

Status Graphics::FillPath(const Brush* brush, const GraphicsPath* path)
{
    if (!brush || !path)
        return InvalidParameter;
    GRAPHICS_BEGIN(true)
    p->fillPath(path->Data()->path, brush->Data()->brush);
    return Ok;
}

Status Graphics::DrawCurve(const Pen* pen, const PointF* pts, INT count, REAL tension)
{
    if (!pen || !pts || count < 2)
        return InvalidParameter;
    GRAPHICS_BEGIN(true)
    std::vector<QPointF> points;
    for (INT i = 0; i < count; ++i)
        points.emplace_back(pts[i].X, pts[i].Y);
    p->setPen(ToQPen(pen));
    // The tension sets how far the control points sit from each point; see CardinalSpline.
    p->drawPath(CardinalSpline(points, tension));
    return Ok;
}

Status Graphics::DrawCurve(const Pen* pen, const Point* pts, INT count, REAL tension)
{
    std::vector<PointF> f(pts, pts + (pts && count > 0 ? count : 0));
    return DrawCurve(pen, f.data(), count, tension);
}

Status Graphics::DrawImage(Image* image, INT x, INT y)
{
    return DrawImage(image, static_cast<REAL>(x), static_cast<REAL>(y));
}

Status Graphics::DrawImage(Image* image, REAL x, REAL y)
{
    // Images whose load failed are refused, so their 1 by 1 placeholder is never drawn.
    if (!image || image->GetLastStatus() != Ok)
        return InvalidParameter;
    // Images get no half-pixel shift, so their pixels stay on whole coordinates; the image is
    // drawn at its own pixel size.
    GRAPHICS_BEGIN(false)
    p->drawImage(QPointF(x, y), image->Data()->surface->image);
    return Ok;
}

Status Graphics::DrawImage(Image* image, INT x, INT y, INT w, INT h)
{
    if (!image || image->GetLastStatus() != Ok)
        return InvalidParameter;
    GRAPHICS_BEGIN(false)
    p->drawImage(QRectF(x, y, w, h), image->Data()->surface->image);
    return Ok;
}

Status Graphics::DrawImage(Image* image, const Rect& dest, INT sx, INT sy, INT sw, INT sh, Unit)
{
    if (!image || image->GetLastStatus() != Ok)
        return InvalidParameter;
    GRAPHICS_BEGIN(false)
    p->drawImage(QRectF(dest.X, dest.Y, dest.Width, dest.Height), image->Data()->surface->image, QRectF(sx, sy, sw, sh));
    return Ok;
}

// Works out Qt text flags and may rewrite the text in place. With no format, text is placed at the
// left and top and wrapped at words.
static int TextFlags(const StringFormat* format, QString& text)
{
    if (!format)
        return Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap;
    // Vertical text puts one character on each line, so "AB" becomes "A", a line break, then "B",
    // centred in the box.
    if (format->GetFormatFlags() & StringFormatFlagsDirectionVertical) {
        // Vertical text: one character per line, each upright.
        QString stacked;
        for (qsizetype i = 0; i < text.size(); ++i) {
            if (i)
                stacked += u'\n';
            stacked += text[i];
        }
        text = stacked;
        return Qt::AlignCenter;
    }
    int flags = 0;
    // Near, centre and far alignment map to left, centre and right, and to top, centre and bottom
    // for the line alignment.
    flags |= format->GetAlignment() == StringAlignmentCenter ? Qt::AlignHCenter
             : format->GetAlignment() == StringAlignmentFar  ? Qt::AlignRight : Qt::AlignLeft;
    flags |= format->GetLineAlignment() == StringAlignmentCenter ? Qt::AlignVCenter
             : format->GetLineAlignment() == StringAlignmentFar  ? Qt::AlignBottom : Qt::AlignTop;
    if (!(format->GetFormatFlags() & StringFormatFlagsNoWrap))
        flags |= Qt::TextWordWrap;
    return flags;
}

Status Graphics::DrawString(const WCHAR* text, INT length, const Font* font, const RectF& layout,
                            const StringFormat* format, const Brush* brush)
{
    if (!text || !font || !brush)
        return InvalidParameter;
    GRAPHICS_BEGIN(false)
    QString s = ToQ(text, length);
    int flags = TextFlags(format, s);
    p->setFont(font->Data()->font);
    // QPainter draws text with its pen, so the brush becomes the pen.
    p->setPen(QPen(brush->Data()->brush, 1));
    QRectF r(layout.X, layout.Y, layout.Width, layout.Height);
    // A layout with no width or height is replaced by a large box at the same origin, so the text
    // is placed at the origin and neither wrapped nor cut off.
    if (layout.Width <= 0 || layout.Height <= 0)
        r = QRectF(layout.X, layout.Y, 1e6, 1e6);
    p->drawText(r, flags, s);
    return Ok;
}

Status Graphics::DrawString(const WCHAR* text, INT length, const Font* font, const PointF& origin, const Brush* brush)
{
    // With a zero-size layout and no format, text starts at the origin, aligned left and top.
    return DrawString(text, length, font, RectF(origin.X, origin.Y, 0, 0), nullptr, brush);
}

Status Graphics::MeasureString(const WCHAR* text, INT length, const Font* font, const RectF& layout,
                               const StringFormat* format, RectF* bounds) const
{
    if (!text || !font || !bounds)
        return InvalidParameter;
    // Measuring needs no painter, so it works even when the Graphics' status is not Ok.
    QString s = ToQ(text, length);
    int flags = TextFlags(format, s);
    QFontMetricsF fm(font->Data()->font);
    QRectF area(layout.X, layout.Y, layout.Width > 0 ? layout.Width : 1e6, layout.Height > 0 ? layout.Height : 1e6);
    // Only left and top alignment are kept, so the box is measured from the layout's corner; only
    // the size of the result is used, placed at the layout origin.
    QRectF b = fm.boundingRect(area, flags & ~(Qt::AlignHCenter | Qt::AlignRight | Qt::AlignVCenter | Qt::AlignBottom), s);
    *bounds = RectF(layout.X, layout.Y, static_cast<REAL>(b.width()), static_cast<REAL>(b.height()));
    return Ok;
}

Status Graphics::MeasureString(const WCHAR* text, INT length, const Font* font, const PointF& origin,
                               RectF* bounds) const
{
    return MeasureString(text, length, font, RectF(origin.X, origin.Y, 0, 0), nullptr, bounds);
}

} // namespace Gdiplus
