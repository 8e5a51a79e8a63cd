/*
 * Converts between epoch seconds and civil dates with integer calendar arithmetic. A CST value is
 * the UTC civil time of the epoch shifted by eight hours. DaysFromCivil and CivilFromDays underlie
 * every conversion, and the yyyymmdd helpers round-trip through epoch seconds at noon.
 */
#include "CstTime.h"

#include <cstdio>
#include <cstring>

namespace wqsim {
namespace {

// Days since 1970-01-01 of a proleptic Gregorian date and back.
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
    // Years are counted from March, so the leap day falls at the end of the year. Tracing
    // 1970-01-01: y is 1969, era 4, yoe 369, doy 306, doe 135080, and 4 × 146097 + 135080 − 719468
    // = 0.
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

void CivilFromDays(int64_t z, int* y, int* m, int* d) {
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    *d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    *m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    *y = static_cast<int>(static_cast<int64_t>(yoe) + era * 400 + (*m <= 2));
}

// Rounds toward minus infinity, so earlier times fall on the previous day. For example, −1 s gives
// day −1 and 86399 s into it, which is 1969-12-31 23:59:59.
int64_t FloorDiv(int64_t a, int64_t b) {
    int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
    return q;
}

CivilTime CivilOf(int64_t seconds) {
    CivilTime t;
    const int64_t days = FloorDiv(seconds, 86400);
    const int64_t rest = seconds - days * 86400;
    CivilFromDays(days, &t.year, &t.month, &t.day);
    t.hour = static_cast<int>(rest / 3600);
    t.minute = static_cast<int>(rest / 60 % 60);
    t.second = static_cast<int>(rest % 60);
    // days % 7 is negative before 1970. Adding 11 keeps the result in 0..6, so day −1 gives 3,
    // Wednesday.
    t.weekday = static_cast<int>(((days % 7) + 11) % 7);  // 1970-01-01 was a Thursday
    return t;
}

const char* const kDayNames[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
const char* const kMonthNames[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

}  // namespace

CivilTime ToCst(int64_t epoch) { return CivilOf(epoch + kCstOffsetSeconds); }

int64_t FromCst(int year, int month, int day, int hour, int minute, int second) {
    return DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) * 86400 +
           hour * 3600 + minute * 60 + second - kCstOffsetSeconds;
}

int YmdOf(int64_t epoch) {
    const CivilTime t = ToCst(epoch);
    return t.year * 10000 + t.month * 100 + t.day;
}

int HhmmssOf(int64_t epoch) {
    const CivilTime t = ToCst(epoch);
    return t.hour * 10000 + t.minute * 100 + t.second;
}

// Splits yyyymmdd and HHMMSS into fields, which FromCst reads as CST.
int64_t YmdToEpoch(int ymd, int hhmmss) {
    return FromCst(ymd / 10000, ymd / 100 % 100, ymd % 100, hhmmss / 10000, hhmmss / 100 % 100,
                   hhmmss % 100);
}

// Noon keeps the anchor away from both day edges. For example, 20240228 + 2 gives 20240301.
int YmdAddDays(int ymd, int days) { return YmdOf(YmdToEpoch(ymd, 120000) + days * 86400LL); }

int WeekdayOfYmd(int ymd) { return ToCst(YmdToEpoch(ymd, 120000)).weekday; }

int YmdAddMonths(int yyyymm, int months) {
    // Counts months from year 0. For example, 202411 + 3 is index 24301, which is year 2025, month
    // 2.
    const int index = (yyyymm / 100) * 12 + (yyyymm % 100 - 1) + months;
    return (index / 12) * 100 + index % 12 + 1;
}

std::string FormatCst(int64_t epoch) {
    const CivilTime t = ToCst(epoch);
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", t.year, t.month, t.day, t.hour,
                  t.minute, t.second);
    return buf;
}

bool ParseCst(const std::string& text, int64_t* epoch) {
    int y, mo, d, h, mi, s;
    char tail;
    // The trailing %c makes the count 7 when anything follows the seconds, so such text is
    // rejected.
    if (std::sscanf(text.c_str(), "%d-%d-%d %d:%d:%d%c", &y, &mo, &d, &h, &mi, &s, &tail) != 6) return false;
    // Years before 1970 are refused.
    if (y < 1970 || mo < 1 || mo > 12 || d < 1 || d > 31 || h > 23 || mi > 59 || s > 59) return false;
    if (h < 0 || mi < 0 || s < 0) return false;
    *epoch = FromCst(y, mo, d, h, mi, s);
    return true;
}

std::string FormatUtcIso(int64_t epoch) {
    const CivilTime t = CivilOf(epoch);
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02dZ", t.year, t.month, t.day, t.hour,
                  t.minute, t.second);
    return buf;
}

std::string FormatHttpDate(int64_t epoch) {
    // HTTP dates are UTC, so the shift to CST is skipped here and in ParseHttpDate.
    const CivilTime t = CivilOf(epoch);
    char buf[40];
    std::snprintf(buf, sizeof buf, "%s, %02d %s %04d %02d:%02d:%02d GMT", kDayNames[t.weekday], t.day,
                  kMonthNames[t.month - 1], t.year, t.hour, t.minute, t.second);
    return buf;
}

bool ParseHttpDate(const std::string& text, int64_t* epoch) {
    char dayName[4] = {0}, monthName[4] = {0}, zone[4] = {0};
    int day, year, h, mi, s;
    if (std::sscanf(text.c_str(), "%3s, %d %3s %d %d:%d:%d %3s", dayName, &day, monthName, &year, &h,
                    &mi, &s, zone) != 8)
        return false;
    // Only GMT is accepted, and the epoch is built without the CST offset.
    if (std::strcmp(zone, "GMT") != 0) return false;
    for (int m = 0; m < 12; ++m) {
        if (std::strcmp(monthName, kMonthNames[m]) == 0) {
            *epoch = DaysFromCivil(year, static_cast<unsigned>(m + 1), static_cast<unsigned>(day)) * 86400 +
                     h * 3600 + mi * 60 + s;
            return true;
        }
    }
    return false;
}

}  // namespace wqsim
