// Thin solid lines drawn through Graphics::DrawLines go straight into the
// pixels; they must set exactly the pixels the painter sets for the same
// polyline, under the context's origin and clip, on the image's edges and
// wherever the line turns, and lines the fast way leaves out still come out
// as the painter draws them.
#include "platform/ui/Dc.h"
#include "platform/ui/Gdiplus.h"
#include "platform/ui/ThinPolyline.h"
#include "tests/platform/ui/UiTestSupport.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int kW = 64;
constexpr int kH = 48;
const QColor kLine(200, 30, 40);

struct Gdip {
    ULONG_PTR token = 0;
    Gdip()
    {
        Gdiplus::GdiplusStartupInput input;
        Gdiplus::GdiplusStartup(&token, &input, nullptr);
    }
    ~Gdip() { Gdiplus::GdiplusShutdown(token); }
};

struct LineSetup {
    const char* name;
    QPoint origin;                 // the context's viewport origin
    std::vector<QRect> excluded;   // rectangles left out of the clip
    QRect kept;                    // the clip rectangle, empty for none
};

// The polyline through the context, returned as the bitmap's pixels.
QImage ThroughContext(const LineSetup& setup, const std::vector<Gdiplus::Point>& points)
{
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    CBitmap bitmap;
    bitmap.CreateCompatibleBitmap(&dc, kW, kH);
    CBitmap* old = dc.SelectObject(&bitmap);
    dc.FillSolidRect(0, 0, kW, kH, RGB(255, 255, 255));
    dc.SetViewportOrg(setup.origin.x(), setup.origin.y());
    if (!setup.kept.isEmpty())
        dc.IntersectClipRect(setup.kept.left() - setup.origin.x(), setup.kept.top() - setup.origin.y(),
                             setup.kept.right() + 1 - setup.origin.x(), setup.kept.bottom() + 1 - setup.origin.y());
    for (const QRect& r : setup.excluded)
        dc.ExcludeClipRect(r.left() - setup.origin.x(), r.top() - setup.origin.y(), r.right() + 1 - setup.origin.x(),
                           r.bottom() + 1 - setup.origin.y());
    {
        Gdiplus::Graphics g(dc.GetSafeHdc());
        g.SetSmoothingMode(Gdiplus::SmoothingModeNone);
        Gdiplus::Pen pen(Gdiplus::Color(255, static_cast<BYTE>(kLine.red()), static_cast<BYTE>(kLine.green()),
                                        static_cast<BYTE>(kLine.blue())),
                         1);
        g.DrawLines(&pen, points.data(), static_cast<Gdiplus::INT>(points.size()));
    }
    QImage out(kW, kH, QImage::Format_RGB32);
    dc.SetViewportOrg(0, 0);
    dc.SelectClipRgn(nullptr);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            COLORREF c = dc.GetPixel(x, y);
            out.setPixel(x, y, qRgb(GetRValue(c), GetGValue(c), GetBValue(c)));
        }
    dc.SelectObject(old);
    return out;
}

// The same polyline through a plain painter.
QImage ThroughPainter(const LineSetup& setup, const std::vector<Gdiplus::Point>& points)
{
    QImage image(kW, kH, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    QRegion clip = setup.kept.isEmpty() ? QRegion(image.rect()) : QRegion(setup.kept);
    for (const QRect& r : setup.excluded)
        clip -= r;
    p.setClipRegion(clip);
    p.translate(setup.origin);
    QPen pen(kLine, 1);
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::MiterJoin);
    p.setPen(pen);
    QPolygonF poly;
    for (const Gdiplus::Point& pt : points)
        poly << QPointF(pt.X, pt.Y);
    p.drawPolyline(poly);
    return image;
}

// The same polyline written straight into an image's pixels.
QImage Straight(const LineSetup& setup, const std::vector<Gdiplus::Point>& points, bool* drawn)
{
    QImage image(kW, kH, QImage::Format_RGB32);
    image.fill(Qt::white);
    QRegion clip = setup.kept.isEmpty() ? QRegion(image.rect()) : QRegion(setup.kept);
    for (const QRect& r : setup.excluded)
        clip -= r;
    std::vector<QPointF> poly;
    for (const Gdiplus::Point& pt : points)
        poly.emplace_back(pt.X, pt.Y);
    *drawn = DrawThinPolyline(image, &clip, QPointF(setup.origin), poly.data(), static_cast<int>(poly.size()),
                              kLine.rgba());
    return image;
}

std::string Describe(const std::vector<Gdiplus::Point>& points)
{
    std::string s;
    for (const Gdiplus::Point& p : points)
        s += "(" + std::to_string(p.X) + "," + std::to_string(p.Y) + ")";
    return s;
}

int Differing(const QImage& a, const QImage& b)
{
    int n = 0;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            n += a.pixel(x, y) != b.pixel(x, y) ? 1 : 0;
    return n;
}

} // namespace

TEST(ThinLines, SetTheSamePixelsAsThePainter)
{
    Gdip gdip;
    const LineSetup setups[] = {
        {"plain", {0, 0}, {}, {}},
        {"origin", {5, -3}, {}, {}},
        {"clip rectangle", {0, 0}, {}, QRect(6, 4, 40, 30)},
        {"clip of many rectangles", {2, 1}, {QRect(10, 0, 6, kH), QRect(0, 20, kW, 3)}, {}},
    };
    // Hand-picked turns: straight back, diagonal jumps between straight
    // runs, repeated points, one-pixel steps, lines leaving the image.
    std::vector<std::vector<Gdiplus::Point>> lines = {
        {{2, 2}, {30, 2}, {2, 3}},
        {{5, 5}, {5, 30}, {6, 5}, {6, 30}},
        {{3, 10}, {10, 10}, {11, 11}, {20, 11}, {20, 20}, {21, 21}, {21, 30}},
        {{40, 40}, {10, 5}, {10, 5}, {45, 7}, {44, 30}},
        {{-20, 10}, {30, 60}, {70, -5}, {20, 20}},
        {{1, 1}, {2, 2}, {3, 1}, {4, 2}, {5, 1}, {6, 2}},
        {{30, 30}, {29, 10}, {28, 30}, {27, 10}, {5, 11}},
        {{60, 2}, {1, 40}, {63, 47}, {0, 0}, {10, 1}},
    };
    // Chart-like lines: many points a pixel or less apart, and random ones.
    std::mt19937 random(20251214);
    for (int k = 0; k < 4; ++k) {
        std::vector<Gdiplus::Point> chart;
        int y = 24;
        for (int i = 0; i < 150; ++i) {
            // The first two stay inside the image, the others leave it.
            const int margin = k < 2 ? 0 : 4;
            y = std::clamp(y + static_cast<int>(random() % 9) - 4, -margin, kH - 1 + margin);
            chart.push_back({std::min(i * (k + 1) / 3 - margin / 2, kW - 1 + margin), y});
        }
        lines.push_back(chart);
    }
    for (int k = 0; k < 60; ++k) {
        std::vector<Gdiplus::Point> any;
        const int n = 2 + static_cast<int>(random() % 8);
        for (int i = 0; i < n; ++i)
            if (k % 2)
                any.push_back({static_cast<Gdiplus::INT>(random() % 90) - 13,
                               static_cast<Gdiplus::INT>(random() % 70) - 11});
            else
                any.push_back({static_cast<Gdiplus::INT>(random() % kW), static_cast<Gdiplus::INT>(random() % kH)});
        if (any.front().X == any.back().X && any.front().Y == any.back().Y)
            any.back().X += 1;
        lines.push_back(any);
    }
    for (const LineSetup& setup : setups)
        for (const auto& line : lines) {
            const QImage painted = ThroughPainter(setup, line);
            bool drawn = false;
            const QImage straight = Straight(setup, line, &drawn);
            if (drawn) {
                EXPECT_EQ(Differing(straight, painted), 0) << setup.name << " " << Describe(line);
            }
            // Lines leaving the image are left to the painter.
            const bool inside = std::all_of(line.begin(), line.end(), [&](const Gdiplus::Point& p) {
                return QRect(0, 0, kW, kH).contains(p.X + setup.origin.x(), p.Y + setup.origin.y());
            });
            EXPECT_EQ(drawn, inside) << setup.name << " " << Describe(line);
            EXPECT_EQ(Differing(ThroughContext(setup, line), painted), 0) << setup.name << " " << Describe(line);
        }
}

// A closed polyline (the last point is the first) is drawn by the painter
// with the joins of a closed figure; it still comes out the same.
TEST(ThinLines, ClosedPolylineMatchesThePainterToo)
{
    Gdip gdip;
    const LineSetup plain{"plain", {0, 0}, {}, {}};
    const std::vector<Gdiplus::Point> closed = {{5, 5}, {40, 8}, {20, 30}, {5, 5}};
    EXPECT_EQ(Differing(ThroughContext(plain, closed), ThroughPainter(plain, closed)), 0);
}

// Long segments at exact fractional slopes (3 pixels over 384, and the like):
// the pixel rows change exactly where the slope reaches a whole pixel, as
// the painter has them, with no kink anywhere along the run. Flat and steep,
// both directions, and joined to a second long segment.
TEST(ThinLines, LongSegmentsAtExactSlopesMatchThePainter)
{
    struct Canvas {
        int width;
        int height;
        bool steep;
    };
    const QColor line(200, 30, 40);
    auto painted = [&](const Canvas& c, const std::vector<QPointF>& points) {
        QImage image(c.width, c.height, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter p(&image);
        QPen pen(line, 1);
        pen.setCapStyle(Qt::FlatCap);
        pen.setJoinStyle(Qt::MiterJoin);
        p.setPen(pen);
        p.drawPolyline(points.data(), static_cast<int>(points.size()));
        return image;
    };
    auto straight = [&](const Canvas& c, const std::vector<QPointF>& points) {
        QImage image(c.width, c.height, QImage::Format_RGB32);
        image.fill(Qt::white);
        EXPECT_TRUE(DrawThinPolyline(image, nullptr, QPointF(0, 0), points.data(), static_cast<int>(points.size()),
                                     line.rgba()));
        return image;
    };
    const int runs[] = {384, 640, 768, 1152, 2048, 3072, 4096};
    const int rises[] = {1, 3, 5, 7, 24, 40};
    int cases = 0;
    for (const bool steep : {false, true})
        for (const int run : runs)
            for (const int rise : rises)
                for (const int sign : {1, -1}) {
                    const int length = 2 + run + run / 3 + 2;
                    const Canvas c = steep ? Canvas{100, length, true} : Canvas{length, 100, false};
                    // Along the long axis from near one end; across it from
                    // the middle, rising or falling.
                    const int across = (c.steep ? c.width : c.height) / 2;
                    auto at = [&](int along, int off) {
                        return c.steep ? QPointF(across + off, along) : QPointF(along, across + off);
                    };
                    std::vector<std::vector<QPointF>> lines = {
                        {at(2, 0), at(2 + run, sign * rise)},
                        {at(2 + run, sign * rise), at(2, 0)},
                    };
                    lines.push_back({at(2, 0), at(2 + run, sign * rise), at(2 + run + run / 3, 0)});
                    for (const auto& points : lines) {
                        const QImage expected = painted(c, points);
                        const QImage actual = straight(c, points);
                        ++cases;
                        if (actual == expected)
                            continue;
                        int differ = 0, first = -1;
                        for (int y = 0; y < c.height; ++y)
                            for (int x = 0; x < c.width; ++x)
                                if (expected.pixel(x, y) != actual.pixel(x, y)) {
                                    ++differ;
                                    if (first < 0)
                                        first = c.steep ? y : x;
                                }
                        EXPECT_EQ(differ, 0) << (c.steep ? "steep " : "flat ") << sign * rise << " over " << run
                                             << " in " << points.size() - 1 << " segments, first at " << first;
                    }
                }
    EXPECT_EQ(cases, 2 * 7 * 6 * 2 * 3);
}
