/*
 * Computes the MA, EMA, MACD and DMA lines from the bars' closes. Each CalcLines names and colours
 * its lines, takes scratch arrays from Work, and walks bars start to end - 1 in ascending order.
 * It stores each bar's running sum or average in Work, so a later bar can build on the one before
 * it. CalcAt reruns that path for one bar, and CalcBars hands the formula's own type to
 * CalcLinesOf. Abort is read once, after the loop: a set flag does not shorten the range, it only
 * makes CalcLines return false.
 */
#include "quotes/FmlAverages.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Work slot 10 + k belongs to period parameter k, for the MA's running sum and the EMA's running
// average alike; ExpWeight is keyed by the same slot number.
enum { kFirstPeriodLine = 10 };

}  // namespace

void CFmlMA::CalcAt(int i)
{
    CalcLines(i, i + 1);
}

// The lines are computed side by side, bar by bar: each line's sum or
// average depends on its own previous bar only, so the lines overlap.
namespace {

// There is one lane per period parameter above 0. Work and Out are raw pointers into vectors, so
// neither vector may be resized while the lanes are in use.
struct AverageLane {
    double* Work;  // the running sum or average
    double* Out;   // the line's items, from bar First on
    // Bar of the line's first item: bar i goes to Out[i - First], so with First 5, bar 7 lands in
    // Out[2].
    std::size_t First;
    int N;
    // The EMA lane's factor from ExpWeight; MA lanes leave it 0.
    double Weight;
};

}  // namespace

bool CFmlMA::CalcLines(int start, int end)
{
    std::vector<AverageLane> lanes;
    // A period of 0 or less skips parameter k entirely, yet line k keeps index k, so the other
    // lines do not shift.
    for (int k = 0; k < Params.Count(); ++k) {
        const int n = Params.IntAt(k);
        if (n <= 0)
            continue;
        // A period of 5 names the line "MA5".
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
            // Bar i needs e[i - 1] already in Work, so CalcAt(i) only continues correctly after
            // bar i - 1 is done. With Weight 0.5, closes 10 then 12 give 10, then 11.
            e[i] = i == 0 ? x : e[i - 1] + lane.Weight * (x - e[i - 1]);
            lane.Out[i - lane.First] = e[i];
        }
    }
    return !Abort.load(std::memory_order_relaxed);
}

void CFmlMACD::CalcAt(int i)
{
    CalcLines(i, i + 1);
}

bool CFmlMACD::CalcLines(int start, int end)
{
    enum { kShort = 1, kLong = 2, kDea = 3 };
    // Any count other than three leaves every line untouched and still reports success.
    if (Params.Count() != 3)
        return true;
    // The parameter order is long period, short period, then signal period.
    const int longPeriod = Params.IntAt(0);
    const int shortPeriod = Params.IntAt(1);
    const int signalPeriod = Params.IntAt(2);
    quotes::SeriesLine& diffLine = LineAt(0, quotes::SERIES_KIND_VALUE, "DIFF");
    SetLineColour(diffLine, 0);
    quotes::SeriesLine& deaLine = LineAt(1, quotes::SERIES_KIND_VALUE, "DEA");
    SetLineColour(deaLine, 1);
    quotes::SeriesLine& sticks = LineAt(2, quotes::SERIES_KIND_STICK, "MACD");
    // As ExpAverage: e[0] = x; e[i] = e[i-1] + 2 / (n + 1) * (x - e[i-1]).
    const auto average = [](double* e, double weight, double x, int i) {
        e[i] = i == 0 ? x : e[i - 1] + weight * (x - e[i - 1]);
        return e[i];
    };
    double* shortLine = Work(kShort).data();
    double* longLine = Work(kLong).data();
    double* deaWork = Work(kDea).data();
    const double shortWeight = ExpWeight(kShort, shortPeriod);
    const double longWeight = ExpWeight(kLong, longPeriod);
    const double signalWeight = ExpWeight(kDea, signalPeriod);
    const FormulaBar* bars = Bars();
    for (int i = start; i < end; ++i) {
        const double close = bars[i].Close;
        const double diff = average(shortLine, shortWeight, close, i) - average(longLine, longWeight, close, i);
        const double dea = average(deaWork, signalWeight, diff, i);
        // A diff of 0.3 over a DEA of 0.1 gives a stick of 0.4 in the rising colour; a stick of
        // exactly 0 takes the falling colour.
        const double bar = (diff - dea) * 2;
        diffLine.Values[ItemAt(diffLine, i)] = diff;
        deaLine.Values[ItemAt(deaLine, i)] = dea;
        const std::size_t k = ItemAt(sticks, i);
        sticks.Values[k] = bar;
        sticks.SetValue2(k, 0);
        sticks.SetColour(k, bar > 0 ? quotes::SERIES_RISING_COLOUR : quotes::SERIES_FALLING_COLOUR);
    }
    return !Abort.load(std::memory_order_relaxed);
}

void CFmlDMA::CalcAt(int i)
{
    CalcLines(i, i + 1);
}

bool CFmlDMA::CalcLines(int start, int end)
{
    enum { kShortSum = 1, kLongSum = 2, kDdd = 3, kDddSum = 4 };
    const int shortPeriod = WindowOf(Params.IntAt(0));
    const int longPeriod = WindowOf(Params.IntAt(1));
    const int m = Params.IntAt(2);
    quotes::SeriesLine& dddLine = LineAt(0, quotes::SERIES_KIND_VALUE, "DDD");
    SetLineColour(dddLine, 0);
    quotes::SeriesLine& amaLine = LineAt(1, quotes::SERIES_KIND_VALUE, "AMA");
    SetLineColour(amaLine, 1);
    double* shortSum = Work(kShortSum).data();
    double* longSum = Work(kLongSum).data();
    double* ddd = Work(kDdd).data();
    double* dddSum = Work(kDddSum).data();
    const FormulaBar* bars = Bars();
    const auto close = [bars](int j) { return static_cast<double>(bars[j].Close); };
    for (int i = start; i < end; ++i) {
        // As CloseAverage over each period.
        ddd[i] = RollingSumOf(shortSum, shortPeriod, close, i) / std::min(shortPeriod, i + 1) -
                 RollingSumOf(longSum, longPeriod, close, i) / std::min(longPeriod, i + 1);
        dddLine.Values[ItemAt(dddLine, i)] = ddd[i];
        // AMA averages the DDD values over m bars, so ddd[i] must be written above before
        // MovingAverageOf reads it.
        amaLine.Values[ItemAt(amaLine, i)] = MovingAverageOf(dddSum, m, ddd, i);
    }
    return !Abort.load(std::memory_order_relaxed);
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
    return CalcLinesOf<CFmlMACD>(start, end);
}

[[gnu::flatten]] bool CFmlDMA::CalcBars(int start, int end)
{
    return CalcLinesOf<CFmlDMA>(start, end);
}
