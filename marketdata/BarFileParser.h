// The bar lines of the history files, after inflation: one bar a line, fields
// separated by commas.
//   day bars     date(yyyymmdd),open,high,low,close,volume,open interest
//   minute bars  trading day,time(time_t),open,high,low,close,volume,open interest
// Lines with another field count are skipped. An empty field keeps the value
// it had on the previous line (0 on the first). A bar is kept when its time is
// above 0 and later than the last kept bar, its volume above 0, its high above
// 1e-5 and its low above 1e-6. Bars from files carry no turnover.
#pragma once

#include <cstddef>
#include <vector>

#include "include/DC_Records.h"

// The bar time is the date at 00:00 local time; the trading day is the date.
std::vector<DC_KData> ParseDayBarFile(const char* text, std::size_t length);
std::vector<DC_KData> ParseMinuteBarFile(const char* text, std::size_t length);
