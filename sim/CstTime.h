// China Standard Time arithmetic that does not depend on the process time zone:
// the market runs on UTC+8 all year, so every conversion is a fixed offset.
#pragma once

#include <cstdint>
#include <string>

namespace wqsim {

constexpr int64_t kCstOffsetSeconds = 8 * 3600;

struct CivilTime {
    int year = 1970;
    int month = 1;
    int day = 1;
    int hour = 0;
    int minute = 0;
    int second = 0;
    int weekday = 4;  // 0 = Sunday
};

CivilTime ToCst(int64_t epoch);
int64_t FromCst(int year, int month, int day, int hour, int minute, int second);

// Dates as yyyymmdd, times of day as HHMMSS.
int YmdOf(int64_t epoch);
int HhmmssOf(int64_t epoch);
int64_t YmdToEpoch(int ymd, int hhmmss);
int YmdAddDays(int ymd, int days);
int WeekdayOfYmd(int ymd);
int YmdAddMonths(int yyyymm, int months);  // on yyyymm values

std::string FormatCst(int64_t epoch);                       // "YYYY-MM-DD HH:MM:SS"
bool ParseCst(const std::string& text, int64_t* epoch);     // the same form
std::string FormatUtcIso(int64_t epoch);                    // "YYYY-MM-DDTHH:MM:SSZ"
std::string FormatHttpDate(int64_t epoch);                  // RFC 1123, GMT
bool ParseHttpDate(const std::string& text, int64_t* epoch);

}  // namespace wqsim
