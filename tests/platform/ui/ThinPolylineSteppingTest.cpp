// DrawThinPolyline steps each segment with a product by a reciprocal where it
// once divided, and sets a segment's pixels without checking each where the
// segment lies wholly inside the image and one rectangle of the clip; the
// pixels it sets must be exactly those the routine with the division and
// the checks set. That routine is kept here, as it was, as the reference, and
// both draw the same random polylines: steep, flat, single-pixel and
// zero-length segments, turns, clips of several rectangles, offsets, long
// segments on wide and tall images, and points off the image or between
// pixels (which both must refuse, drawing nothing).
#include "platform/ui/ThinPolyline.h"

#include <QImage>
#include <QPointF>
#include <QRegion>

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace reference {


// Positions along the line in 16.16 fixed point; end points in 26.6.
using Fixed = std::int64_t;

enum Direction {
    NoDirection = 0,
    TopToBottom = 1,
    BottomToTop = 2,
    LeftToRight = 4,
    RightToLeft = 8,
    VerticalMask = TopToBottom | BottomToTop,
    HorizontalMask = LeftToRight | RightToLeft,
};

struct Pixel {
    int x;
    int y;
    bool operator==(const Pixel&) const = default;
};

// num / den in 16.16 for whole-pixel end points (multiples of 64), whose
// differences fit 16 bits inside an image.
Fixed Ratio(int num, int den)
{
    return Fixed((num / 64) * 65536 / (den / 64));
}

// One polyline: the segments are stepped along their longer axis, one pixel
// per row or column; where a segment starts on the pixel the previous one
// ended on, that pixel is left out, and where the line turns back or jumps a
// pixel diagonally between two straight runs the missing pixel is added.
class Stroke {
public:
    Stroke(QImage& image, const QRegion* clip, quint32 pixel)
        : m_bits(reinterpret_cast<quint32*>(image.bits())),
          m_stride(image.bytesPerLine() / 4),
          m_pixel(pixel),
          m_bounds(image.rect())
    {
        if (clip) {
            m_bounds &= clip->boundingRect();
            if (clip->rectCount() > 1)
                m_parts.assign(clip->begin(), clip->end());
        }
    }

    bool Empty() const { return m_bounds.isEmpty(); }

    // A segment between whole pixels inside the image.
    void Segment(QPoint from, QPoint to);

private:
    void Plot(int x, int y)
    {
        if (x < m_bounds.left() || x > m_bounds.right() || y < m_bounds.top() || y > m_bounds.bottom())
            return;
        if (!m_parts.empty()) {
            bool inside = false;
            for (const QRect& part : m_parts)
                if (part.contains(x, y)) {
                    inside = true;
                    break;
                }
            if (!inside)
                return;
        }
        m_bits[y * m_stride + x] = m_pixel;
    }
    // Whether a segment starting on first needs the pixel before it to
    // close a gap to the previous segment's last pixel.
    bool Gap(Pixel first, int dir, bool axisAligned) const
    {
        if (m_lastDir == dir)
            return false;
        const int ax = std::abs(m_last.x - first.x), ay = std::abs(m_last.y - first.y);
        return (axisAligned && m_lastAxisAligned && ax != 0 && ay != 0) || ax > 1 || ay > 1;
    }

    quint32* m_bits;
    qsizetype m_stride;
    quint32 m_pixel;
    QRect m_bounds;
    std::vector<QRect> m_parts;
    Pixel m_last{INT_MIN, INT_MIN};  // the previous segment's last pixel; none at first
    int m_lastDir = NoDirection;
    bool m_lastAxisAligned = false;
};

void Stroke::Segment(QPoint from, QPoint to)
{
    // End points in 26.6 fixed point.
    int x1 = from.x() * 64, y1 = from.y() * 64, x2 = to.x() * 64, y2 = to.y() * 64;
    const int dx = std::abs(x2 - x1), dy = std::abs(y2 - y1);
    Pixel end = m_last;
    if (dx < dy) {
        // Steep: one pixel per row.
        int dir = TopToBottom;
        const bool swapped = y1 > y2;
        if (swapped) {
            std::swap(y1, y2);
            std::swap(x1, x2);
            dir = BottomToTop;
        }
        const Fixed inc = Ratio(x2 - x1, y2 - y1);
        Fixed x = Fixed(x1) * 1024;
        // Turning straight back: the end at the turn reaches half a pixel
        // further, so the turn has no gap.
        if ((m_lastDir ^ VerticalMask) == dir) {
            if (swapped) {
                y2 += 32;
            } else {
                y1 -= 32;
                x -= inc >> 1;
            }
        }
        int y = (y1 + 32) >> 6, ys = (y2 + 32) >> 6;
        if (y != ys) {
            x += ((Fixed(y) * 64 + (inc > 0 ? 32 : 0) - y1) * inc) >> 6;
            Pixel first{static_cast<int>(x >> 16), y};
            end = {static_cast<int>((x + Fixed(ys - y - 1) * inc) >> 16), ys - 1};
            if (swapped)
                std::swap(first, end);
            const bool axisAligned = std::abs(inc) < (1 << 14);
            if (m_last.x >= 0) {
                if (first == m_last) {
                    if (swapped) {
                        --ys;
                    } else {
                        ++y;
                        x += inc;
                    }
                } else if (Gap(first, dir, axisAligned)) {
                    if (swapped) {
                        ++ys;
                    } else {
                        --y;
                        x -= inc;
                    }
                }
            }
            m_lastDir = dir;
            m_lastAxisAligned = axisAligned;
            do {
                Plot(static_cast<int>(x >> 16), y);
                x += inc;
            } while (++y < ys);
        }
    } else {
        // Flat: one pixel per column.
        if (!dx)
            return;
        int dir = LeftToRight;
        const bool swapped = x1 > x2;
        if (swapped) {
            std::swap(x1, x2);
            std::swap(y1, y2);
            dir = RightToLeft;
        }
        const Fixed inc = Ratio(y2 - y1, x2 - x1);
        Fixed y = Fixed(y1) * 1024;
        if ((m_lastDir ^ HorizontalMask) == dir) {
            if (swapped) {
                x2 += 32;
            } else {
                x1 -= 32;
                y -= inc >> 1;
            }
        }
        int x = (x1 + 32) >> 6, xs = (x2 + 32) >> 6;
        if (x != xs) {
            y += ((Fixed(x) * 64 + (inc > 0 ? 32 : 0) - x1) * inc) >> 6;
            Pixel first{x, static_cast<int>(y >> 16)};
            end = {xs - 1, static_cast<int>((y + Fixed(xs - x - 1) * inc) >> 16)};
            if (swapped)
                std::swap(first, end);
            const bool axisAligned = std::abs(inc) < (1 << 14);
            if (m_last.x >= 0) {
                if (first == m_last) {
                    if (swapped) {
                        --xs;
                    } else {
                        ++x;
                        y += inc;
                    }
                } else if (Gap(first, dir, axisAligned)) {
                    if (swapped) {
                        ++xs;
                    } else {
                        --x;
                        y -= inc;
                    }
                }
            }
            m_lastDir = dir;
            m_lastAxisAligned = axisAligned;
            do {
                Plot(x, static_cast<int>(y >> 16));
                y += inc;
            } while (++x < xs);
        }
    }
    m_last = end;
}


bool OldDrawThinPolyline(QImage& image, const QRegion* clip, QPointF offset, const QPointF* points, int count,
                      quint32 pixel)
{
    switch (image.format()) {
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32_Premultiplied: break;
    default: return false;
    }
    if (!points || count < 2 || points[0] == points[count - 1])
        return false;
    // Only whole pixels inside the image: segments cut at the image's edges
    // and points between pixels are left to the painter, which rounds them
    // its own way.
    const double right = image.width() - 1, bottom = image.height() - 1;
    std::vector<QPoint> corners(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        const QPointF at = points[i] + offset;
        if (at.x() < 0 || at.x() > right || at.y() < 0 || at.y() > bottom || at.x() != std::floor(at.x()) ||
            at.y() != std::floor(at.y()))
            return false;
        corners[static_cast<std::size_t>(i)] = QPoint(static_cast<int>(at.x()), static_cast<int>(at.y()));
    }
    Stroke stroke(image, clip, pixel);
    if (stroke.Empty())
        return true;
    QPoint from = corners.front();
    for (std::size_t i = 1; i < corners.size(); ++i) {
        stroke.Segment(from, corners[i]);
        from = corners[i];
    }
    return true;
}

} // namespace reference

struct SteppingCanvas {
    int width;
    int height;
    int trials;
    int maxStep;  // the longest step between two points along each axis
};

TEST(ThinPolylineStepping, SetsThePixelsOfTheRoutineThatDivided)
{
    std::mt19937 rng(20261215);
    auto uniform = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    const SteppingCanvas canvases[] = {
        {64, 48, 2000, 70},   // short segments, many turns, joins and clips
        {1920, 40, 60, 1920},   // chart-like: long flat runs
        {40, 1080, 60, 1080},   // long steep runs
        {4300, 24, 25, 4300},   // segments longer than the reciprocals cover
    };
    int drawn = 0, refused = 0;
    for (const SteppingCanvas& canvas : canvases) {
        for (int trial = 0; trial < canvas.trials; ++trial) {
            const int w = canvas.width, h = canvas.height;
            const int count = uniform(2, 12);
            std::vector<QPointF> points;
            QPointF at(uniform(0, w - 1), uniform(0, h - 1));
            for (int i = 0; i < count; ++i) {
                points.push_back(at);
                QPointF next;
                switch (uniform(0, 5)) {
                case 0: next = at; break;  // zero length
                case 1: next = at + QPointF(uniform(-1, 1), uniform(-1, 1)); break;  // a pixel away
                case 2: next = QPointF(at.x() + uniform(-2, 2), uniform(0, h - 1)); break;  // steep
                case 3: next = QPointF(uniform(0, w - 1), at.y() + uniform(-2, 2)); break;  // flat
                default:
                    next = at + QPointF(uniform(-canvas.maxStep, canvas.maxStep), uniform(-canvas.maxStep, canvas.maxStep));
                }
                next.setX(std::clamp(next.x(), 0.0, double(w - 1)));
                next.setY(std::clamp(next.y(), 0.0, double(h - 1)));
                at = next;
            }
            QPointF offset(0, 0);
            switch (uniform(0, 7)) {
            case 0: offset = QPointF(uniform(-3, 3), uniform(-3, 3)); break;  // may push points off the image
            case 1: offset = QPointF(0.5, 0); break;                          // between pixels
            case 2: points[std::size_t(uniform(0, count - 1))] += QPointF(0, 0.25); break;
            case 3: points[std::size_t(uniform(0, count - 1))].setX(w); break;  // just off the right edge
            default: break;
            }
            QRegion clip;
            const bool clipped = uniform(0, 2) == 0;
            if (clipped)
                for (int k = uniform(1, 3); k > 0; --k)
                    clip += QRect(uniform(-5, w - 1), uniform(-5, h - 1), uniform(1, w), uniform(1, h));
            const quint32 pixel = 0xffc81e28;
            const QImage::Format format = trial % 2 ? QImage::Format_RGB32 : QImage::Format_ARGB32_Premultiplied;
            QImage expected(w, h, format), actual(w, h, format);
            expected.fill(0xff204060);
            actual.fill(0xff204060);
            const bool old = reference::OldDrawThinPolyline(expected, clipped ? &clip : nullptr, offset, points.data(),
                                                            count, pixel);
            const bool now = DrawThinPolyline(actual, clipped ? &clip : nullptr, offset, points.data(), count, pixel);
            auto describe = [&] {
                std::string text = std::to_string(w) + "x" + std::to_string(h) + " offset " +
                                   std::to_string(offset.x()) + "," + std::to_string(offset.y()) +
                                   (clipped ? " clipped" : "") + ":";
                for (const QPointF& p : points)
                    text += " (" + std::to_string(p.x()) + "," + std::to_string(p.y()) + ")";
                return text;
            };
            ASSERT_EQ(old, now) << describe();
            ASSERT_TRUE(actual == expected) << describe();
            (now ? drawn : refused) += 1;
        }
    }
    // Both kinds of case came up often enough to mean something.
    EXPECT_GT(drawn, 1000);
    EXPECT_GT(refused, 300);
}

} // namespace
