// CTime and CTimeSpan: the class library's time values, seconds since
// 1970-01-01 UTC as a 64-bit count, read and built in local time.
//
// Nothing here throws. Where the class library threw on a bad date, the time
// is invalid instead: GetTime() returns -1 and IsValid() is false. A date is
// bad when year < 1970 or > 3000, month outside 1..12, day outside 1..31,
// hour outside 0..23, minute or second outside 0..59, or when the result lies
// before the epoch. Days past a month's end roll over (Feb 30 -> Mar 2 or 1),
// as the system's mktime does. The parts of an invalid time (GetYear, ...)
// are 0 and its Format gives an empty string.
#pragma once

#include "platform/base/CString.h"
#include "platform/base/WinTypes.h"

#include <ctime>

class WQBASE_API CTimeSpan {
public:
    CTimeSpan() = default;
    CTimeSpan(LONGLONG seconds) : m_span(seconds) {}
    CTimeSpan(LONG days, int hours, int minutes, int seconds);

    LONGLONG GetDays() const { return m_span / 86400; }
    LONGLONG GetTotalHours() const { return m_span / 3600; }
    LONGLONG GetTotalMinutes() const { return m_span / 60; }
    LONGLONG GetTotalSeconds() const { return m_span; }
    LONG GetHours() const { return static_cast<LONG>(GetTotalHours() % 24); }
    LONG GetMinutes() const { return static_cast<LONG>(GetTotalMinutes() % 60); }
    LONG GetSeconds() const { return static_cast<LONG>(m_span % 60); }
    LONGLONG GetTimeSpan() const { return m_span; }

    CTimeSpan operator+(CTimeSpan other) const { return CTimeSpan(m_span + other.m_span); }
    CTimeSpan operator-(CTimeSpan other) const { return CTimeSpan(m_span - other.m_span); }
    CTimeSpan& operator+=(CTimeSpan other) { m_span += other.m_span; return *this; }
    CTimeSpan& operator-=(CTimeSpan other) { m_span -= other.m_span; return *this; }
    auto operator<=>(const CTimeSpan&) const = default;

private:
    LONGLONG m_span = 0;
};

class WQBASE_API CTime {
public:
    CTime() = default;
    CTime(LONGLONG time) : m_time(time) {}
    // Local wall-clock time; dst < 0 lets the system decide daylight saving.
    CTime(int year, int month, int day, int hour, int minute, int second, int dst = -1);

    // The wall clock (GetLocalTime64, so tests can inject it).
    static CTime GetCurrentTime();

    LONGLONG GetTime() const { return m_time; }
    bool IsValid() const { return m_time >= 0; }

    int GetYear() const;
    int GetMonth() const;      // 1..12
    int GetDay() const;        // 1..31
    int GetHour() const;
    int GetMinute() const;
    int GetSecond() const;
    int GetDayOfWeek() const;  // 1 = Sunday .. 7 = Saturday
    // Fills tm with local time; false (and tm untouched) for an invalid time.
    bool GetLocalTm(struct tm* out) const;
    bool GetGmtTm(struct tm* out) const;

    // strftime codes, local time; the result is GBK like every narrow text.
    CString Format(const char* format) const;
    CString FormatGmt(const char* format) const;

    CTimeSpan operator-(CTime other) const { return CTimeSpan(m_time - other.m_time); }
    CTime operator+(CTimeSpan span) const { return CTime(m_time + span.GetTimeSpan()); }
    CTime operator-(CTimeSpan span) const { return CTime(m_time - span.GetTimeSpan()); }
    CTime& operator+=(CTimeSpan span) { m_time += span.GetTimeSpan(); return *this; }
    CTime& operator-=(CTimeSpan span) { m_time -= span.GetTimeSpan(); return *this; }
    auto operator<=>(const CTime&) const = default;

private:
    int LocalField(int which) const;

    LONGLONG m_time = 0;
};
