#include "platform/ui/SmallClip.h"

#include <QColorSpace>
#include <QCoreApplication>
#include <QPainter>

#include <cstring>
#include <memory>
#include <mutex>

namespace {

// Large enough for a label or a value in a row of its own; a larger area
// costs more to copy than its clip saves.
constexpr int kMaxWidth = 512;
constexpr int kMaxHeight = 64;

struct Scratch {
    std::mutex mutex;
    QImage image;
    std::unique_ptr<QPainter> painter;
    bool cleanupAdded = false;

    void Clear()
    {
        painter.reset();
        image = QImage();
    }
    static Scratch& Instance()
    {
        static Scratch scratch;
        return scratch;
    }
};

bool SameDevice(const QImage& a, const QImage& b)
{
    return a.format() == b.format() && a.dotsPerMeterX() == b.dotsPerMeterX() &&
           a.dotsPerMeterY() == b.dotsPerMeterY() && a.colorSpace() == b.colorSpace();
}

// Makes the scratch image at least size large and drawing as like does:
// the same pixel format, resolution (point-sized fonts) and colour space
// (text blending). The painter stays open on it.
void MakeLike(Scratch& scratch, const QImage& like, QSize size)
{
    if (!scratch.cleanupAdded) {
        // The painter holds a font, which must go before the application's
        // fonts do.
        scratch.cleanupAdded = true;
        qAddPostRoutine([] {
            Scratch& s = Scratch::Instance();
            std::lock_guard lock(s.mutex);
            s.Clear();
            s.cleanupAdded = false;
        });
    }
    if (!scratch.painter || !SameDevice(scratch.image, like) || scratch.image.width() < size.width() ||
        scratch.image.height() < size.height()) {
        const QSize kept = scratch.painter && SameDevice(scratch.image, like) ? scratch.image.size() : QSize();
        scratch.painter.reset();
        scratch.image = QImage(size.expandedTo(kept), like.format());
        scratch.image.setDotsPerMeterX(like.dotsPerMeterX());
        scratch.image.setDotsPerMeterY(like.dotsPerMeterY());
        scratch.image.setColorSpace(like.colorSpace());
        scratch.painter = std::make_unique<QPainter>(&scratch.image);
    }
}

void Prepare(QPainter* p, const QPainter& source, QSize area, QPoint shift)
{
    p->resetTransform();
    p->setClipRect(QRect(QPoint(0, 0), area));
    p->setTransform(QTransform::fromTranslate(shift.x(), shift.y()));
    const QPainter::RenderHints hints = source.renderHints();
    p->setRenderHints(~hints, false);
    p->setRenderHints(hints, true);
    p->setCompositionMode(source.compositionMode());
    p->setOpacity(source.opacity());
    p->setLayoutDirection(source.layoutDirection());
    p->setPen(source.pen());
    p->setBrush(source.brush());
    p->setFont(source.font());
}

} // namespace

bool DrawInSmallClip(QImage& image, const QPainter& source, const QRect& area, QPoint origin,
                     const std::function<void(QPainter*)>& draw)
{
    if (area.isEmpty() || area.width() > kMaxWidth || area.height() > kMaxHeight || !image.rect().contains(area) ||
        image.devicePixelRatio() != 1.0 || image.depth() != 32 || !image.isDetached())
        return false;
    Scratch& scratch = Scratch::Instance();
    std::lock_guard lock(scratch.mutex);
    MakeLike(scratch, image, area.size());
    const std::size_t rowBytes = static_cast<std::size_t>(area.width()) * 4;
    const qsizetype stride = image.bytesPerLine(), scratchStride = scratch.image.bytesPerLine();
    uchar* pixels = image.bits() + area.top() * stride + area.left() * 4;
    uchar* copy = scratch.image.bits();
    for (int row = 0; row < area.height(); ++row)
        std::memcpy(copy + row * scratchStride, pixels + row * stride, rowBytes);
    QPainter* p = scratch.painter.get();
    Prepare(p, source, area.size(), origin - area.topLeft());
    draw(p);
    for (int row = 0; row < area.height(); ++row)
        std::memcpy(pixels + row * stride, copy + row * scratchStride, rowBytes);
    return true;
}
