// Drawing calls of a device context that take many primitives at once, and
// plain copies between images. A chart paints thousands of thin columns and
// wicks per frame and copies thin strips of its cached layer on every cursor
// move; through the painter each costs a call and a span per row, so where
// the context's pixels can be reached they are written straight into its
// buffer.
#include "platform/ui/DcData.h"
#include "platform/ui/Gdiplus.h"
#include "platform/ui/ThinPolyline.h"

#include <QColor>
#include <QRgba64>

#include <algorithm>
#include <vector>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace {

// Calls box(i, pixels, stride, width, height) for each piece of rectangle i
// that lies inside the image and the clip: pixels is the piece's top left
// pixel, stride the pixels from one row to the next. A rectangle given
// right of left (or above top) is turned round, as FillSolidRect does; the
// right and bottom edges stay out.
template <class Box>
void ForEachPiece(QImage& image, const QRegion* clip, const QPoint& offset, const RECT* rects, int count, Box box)
{
    // Where drawing may land: the image, or each piece of the clip inside
    // it, as left, top, right, bottom with the right and bottom edges out.
    struct Area {
        long long left, top, right, bottom;
    };
    std::vector<Area> areas;
    auto add = [&areas](const QRect& r) {
        if (!r.isEmpty())
            areas.push_back({r.left(), r.top(), r.left() + static_cast<long long>(r.width()),
                             r.top() + static_cast<long long>(r.height())});
    };
    if (clip) {
        for (const QRect& part : *clip)
            add(part & image.rect());
    } else {
        add(image.rect());
    }
    uchar* bits = image.bits();
    const qsizetype stride = image.bytesPerLine() / 4;
    for (int i = 0; i < count; ++i) {
        long long left = rects[i].left, right = rects[i].right, top = rects[i].top, bottom = rects[i].bottom;
        if (right < left)
            std::swap(left, right);
        if (bottom < top)
            std::swap(top, bottom);
        left += offset.x();
        right += offset.x();
        top += offset.y();
        bottom += offset.y();
        for (const Area& area : areas) {
            const long long l = std::max(left, area.left), r = std::min(right, area.right);
            const long long t = std::max(top, area.top), b = std::min(bottom, area.bottom);
            if (l < r && t < b)
                box(i, reinterpret_cast<quint32*>(bits) + t * stride + l, stride, static_cast<int>(r - l),
                    static_cast<int>(b - t));
        }
    }
}

// The rectangles filled by the painter, where the pixels cannot be written directly.
template <class ColourOf>
void FillWithPainter(DcData* d, const RECT* rects, int count, ColourOf colourOf)
{
    QPainter* p = d->Painter();
    if (!p)
        return;
    for (int i = 0; i < count; ++i) {
        const RECT& r = rects[i];
        p->fillRect(QRect(r.left, r.top, r.right - r.left, r.bottom - r.top).normalized(), colourOf(i));
    }
}

void FillDirect(QImage& image, const QRegion* clip, const QPoint& offset, const RECT* rects, const COLORREF* colours,
                int count)
{
    ForEachPiece(image, clip, offset, rects, count,
                 [&](int i, quint32* pixels, qsizetype stride, int width, int height) {
                     const quint32 pixel = 0xFF000000u | (GetRValue(colours[i]) << 16) |
                                           (GetGValue(colours[i]) << 8) | GetBValue(colours[i]);
                     // Wicks, thin columns and dots are a pixel wide.
                     if (width == 1) {
                         for (int y = 0; y < height; ++y, pixels += stride)
                             *pixels = pixel;
                         return;
                     }
                     for (int y = 0; y < height; ++y, pixels += stride)
                         std::fill(pixels, pixels + width, pixel);
                 });
}

// x * a / 255 for the four bytes of x at once, rounded as the painter does.
quint32 ByteMul(quint32 x, quint32 a)
{
    quint32 t = (x & 0xff00ffu) * a;
    t = ((t + ((t >> 8) & 0xff00ffu) + 0x800080u) >> 8) & 0xff00ffu;
    x = ((x >> 8) & 0xff00ffu) * a;
    x = (x + ((x >> 8) & 0xff00ffu) + 0x800080u) & 0xff00ff00u;
    return x | t;
}

void BlendRowPlain(quint32* row, int count, quint32 colour, quint32 keep)
{
    for (int x = 0; x < count; ++x)
        row[x] = colour + ByteMul(row[x], keep);
}

#if defined(__x86_64__) || defined(__i386__)
// Eight pixels at a time, with the same rounding. In the processor's newer
// encoding: the painter's own routines leave the wide registers in a state
// that slows every instruction of the older encoding several times over.
__attribute__((target("avx2"))) void BlendRowWide(quint32* row, int count, quint32 colour, quint32 keep)
{
    const __m256i colours = _mm256_set1_epi32(static_cast<int>(colour));
    const __m256i factor = _mm256_set1_epi16(static_cast<short>(keep));
    const __m256i half = _mm256_set1_epi16(0x80);
    const __m256i low = _mm256_set1_epi32(0x00ff00ff);
    int x = 0;
    for (; x + 8 <= count; x += 8) {
        const __m256i pixels = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row + x));
        // Red and blue in the low bytes of 16-bit lanes; alpha and green shifted down to them.
        __m256i rb = _mm256_mullo_epi16(_mm256_and_si256(pixels, low), factor);
        __m256i ag = _mm256_mullo_epi16(_mm256_and_si256(_mm256_srli_epi16(pixels, 8), low), factor);
        rb = _mm256_srli_epi16(_mm256_add_epi16(_mm256_add_epi16(rb, _mm256_srli_epi16(rb, 8)), half), 8);
        ag = _mm256_andnot_si256(low, _mm256_add_epi16(_mm256_add_epi16(ag, _mm256_srli_epi16(ag, 8)), half));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(row + x), _mm256_add_epi8(colours, _mm256_or_si256(rb, ag)));
    }
    BlendRowPlain(row + x, count - x, colour, keep);
}
#endif

// colour + x * keep / 255 for each pixel x of a row.
void BlendRow(quint32* row, int count, quint32 colour, quint32 keep)
{
#if defined(__x86_64__) || defined(__i386__)
    static const bool wide = __builtin_cpu_supports("avx2");
    if (wide && count >= 8) {
        BlendRowWide(row, count, colour, keep);
        return;
    }
#endif
    BlendRowPlain(row, count, colour, keep);
}

// The painter's translucent solid fill: the colour, premultiplied, over
// each pixel of premultiplied (or opaque) pixels.
void BlendDirect(QImage& image, const QRegion* clip, const QPoint& offset, const RECT* rects, int count,
                 quint32 premultiplied)
{
    const quint32 keep = 255 - qAlpha(premultiplied);
    ForEachPiece(image, clip, offset, rects, count, [&](int, quint32* pixels, qsizetype stride, int width, int height) {
        for (int y = 0; y < height; ++y, pixels += stride)
            BlendRow(pixels, width, premultiplied, keep);
    });
}

} // namespace

QImage* WritableImage(Surface* surface)
{
    if (!surface)
        return nullptr;
    QImage& image = surface->image;
    switch (image.format()) {
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32:
    case QImage::Format_ARGB32_Premultiplied: break;
    default: return nullptr;
    }
    return image.isDetached() ? &image : nullptr;
}

bool CopyDirect(DcData* d, const QImage& source, const QRect& from, QPoint to)
{
    QImage* image = WritableImage(d->surface.get());
    if (!image || &source == image || source.format() != image->format() ||
        (source.format() != QImage::Format_RGB32 && source.format() != QImage::Format_ARGB32_Premultiplied) ||
        from.isEmpty() || !source.rect().contains(from))
        return false;
    to += d->Offset();
    const QRect target = QRect(to, from.size()) & image->rect();
    std::vector<QRect> areas;
    QRegion clip;
    if (d->EffectiveClip(clip)) {
        for (const QRect& part : clip)
            if (QRect piece = part & target; !piece.isEmpty())
                areas.push_back(piece);
    } else if (!target.isEmpty()) {
        areas.push_back(target);
    }
    const QPoint shift = from.topLeft() - to;
    const uchar* in = source.constBits();
    uchar* out = image->bits();
    const qsizetype inStride = source.bytesPerLine(), outStride = image->bytesPerLine();
    for (const QRect& area : areas)
        for (int y = area.top(); y <= area.bottom(); ++y) {
            const auto* row = reinterpret_cast<const quint32*>(in + (y + shift.y()) * inStride) + area.left() + shift.x();
            std::copy(row, row + area.width(), reinterpret_cast<quint32*>(out + y * outStride) + area.left());
        }
    return true;
}

void CDC::FillSolidRects(const RECT* rects, const COLORREF* colours, int count)
{
    DcData* d = m_hDC ? DcData::FromHandle(m_hDC) : nullptr;
    if (!d || !rects || !colours || count <= 0)
        return;
    d->st.bkColor = colours[count - 1];
    if (QImage* image = WritableImage(d->surface.get())) {
        QRegion clip;
        const bool clipped = d->EffectiveClip(clip);
        FillDirect(*image, clipped ? &clip : nullptr, d->Offset(), rects, colours, count);
        return;
    }
    FillWithPainter(d, rects, count, [&](int i) { return QColorFromRef(colours[i]); });
}

void CDC::BlendSolidRects(const RECT* rects, int count, COLORREF colour, int alpha)
{
    DcData* d = m_hDC ? DcData::FromHandle(m_hDC) : nullptr;
    if (!d || !rects || count <= 0)
        return;
    const QColor color(GetRValue(colour), GetGValue(colour), GetBValue(colour), std::clamp(alpha, 0, 255));
    QImage* image = WritableImage(d->surface.get());
    if (image && image->format() != QImage::Format_ARGB32) {
        // As the painter works it out: at 16 bits a channel, then to 8.
        const quint32 premultiplied = qPremultiply(color.rgba64()).toArgb32();
        if (qAlpha(premultiplied) == 0)
            return;
        QRegion clip;
        const bool clipped = d->EffectiveClip(clip);
        BlendDirect(*image, clipped ? &clip : nullptr, d->Offset(), rects, count, premultiplied);
        return;
    }
    FillWithPainter(d, rects, count, [&](int) { return color; });
}

BOOL CDC::ThinPolyline(const POINT* points, int count, COLORREF colour)
{
    // What Graphics::DrawLines checks before it writes such a line straight
    // into the pixels, for a Graphics of its own on this context: the
    // painter as the context leaves it (no anti-aliasing, plain composition,
    // full opacity, at most a shift), pixels that can be written and the
    // context's clip.
    DcData* d = m_hDC ? DcData::FromHandle(m_hDC) : nullptr;
    if (!d || !points || count < 2 || !Gdiplus::GdiplusStarted())
        return FALSE;
    QPainter* p = d->Painter();
    if (!p)
        return FALSE;
    const QTransform device = p->deviceTransform();
    QImage* image = WritableImage(d->surface.get());
    if (device.type() > QTransform::TxTranslate || !image || image->devicePixelRatio() != 1.0 ||
        p->device() != image)
        return FALSE;
    std::vector<QPointF> corners;
    corners.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
        corners.emplace_back(static_cast<float>(points[i].x), static_cast<float>(points[i].y));
    QRegion clip;
    const bool clipped = d->EffectiveClip(clip);
    const quint32 pixel = 0xFF000000u | (GetRValue(colour) << 16) | (GetGValue(colour) << 8) | GetBValue(colour);
    return DrawThinPolyline(*image, clipped ? &clip : nullptr, QPointF(device.dx(), device.dy()), corners.data(),
                            count, pixel)
               ? TRUE
               : FALSE;
}
