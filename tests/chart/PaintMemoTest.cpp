#include "chart/PaintMemo.h"
#include "common/draw/DrawHelpers.h"
#include "tests/platform/ui/UiTestSupport.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

constexpr int kMemoWidth = 120, kMemoHeight = 40;

struct MemoCanvas {
    CDC dc;
    CBitmap bitmap;
    CBitmap* old = nullptr;
    MemoCanvas()
    {
        dc.CreateCompatibleDC(nullptr);
        bitmap.CreateCompatibleBitmap(&dc, kMemoWidth, kMemoHeight);
        old = dc.SelectObject(&bitmap);
    }
    ~MemoCanvas() { dc.SelectObject(old); }
    std::vector<DWORD> Pixels() const
    {
        std::vector<DWORD> pixels(kMemoWidth * kMemoHeight);
        bitmap.GetBitmapBits(kMemoWidth * kMemoHeight * 4, pixels.data());
        return pixels;
    }
};

// Backgrounds of a few kinds: plain, striped, noisy; seed picks one.
void PaintBackground(CDC& dc, unsigned seed)
{
    std::mt19937 random(seed);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
    dc.FillSolidRect(0, 0, kMemoWidth, kMemoHeight, RGB(pick(0, 255), pick(0, 255), pick(0, 255)));
    const int kind = pick(0, 2);
    for (int k = 0; kind > 0 && k < (kind == 1 ? 8 : 300); ++k)
        dc.FillSolidRect(pick(-5, kMemoWidth), pick(-5, kMemoHeight), kind == 1 ? pick(1, 60) : 1, kind == 1 ? pick(1, 20) : 1,
                         RGB(pick(0, 255), pick(0, 255), pick(0, 255)));
}

// A translucent anti-aliased rounded box put back by the memo comes out
// pixel for pixel as drawing it does, through a run of paints where the
// pixels beneath, the box's place, the key, the origin and the clip change
// or stay; and where nothing changed it is put back, not drawn.
TEST(ChartPaintMemo, PutBackIsWhatDrawingSets)
{
    std::mt19937 random(1512);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
    CPaintMemo memo;
    MemoCanvas drawn, memoed;
    unsigned background = 7;
    CRect shape(10, 8, 100, 20);
    std::uint64_t key = 150;
    int clipped = 0, origin = 0;
    int draws = 0, paints = 0;
    for (int round = 0; round < 400; ++round) {
        switch (pick(0, 9)) {
        case 0: background = static_cast<unsigned>(pick(1, 1000000)); break;
        case 1: shape.OffsetRect(pick(-3, 3), pick(-2, 2)); break;
        case 2: shape.right = shape.left + pick(3, 130); break;  // sometimes past the edge
        case 3: key = key == 150 ? 255 : 150; break;
        case 4: clipped = pick(0, 2); break;
        case 5: origin = pick(-3, 3); break;
        default: break;  // the same paint again
        }
        const int alpha = static_cast<int>(key);
        auto draw = [&](CDC* dc) {
            ++draws;
            DrawRoundRectAA(dc, shape.left, shape.top, shape.Width(), shape.Height(), 3, RGB(220, 200, 0), 1,
                            RGB(220, 200, 0), TRUE, alpha);
        };
        for (MemoCanvas* c : {&drawn, &memoed}) {
            c->dc.SetViewportOrg(0, 0);
            c->dc.SelectClipRgn(nullptr);
            PaintBackground(c->dc, background);
            c->dc.SetViewportOrg(origin, origin);
            if (clipped == 1)
                c->dc.IntersectClipRect(0, 0, 60, kMemoHeight);
            if (clipped == 2)
                c->dc.ExcludeClipRect(30, 0, 40, kMemoHeight);
        }
        draw(&drawn.dc);
        CRect reach = shape;
        reach.InflateRect(2, 2);
        memo.Draw(&memoed.dc, reach, key, draw);
        ++paints;
        ASSERT_EQ(memoed.Pixels(), drawn.Pixels()) << "round " << round;
    }
    // Each paint drew once on the plain canvas; the memo drew on far fewer.
    EXPECT_LT(draws - paints, paints * 2 / 3);
}

} // namespace
