// Trading days and the real-time intervals of a breed's sessions. Trading days
// are the weekdays; the night session of a trading day lies on the evening of
// the trading day before it (Friday evening for Monday).
#pragma once

#include <cstdint>
#include <vector>

#include "BreedCatalog.h"

namespace wqsim {

struct Interval {
    int64_t start;  // epoch seconds, inclusive
    int64_t end;    // epoch seconds, exclusive
};

class TradingCalendar {
public:
    static bool IsTradingDay(int ymd);
    static int NextTradingDay(int ymd);
    static int PrevTradingDay(int ymd);
    static int OnOrAfter(int ymd);
    static int OnOrBefore(int ymd);

    // Session intervals of one trading day in time order.
    static std::vector<Interval> Intervals(const BreedInfo& breed, int tradingDay);

    // The trading day a time belongs to: the first trading day whose last session
    // ends after it (between two days, the coming one).
    static int CurrentTradingDay(const BreedInfo& breed, int64_t t);

    static int64_t DayStart(const BreedInfo& breed, int tradingDay);
    static int64_t DayEnd(const BreedInfo& breed, int tradingDay);
};

}  // namespace wqsim
