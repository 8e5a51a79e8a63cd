/*
 * Tests ParseTickFile, which turns a day's comma-separated tick text into quote records, and
 * OrderSubSecond, which spreads milliseconds over ticks that share a second. Lines are built from
 * numbered fields. The checks cover values carried over from the record before, lines whose volume
 * does not rise, short or malformed lines, and the exact room a parsed day reserves. They also
 * check that this room is given back when the day is freed on another thread.
 */
#include "marketdata/TickFileParser.h"

#include <map>
#include <string>
#include <thread>

#include <gtest/gtest.h>

namespace {

// A 40-field line: the fields given by number, all others empty.
std::string Line(std::map<int, std::string> fields, int count = 40)
{
    std::string out;
    // Fields 0 to count-1 are joined by count-1 commas, and a field numbered at or above count is
    // dropped; e.g. Line({{1, "a"}}, 3) gives ",a,\n".
    for (int i = 0; i < count; ++i) {
        if (i)
            out += ',';
        auto it = fields.find(i);
        if (it != fields.end())
            out += it->second;
    }
    return out + "\n";
}

DC_DayTicks Parse(const std::string& text, int date = 20180831)
{
    // The date is the trading day a record gets when its line's field 0 is empty, as the second
    // test checks with 20180903.
    return ParseTickFile(text.data(), text.size(), date);
}

}  // namespace

TEST(TickFileParser, RecordsBuildOnThePreviousOne)
{
    const auto q = Parse(Line({{0, "20180831"}, {4, "1535677200"}, {7, "49000"}, {10, "49010"}, {15, "100"},
                               {16, "3000"}, {20, "49005"}}) +
                         Line({{4, "1535677201"}, {10, "49020"}, {15, "130"}, {20, "49015"}}) +
                         // Volume not above the previous line's: read only up to the volume.
                         Line({{4, "1535677202"}, {10, "49030"}, {15, "130"}, {16, "9999"}, {20, "1"}}) +
                         Line({{4, "1535677203"}, {15, "120"}}, 37));
    ASSERT_EQ(q.size(), 4u);
    EXPECT_EQ(q[0].TradingDay, 20180831);
    EXPECT_EQ(q[0].CurrentVolume, 100);
    EXPECT_FLOAT_EQ(q[1].PreSettlement, 49000);  // carried
    EXPECT_EQ(q[1].OpenInterest, 3000);
    EXPECT_FLOAT_EQ(q[1].BidPrice[0], 49015);
    // CurrentVolume is the rise of field 15 over the previous record: 130 - 100 = 30.
    EXPECT_EQ(q[1].CurrentVolume, 30);
    EXPECT_FLOAT_EQ(q[2].LastPrice, 49030);
    EXPECT_EQ(q[2].OpenInterest, 3000);      // after field 15: kept
    EXPECT_FLOAT_EQ(q[2].BidPrice[0], 49015);
    EXPECT_EQ(q[2].CurrentVolume, 0);
    EXPECT_EQ(q[3].Volume, 120);             // 37 fields, volume fell
    // A fall from 130 to 120 also gives CurrentVolume 0 rather than a negative amount.
    EXPECT_EQ(q[3].CurrentVolume, 0);
}

TEST(TickFileParser, EmptyTradingDayAndBadLines)
{
    // The three-field middle line and the 41-field line still yield records, but records with no
    // UpdateTime, so the count stays at three.
    const auto q = Parse(Line({{4, "1535677200"}, {10, "5"}, {15, "1"}}) + "1,2,3\n" +
                             Line({{4, "1535677260"}, {10, "6"}, {15, "2"}}, 41),
                         20180903);
    ASSERT_EQ(q.size(), 3u);
    EXPECT_EQ(q[0].TradingDay, 20180903);
    EXPECT_EQ(q[1].UpdateTime, 0);  // an empty record
    EXPECT_EQ(q[1].Volume, 0);
    EXPECT_EQ(q[2].UpdateTime, 0);
}

// A day gets room for its records at once (nothing to copy while it grows,
// nothing to spare; blank lines take none), on pages of its own that go back
// whichever thread frees them.
TEST(TickFileParser, ADayGetsItsRoomOnceOnPagesOfItsOwn)
{
    const std::string line = Line({{4, "1535677200"}, {10, "5"}, {15, "1"}});
    const struct {
        const char* name;
        std::string text;
        std::size_t records;
    } cases[] = {
        {"empty", "", 0},
        {"blank lines only", "\n\n\n", 0},
        {"no newline at the end", line + line.substr(0, line.size() - 1), 2},
        {"blank lines around and between", "\n" + line + "\n\n" + line + "\n", 2},
    };
    for (const auto& c : cases) {
        const DC_DayTicks q = Parse(c.text);
        EXPECT_EQ(q.size(), c.records) << c.name;
        // A capacity equal to the record count means the parser reserved exactly, with no growth
        // slack; blank lines count for nothing, so "\n\n\n" leaves capacity 0.
        EXPECT_EQ(q.capacity(), c.records) << c.name;
    }

    constexpr std::size_t kRecords = 3000;
    std::string day;
    for (std::size_t i = 0; i < kRecords; ++i)
        day += Line({{4, std::to_string(1535677200 + i)}, {10, "5"}, {15, std::to_string(i + 1)}});
    const std::size_t before = MappedPagesInUse();
    DC_DayTicks q = Parse(day);
    EXPECT_EQ(q.capacity(), kRecords);
    // The day's own pages must hold at least 3000 records of DC_Quote size.
    EXPECT_GE(MappedPagesInUse() - before, kRecords * sizeof(DC_Quote));
    // Swapping with an empty DC_DayTicks inside another thread frees the storage there. The page
    // count returning to its earlier value shows the pages go back even when they are freed away
    // from the parsing thread.
    std::thread([claimed = std::move(q)]() mutable { DC_DayTicks().swap(claimed); }).join();
    EXPECT_EQ(MappedPagesInUse(), before);
}

TEST(TickFileParser, TicksOfOneSecondAreSpreadOverIt)
{
    // Within one second the ticks get 0, 250, 500 and 750 in order, or 0 and 500 when there are
    // only two. From the fifth tick on, each one is 1 ms after the one before. A new second starts
    // again at 0, so {10, 11, 11, 12} gives 0, 0, 500, 0.
    struct Case {
        std::vector<std::int64_t> times;
        std::vector<int> ms;
    } cases[] = {
        {{10, 10}, {0, 500}},
        {{10, 10, 10}, {0, 250, 500}},
        {{10, 10, 10, 10}, {0, 250, 500, 750}},
        {{10, 10, 10, 10, 10, 10}, {0, 250, 500, 750, 751, 752}},
        {{10, 11, 11, 12}, {0, 0, 500, 0}},
    };
    for (const Case& c : cases) {
        std::vector<DC_Quote> quotes;
        for (std::int64_t t : c.times) {
            DC_Quote q;
            q.UpdateTime = t;
            q.Milliseconds = 999;
            quotes.push_back(q);
            // It runs after each push, so every case checks the result built up one tick at a
            // time; the initial 999 is always overwritten.
            OrderSubSecond(quotes);
        }
        std::vector<int> ms;
        for (const DC_Quote& q : quotes)
            ms.push_back(q.Milliseconds);
        EXPECT_EQ(ms, c.ms) << c.times.size();
    }
}
