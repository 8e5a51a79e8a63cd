#include "chart/SolidBatch.h"
#include "tests/platform/ui/UiTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

namespace {

constexpr int kW = 90, kH = 70;

// A memory context over a grey bitmap, under an origin and a clip.
struct BatchCanvas {
    CDC dc;
    CBitmap bitmap;
    CBitmap* old = nullptr;
    BatchCanvas()
    {
        dc.CreateCompatibleDC(nullptr);
        bitmap.CreateCompatibleBitmap(&dc, kW, kH);
        old = dc.SelectObject(&bitmap);
        dc.FillSolidRect(0, 0, kW, kH, RGB(90, 90, 90));
    }
    ~BatchCanvas() { dc.SelectObject(old); }
    std::vector<quint32> Pixels()
    {
        std::vector<quint32> pixels(kW * kH);
        bitmap.GetBitmapBits(kW * kH * 4, pixels.data());
        return pixels;
    }
};

// What a series batches (wicks and columns a pixel wide, dots, boxes, edges
// and rectangles turned round, partly or wholly outside, empty) lands
// exactly where one FillSolidRect per rectangle puts it, in order, under
// random origins and clips.
TEST(ChartSolidBatch, FlushPutsWhatFillSolidRectPutsOneByOne)
{
    std::mt19937 random(151226);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
    for (int round = 0; round < 300; ++round) {
        BatchCanvas one, batched;
        const int ox = pick(-8, 8), oy = pick(-8, 8);
        const int holes = pick(0, 3);
        std::vector<CRect> excluded;
        for (int k = 0; k < holes; ++k) {
            const int l = pick(-5, kW), t = pick(-5, kH);
            excluded.emplace_back(l, t, l + pick(1, 40), t + pick(1, 30));
        }
        for (BatchCanvas* c : {&one, &batched}) {
            c->dc.SetViewportOrg(ox, oy);
            for (const CRect& r : excluded)
                c->dc.ExcludeClipRect(&r);
        }
        CSolidBatch batch;
        const int count = pick(1, 120);
        for (int i = 0; i < count; ++i) {
            const COLORREF colour = RGB(pick(0, 255), pick(0, 255), pick(0, 255));
            int x = pick(-20, kW + 10), y = pick(-20, kH + 10), w = 0, h = 0;
            switch (pick(0, 4)) {
            case 0: w = 1, h = pick(0, 60); break;                     // a wick or a thin column
            case 1: w = 1, h = 1; break;                               // a dot
            case 2: w = pick(-30, 30), h = pick(-30, 30); break;       // any, turned round too
            case 3: w = pick(1, 200), h = 1; break;                    // a grid line's run
            default: x = pick(-3000, 3000), w = pick(0, 6000), h = pick(1, 3); break;  // far outside
            }
            one.dc.FillSolidRect(x, y, w, h, colour);
            batch.Fill(x, y, w, h, colour);
        }
        batch.Flush(&batched.dc);
        EXPECT_EQ(batched.dc.GetBkColor(), one.dc.GetBkColor()) << round;
        const std::vector<quint32> expected = one.Pixels(), got = batched.Pixels();
        int differ = 0;
        for (std::size_t k = 0; k < expected.size(); ++k)
            differ += (expected[k] & 0xFFFFFF) != (got[k] & 0xFFFFFF) ? 1 : 0;
        ASSERT_EQ(differ, 0) << "round " << round << " origin " << ox << "," << oy << " holes " << holes;
    }
}

} // namespace
