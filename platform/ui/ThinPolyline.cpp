#include "platform/ui/ThinPolyline.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <utility>
#include <vector>

namespace {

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

// ceil(2^46 / d) for the lengths of segments up to kReciprocals pixels: for
// |n| < 2^15, (|n| * that) >> 30 is n * 2^16 / d rounded towards zero exactly
// (the excess, |n| times less than d over 2^30, stays below 1/d), so a
// segment's step is a product instead of a division.
constexpr int kReciprocals = 4096;
constexpr auto kReciprocal = [] {
    std::array<std::uint64_t, kReciprocals + 1> table{};
    for (std::uint64_t d = 1; d <= kReciprocals; ++d)
        table[d] = ((std::uint64_t(1) << 46) + d - 1) / d;
    return table;
}();

// num / den in 16.16 for whole-pixel end points (multiples of 64), den > 0,
// rounded towards zero.
Fixed Ratio(int num, int den)
{
    const int n = num / 64, d = den / 64;
    const std::uint64_t magnitude = static_cast<std::uint64_t>(n < 0 ? -n : n);
    if (d > kReciprocals || magnitude >= (1u << 15))
        return Fixed(n) * 65536 / d;
    const Fixed q = static_cast<Fixed>((magnitude * kReciprocal[static_cast<std::size_t>(d)]) >> 30);
    return n < 0 ? -q : q;
}

// Runs at least this long are checked once as a whole: a chart's lines are
// mostly steps of a pixel or two, for which the one check costs as much.
constexpr int kOpenRun = 6;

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
    // Whether every pixel of the box (edges included) may be drawn on: then
    // a run of pixels in it is set without checking each.
    bool Open(int left, int top, int right, int bottom) const
    {
        const QRect box(QPoint(left, top), QPoint(right, bottom));
        if (!m_bounds.contains(box))
            return false;
        if (m_parts.empty())
            return true;
        for (const QRect& part : m_parts)
            if (part.contains(box))
                return true;
        return false;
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
            const int xFirst = static_cast<int>(x >> 16), xLast = static_cast<int>((x + Fixed(ys - y - 1) * inc) >> 16);
            if (ys - y >= kOpenRun && Open(std::min(xFirst, xLast), y, std::max(xFirst, xLast), ys - 1)) {
                quint32* row = m_bits + y * m_stride;
                do {
                    row[x >> 16] = m_pixel;
                    row += m_stride;
                    x += inc;
                } while (++y < ys);
            } else {
                do {
                    Plot(static_cast<int>(x >> 16), y);
                    x += inc;
                } while (++y < ys);
            }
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
            const int yFirst = static_cast<int>(y >> 16), yLast = static_cast<int>((y + Fixed(xs - x - 1) * inc) >> 16);
            if (xs - x >= kOpenRun && Open(x, std::min(yFirst, yLast), xs - 1, std::max(yFirst, yLast))) {
                do {
                    m_bits[(y >> 16) * m_stride + x] = m_pixel;
                    y += inc;
                } while (++x < xs);
            } else {
                do {
                    Plot(x, static_cast<int>(y >> 16));
                    y += inc;
                } while (++x < xs);
            }
        }
    }
    m_last = end;
}

} // namespace

bool DrawThinPolyline(QImage& image, const QRegion* clip, QPointF offset, const QPointF* points, int count,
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
    // its own way. Inside the image a coordinate is whole when it equals its
    // integer part.
    const double right = image.width() - 1, bottom = image.height() - 1;
    auto corner = [&](int i, QPoint* out) {
        const double x = points[i].x() + offset.x(), y = points[i].y() + offset.y();
        if (!(x >= 0 && x <= right && y >= 0 && y <= bottom))
            return false;
        const int ix = static_cast<int>(x), iy = static_cast<int>(y);
        *out = QPoint(ix, iy);
        return ix == x && iy == y;
    };
    QPoint at;
    for (int i = 0; i < count; ++i)
        if (!corner(i, &at))
            return false;
    Stroke stroke(image, clip, pixel);
    if (stroke.Empty())
        return true;
    QPoint from;
    corner(0, &from);
    for (int i = 1; i < count; ++i) {
        corner(i, &at);
        stroke.Segment(from, at);
        from = at;
    }
    return true;
}
