/*
 * Checks the open/close and buyer/seller tick classifiers against tables of cases. Each case
 * builds a tick one second after a fixed predecessor, with its own last, bid and ask and with
 * interest and volume moved by set amounts. The mark's text and side are then compared, where side
 * 1 goes with buyer marks, side 2 with seller marks and side 0 with neither.
 */
#include "glancer/TickClassify.h"
#include "tests/glancer/GlancerFixtures.h"

#include <gtest/gtest.h>

namespace {

using glancertest::Tick;

// The predecessor: bid 3520, ask 3522 (mid 3521), interest 1000, volume 5000.
DC_TraceData Before()
{
    return Tick(100, 3521, 3520, 3522, 4, 1000, 5000);
}

// The deltas are added to the predecessor's totals, so 5 and 5 mean interest 1005 and volume 5005.
struct Case {
    const char* name;
    double last, bid, ask;
    long long dInterest, dVolume;
    const char* text;
    int side;
};

// With the mid unchanged, interest moving by the whole volume gives 双开 or 双平 whatever the price,
// so +5 of 5 at the ask is still 双开, with side 1. Otherwise the last price against the mid picks
// buyer or seller, and the interest change picks open, swap or close. When the mid moves, its
// direction decides the side.
TEST(TickClassify, OpenCloseTable)
{
    const Case cases[] = {
        // mid unchanged
        {"both open", 3521, 3520, 3522, 5, 5, "双开", 0},
        {"both close", 3521, 3520, 3522, -5, 5, "双平", 0},
        {"both open keeps the side", 3522, 3520, 3522, 5, 5, "双开", 1},
        {"seller opens", 3520.5, 3520, 3522, 2, 6, "空开", 2},
        {"seller swaps", 3520, 3520, 3522, 0, 6, "空换", 2},
        {"seller closes longs", 3520, 3520, 3522, -2, 6, "多平", 2},
        {"buyer opens", 3522, 3520, 3522, 2, 6, "多开", 1},
        {"buyer swaps", 3522, 3520, 3522, 0, 6, "多换", 1},
        {"buyer closes shorts", 3522, 3520, 3522, -2, 6, "空平", 1},
        {"at the mid, interest falls", 3521, 3520, 3522, -3, 5, "双平", 0},
        {"at the mid, interest flat", 3521, 3520, 3522, 0, 5, "双换", 0},
        {"at the mid, nothing moved", 3521, 3520, 3522, 0, 0, "双开", 0},
        {"at the mid, interest rises", 3521, 3520, 3522, 3, 5, "双开", 0},
        // mid moved
        {"mid up, opening", 3523, 3522, 3524, 4, 10, "多开", 1},
        {"mid up, closing", 3523, 3522, 3524, -4, 10, "空平", 1},
        {"mid up, interest flat", 3523, 3522, 3524, 0, 10, "多换", 1},
        {"mid down, opening", 3519, 3518, 3520, 4, 10, "空开", 2},
        {"mid down, closing", 3519, 3518, 3520, -4, 10, "多平", 2},
        {"mid down, interest flat", 3519, 3518, 3520, 0, 10, "空换", 2},
    };
    for (const Case& c : cases) {
        DC_TraceData p = Before();
        DC_TraceData t = Tick(101, c.last, c.bid, c.ask, 6, p.OpenInterest + c.dInterest, p.Volume + c.dVolume);
        TickMark m = DeriveOpenClose(p, t);
        EXPECT_STREQ(m.Text, c.text) << c.name;
        EXPECT_EQ(m.Side, c.side) << c.name;
    }
}

// A moved mid decides ahead of the last price. A mid that rises to 3522 with the trade at 3520 is
// still B, and a trade at the unchanged mid has no text.
TEST(TickClassify, BuySellTable)
{
    const Case cases[] = {
        {"below the mid", 3520, 3520, 3522, 0, 0, "S", 2},
        {"above the mid", 3522, 3520, 3522, 0, 0, "B", 1},
        {"at the mid", 3521, 3520, 3522, 0, 0, "", 0},
        {"mid rose", 3520, 3521, 3523, 0, 0, "B", 1},
        {"mid fell", 3522, 3519, 3521, 0, 0, "S", 2},
    };
    for (const Case& c : cases) {
        DC_TraceData p = Before();
        DC_TraceData t = Tick(101, c.last, c.bid, c.ask, 6, p.OpenInterest, p.Volume);
        TickMark m = DeriveBuySell(p, t);
        EXPECT_STREQ(m.Text, c.text) << c.name;
        EXPECT_EQ(m.Side, c.side) << c.name;
    }
}

} // namespace
