#include "quotes/FmlAverages.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

enum { kFirstPeriodLine = 10 };

}  // namespace

void CFmlMA::CalcAt(int i)
{
    CalcLines(i, i + 1);
}

// The lines are computed side by side, bar by bar: each line's sum or
// average depends on its own previous bar only, so the lines overlap.
namespace {

struct AverageLane {
    double* Work;  // the running sum or average
    double* Out;   // the line's items, from bar First on
    std::size_t First;
    int N;
    double Weight;
};

}  // namespace

bool CFmlMA::CalcLines(int start, int end)
{
    std::vector<AverageLane> lanes;
    for (int k = 0; k < Params.Count(); ++k) {
        const int n = Params.IntAt(k);
        if (n <= 0)
            continue;
        quotes::SeriesLine& line = LineAt(k, quotes::SERIES_KIND_VALUE, [n] { return "MA" + std::to_string(n); });
        SetLineColour(line, k);
        lanes.push_back({Work(kFirstPeriodLine + k).data(), line.Values.data(), line.First, n, 0});
    }
    const FormulaBar* bars = Bars();
    const auto close = [bars](int j) { return static_cast<double>(bars[j].Close); };
    for (int i = start; i < end; ++i)
        for (const AverageLane& lane : lanes) {
            // A simple average, over fewer bars while fewer exist.
            lane.Out[i - lane.First] = RollingSumOf(lane.Work, lane.N, close, i) / std::min(WindowOf(lane.N), i + 1);
        }
    return !Abort.load(std::memory_order_relaxed);
}

void CFmlEMA::CalcAt(int i)
{
    CalcLines(i, i + 1);
}

bool CFmlEMA::CalcLines(int start, int end)
{
    std::vector<AverageLane> lanes;
    for (int k = 0; k < Params.Count(); ++k) {
        const int n = Params.IntAt(k);
        if (n <= 0)
            continue;
        quotes::SeriesLine& line = LineAt(k, quotes::SERIES_KIND_VALUE, [n] { return "EMA" + std::to_string(n); });
        SetLineColour(line, k);
        lanes.push_back({Work(kFirstPeriodLine + k).data(), line.Values.data(), line.First, n,
                         ExpWeight(kFirstPeriodLine + k, n)});
    }
    const FormulaBar* bars = Bars();
    for (int i = start; i < end; ++i) {
        const double x = bars[i].Close;
        for (const AverageLane& lane : lanes) {
            // As ExpAverage: e[0] = x; e[i] = e[i-1] + 2 / (n + 1) * (x - e[i-1]).
            double* e = lane.Work;
            e[i] = i == 0 ? x : e[i - 1] + lane.Weight * (x - e[i - 1]);
            lane.Out[i - lane.First] = e[i];
        }
    }
    return !Abort.load(std::memory_order_relaxed);
}

void CFmlMACD::CalcAt(int i)
{
    enum { kShort = 1, kLong = 2, kDea = 3 };
    if (Params.Count() != 3)
        return;
    const int longPeriod = Params.IntAt(0);
    const int shortPeriod = Params.IntAt(1);
    const int signalPeriod = Params.IntAt(2);
    const double diff = ExpAverage(kShort, shortPeriod, Close, i) - ExpAverage(kLong, longPeriod, Close, i);
    const double dea = ExpAverage(kDea, signalPeriod, diff, i);
    const double bar = (diff - dea) * 2;
    SetLineValue(0, "DIFF", 0, diff);
    SetLineValue(1, "DEA", 1, dea);
    SetLineStick(2, "MACD", bar > 0 ? quotes::SERIES_RISING_COLOUR : quotes::SERIES_FALLING_COLOUR, 0, bar);
}

void CFmlDMA::CalcAt(int i)
{
    enum { kShortSum = 1, kLongSum = 2, kDdd = 3, kDddSum = 4 };
    const double ddd = CloseAverage(kShortSum, Params.IntAt(0), i) - CloseAverage(kLongSum, Params.IntAt(1), i);
    Work(kDdd)[i] = ddd;
    SetLineValue(0, "DDD", 0, ddd);
    SetLineValue(1, "AMA", 1, MovingAverage(kDddSum, Params.IntAt(2), kDdd, i));
}

// Each loop over the bars compiles its formula's calculation in.
[[gnu::flatten]] bool CFmlMA::CalcBars(int start, int end)
{
    return CalcLinesOf<CFmlMA>(start, end);
}

[[gnu::flatten]] bool CFmlEMA::CalcBars(int start, int end)
{
    return CalcLinesOf<CFmlEMA>(start, end);
}

[[gnu::flatten]] bool CFmlMACD::CalcBars(int start, int end)
{
    return CalcBarsOf<CFmlMACD>(start, end);
}

[[gnu::flatten]] bool CFmlDMA::CalcBars(int start, int end)
{
    return CalcBarsOf<CFmlDMA>(start, end);
}
