/*
 * Checks the session helpers against fixed breeds: IsInSession with and without snapping,
 * TradingDayOf, TradingDayStart, NextSessionStart, the minute grid's bar starts, and the day-group
 * and week starts. The breed factories and the At time builder come from the session fixtures.
 * Most tests are tables of rows fed through one loop that calls the function and compares the
 * result. A description rides along with every expectation, so a failure names its row.
 */
#include "marketdata/SessionMinuteGrid.h"
#include "marketdata/TradingSessions.h"

#include <gtest/gtest.h>

#include "tests/marketdata/SessionFixtures.h"

namespace {

// One IsInSession row: the input time, whether snapping is asked for, the expected in-session
// answer and the time expected after the call, since IsInSession takes the time by pointer and may
// move it.
struct SnapCase {
    const char* what;
    // A factory rather than a value, so each row builds its own breed when the loop runs.
    DC_Breed (*breed)();
    std::int64_t t;
    bool snap;
    bool inside;
    std::int64_t movedTo;  // expected time after the call
};

// The rows pin the snap windows. Before the first session of the trading day, 99 s early moves to
// the open and 100 s early does not. Before a later session, 20 s early snaps but 40 s early stays
// in the break. After a close, 58 s late moves back to the last second and 59 s late stays
// outside. Without snap the time never moves.
TEST(TradingSessions, IsInSessionEdges)
{
    const SnapCase cases[] = {
        {"20 s before a later session snaps to its open", NightAcrossMidnight, At(2026, 12, 14, 10, 29, 40), true, true, At(2026, 12, 14, 10, 30)},
        {"40 s before a later session is the break", NightAcrossMidnight, At(2026, 12, 14, 10, 29, 20), true, false, At(2026, 12, 14, 10, 29, 20)},
        {"99 s before the day's first session", NightAcrossMidnight, At(2026, 12, 14, 20, 58, 21), true, true, At(2026, 12, 14, 21, 0)},
        {"100 s before the first session", NightAcrossMidnight, At(2026, 12, 14, 20, 58, 20), true, false, At(2026, 12, 14, 20, 58, 20)},
        {"99 s early without snap", NightAcrossMidnight, At(2026, 12, 14, 20, 58, 21), false, false, At(2026, 12, 14, 20, 58, 21)},
        {"day breed 99 s before its open", DayOnly, At(2026, 12, 14, 9, 28, 21), true, true, At(2026, 12, 14, 9, 30)},
        {"58 s after the close is the last minute", NightAcrossMidnight, At(2026, 12, 14, 15, 0, 58), true, true, At(2026, 12, 14, 14, 59, 59)},
        {"59 s after the close", NightAcrossMidnight, At(2026, 12, 14, 15, 0, 59), true, false, At(2026, 12, 14, 15, 0, 59)},
        {"the close without snap", NightAcrossMidnight, At(2026, 12, 14, 15, 0, 0), false, false, At(2026, 12, 14, 15, 0)},
        {"last second without snap", NightAcrossMidnight, At(2026, 12, 14, 14, 59, 59), false, true, At(2026, 12, 14, 14, 59, 59)},
        {"10:15 close tick snaps back", NightAcrossMidnight, At(2026, 12, 14, 10, 15, 3), true, true, At(2026, 12, 14, 10, 14, 59)},
        {"inside the 10:15 break", NightAcrossMidnight, At(2026, 12, 14, 10, 20), true, false, At(2026, 12, 14, 10, 20)},
        {"lunch break", NightAcrossMidnight, At(2026, 12, 14, 12, 0), true, false, At(2026, 12, 14, 12, 0)},
        {"after midnight in the night session", NightAcrossMidnight, At(2026, 12, 15, 0, 30), true, true, At(2026, 12, 15, 0, 30)},
        {"night close crossing midnight snaps back", NightAcrossMidnight, At(2026, 12, 15, 1, 0, 30), true, true, At(2026, 12, 15, 0, 59, 59)},
        {"Saturday early hours of a Friday night", NightAcrossMidnight, At(2026, 12, 12, 0, 30), true, true, At(2026, 12, 12, 0, 30)},
        {"Saturday morning", NightAcrossMidnight, At(2026, 12, 12, 9, 30), true, false, At(2026, 12, 12, 9, 30)},
        {"Sunday", DayOnly, At(2026, 12, 13, 10, 0), false, false, At(2026, 12, 13, 10, 0)},
        {"night close before midnight", NightBeforeMidnight, At(2026, 12, 14, 23, 0, 30), true, true, At(2026, 12, 14, 22, 59, 59)},
        {"before July 2013 the night session is dropped", NightAcrossMidnight, At(2013, 6, 3, 21, 30), false, false, At(2013, 6, 3, 21, 30)},
        {"before July 2013 a day breed keeps its morning", DayOnly, At(2013, 6, 3, 9, 45), false, true, At(2013, 6, 3, 9, 45)},
        {"before July 2013 a night breed keeps its day", NightAcrossMidnight, At(2013, 6, 3, 9, 45), false, true, At(2013, 6, 3, 9, 45)},
    };
    // The time is copied first because IsInSession writes through the pointer; the second check
    // catches both a wrong move and a move that should not happen.
    for (const SnapCase& c : cases) {
        DC_Breed breed = c.breed();
        std::int64_t t = c.t;
        EXPECT_EQ(IsInSession(breed, &t, c.snap), c.inside) << c.what;
        EXPECT_EQ(t, c.movedTo) << c.what;
    }
}

// Here the close falls on midnight itself. A tick 10 s after it snaps back to midnight exactly,
// not to the second before, and 40 s after is already outside. The evening still counts toward the
// next trading day.
TEST(TradingSessions, SessionEndingAtMidnight)
{
    const SnapCase cases[] = {
        {"evening inside", NightToMidnight, At(2026, 12, 14, 21, 30), false, true, At(2026, 12, 14, 21, 30)},
        {"last second before midnight", NightToMidnight, At(2026, 12, 14, 23, 59, 59), false, true, At(2026, 12, 14, 23, 59, 59)},
        {"evening with snap", NightToMidnight, At(2026, 12, 14, 22, 15, 7), true, true, At(2026, 12, 14, 22, 15, 7)},
        {"99 s before the open snaps to it", NightToMidnight, At(2026, 12, 14, 20, 58, 21), true, true, At(2026, 12, 14, 21, 0)},
        {"midnight close tick", NightToMidnight, At(2026, 12, 15, 0, 0, 10), true, true, At(2026, 12, 15, 0, 0)},
        {"40 s after midnight", NightToMidnight, At(2026, 12, 15, 0, 0, 40), true, false, At(2026, 12, 15, 0, 0, 40)},
        {"early hours", NightToMidnight, At(2026, 12, 15, 1, 0), true, false, At(2026, 12, 15, 1, 0)},
        {"before the evening open", NightToMidnight, At(2026, 12, 14, 20, 0), true, false, At(2026, 12, 14, 20, 0)},
        {"morning session still inside", NightToMidnight, At(2026, 12, 14, 9, 30), false, true, At(2026, 12, 14, 9, 30)},
        {"Friday evening", NightToMidnight, At(2026, 12, 11, 23, 0), false, true, At(2026, 12, 11, 23, 0)},
    };
    for (const SnapCase& c : cases) {
        DC_Breed breed = c.breed();
        std::int64_t t = c.t;
        EXPECT_EQ(IsInSession(breed, &t, c.snap), c.inside) << c.what;
        EXPECT_EQ(t, c.movedTo) << c.what;
    }
    DC_Breed ag = NightToMidnight();
    // Friday evening belongs to the next trading day after the weekend, Monday, not to Saturday.
    EXPECT_EQ(TradingDayOf(ag, At(2026, 12, 14, 23, 30)), 20261215);
    EXPECT_EQ(TradingDayOf(ag, At(2026, 12, 11, 23, 30)), 20261214);
    // Hour bars count the evening's three trading hours, then run on into the morning.
    CSessionMinuteGrid grid;
    // The evening from 21:00 to midnight is three whole hours, so 23:59 lands in the bar that
    // opens at 23:00.
    EXPECT_EQ(grid.SessionMinuteBarStart(At(2026, 12, 14, 23, 59), 20261215, ag, 60), At(2026, 12, 14, 23, 0));
    EXPECT_EQ(grid.SessionMinuteBarStart(At(2026, 12, 15, 9, 30), 20261215, ag, 60), At(2026, 12, 15, 9, 0));
}

// Edge cases where session data is empty or unusable: these must not block trading and still yield
// answers.
TEST(TradingSessions, MalformedOrMissingSessions)
{
    // With no segments at all, any time counts as in session, even at 03:00 with snap on.
    DC_Breed none = MakeBreed("x", {});
    std::int64_t t = At(2026, 12, 14, 3, 0);
    EXPECT_TRUE(IsInSession(none, &t, true));  // nothing to restrict it

    // The first segment's bounds are not valid clock times and are skipped; the second one still
    // applies, so 10:00 is inside and a later session start is still found.
    DC_Breed bad = MakeBreed("x", {{99999, 256000, 0, 0}, {93000, 113000, 0, 0}});
    t = At(2026, 12, 14, 10, 0);
    EXPECT_TRUE(IsInSession(bad, &t, true));  // the malformed segment reads as no session
    EXPECT_EQ(TradingDayOf(bad, t), 20261214);
    EXPECT_NE(NextSessionStart(bad, At(2026, 12, 14, 12, 0)), 0);
}

// Each row gives a time and the trading day it must map to. Night trading before a weekend belongs
// to Monday, and a day-only breed keeps the calendar day in the evening. A weekend time maps to
// the Monday after, even on Sunday night.
TEST(TradingSessions, TradingDayOf)
{
    const struct {
        const char* what;
        DC_Breed (*breed)();
        std::int64_t t;
        int day;
    } cases[] = {
        {"Friday night belongs to Monday", NightAcrossMidnight, At(2026, 12, 11, 21, 30), 20261214},
        {"Saturday early hours belong to Monday", NightAcrossMidnight, At(2026, 12, 12, 1, 0), 20261214},
        {"Thursday night belongs to Friday", NightAcrossMidnight, At(2026, 12, 10, 21, 30), 20261211},
        {"Tuesday after midnight belongs to Tuesday", NightAcrossMidnight, At(2026, 12, 15, 0, 30), 20261215},
        {"Monday morning", NightAcrossMidnight, At(2026, 12, 14, 10, 0), 20261214},
        {"evening before the night open", NightBeforeMidnight, At(2026, 12, 14, 20, 0), 20261214},
        {"day breed in session", DayOnly, At(2026, 12, 15, 10, 0), 20261215},
        {"day breed at night", DayOnly, At(2026, 12, 15, 22, 0), 20261215},
        {"day breed on Saturday", DayOnly, At(2026, 12, 12, 10, 0), 20261214},
        {"Sunday", NightAcrossMidnight, At(2026, 12, 13, 22, 0), 20261214},
    };
    for (const auto& c : cases) {
        DC_Breed breed = c.breed();
        EXPECT_EQ(TradingDayOf(breed, c.t), c.day) << c.what;
    }

    // Sessions passing midnight without a night flag, ending on an 'N' segment.
    DC_Breed late = MakeBreed("x", {{90000, 150000, 0, 0}, {210000, 23000, 0, 'N'}});
    // With the 'N' segment but no night flag, the hours after midnight fall back to the previous
    // calendar day, while the evening keeps its own date.
    EXPECT_EQ(TradingDayOf(late, At(2026, 12, 15, 1, 0)), 20261214);
    EXPECT_EQ(TradingDayOf(late, At(2026, 12, 15, 21, 30)), 20261215);
}

// A night breed's trading day starts at 21:00 on the trading day before, skipping the weekend. In
// the early-year case with no night sessions, it starts at the 9:00 morning open instead, and a
// day-only breed starts at its 9:30 open.
TEST(TradingSessions, TradingDayStart)
{
    DC_Breed cu = NightAcrossMidnight();
    EXPECT_EQ(TradingDayStart(cu, 20261214), At(2026, 12, 11, 21, 0));  // Monday starts Friday night
    EXPECT_EQ(TradingDayStart(cu, 20261215), At(2026, 12, 14, 21, 0));
    EXPECT_EQ(TradingDayStart(cu, 20130603), At(2013, 6, 3, 9, 0));  // before night sessions
    EXPECT_EQ(TradingDayStart(DayOnly(), 20261215), At(2026, 12, 15, 9, 30));
}

// NextSessionStart gives the next open after a time outside any session, and 0 when the time is
// already inside one.
TEST(TradingSessions, NextSessionStart)
{
    DC_Breed cu = NightAcrossMidnight();
    // From Saturday morning the next open is Monday's 9:00, not a Sunday evening.
    EXPECT_EQ(NextSessionStart(cu, At(2026, 12, 12, 10, 0)), At(2026, 12, 14, 9, 0));  // weekend to Monday
    EXPECT_EQ(NextSessionStart(cu, At(2026, 12, 14, 12, 0)), At(2026, 12, 14, 13, 30));
    EXPECT_EQ(NextSessionStart(cu, At(2026, 12, 14, 15, 30)), At(2026, 12, 14, 21, 0));
    EXPECT_EQ(NextSessionStart(cu, At(2026, 12, 14, 10, 20, 30)), At(2026, 12, 14, 10, 30));
    EXPECT_EQ(NextSessionStart(cu, At(2026, 12, 14, 10, 0)), 0);  // inside

    DC_Breed odd = MakeBreed("x", {{90030, 100030, 0, 0}});  // never a whole minute
    EXPECT_EQ(NextSessionStart(odd, At(2026, 12, 14, 12, 0)), 0);
}

// Bars of n trading minutes are counted from the trading day's first minute and skip breaks. With
// 30-minute bars, the 10:00 bar holds 10:00 to 10:15 plus 10:30 to 10:45, so 10:40 maps to 10:00.
// With hour bars, the second hour runs 10:00 to 10:15 then 10:30 to 11:15, so 11:20 starts at
// 11:15. Times before the first minute or after the last are clamped to the first or last bar.
TEST(TradingSessions, SessionMinuteBarsCountTradingMinutesAcrossBreaks)
{
    DC_Breed cu = NightAcrossMidnight();
    CSessionMinuteGrid grid;
    const struct {
        std::int64_t t;
        int n;
        std::int64_t start;
    } cases[] = {
        {At(2026, 12, 11, 21, 59), 60, At(2026, 12, 11, 21, 0)},  // hour bars at 21:00 and 22:00
        {At(2026, 12, 11, 22, 0), 60, At(2026, 12, 11, 22, 0)},
        {At(2026, 12, 11, 21, 45), 30, At(2026, 12, 11, 21, 30)},
        {At(2026, 12, 12, 0, 59), 30, At(2026, 12, 12, 0, 30)},  // Friday night past midnight
        {At(2026, 12, 14, 9, 10), 30, At(2026, 12, 14, 9, 0)},   // Monday's day session
        {At(2026, 12, 14, 10, 40), 30, At(2026, 12, 14, 10, 0)},  // spans the 10:15 break
        {At(2026, 12, 14, 10, 20), 30, At(2026, 12, 14, 10, 0)},  // inside the break
        {At(2026, 12, 14, 11, 20), 60, At(2026, 12, 14, 11, 15)},
        {At(2026, 12, 11, 20, 0), 30, At(2026, 12, 11, 21, 0)},   // clamped to the first minute
        {At(2026, 12, 14, 16, 0), 30, At(2026, 12, 14, 14, 45)},  // clamped to the last minute
    };
    // Every row passes the same trading day, so the grid built for the first row is reused for the
    // rest.
    for (const auto& c : cases)
        EXPECT_EQ(grid.SessionMinuteBarStart(c.t, 20261214, cu, c.n), c.start) << c.t << " n=" << c.n;

    // A new trading day rebuilds the grid: Tuesday's day starts on Monday night.
    EXPECT_EQ(grid.SessionMinuteBarStart(At(2026, 12, 14, 21, 10), 20261215, cu, 30), At(2026, 12, 14, 21, 0));
}

// Groups count trading days and skip weekends: a group of three can hold a Thursday, a Friday and
// the next Monday. Each start is midnight of the group's first day.
TEST(TradingSessions, DayGroupsAndWeeks)
{
    const struct {
        int day, n;
        std::int64_t start;
    } groups[] = {
        {20261214, 2, At(2026, 12, 11, 0, 0)}, {20261215, 2, At(2026, 12, 15, 0, 0)},
        {20261216, 2, At(2026, 12, 15, 0, 0)}, {20261214, 3, At(2026, 12, 10, 0, 0)},
        {20261218, 3, At(2026, 12, 18, 0, 0)}, {20261221, 3, At(2026, 12, 18, 0, 0)},
        {20261221, 5, At(2026, 12, 15, 0, 0)},
    };
    for (const auto& g : groups)
        EXPECT_EQ(NDayGroupStart(g.day, g.n), g.start) << g.day << " n=" << g.n;

    // A week starts at Monday midnight; a Sunday belongs to the week that began six days earlier.
    const std::pair<int, std::int64_t> weeks[] = {
        {20261213, At(2026, 12, 7, 0, 0)}, {20261214, At(2026, 12, 14, 0, 0)},
        {20261216, At(2026, 12, 14, 0, 0)}, {20261219, At(2026, 12, 14, 0, 0)},
    };
    for (const auto& [day, start] : weeks)
        EXPECT_EQ(WeekStart(day), start) << day;

    // The next trading day skips the weekend, also across a month and a year.
    const std::pair<int, int> next[] = {
        {20261214, 20261215}, {20261211, 20261214}, {20261212, 20261214},
        {20261213, 20261214}, {20260130, 20260202}, {20261231, 20270101},
    };
    // Friday, Saturday and Sunday all lead to Monday. The year's last day leads to the next
    // calendar day, so only weekends are skipped in these rows.
    for (const auto& [day, after] : next)
        EXPECT_EQ(NextTradingDayAfter(day), after) << day;
}

}  // namespace
