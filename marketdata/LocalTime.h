// Local-time arithmetic on time_t seconds for the session rules and the bar
// builder: broken-down fields, HHMMSS and yyyymmdd views, and calendar steps.
#pragma once

#include <cstdint>

namespace localtime64 {

struct Fields {
    int year = 0;
    int month = 0;  // 1..12
    int day = 0;
    int hour = 0;
    int minute = 0;
    int second = 0;
    int weekday = 0;  // 0 Sunday .. 6 Saturday
};

Fields Split(std::int64_t t);
// Builds a local time; out-of-range fields roll over as mktime normalises them.
std::int64_t Make(int year, int month, int day, int hour = 0, int minute = 0, int second = 0);

int Hhmmss(std::int64_t t);
int Yyyymmdd(std::int64_t t);
int Weekday(std::int64_t t);
// The date of t at the given HHMMSS.
std::int64_t AtHhmmss(std::int64_t t, int hhmmss);
// yyyymmdd at the given HHMMSS.
std::int64_t DateAt(int yyyymmdd, int hhmmss);
// t moved by whole calendar days, keeping the time of day.
std::int64_t AddDays(std::int64_t t, int days);
// True when hhmmss names a real time of day.
bool IsValidHhmmss(int hhmmss);

}  // namespace localtime64
