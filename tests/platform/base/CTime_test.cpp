/*
 * Checks that CTime reads its seconds count as local wall-clock time, rejects out-of-range fields,
 * and adds and subtracts CTimeSpan values. It also checks that the current time comes from the
 * source that Clock.h lets a test replace. Every expected number assumes the UTC+8 zone named
 * below.
 */
#include "platform/base/CTime.h"

#include "platform/base/Clock.h"

#include <gtest/gtest.h>

namespace {

// The tests run in China Standard Time (UTC+8, no daylight saving).
TEST(CTimeTest, ComponentsInLocalTime)
{
    CTime t(2024, 2, 29, 9, 30, 15);
    ASSERT_TRUE(t.IsValid());
    // 09:30:15 local is 01:30:15 UTC on the same day, so this is the count for 2024-02-29 01:30:15
    // UTC. FormatGmt below shows the same eight-hour shift.
    EXPECT_EQ(t.GetTime(), 1709170215);
    EXPECT_EQ(t.GetYear(), 2024);
    EXPECT_EQ(t.GetMonth(), 2);
    EXPECT_EQ(t.GetDay(), 29);
    EXPECT_EQ(t.GetHour(), 9);
    EXPECT_EQ(t.GetMinute(), 30);
    EXPECT_EQ(t.GetSecond(), 15);
    // Sunday is 1 in this numbering, so Thursday is 5.
    EXPECT_EQ(t.GetDayOfWeek(), 5);   // Thursday
    EXPECT_EQ(t.Format("%Y-%m-%d %H:%M:%S"), "2024-02-29 09:30:15");
    EXPECT_EQ(t.FormatGmt("%H"), "01");
    // Second zero is 1970-01-01 00:00 UTC, which is 08:00 here.
    EXPECT_EQ(CTime(0).GetHour(), 8);
}

TEST(CTimeTest, DayOfWeek)
{
    struct Case {
        int y, m, d, dow;
    };
    // 2023-01-01 was a Sunday (1) and 2023-01-07 a Saturday (7). Both 2000-02-29 and 2038-01-19
    // were Tuesdays (3).
    for (const Case& k : {Case{2023, 1, 1, 1}, Case{2023, 1, 7, 7}, Case{2000, 2, 29, 3}, Case{2038, 1, 19, 3}})
        EXPECT_EQ(CTime(k.y, k.m, k.d, 0, 0, 0).GetDayOfWeek(), k.dow) << k.y << "-" << k.m << "-" << k.d;
}

TEST(CTimeTest, InvalidDatesGiveMinusOne)
{
    struct Case {
        int y, mo, d, h, mi, s;
    };
    // The last case fails because local midnight on 1970-01-01 is 16:00 UTC the day before, which
    // gives a negative count.
    for (const Case& k : {Case{1969, 12, 31, 0, 0, 0}, Case{2024, 0, 1, 0, 0, 0}, Case{2024, 13, 1, 0, 0, 0},
                          Case{2024, 1, 0, 0, 0, 0}, Case{2024, 1, 32, 0, 0, 0}, Case{2024, 1, 1, 24, 0, 0},
                          Case{2024, 1, 1, 0, 60, 0}, Case{2024, 1, 1, 0, 0, 60}, Case{1970, 1, 1, 0, 0, 0}}) {
        CTime t(k.y, k.mo, k.d, k.h, k.mi, k.s);
        EXPECT_EQ(t.GetTime(), -1) << k.y << "-" << k.mo << "-" << k.d << " " << k.h << ":" << k.mi << ":" << k.s;
        EXPECT_FALSE(t.IsValid());
        EXPECT_EQ(t.GetYear(), 0);
        EXPECT_EQ(t.Format("%Y"), "");
    }
    // Days past a month's end roll over as the system's mktime does.
    EXPECT_EQ(CTime(2023, 2, 30, 0, 0, 0).Format("%m-%d"), "03-02");
}

TEST(CTimeTest, ArithmeticWithSpans)
{
    CTime a(2024, 1, 31, 23, 0, 0);
    // 23:00 on Jan 31 plus 1 day, 2 h, 3 min and 4 s lands at 01:03:04 on Feb 2.
    CTime b = a + CTimeSpan(1, 2, 3, 4);
    EXPECT_EQ(b.Format("%Y%m%d %H%M%S"), "20240202 010304");
    CTimeSpan d = b - a;
    EXPECT_EQ(d.GetDays(), 1);
    EXPECT_EQ(d.GetHours(), 2);
    EXPECT_EQ(d.GetMinutes(), 3);
    EXPECT_EQ(d.GetSeconds(), 4);
    // 86400 + 7200 + 180 + 4 = 93784 seconds, and the whole minutes truncate to 1563.
    EXPECT_EQ(d.GetTotalSeconds(), 93784);
    EXPECT_EQ(d.GetTotalMinutes(), 1563);
    EXPECT_LT(a, b);
    EXPECT_EQ(b - d, a);
    // Taking off 60 seconds moves 01:03:04 back to 01:02:04.
    b -= CTimeSpan(60);
    EXPECT_EQ(b.GetMinute(), 2);
}

TEST(CTimeTest, CurrentTimeFollowsTheInjectedClock)
{
    SetLocalTimeSource([] { return LONGLONG{1700000000}; });
    EXPECT_EQ(CTime::GetCurrentTime().GetTime(), 1700000000);
    // After the reset the real clock is read again, so it is only compared to time() within two
    // seconds.
    ResetLocalTimeSource();
    EXPECT_NEAR(static_cast<double>(CTime::GetCurrentTime().GetTime()), static_cast<double>(time(nullptr)), 2.0);
}

}  // namespace
