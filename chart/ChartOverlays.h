// What the main pane's overlays compute from the host's fill records and the
// clock: the open positions, the fills that fall into the visible bars, and
// the seconds left in the current minute bar.
#pragma once

#include "include/DC_Records.h"
#include "include/IChartBrowser.h"
#include "platform/base/CString.h"

#include <cstdint>
#include <vector>

class CTimeAxis;

struct PositionSide {
    int Hands = 0;
    double Average = 0;
};

struct TradePositions {
    PositionSide Long;
    PositionSide Short;
};

// Replays the fills up to now: opens average in, closes reduce the other
// side; a side at or below 0 hands is reset.
TradePositions BuildPositions(const std::vector<FillRecord>& fills, std::int64_t now);

// One trade mark: the fills of one side and action within one bar, merged.
struct TradeMark {
    int Bar = 0;
    char Side = 'B';
    char Action = 'O';
    double Price = 0;
    int Volume = 0;
    std::int64_t Time = 0;
};

// Fills of the bars first..last (clamped to the last bar) up to now, merged
// per bar, side and action; assigned is the number of fill records that fell
// into those bars.
std::vector<TradeMark> AssignTradeMarks(const CTimeAxis& axis, const std::vector<FillRecord>& fills, int first,
                                        int last, std::int64_t now, int& assigned);

// The comparing lines of the bar information box: volume change, price
// change, change ratio and amplitude against the bar before; "--" for the
// first bar (previous null) and where the previous close is missing.
struct BarChangeTexts {
    CString VolumeDelta = "--";
    CString Change = "--";
    CString Ratio = "--";
    CString Amplitude = "--";
};
BarChangeTexts CompareWithPreviousBar(const DC_KData& bar, const DC_KData* previous, int decimals, int denominator);

// Seconds left in a minute bar of periodCount minutes that began at
// lastBarTime, counting the break to the next session; 0 when over, and
// while now lies in no session of the table (a break, after the close).
int BarCountdown(std::int64_t lastBarTime, std::int64_t now, int periodCount,
                 const std::vector<DC_TimeSegment>& sessions);
