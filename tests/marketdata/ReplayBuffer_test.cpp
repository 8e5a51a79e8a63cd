// The recorded quotes a market replay holds for one contract: the day loaded,
// packed, released in order; a stopped buffer gives everything back.
#include "marketdata/ReplayBuffer.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/base/MappedMemory.h"
#include "tests/marketdata/QuoteFixtures.h"

namespace {

constexpr int kQuotes = 20000;

// A day of kQuotes quotes, one a second from morning, volume counting up from 1.
std::vector<DC_Quote> Day(std::int64_t morning)
{
    std::vector<DC_Quote> day(kQuotes);
    for (int i = 0; i < kQuotes; ++i) {
        day[i].TradingDay = 20181203;
        day[i].UpdateTime = morning + i;
        day[i].Volume = i + 1;
    }
    return day;
}

TEST(ReplayBufferTest, HoldsTheDayPackedAndReleasesItInOrder)
{
    QuoteMarket market;
    const DC_Contract contract = market.Contract("1901");
    CReplayBuffer buffer(nullptr, contract);
    const std::int64_t morning = At(2018, 12, 3, 9, 0, 0);
    const std::int64_t now = At(2018, 12, 10, 10, 0, 0);
    buffer.Append(Day(morning), morning);
    EXPECT_EQ(buffer.Size(), static_cast<std::size_t>(kQuotes));
    EXPECT_LT(buffer.HeldBytes(), kQuotes * sizeof(DC_Quote) / 4) << "the day is held unpacked";

    CReplayBuffer::Release out;
    buffer.TakeDue(morning + 15000, 0, 1, now, &out);
    ASSERT_EQ(out.Due.size(), 15001u);
    for (std::size_t i = 0; i < out.Due.size(); ++i)
        ASSERT_EQ(out.Due[i].Volume, static_cast<int>(1 + i)) << i;
    EXPECT_LE(buffer.HeldBytes(), kQuotes * sizeof(DC_Quote) / 4) << "the clock's unpacked piece is more than a piece";

    // What is still to come comes in order.
    out = CReplayBuffer::Release();
    buffer.TakeDue(morning + kQuotes, 0, 1, now, &out);
    ASSERT_EQ(out.Due.size(), static_cast<std::size_t>(kQuotes - 15001));
    for (std::size_t i = 0; i < out.Due.size(); ++i)
        ASSERT_EQ(out.Due[i].Volume, static_cast<int>(15002 + i)) << i;
}

// What a buffer holds goes back to the system when it stops (its packed day
// and the piece unpacked for the clock), and a stopped buffer holds and
// releases nothing more, whatever is appended after.
TEST(ReplayBufferTest, GivesItsPagesBackAtTheStopAndAStoppedBufferTakesNoMore)
{
    QuoteMarket market;
    const DC_Contract contract = market.Contract("1901");
    const std::int64_t morning = At(2018, 12, 3, 9, 0, 0);
    const std::int64_t now = At(2018, 12, 10, 10, 0, 0);
    const std::vector<DC_Quote> day = Day(morning);
    const std::size_t before = MappedPagesInUse();
    CReplayBuffer buffer(nullptr, contract);
    buffer.Append(day, morning);

    CReplayBuffer::Release out;
    buffer.TakeDue(morning + 15000, 0, 1, now, &out);
    EXPECT_EQ(out.Due.size(), 15001u);
    out = CReplayBuffer::Release();  // the released copies, on pages of their own, go with it
    EXPECT_GT(MappedPagesInUse(), before) << "the clock's piece is unpacked on pages of its own";

    buffer.Stop();
    EXPECT_EQ(MappedPagesInUse(), before);
    EXPECT_EQ(buffer.HeldBytes(), 0u);
    buffer.Append(day, morning);
    EXPECT_EQ(buffer.Size(), 0u);
    EXPECT_EQ(MappedPagesInUse(), before);
    out = CReplayBuffer::Release();
    buffer.TakeDue(morning + kQuotes, 0, 1, now, &out);
    EXPECT_TRUE(out.Due.empty());
}

}  // namespace
