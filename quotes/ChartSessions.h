// The trading-session arithmetic of intraday charts: the minute intervals of
// one trading day, the start of a trading day, and the one-slot-a-minute grid
// filled from one-minute bars.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "include/DC_Records.h"

using SessionInterval = std::pair<std::int64_t, std::int64_t>;

// The (start, end) local times of the breed's sessions on trading day
// yyyymmdd; a night session lies on the previous evening (Friday for a Monday).
std::vector<SessionInterval> SessionIntervals(const DC_Breed& breed, int tradingDay);
// The first session's start of trading day yyyymmdd.
std::int64_t ChartTradingDayStart(const DC_Breed& breed, int tradingDay);

// The minute grid of an intraday chart and how many leading slots hold data.
struct IntradayGrid {
    std::vector<DC_KData> Slots;
    int FilledSlots = 0;
    // The first slot that changed since the reader last took the slots
    // (SIZE_MAX: none before the filled ones grew); the reader resets it.
    std::size_t ChangedFrom = SIZE_MAX;

    // Builds the grid when needed and fills it from bars (oldest first).
    void Update(const DC_Breed& breed, const DC_KData* bars, int count, int days, std::int64_t now);
    void Clear()
    {
        Slots.clear();
        FilledSlots = 0;
        ChangedFrom = 0;
    }

private:
    void Build(const DC_Breed& breed, const DC_KData* bars, int count, int days);
    void Fill(const DC_KData* bars, int count);
    void FillFromFirstBar(const DC_KData* bars, int count);
};

// The index of the first bar that differs between two series (a bar of one
// missing in the other counts as changed): the common length when the
// shorter is where the longer begins.
std::size_t FirstChangedBar(const DC_KData* before, std::size_t beforeCount, const DC_KData* after,
                            std::size_t afterCount);

// The number of bars a chart asks for: the two setters of a chart control
// round the minute periods differently (and only a contract change gives the
// intraday chart its larger request).
int RequestSizeForContract(int kind, int count);
int RequestSizeForPeriod(int kind, int count);
