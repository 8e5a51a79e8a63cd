// Splitting 64-bit times (seconds since 1970) into local calendar parts and
// back; out-of-range parts roll over as the C library's mktime does.
#pragma once

#include <cstdint>

struct LocalTimeParts {
    int year = 1970;
    int month = 1;   // 1..12
    int day = 1;
    int hour = 0;
    int minute = 0;
    int second = 0;
    int weekday = 0;  // 0 Sunday
};

LocalTimeParts SplitLocalTime(std::int64_t time);
std::int64_t MakeLocalTime(int year, int month, int day, int hour = 0, int minute = 0, int second = 0);
// 00:00:00 of the time's local day.
std::int64_t LocalDayStart(std::int64_t time);
