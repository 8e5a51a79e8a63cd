#include "marketdata/TickFileParser.h"

#include <string>

#include <gtest/gtest.h>

namespace {

// A 40-field line: the fields given by number, all others empty.
std::string Line(std::map<int, std::string> fields, int count = 40)
{
    std::string out;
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
    EXPECT_EQ(q[1].CurrentVolume, 30);
    EXPECT_FLOAT_EQ(q[2].LastPrice, 49030);
    EXPECT_EQ(q[2].OpenInterest, 3000);      // after field 15: kept
    EXPECT_FLOAT_EQ(q[2].BidPrice[0], 49015);
    EXPECT_EQ(q[2].CurrentVolume, 0);
    EXPECT_EQ(q[3].Volume, 120);             // 37 fields, volume fell
    EXPECT_EQ(q[3].CurrentVolume, 0);
}

TEST(TickFileParser, EmptyTradingDayAndBadLines)
{
    const auto q = Parse(Line({{4, "1535677200"}, {10, "5"}, {15, "1"}}) + "1,2,3\n" +
                             Line({{4, "1535677260"}, {10, "6"}, {15, "2"}}, 41),
                         20180903);
    ASSERT_EQ(q.size(), 3u);
    EXPECT_EQ(q[0].TradingDay, 20180903);
    EXPECT_EQ(q[1].UpdateTime, 0);  // an empty record
    EXPECT_EQ(q[1].Volume, 0);
    EXPECT_EQ(q[2].UpdateTime, 0);
}

TEST(TickFileParser, TicksOfOneSecondAreSpreadOverIt)
{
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
            OrderSubSecond(quotes);
        }
        std::vector<int> ms;
        for (const DC_Quote& q : quotes)
            ms.push_back(q.Milliseconds);
        EXPECT_EQ(ms, c.ms) << c.times.size();
    }
}
