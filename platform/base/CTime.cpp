/*
 * Implements CTime's constructor, field getters and formatting on the C time functions: a date
 * becomes seconds through mktime in local time, and each read turns the seconds back into a struct
 * tm with localtime_r or gmtime_r. A negative count is invalid, and LocalField, Format and
 * FormatGmt all check that through GetLocalTm or GetGmtTm before reading the tm.
 */
#include "platform/base/CTime.h"

#include "platform/base/Clock.h"

#include <vector>

namespace {

enum Field { kYear, kMonth, kDay, kHour, kMinute, kSecond, kDayOfWeek };

bool InRange(int v, int lo, int hi)
{
    return v >= lo && v <= hi;
}

CString FormatTm(const struct tm& tm, const char* format)
{
    if (!format || !*format)
        return CString();
    // strftime gives 0 both for "too small" and for an empty result, so the
    // buffer grows a few times before giving up.
    for (std::size_t size = 128; size <= 65536; size *= 4) {
        std::vector<char> buffer(size);
        std::size_t n = std::strftime(buffer.data(), size, format, &tm);
        if (n > 0)
            return CString(buffer.data(), static_cast<int>(n));
    }
    return CString();
}

}  // namespace

CTimeSpan::CTimeSpan(LONG days, int hours, int minutes, int seconds)
    : m_span(static_cast<LONGLONG>(days) * 86400 + static_cast<LONGLONG>(hours) * 3600 +
             static_cast<LONGLONG>(minutes) * 60 + seconds)
{
}

CTime::CTime(int year, int month, int day, int hour, int minute, int second, int dst)
{
    // Set invalid first, so each early return leaves -1.
    m_time = -1;
    if (!InRange(year, 1970, 3000) || !InRange(month, 1, 12) || !InRange(day, 1, 31) || !InRange(hour, 0, 23) ||
        !InRange(minute, 0, 59) || !InRange(second, 0, 59))
        return;
    struct tm tm = {};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    tm.tm_sec = second;
    // Maps dst onto mktime's convention: negative lets mktime decide, positive forces daylight
    // saving, zero forces standard time.
    tm.tm_isdst = dst < 0 ? -1 : (dst > 0 ? 1 : 0);
    time_t t = std::mktime(&tm);
    // mktime's -1 failure result and any time before the epoch both become -1, the invalid value.
    m_time = t < 0 ? -1 : static_cast<LONGLONG>(t);
}

CTime CTime::GetCurrentTime()
{
    return CTime(GetLocalTime64());
}

bool CTime::GetLocalTm(struct tm* out) const
{
    if (!IsValid() || !out)
        return false;
    time_t t = static_cast<time_t>(m_time);
    return localtime_r(&t, out) != nullptr;
}

bool CTime::GetGmtTm(struct tm* out) const
{
    if (!IsValid() || !out)
        return false;
    time_t t = static_cast<time_t>(m_time);
    return gmtime_r(&t, out) != nullptr;
}

int CTime::LocalField(int which) const
{
    struct tm tm = {};
    if (!GetLocalTm(&tm))
        return 0;
    switch (which) {
    case kYear: return tm.tm_year + 1900;
    case kMonth: return tm.tm_mon + 1;
    case kDay: return tm.tm_mday;
    case kHour: return tm.tm_hour;
    case kMinute: return tm.tm_min;
    case kSecond: return tm.tm_sec;
    // kDayOfWeek lands here; tm_wday counts 0 for Sunday, so adding 1 gives 1..7.
    default: return tm.tm_wday + 1;
    }
}

int CTime::GetYear() const { return LocalField(kYear); }
int CTime::GetMonth() const { return LocalField(kMonth); }
int CTime::GetDay() const { return LocalField(kDay); }
int CTime::GetHour() const { return LocalField(kHour); }
int CTime::GetMinute() const { return LocalField(kMinute); }
int CTime::GetSecond() const { return LocalField(kSecond); }
int CTime::GetDayOfWeek() const { return LocalField(kDayOfWeek); }

CString CTime::Format(const char* format) const
{
    struct tm tm = {};
    return GetLocalTm(&tm) ? FormatTm(tm, format) : CString();
}

CString CTime::FormatGmt(const char* format) const
{
    struct tm tm = {};
    return GetGmtTm(&tm) ? FormatTm(tm, format) : CString();
}
