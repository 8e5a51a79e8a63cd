// Under a paint, what a context may draw on is the update region and its own
// clip together, however often the own clip changes, is saved and restored
// or comes back as an equal region of another object: checked against the
// two regions intersected here, point by point and by the pixels filled.
#include "platform/ui/Dc.h"
#include "platform/ui/Wnd.h"
#include "tests/platform/ui/UiTestSupport.h"

#include <QImage>
#include <QRegion>

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

constexpr int kClipWidth = 120, kClipHeight = 90;

COLORREF StepColour(int step)
{
    return RGB(40 + step * 7 % 200, 250 - step * 13 % 200, 30 + step * 29 % 220);
}

class ClipWindow : public CWnd {
public:
    unsigned seed = 1;
    QRegion update = QRegion(0, 0, kClipWidth, kClipHeight);  // the first paint's: all of it
    bool first = true;
    int steps = 0;
    int wrongPoints = 0;
    // What each pixel should show: the colour of the last fill that reached it.
    std::vector<COLORREF> expected = std::vector<COLORREF>(kClipWidth * kClipHeight, RGB(0, 0, 0));
    bool painted = false;

protected:
    void OnPaint() override
    {
        CPaintDC dc(this);
        if (first)
            dc.FillSolidRect(0, 0, kClipWidth, kClipHeight, RGB(0, 0, 0));
        first = false;
        std::mt19937 random(seed);
        auto coordinate = [&](int most) { return static_cast<int>(random() % static_cast<unsigned>(most + 1)); };
        auto box = [&] {
            const int l = coordinate(kClipWidth), t = coordinate(kClipHeight);
            return QRect(QPoint(l, t), QPoint(l + coordinate(60), t + coordinate(40)));
        };
        const QRegion all(0, 0, kClipWidth, kClipHeight);
        QRegion own = all;  // the context's own clip, as this test works it out
        std::vector<QRegion> saved;
        for (int step = 0; step < 60; ++step) {
            switch (random() % 6) {
            case 0: {
                const QRect r = box();
                dc.IntersectClipRect(r.left(), r.top(), r.left() + r.width(), r.top() + r.height());
                own &= QRegion(r);
                break;
            }
            case 1: {
                const QRect r = box();
                dc.ExcludeClipRect(r.left(), r.top(), r.left() + r.width(), r.top() + r.height());
                own -= QRegion(r);
                break;
            }
            case 2:
                dc.SaveDC();
                saved.push_back(own);
                break;
            case 3:
                if (!saved.empty()) {
                    dc.RestoreDC(-1);
                    own = saved.back();
                    saved.pop_back();
                }
                break;
            case 4:
                dc.SelectClipRgn(nullptr);
                own = all;
                break;
            default: {
                // A new region object equal to, or differing by a pixel from, a rectangle.
                const QRect r = box();
                const int grow = static_cast<int>(random() % 2);
                CRgn region;
                region.CreateRectRgn(r.left(), r.top(), r.left() + r.width() + grow, r.top() + r.height());
                dc.SelectClipRgn(&region);
                own = QRegion(r.adjusted(0, 0, grow, 0));
                break;
            }
            }
            const QRegion where = update & own;
            for (int y = 0; y < kClipHeight; y += 3)
                for (int x = 0; x < kClipWidth; x += 3)
                    wrongPoints += (dc.PtVisible(x, y) != FALSE) != where.contains(QPoint(x, y)) ? 1 : 0;
            dc.FillSolidRect(0, 0, kClipWidth, kClipHeight, StepColour(step));
            for (int y = 0; y < kClipHeight; ++y)
                for (int x = 0; x < kClipWidth; ++x)
                    if (where.contains(QPoint(x, y)))
                        expected[static_cast<std::size_t>(y * kClipWidth + x)] = StepColour(step);
            ++steps;
        }
        painted = true;
    }
    BOOL OnEraseBkgnd(CDC*) override { return TRUE; }
};

} // namespace

TEST(PaintClip, TheUpdateRegionAndTheOwnClipTogetherOverRandomClipChanges)
{
    ClipWindow w;
    ASSERT_TRUE(w.CreateEx(0, nullptr, "clip", WS_POPUP | WS_VISIBLE, CRect(30, 30, 30 + kClipWidth, 30 + kClipHeight),
                           nullptr, 0));
    ASSERT_TRUE(uitest::PumpUntil([&] { return w.painted; }));
    for (unsigned seed = 1; seed <= 6; ++seed) {
        // An update region of several rectangles, as a cursor move asks for.
        std::mt19937 random(seed * 7919);
        QRegion update;
        CRgn asked;
        asked.CreateRectRgn(0, 0, 0, 0);
        for (int i = 0; i < 5; ++i) {
            const int l = static_cast<int>(random() % 100), t = static_cast<int>(random() % 70);
            const QRect r(l, t, 3 + static_cast<int>(random() % 50), 1 + static_cast<int>(random() % 30));
            update |= r;
            CRgn one;
            one.CreateRectRgn(r.left(), r.top(), r.left() + r.width(), r.top() + r.height());
            asked.CombineRgn(&asked, &one, RGN_OR);
        }
        w.seed = seed;
        w.update = update & QRegion(0, 0, kClipWidth, kClipHeight);
        w.painted = false;
        w.RedrawWindow(nullptr, &asked, RDW_INVALIDATE);
        ASSERT_TRUE(uitest::PumpUntil([&] { return w.painted; }));
        EXPECT_EQ(w.wrongPoints, 0) << "seed " << seed;
        const QImage screen = uitest::OnScreen(&w);
        ASSERT_FALSE(screen.isNull());
        int wrongPixels = 0;
        for (int y = 0; y < kClipHeight; ++y)
            for (int x = 0; x < kClipWidth; ++x) {
                const QRgb c = screen.pixel(x, y);
                wrongPixels += RGB(qRed(c), qGreen(c), qBlue(c)) !=
                                       w.expected[static_cast<std::size_t>(y * kClipWidth + x)]
                                   ? 1
                                   : 0;
            }
        EXPECT_EQ(wrongPixels, 0) << "seed " << seed;
    }
}
