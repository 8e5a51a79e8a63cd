/*
 * Checks the pure helpers behind the panel's ladder: the field id for a y coordinate, depth sums
 * for cumulative display, colour lightening, and the level-one bid and ask colours. Mode 0 colours
 * against settlement; mode 1 colours by the last price move and keeps that move in a Level1Memory
 * that the caller holds between calls.
 */
#include "glancer/GlancerSettings.h"
#include "glancer/LadderMath.h"
#include "tests/glancer/GlancerFixtures.h"

#include <gtest/gtest.h>

namespace {

TEST(LadderMath, RowFieldOfOneLevelLadder)
{
    // Ladder from 33 to 99: middle 66.
    EXPECT_EQ(LadderRowField(33, 33, 99, false), 34);
    // Up to and including the middle y 66 the row is the ask, field 34; below it is the bid, field
    // 24.
    EXPECT_EQ(LadderRowField(66, 33, 99, false), 34);
    EXPECT_EQ(LadderRowField(67, 33, 99, false), 24);
    EXPECT_EQ(LadderRowField(98, 33, 99, false), 24);
}

TEST(LadderMath, RowFieldOfFiveLevelLadder)
{
    // Ten rows of 22 pixels from 33 to 253.
    const int expected[10] = {38, 37, 36, 35, 34, 24, 25, 26, 27, 28};
    // Rows run top to bottom from ask level 5 to 1 (fields 38..34), then bid level 1 to 5
    // (24..28); each row's first and last pixels map to it.
    for (int row = 0; row < 10; ++row) {
        EXPECT_EQ(LadderRowField(33 + row * 22, 33, 253, true), expected[row]) << row;
        EXPECT_EQ(LadderRowField(33 + row * 22 + 21, 33, 253, true), expected[row]) << row;
    }
    // y 253 is one past the tenth row and gives 24, not 28.
    EXPECT_EQ(LadderRowField(253, 33, 253, true), 24) << "bottom edge";
    // A ladder of zero height gives 34.
    EXPECT_EQ(LadderRowField(40, 40, 40, true), 34) << "a ladder without height";
}

TEST(LadderMath, CumulativeDepth)
{
    DC_Quote q = glancertest::RebarQuote().Quote;
    // Asks 3521..3525 with 158, 690, 942, 311, 1580; rows 0..4 are levels 5..1.
    EXPECT_EQ(CumulativeDepth(q, 4), 158);
    EXPECT_EQ(CumulativeDepth(q, 3), 158 + 690);
    EXPECT_EQ(CumulativeDepth(q, 0), 158 + 690 + 942 + 311 + 1580);
    // Bids 3520..3516 with 412, 865, 530, 1204, 377; rows 5..9 are levels 1..5.
    EXPECT_EQ(CumulativeDepth(q, 5), 412);
    EXPECT_EQ(CumulativeDepth(q, 9), 412 + 865 + 530 + 1204 + 377);

    // A bid level at price 0 counts only for bid rows whose own price is 0.
    q.BidPrice[4] = 0;
    EXPECT_EQ(CumulativeDepth(q, 8), 412 + 865 + 530 + 1204);
    EXPECT_EQ(CumulativeDepth(q, 9), 412 + 865 + 530 + 1204 + 377);
    // An ask level at price 0 never counts.
    q.AskPrice[0] = 0;
    // A zero-priced ask level is left out of every sum, so row 4 drops to 0 and row 3 keeps only
    // its own 690.
    EXPECT_EQ(CumulativeDepth(q, 4), 0);
    EXPECT_EQ(CumulativeDepth(q, 3), 690);
}

TEST(LadderMath, LightenColor)
{
    EXPECT_EQ(LightenColor(RGB(0, 0, 0), 50), RGB(50, 50, 50));
    // Each channel moves towards 255 by amount/255 of the gap: 100 becomes (50*255 + 100*205)/255
    // = 130 in integer division, and 255 stays 255.
    EXPECT_EQ(LightenColor(RGB(100, 200, 255), 50), RGB((50 * 255 + 100 * 205) / 255, (50 * 255 + 200 * 205) / 255, 255));
    // An amount of 255 gives white.
    EXPECT_EQ(LightenColor(RGB(10, 20, 30), 255), RGB(255, 255, 255));
}

class Level1ColoursTest : public ::testing::Test {
protected:
    // Resetting the style makes the colours compare against the defaults; each test gets a fresh
    // memory.
    void SetUp() override { ResetGlancerStyle(); }
    const GlancerStyle& s = GetGlancerStyle();
    Level1Memory memory;
    DC_Quote q = glancertest::RebarQuote().Quote;  // ask 3521, bid 3520, settlement 3498
};

TEST_F(Level1ColoursTest, ModeZeroAgainstSettlement)
{
    Level1Colours c = ComputeLevel1Colours(q, 0, memory);
    EXPECT_EQ(c.Ask, s.UpColor);
    EXPECT_EQ(c.Bid, s.UpColor);
    // 3498.00005f is stored as exactly 3498 in a float, so the ask equals settlement and takes the
    // text colour.
    q.AskPrice[0] = 3498.00005f;
    q.BidPrice[0] = 3490;
    c = ComputeLevel1Colours(q, 0, memory);
    EXPECT_EQ(c.Ask, s.TextColor);
    EXPECT_EQ(c.Bid, s.DownColor);
}

TEST_F(Level1ColoursTest, ModeOneFollowsTheLastMoveAndKeepsIt)
{
    Level1Colours c = ComputeLevel1Colours(q, 1, memory);
    // With an empty memory the first call gives the ask the down colour and the bid the up colour.
    EXPECT_EQ(c.Ask, s.DownColor) << "first paint: ask in the down colour";
    EXPECT_EQ(c.Bid, s.UpColor);
    q.AskPrice[0] = 3522;
    q.BidPrice[0] = 3519;
    // The ask rose from 3521 to 3522 and the bid fell from 3520 to 3519.
    c = ComputeLevel1Colours(q, 1, memory);
    EXPECT_EQ(c.Ask, s.UpColor);
    EXPECT_EQ(c.Bid, s.DownColor);
    // Unchanged prices keep the colours of the last move, which the memory holds through the
    // stored prices.
    c = ComputeLevel1Colours(q, 1, memory);
    EXPECT_EQ(c.Ask, s.UpColor) << "unchanged ask keeps the colour of its last move";
    EXPECT_EQ(c.Bid, s.DownColor);
    EXPECT_DOUBLE_EQ(memory.Ask, 3522);
    EXPECT_DOUBLE_EQ(memory.Bid, 3519);
}

} // namespace
