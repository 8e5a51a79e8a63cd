/*
 * Converts yyyymmdd trading days and hhmmss times of day into their fields by integer division. A
 * fixed table decides whether a breed already had night sessions on a given local date.
 */
#include "common/TradingCalendar.h"

#include <cstring>
#include <ctime>

namespace {

struct NightStart {
    const char* codes[6];
    int firstDay;  // first date with a night session
};

// Breeds whose night sessions began after the general start of 2013-07-04.
constexpr NightStart kNightStarts[] = {
    {{"SR", "CF", "RM", "MA", "TA", "ME"}, 20141211},
    {{"M", "Y", "A", "B", "JM", "I"}, 20141225},
    {{"CU", "AL", "ZN", "PB", nullptr, nullptr}, 20131219},
};

constexpr int kGeneralNightStart = 20130704;

bool InList(const NightStart& row, const char* code)
{
    for (const char* c : row.codes) {
        if (c && std::strcmp(c, code) == 0)
            return true;
    }
    return false;
}

}  // namespace

CTime TradeDateToTime(int tradingDay)
{
    int year = tradingDay / 10000;
    int month = tradingDay / 100 % 100;
    int day = tradingDay % 100;
    // Only the ranges of the fields are checked, so day 31 passes for every month.
    if (year < 1900 || month < 1 || month > 12 || day < 1 || day > 31)
        return CTime(static_cast<std::int64_t>(-1));
    return CTime(year, month, day, 9, 0, 0);
}

bool HasNoNightSession(const char* breedCode, std::int64_t t)
{
    std::time_t tt = static_cast<std::time_t>(t);
    std::tm tm{};
    localtime_r(&tt, &tm);
    // The local calendar date of t is packed back into yyyymmdd, so it compares directly with the
    // table's first days.
    int date = (tm.tm_year + 1900) * 10000 + (tm.tm_mon + 1) * 100 + tm.tm_mday;
    if (date < kGeneralNightStart)
        return true;
    if (!breedCode)
        return false;
    // The first row that lists the breed decides, and codes compare case-sensitively; a breed in
    // no row follows only the general start.
    for (const NightStart& row : kNightStarts) {
        if (InList(row, breedCode))
            return date < row.firstDay;
    }
    return false;
}

int HhmmssMinus30s(int hhmmss)
{
    int hour = hhmmss / 10000;
    int minute = hhmmss / 100 % 100;
    int second = hhmmss % 100;
    if (hhmmss < 0 || hour > 23 || minute > 59 || second > 59)
        return -1;
    // Works in seconds of the day: 15 (00:00:15) gives 15 - 30 = -15, which wraps to 86385 and
    // comes back as 235945.
    int total = hour * 3600 + minute * 60 + second - 30;
    if (total < 0)
        total += 24 * 3600;
    return total / 3600 * 10000 + total / 60 % 60 * 100 + total % 60;
}
