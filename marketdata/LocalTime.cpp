/*
 * Converts between 64-bit second counts and local calendar fields through the C library's
 * local-time routines. A per-thread cache of the current local day lets repeated splits within
 * that day be done by arithmetic. Split feeds Hhmmss, Yyyymmdd, Weekday, AtHhmmss and AddDays,
 * while Make builds times back from fields.
 */
#include "marketdata/LocalTime.h"

#include <ctime>

namespace localtime64 {

namespace {

// The local day last split on this thread. Quote times arrive in order, so
// almost every split falls on the same day and needs no time-zone lookup.
// Only days of exactly 86400 seconds are kept, so a daylight-saving change
// never goes through the shortcut.
struct DayCache {
    std::int64_t start = 0;
    std::int64_t end = 0;  // empty while start == end
    Fields midnight;
};

thread_local DayCache t_day;

Fields SplitSlow(std::int64_t t)
{
    std::time_t tt = static_cast<std::time_t>(t);
    std::tm tm{};
    localtime_r(&tt, &tm);
    return Fields{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, tm.tm_wday};
}

}  // namespace

Fields Split(std::int64_t t)
{
    DayCache& day = t_day;
    // Outside the cached day, the time is split slowly. The day is cached only if both its start
    // and the time 86400 seconds later are local midnights; otherwise the cache is emptied, so the
    // next call is slow too.
    if (t < day.start || t >= day.end) {
        Fields f = SplitSlow(t);
        // For example, t at 09:30:15 gives start = t - 34215.
        std::int64_t start = t - (f.hour * 3600 + f.minute * 60 + f.second);
        Fields atStart = SplitSlow(start);
        Fields atEnd = SplitSlow(start + 86400);
        if (atStart.hour == 0 && atStart.minute == 0 && atStart.second == 0 && atEnd.hour == 0 &&
            atEnd.minute == 0 && atEnd.second == 0) {
            day.start = start;
            day.end = start + 86400;
            day.midnight = atStart;
        } else {
            day.start = day.end = 0;
        }
        return f;
    }
    Fields f = day.midnight;
    // seconds lies in [0, 86400), so the hour runs from 0 to 23; for example, 45015 gives
    // 12:30:15.
    int seconds = static_cast<int>(t - day.start);
    f.hour = seconds / 3600;
    f.minute = seconds / 60 % 60;
    f.second = seconds % 60;
    return f;
}

std::int64_t Make(int year, int month, int day, int hour, int minute, int second)
{
    std::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    tm.tm_sec = second;
    // -1 lets mktime decide whether daylight saving applies. mktime also normalises out-of-range
    // fields, which AddDays relies on when day + days passes the month's end.
    tm.tm_isdst = -1;
    return static_cast<std::int64_t>(std::mktime(&tm));
}

int Hhmmss(std::int64_t t)
{
    Fields f = Split(t);
    return f.hour * 10000 + f.minute * 100 + f.second;
}

int Yyyymmdd(std::int64_t t)
{
    Fields f = Split(t);
    return f.year * 10000 + f.month * 100 + f.day;
}

int Weekday(std::int64_t t)
{
    return Split(t).weekday;
}

std::int64_t AtHhmmss(std::int64_t t, int hhmmss)
{
    Fields f = Split(t);
    return Make(f.year, f.month, f.day, hhmmss / 10000, hhmmss / 100 % 100, hhmmss % 100);
}

std::int64_t DateAt(int yyyymmdd, int hhmmss)
{
    return Make(yyyymmdd / 10000, yyyymmdd / 100 % 100, yyyymmdd % 100, hhmmss / 10000, hhmmss / 100 % 100,
                hhmmss % 100);
}

std::int64_t AddDays(std::int64_t t, int days)
{
    Fields f = Split(t);
    return Make(f.year, f.month, f.day + days, f.hour, f.minute, f.second);
}

bool IsValidHhmmss(int hhmmss)
{
    // 240000 and 126000 both fail, on the hour and on the minute.
    return hhmmss >= 0 && hhmmss / 10000 < 24 && hhmmss / 100 % 100 < 60 && hhmmss % 100 < 60;
}

}  // namespace localtime64
