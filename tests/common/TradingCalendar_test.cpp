/*
 * Checks the trading-calendar helpers against tables. The first table gives the night-session
 * switch dates per breed code, taking noon on the day before and the day of each switch. The tests
 * also turn yyyymmdd integers into 09:00 times, with out-of-range dates refused, and move HHMMSS
 * values back thirty seconds, wrapping across midnight and giving -1 for malformed values.
 */
#include "common/TradingCalendar.h"

#include <gtest/gtest.h>

namespace {

std::int64_t Noon(int y, int m, int d)
{
    // The time is noon local time on that calendar day.
    return CTime(y, m, d, 12, 0, 0).GetTime();
}

TEST(TradingCalendar, NightSessionSwitchDates)
{
    const struct {
        const char* breed;
        int y, m, d;
        bool noNight;
    } cases[] = {
        {"rb", 2013, 7, 3, true},   {"rb", 2013, 7, 4, false},  // general start
        {"ZN", 2013, 12, 18, true}, {"ZN", 2013, 12, 19, false},
        {"CU", 2013, 12, 18, true}, {"PB", 2013, 12, 19, false},
        {"SR", 2014, 12, 10, true}, {"SR", 2014, 12, 11, false},
        {"ME", 2014, 12, 10, true}, {"TA", 2014, 12, 11, false},
        {"M", 2014, 12, 24, true},  {"M", 2014, 12, 25, false},
        {"JM", 2014, 12, 24, true}, {"I", 2014, 12, 25, false},
        {"zn", 2013, 12, 18, false},  // codes compare case-sensitively
        {"MA", 2013, 7, 3, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(HasNoNightSession(c.breed, Noon(c.y, c.m, c.d)), c.noNight)
            << c.breed << " " << c.y << "-" << c.m << "-" << c.d;
}

TEST(TradingCalendar, TradeDateToTimeIsNineOClock)
{
    CTime t = TradeDateToTime(20180917);
    EXPECT_EQ(t.GetYear(), 2018);
    EXPECT_EQ(t.GetMonth(), 9);
    EXPECT_EQ(t.GetDay(), 17);
    EXPECT_EQ(t.GetHour(), 9);
    EXPECT_EQ(t.GetMinute(), 0);

    // 2019 has 28 days in February, so day 31 runs three days past its end, which gives 3 March.
    CTime rolled = TradeDateToTime(20190231);  // 31 February rolls to 3 March
    EXPECT_EQ(rolled.GetMonth(), 3);
    EXPECT_EQ(rolled.GetDay(), 3);
    EXPECT_EQ(rolled.GetHour(), 9);
}

TEST(TradingCalendar, TradeDateToTimeRefusesOutOfRangeWithoutThrowing)
{
    for (int bad : {18991231, 20181301, 20180001, 20180100, 20180132, 0, -5})
        EXPECT_FALSE(TradeDateToTime(bad).IsValid()) << bad;
}

TEST(TradingCalendar, HhmmssMinus30s)
{
    // Borrowing works across fields: 090000 minus 30 s gives 085930, and 000000 wraps to 235930. A
    // value of 240000, a minute of 60 (096000), seconds of 60 (090060) or a negative value all
    // give -1.
    const std::pair<int, int> cases[] = {
        {90030, 90000}, {0, 235930}, {10, 235940}, {90000, 85930}, {210015, 205945}, {235959, 235929},
        {240000, -1}, {96000, -1}, {90060, -1}, {-1, -1},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(HhmmssMinus30s(in), out) << in;
}

}  // namespace
