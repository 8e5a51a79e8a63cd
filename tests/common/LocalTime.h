// A moment of the local calendar (the tests run in China Standard Time) as
// seconds since the epoch, worked out by the C library.
#pragma once

#include <cstdint>
#include <ctime>

inline std::int64_t LocalTime(int y, int mo, int d, int h, int mi, int s = 0)
{
    std::tm tm{};
    tm.tm_year = y - 1900;
    tm.tm_mon = mo - 1;
    tm.tm_mday = d;
    tm.tm_hour = h;
    tm.tm_min = mi;
    tm.tm_sec = s;
    tm.tm_isdst = -1;
    return static_cast<std::int64_t>(std::mktime(&tm));
}
