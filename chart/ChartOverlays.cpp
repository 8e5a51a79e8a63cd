/*
 * Derives the chart's trading overlays from bars and fill records: change texts between a bar and
 * the one before it, the long and short positions open at a moment, buy and sell marks placed on
 * bars, and the seconds left in the current bar. Fills are walked once in order, and every walk
 * stops at the first fill later than now, so the list is expected in time order. A bar whose close
 * is FLT_MIN counts as having no value, and mark assignment stops there.
 */
#include "chart/ChartOverlays.h"

#include "chart/ChartFormat.h"
#include "chart/TimeAxis.h"

#include <algorithm>
#include <cfloat>
#include <ctime>

BarChangeTexts CompareWithPreviousBar(const DC_KData& bar, const DC_KData* previous, int decimals, int denominator)
{
    BarChangeTexts texts;
    // Without a previous bar every text stays empty. With a previous close that is zero or empty,
    // only the volume difference is set, as the other texts divide by that close.
    if (!previous)
        return texts;
    texts.VolumeDelta.Format("%lld", static_cast<long long>(bar.Volume) - previous->Volume);
    if (previous->Close == 0 || previous->Close == FLT_MIN)
        return texts;
    const double diff = static_cast<double>(bar.Close) - previous->Close;
    // Example: previous close 100, close 102, high 103, low 99, two decimals: "+2.00", "2.00%" and
    // amplitude "4.00%".
    texts.Change = (diff > 0 ? "+" : "") + FormatPrice(diff, decimals, denominator, false);
    texts.Ratio.Format("%.2f%%", diff * 100 / previous->Close);
    texts.Amplitude.Format("%.2f%%", (static_cast<double>(bar.High) - bar.Low) * 100 / previous->Close);
    return texts;
}

TradePositions BuildPositions(const std::vector<FillRecord>& fills, std::int64_t now)
{
    TradePositions p;
    for (const FillRecord& fill : fills) {
        if (fill.Time > now)
            break;
        bool buy = fill.Side == 'B';
        if (fill.Action == 'O') {
            PositionSide& side = buy ? p.Long : p.Short;
            // Opening adds hands at a volume-weighted average. Example: 2 long at 10 then 2 at 12
            // give 4 hands at 11.
            side.Average = (side.Average * side.Hands + fill.Price * fill.Volume) / (side.Hands + fill.Volume);
            side.Hands += fill.Volume;
            continue;
        }
        // A closing buy reduces the short side and a closing sell the long side; reaching zero or
        // below clears the side, average included.
        PositionSide& side = buy ? p.Short : p.Long;
        side.Hands -= fill.Volume;
        if (side.Hands <= 0)
            side = PositionSide{};
    }
    return p;
}

namespace {

bool NoValue(const DC_KData& bar)
{
    return bar.Close == FLT_MIN;
}

// Whether a fill time lies within bar i (intraday periods by time, longer
// periods by trading day).
int CompareToBar(const CTimeAxis& axis, int i, const FillRecord& fill, std::int64_t now)
{
    const DC_KData& bar = axis.Bar(i);
    bool last = i + 1 >= axis.BarCount();
    if (axis.PeriodKind < 5) {
        // A bar carries the time its period starts at: a fill at the next
        // bar's time is that bar's.
        std::int64_t end = last ? std::min<std::int64_t>(bar.Time + axis.PeriodCount * 60 - 1, now)
                                : axis.Bar(i + 1).Time - 1;
        // Returns -1 before the bar, 0 within it and 1 after it. Example: a 5-minute last bar
        // starting at t ends at t + 299, or at now if that is earlier.
        if (fill.Time < bar.Time)
            return -1;
        return fill.Time <= end ? 0 : 1;
    }
    // The last bar takes a fixed upper bound for the trading day, so every later fill counts as
    // its own.
    int end = last ? 20990101 : axis.Bar(i + 1).TradingDay;
    if (fill.TradingDay < bar.TradingDay)
        return -1;
    return fill.TradingDay < end ? 0 : 1;
}

void Merge(std::vector<TradeMark>& marks, size_t firstOfBar, int bar, const FillRecord& fill)
{
    // Only marks from firstOfBar on belong to this bar, so fills with the same side and action
    // merge within one bar only; the price becomes volume-weighted and the time is the latest
    // fill's.
    for (size_t k = firstOfBar; k < marks.size(); ++k) {
        TradeMark& m = marks[k];
        if (m.Side == fill.Side && m.Action == fill.Action) {
            m.Price = (m.Price * m.Volume + fill.Price * fill.Volume) / (m.Volume + fill.Volume);
            m.Volume += fill.Volume;
            m.Time = fill.Time;
            return;
        }
    }
    marks.push_back({bar, fill.Side, fill.Action, fill.Price, fill.Volume, fill.Time});
}

int ClockOf(std::int64_t t)
{
    auto seconds = static_cast<std::time_t>(t);
    std::tm local{};
    localtime_r(&seconds, &local);
    // Local clock as hhmmss: 9:30:15 gives 93015.
    return local.tm_hour * 10000 + local.tm_min * 100 + local.tm_sec;
}

// The session holding a clock time; -1 when none does (a break, after the
// close); 0 when the contract has no session table.
int SessionOf(int clock, const std::vector<DC_TimeSegment>& sessions)
{
    for (size_t i = 0; i < sessions.size(); ++i) {
        const DC_TimeSegment& s = sessions[i];
        // A session whose From is after its To runs past midnight and holds clocks at or after
        // From or at or before To. Example: 210000..023000 holds 010000.
        bool inside = s.From <= s.To ? clock >= s.From && clock <= s.To : clock >= s.From || clock <= s.To;
        if (inside)
            return static_cast<int>(i);
    }
    return sessions.empty() ? 0 : -1;
}

int Minutes(int hhmmss)
{
    // Example: 93000 gives 9 * 60 + 30 = 570 minutes.
    return hhmmss / 10000 * 60 + hhmmss / 100 % 100;
}

} // namespace

std::vector<TradeMark> AssignTradeMarks(const CTimeAxis& axis, const std::vector<FillRecord>& fills, int first,
                                        int last, std::int64_t now, int& assigned)
{
    std::vector<TradeMark> marks;
    assigned = 0;
    int count = axis.BarCount();
    // The range is clamped to the bars. A fill before the current bar is skipped (-1), a fill
    // after it moves the walk to the next bar (1), and assigned counts only the fills merged into
    // marks.
    last = std::min(last, count - 1);
    size_t j = 0;
    for (int i = std::max(0, first); i <= last && j < fills.size(); ++i) {
        if (NoValue(axis.Bar(i)))
            break;
        size_t firstOfBar = marks.size();
        while (j < fills.size() && fills[j].Time <= now) {
            int where = CompareToBar(axis, i, fills[j], now);
            if (where > 0)
                break;
            if (where == 0) {
                Merge(marks, firstOfBar, i, fills[j]);
                ++assigned;
            }
            ++j;
        }
        // The first fill later than now ends the whole walk, as do a bar with no value and the end
        // of the range.
        if (j < fills.size() && fills[j].Time > now)
            break;
    }
    return marks;
}

int BarCountdown(std::int64_t lastBarTime, std::int64_t now, int periodCount,
                 const std::vector<DC_TimeSegment>& sessions)
{
    if (now <= 0 || now <= lastBarTime)
        return 0;
    std::int64_t period = static_cast<std::int64_t>(periodCount) * 60;
    std::int64_t elapsed = now - lastBarTime;
    int a = SessionOf(ClockOf(lastBarTime), sessions), b = SessionOf(ClockOf(now), sessions);
    // Out of the sessions (a break, the close, the night's end) no bar runs.
    if (a < 0 || b < 0)
        return 0;
    if (b == a + 1 && static_cast<size_t>(b) < sessions.size()) {
        int end = Minutes(sessions[static_cast<size_t>(a)].To);
        int start = Minutes(sessions[static_cast<size_t>(b)].From);
        if (start < end)
            start += 24 * 60;
        // The break runs from the earlier session's end to the next one's start, plus a day if the
        // start is numerically earlier. Example: 30-minute bars, last bar at 10:00, session ending
        // 10:15, next from 10:30, now 10:40: elapsed 2400 - 900 = 1500 s, leaving 300.
        elapsed -= static_cast<std::int64_t>(start - end) * 60;
    } else if (a != b) {
        return 0;
    }
    // Once a full period has elapsed the countdown is 0.
    return elapsed >= period ? 0 : static_cast<int>(period - elapsed);
}
