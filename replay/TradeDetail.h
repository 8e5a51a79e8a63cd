// The rule that gives a trade time its trading day; the trade record itself
// is shared with the bill replay manager's listeners.
#pragma once

#include <cstdint>

#include "include/TradeDetail.h"

// The trading day (yyyymmdd) of a local trade time: from 17:00 the next day
// (Monday after a Friday), before 05:00 on a Saturday the Monday; otherwise the
// time's own date. A time that cannot be broken down, or lies beyond year
// 9999, gives 0.
int NextTradingDay(std::int64_t t);
