// Trading-calendar rules shared by the windows and the market-data centre.
#pragma once

#include <cstdint>

#include "platform/base/CTime.h"

// Local 09:00:00 of trading day yyyymmdd; a day past the month's end rolls
// over. A date out of range gives an invalid time (IsValid() false).
CTime TradeDateToTime(int tradingDay);

// True when the breed had no night session yet on the local date of t.
bool HasNoNightSession(const char* breedCode, std::int64_t t);

// The time of day 30 seconds before hhmmss (wrapping past midnight), or -1
// when hhmmss is not a time of day.
int HhmmssMinus30s(int hhmmss);
