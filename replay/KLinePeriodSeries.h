// One period's bars of a replayed contract: grouped once from the history
// before the replay day and then extended tick by tick up to the replay time.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "include/DC_Records.h"
#include "replay/TradingMinuteIndex.h"

class KLinePeriodSeries {
public:
    // A copied base series keeps at most this many bars.
    static constexpr std::size_t kMaxBaseBars = 5000;

    KLinePeriodSeries(const DC_Contract& contract, int kind, int count);

    // Builds Bars from the base list when the series is still empty.
    void BuildFrom(std::span<const DC_KData> base, int baseKind, int baseCount);
    void MergeTick(const DC_Quote& tick);
    // A tick the bars hold already: the next tick's volume change counts from it.
    void PassTick(const DC_Quote& tick);

    DC_Contract Contract;
    int Kind = 3;
    int Count = 1;
    std::vector<DC_KData> Bars;
    int MergedIndex = -1;
    int LastTickTime = 0;
    std::int64_t LastVolume = 0;
    double LastTurnover = 0;
    TradingMinuteIndex MinuteIndex;

    // Bucket start of a history bar under this period.
    std::int64_t HistoryBucket(const DC_KData& bar) const;

private:
    std::int64_t TickBucket(const DC_Quote& tick);
    static void Update(DC_KData& bar, float price, int volume, int openInterest);
};

// Helpers of the period rules, shared with the tests.
namespace ReplayPeriods {
// t rounded down to a multiple of step seconds of local time.
std::int64_t LocalFloor(std::int64_t t, std::int64_t step);
std::int64_t DayStart(int yyyymmdd);
int DateOf(std::int64_t t);
// The start of the N-weekday group (numbered from Monday 1970-01-12) that holds the day.
std::int64_t WeekdayGroupStart(int yyyymmdd, int n);
}  // namespace ReplayPeriods
