#include "platform/ui/SmallClip.h"

#include <QColorSpace>
#include <QCoreApplication>
#include <QPainter>

#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

namespace {

// Large enough for a label or a value in a row of its own; a larger area
// costs more to copy than its clip saves.
constexpr int kMaxWidth = 512;
constexpr int kMaxHeight = 64;

// An image with a painter kept open on it (the painter ends first); it
// stays where it was made, as the painter refers to it.
struct Canvas {
    QImage image;
    std::unique_ptr<QPainter> painter;
    QSize clipped;  // the size of the clip last set, at the top left
};

// The scratch images, one for each kind of image drawn on.
struct Scratch {
    static constexpr std::size_t kKinds = 4;
    std::mutex mutex;
    std::vector<std::unique_ptr<Canvas>> canvases;  // most recently made last
    bool cleanupAdded = false;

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

// A scratch image at least size large that draws as like does: the same
// pixel format, resolution (point-sized fonts) and colour space (text
// blending).
Canvas& CanvasLike(Scratch& scratch, const QImage& like, QSize size)
{
    if (!scratch.cleanupAdded) {
        // A painter holds a font, which must go before the application's
        // fonts do.
        scratch.cleanupAdded = true;
        qAddPostRoutine([] {
            Scratch& s = Scratch::Instance();
            std::lock_guard lock(s.mutex);
            s.canvases.clear();
            s.cleanupAdded = false;
        });
    }
    auto same = std::find_if(scratch.canvases.begin(), scratch.canvases.end(),
                             [&](const std::unique_ptr<Canvas>& c) { return SameDevice(c->image, like); });
    if (same != scratch.canvases.end() && (*same)->image.width() >= size.width() &&
        (*same)->image.height() >= size.height())
        return **same;
    QSize made = size;
    if (same != scratch.canvases.end()) {
        made = made.expandedTo((*same)->image.size());
        scratch.canvases.erase(same);
    } else if (scratch.canvases.size() == Scratch::kKinds) {
        scratch.canvases.erase(scratch.canvases.begin());
    }
    Canvas& canvas = *scratch.canvases.emplace_back(std::make_unique<Canvas>());
    canvas.image = QImage(made, like.format());
    canvas.image.setDotsPerMeterX(like.dotsPerMeterX());
    canvas.image.setDotsPerMeterY(like.dotsPerMeterY());
    canvas.image.setColorSpace(like.colorSpace());
    canvas.painter = std::make_unique<QPainter>(&canvas.image);
    return canvas;
}

// Each state is set only where it differs: the scratch painter keeps what
// the last text left, most often all but the place.
void Prepare(Canvas& canvas, const QPainter& source, QSize area, QPoint shift)
{
    QPainter* p = canvas.painter.get();
    if (canvas.clipped != area || !p->hasClipping()) {
        p->resetTransform();
        p->setClipRect(QRect(QPoint(0, 0), area));
        canvas.clipped = area;
    }
    const QTransform place = QTransform::fromTranslate(shift.x(), shift.y());
    if (p->transform() != place)
        p->setTransform(place);
    const QPainter::RenderHints hints = source.renderHints();
    if (p->renderHints() != hints) {
        p->setRenderHints(~hints, false);
        p->setRenderHints(hints, true);
    }
    if (p->compositionMode() != source.compositionMode())
        p->setCompositionMode(source.compositionMode());
    if (p->opacity() != source.opacity())
        p->setOpacity(source.opacity());
    if (p->layoutDirection() != source.layoutDirection())
        p->setLayoutDirection(source.layoutDirection());
    if (p->pen() != source.pen())
        p->setPen(source.pen());
    if (p->brush() != source.brush())
        p->setBrush(source.brush());
    if (p->font() != source.font())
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
    Canvas& canvas = CanvasLike(scratch, image, area.size());
    const std::size_t rowBytes = static_cast<std::size_t>(area.width()) * 4;
    const qsizetype stride = image.bytesPerLine(), scratchStride = canvas.image.bytesPerLine();
    uchar* pixels = image.bits() + area.top() * stride + area.left() * 4;
    uchar* copy = canvas.image.bits();
    for (int row = 0; row < area.height(); ++row)
        std::memcpy(copy + row * scratchStride, pixels + row * stride, rowBytes);
    QPainter* p = canvas.painter.get();
    Prepare(canvas, source, area.size(), origin - area.topLeft());
    draw(p);
    for (int row = 0; row < area.height(); ++row)
        std::memcpy(pixels + row * stride, copy + row * scratchStride, rowBytes);
    return true;
}
