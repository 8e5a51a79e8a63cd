#include "marketdata/LocalTime.h"

#include <ctime>

namespace localtime64 {

Fields Split(std::int64_t t)
{
    std::time_t tt = static_cast<std::time_t>(t);
    std::tm tm{};
    localtime_r(&tt, &tm);
    return Fields{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, tm.tm_wday};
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
    return hhmmss >= 0 && hhmmss / 10000 < 24 && hhmmss / 100 % 100 < 60 && hhmmss % 100 < 60;
}

}  // namespace localtime64
