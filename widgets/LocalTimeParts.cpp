/*
 * Converts between 64-bit times and local calendar parts through localtime_r and mktime.
 */
#include "widgets/LocalTimeParts.h"

#include <ctime>

LocalTimeParts SplitLocalTime(std::int64_t time)
{
    const std::time_t t = static_cast<std::time_t>(time);
    std::tm tm{};
    localtime_r(&t, &tm);
    // tm counts years from 1900 and months from 0; both are shifted to calendar values.
    return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, tm.tm_wday};
}

std::int64_t MakeLocalTime(int year, int month, int day, int hour, int minute, int second)
{
    std::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    tm.tm_sec = second;
    // -1 lets mktime decide whether daylight saving applies on that date.
    tm.tm_isdst = -1;
    return static_cast<std::int64_t>(std::mktime(&tm));
}

std::int64_t LocalDayStart(std::int64_t time)
{
    const LocalTimeParts p = SplitLocalTime(time);
    return MakeLocalTime(p.year, p.month, p.day);
}
