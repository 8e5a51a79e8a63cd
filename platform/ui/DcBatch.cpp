// Drawing calls of a device context that take many primitives at once, and
// plain copies between images. A chart paints thousands of thin columns and
// wicks per frame and copies thin strips of its cached layer on every cursor
// move; through the painter each costs a call and a span per row, so where
// the context's pixels can be reached they are written straight into its
// buffer.
#include "platform/ui/DcData.h"

#include <algorithm>
#include <vector>

namespace {

void FillDirect(QImage& image, const QRegion* clip, const QPoint& offset, const RECT* rects, const COLORREF* colours,
                int count)
{
    // Where drawing may land: the image, or each piece of the clip inside it.
    std::vector<QRect> areas;
    if (clip) {
        for (const QRect& part : *clip)
            if (QRect piece = part & image.rect(); !piece.isEmpty())
                areas.push_back(piece);
    } else {
        areas.push_back(image.rect());
    }
    uchar* bits = image.bits();
    const qsizetype stride = image.bytesPerLine();
    for (int i = 0; i < count; ++i) {
        // A rectangle given right of left (or above top) is turned round, as
        // FillSolidRect does; the right and bottom edges stay out.
        int left = rects[i].left, right = rects[i].right, top = rects[i].top, bottom = rects[i].bottom;
        if (right < left)
            std::swap(left, right);
        if (bottom < top)
            std::swap(top, bottom);
        left += offset.x();
        right += offset.x();
        top += offset.y();
        bottom += offset.y();
        const quint32 pixel = 0xFF000000u | (GetRValue(colours[i]) << 16) | (GetGValue(colours[i]) << 8) |
                              GetBValue(colours[i]);
        for (const QRect& area : areas) {
            const int l = std::max(left, area.left()), r = std::min(right, area.right() + 1);
            const int t = std::max(top, area.top()), b = std::min(bottom, area.bottom() + 1);
            for (int y = t; y < b && l < r; ++y) {
                auto* row = reinterpret_cast<quint32*>(bits + y * stride);
                std::fill(row + l, row + r, pixel);
            }
        }
    }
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
    QPainter* p = d->Painter();
    if (!p)
        return;
    for (int i = 0; i < count; ++i) {
        const RECT& r = rects[i];
        p->fillRect(QRect(r.left, r.top, r.right - r.left, r.bottom - r.top).normalized(), QColorFromRef(colours[i]));
    }
}
