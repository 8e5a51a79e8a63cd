/*
 * Works out the trading day of a replay time from the breed's first session start and last session
 * end, both hhmmss. Sundays move to Monday and times just around midnight are shifted an hour. The
 * day then moves forward or back by whether the sessions cross midnight and by the session flags.
 */
#include "replay/ReplayTradingDay.h"

#include "platform/base/CTime.h"

namespace {

int ToSeconds(int hhmmss)
{
    // For example, 213000 gives 21*3600 + 30*60 = 77400 seconds.
    return hhmmss / 10000 * 3600 + hhmmss / 100 % 100 * 60 + hhmmss % 100;
}

int ToHhmmss(int seconds)
{
    // Negative seconds wrap into the day: 001500 minus half an hour is -900, which becomes 85500,
    // or 234500.
    seconds = (seconds % 86400 + 86400) % 86400;
    return seconds / 3600 * 10000 + seconds / 60 % 60 * 100 + seconds % 60;
}

int MinusHalfHour(int hhmmss)
{
    return ToHhmmss(ToSeconds(hhmmss) - 1800);
}

// The date of a time moved by whole days (from noon, so no daylight or
// midnight edge moves it twice).
int DateAfter(const CTime& t, int days)
{
    const CTime noon(t.GetYear(), t.GetMonth(), t.GetDay(), 12, 0, 0);
    const CTime moved(noon.GetTime() + days * 86400LL);
    return moved.GetYear() * 10000 + moved.GetMonth() * 100 + moved.GetDay();
}

constexpr int kSunday = 1;
constexpr int kFriday = 6;
constexpr int kSaturday = 7;

} // namespace

int ReplayTradingDay(const DC_Breed* breed, int date, std::int64_t time)
{
    if (!breed || breed->Sessions.empty())
        return date;
    const DC_TimeSegment& first = breed->Sessions.front();
    const DC_TimeSegment& last = breed->Sessions.back();
    // h is half an hour before the first session opens, or 0 when that session opens in the
    // midnight hour.
    const int h = first.From / 10000 == 0 ? 0 : MinusHalfHour(first.From);
    const int w = last.To;
    CTime t(time);
    if (t.GetDayOfWeek() == kSunday)
        return DateAfter(t, 1);
    const int o = t.GetHour() * 10000 + t.GetMinute() * 100 + t.GetSecond();
    // Ticks stamped a few minutes across midnight belong to the session they closed or opened.
    if (h == 0 && o > 235100)
        t = CTime(time + 3600);
    else if (w == 0 && o < 900)
        t = CTime(time - 3600);
    const int v = t.GetHour() * 10000 + t.GetMinute() * 100 + t.GetSecond();
    const int weekday = t.GetDayOfWeek();
    // No session crosses midnight here, and a Saturday time inside the trading window counts for
    // Monday.
    if (h < w)
        return DateAfter(t, v >= h && v <= w && weekday == kSaturday ? 2 : 0);
    if (h > w && first.Flag1 == 'P') {
        // A night-session time after h belongs to the next trading day. Friday moves three days
        // and Saturday two, both landing on Monday: Friday 21:30 with a first session at 210000 (h
        // 203000) gives Monday.
        if (v > h)
            return DateAfter(t, weekday == kSaturday ? 2 : weekday == kFriday ? 3 : 1);
        return DateAfter(t, weekday == kSaturday ? 2 : 0);
    }
    if (h > w && last.Flag2 == 'N' && v <= MinusHalfHour(h))
        return DateAfter(t, -1);
    return DateAfter(t, 0);
}
