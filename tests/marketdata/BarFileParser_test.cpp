/*
 * Tests the day and minute bar file parsers on text held in memory. Day lines hold the date, open,
 * high, low, close, volume and interest, and minute lines add a Unix time after the trading day.
 * The cases show which minute lines are kept and how empty fields take the previous line's value.
 */
#include "marketdata/BarFileParser.h"

#include <string>

#include <gtest/gtest.h>

#include "tests/marketdata/SessionFixtures.h"

namespace {

std::vector<DC_KData> Day(const std::string& text)
{
    return ParseDayBarFile(text.data(), text.size());
}

std::vector<DC_KData> Minute(const std::string& text)
{
    return ParseMinuteBarFile(text.data(), text.size());
}

}  // namespace

// Both CRLF and LF line ends are accepted. Time is local midnight of the date, and Turnover,
// absent from the line, is 0.
TEST(BarFileParser, DayLinesBecomeBarsAtLocalMidnight)
{
    const auto bars = Day("20180830,49000,49500,48800,49300,120000,300000\r\n"
                          "20180831,49300,49800,49100,49700,110000,310000\n");
    ASSERT_EQ(bars.size(), 2u);
    EXPECT_EQ(bars[0].Time, At(2018, 8, 30, 0, 0));
    EXPECT_EQ(bars[0].TradingDay, 20180830);
    EXPECT_FLOAT_EQ(bars[0].Open, 49000);
    EXPECT_FLOAT_EQ(bars[0].High, 49500);
    EXPECT_FLOAT_EQ(bars[0].Low, 48800);
    EXPECT_FLOAT_EQ(bars[0].Close, 49300);
    EXPECT_EQ(bars[0].Volume, 120000);
    EXPECT_EQ(bars[0].OpenInterest, 300000);
    EXPECT_EQ(bars[0].Turnover, 0);
    EXPECT_EQ(bars[1].Time, At(2018, 8, 31, 0, 0));
}

// A minute line is dropped when its volume, high, low or time is 0, when its time is not after the
// last kept bar's, or when it has other than eight fields. An empty field on the first line or an
// unreadable number counts as 0.
TEST(BarFileParser, AcceptanceRulesAndEmptyFields)
{
    const std::int64_t t = At(2018, 8, 31, 9, 1);
    struct Case {
        const char* name;
        std::string text;
        std::vector<int> volumes;  // of the kept bars
    } cases[] = {
        {"all good", "20180831,T,1,2,0.5,1.5,10,7\n20180831,T+60,1,2,0.5,1.5,11,7\n", {10, 11}},
        {"zero volume", "20180831,T,1,2,0.5,1.5,0,7\n", {}},
        {"no high", "20180831,T,1,0,0.5,1.5,10,7\n", {}},
        {"no low", "20180831,T,1,2,0,1.5,10,7\n", {}},
        {"time zero", "20180831,0,1,2,0.5,1.5,10,7\n", {}},
        {"not later than the last kept", "20180831,T,1,2,0.5,1.5,10,7\n20180831,T,1,2,0.5,1.5,11,7\n", {10}},
        {"other field counts skipped", "20180831,T,1,2,0.5,1.5,10\n20180831,T,1,2,0.5,1.5,10,7,9\nx\n", {}},
        {"empty fields keep the previous line's value",
         "20180831,T,1,2,0.5,1.5,10,7\n,T+60,,,,,12,\n", {10, 12}},
        {"empty fields on the first line are 0", ",T,1,2,0.5,1.5,,7\n", {}},
        {"junk numbers read as 0", "20180831,T,1,2,0.5,1.5,abc,7\n", {}},
    };
    // T+60 and ,T, are placeholders for t + 60 and t. Each loop runs until no marker of its kind
    // remains.
    for (Case& c : cases) {
        std::string text = c.text;
        for (std::size_t at; (at = text.find("T+60")) != std::string::npos;)
            text.replace(at, 4, std::to_string(t + 60));
        for (std::size_t at; (at = text.find(",T,")) != std::string::npos;)
            text.replace(at, 3, "," + std::to_string(t) + ",");
        const auto bars = Minute(text);
        std::vector<int> volumes;
        for (const DC_KData& b : bars)
            volumes.push_back(b.Volume);
        EXPECT_EQ(volumes, c.volumes) << c.name;
    }
    // The second line's empty trading day, high and interest come from the first line, as
    // 20180831, 2 and 7.
    const auto carried = Minute("20180831," + std::to_string(t) + ",1,2,0.5,1.5,10,7\n," + std::to_string(t + 60) +
                                ",,,,,12,\n");
    ASSERT_EQ(carried.size(), 2u);
    EXPECT_EQ(carried[1].TradingDay, 20180831);
    EXPECT_FLOAT_EQ(carried[1].High, 2);
    EXPECT_EQ(carried[1].OpenInterest, 7);
}
