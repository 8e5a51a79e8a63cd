/*
 * Computes the volume-based VOL, VR and CR lines. CFmlVol has no CalcLines: CalcAt draws one bar's
 * volume and open interest, and CalcBars runs it through CalcBarsOf. VR and CR walk bars start to
 * end - 1, keeping per-bar rises, falls and their window sums in Work. CR first fills those sums
 * in AddWindowSums, then derives the CR value and three shifted averages of it. Abort is read only
 * after each loop.
 */
#include "quotes/FmlVolume.h"

#include <algorithm>
#include <string>


namespace {

// Line names are shown to the user in the program's code page.
const char* const kVolumeLine = "成交";
const char* const kInterestLine = "持仓";
// Colour values passed as they are for the open-interest line and the volume stick.
constexpr int kInterestColour = 0xFDFDFD;
constexpr int kStickColour = 0xFFFF;

}  // namespace

void CFmlVol::CalcAt(int i)
{
    // The drawn amount is the formula's Volume member, not the volume stored on bar i.
    const double volume = static_cast<double>(Volume);
    // With AltVolume 0 the volume is a bar coloured by the bar's direction; otherwise it is a
    // stick in one fixed colour.
    if (AltVolume == 0) {
        // Rising is judged on the stored single-precision prices.
        const bool rising = BarAt(i).Close > BarAt(i).Open;
        SetLineBar(0, kVolumeLine, rising, volume,
                   rising ? quotes::SERIES_RISING_COLOUR : quotes::SERIES_FALLING_COLOUR, 0);
    } else {
        SetLineStick(0, kVolumeLine, kStickColour, 0, volume);
    }
    SetLineValue(1, kInterestLine, kInterestColour, BarAt(i).OpenInterest);
    LineAt(1, quotes::SERIES_KIND_VALUE, kInterestLine).OwnScale = 1;
}

void CFmlVR::CalcAt(int i)
{
    CalcLines(i, i + 1);
}

bool CFmlVR::CalcLines(int start, int end)
{
    enum { kUp = 0, kDown = 1, kUpSum = 2, kDownSum = 3, kVr = 4 };
    const int n = Params.IntAt(0);
    quotes::SeriesLine& line = LineAt(0, quotes::SERIES_KIND_VALUE, "VR");
    SetLineColour(line, 0);
    double* up = Work(kUp).data();
    double* down = Work(kDown).data();
    double* upSum = Work(kUpSum).data();
    double* downSum = Work(kDownSum).data();
    double* vr = Work(kVr).data();
    const FormulaBar* bars = Bars();
    for (int i = start; i < end; ++i) {
        const double close = bars[i].Close;
        const double prevClose = bars[i > 0 ? i - 1 : 0].Close;
        const double volume = static_cast<double>(bars[i].Volume);
        // An unchanged close counts as down, and so does the first bar.
        up[i] = close > prevClose ? volume : 0.0;
        // Each bar's volume goes to exactly one of up and down.
        down[i] = prevClose >= close ? volume : 0.0;
        const double upTotal = RollingSumOf(upSum, n, [up](int j) { return up[j]; }, i);
        const double downTotal = RollingSumOf(downSum, n, [down](int j) { return down[j]; }, i);
        line.Values[ItemAt(line, i)] = BalanceRatioOf(upTotal, downTotal, vr, i);
    }
    return !Abort.load(std::memory_order_relaxed);
}

void CFmlCR::CalcAt(int i)
{
    CalcLines(i, i + 1);
}

bool CFmlCR::CalcLines(int start, int end)
{
    enum { kCr = 5, kAverageSum = 10, kAverage = 20 };
    // This must run first: it writes the upSum and downSum read below for bars start to end - 1.
    AddWindowSums(start, end);
    quotes::SeriesLine& crLine = LineAt(0, quotes::SERIES_KIND_VALUE, "CR");
    SetLineColour(crLine, 0);
    struct Average {
        int N;
        double* Sum;
        double* Values;
        double* Out;
        std::size_t First;
    } averages[3];
    for (int k = 1; k <= 3; ++k) {
        quotes::SeriesLine& line = LineAt(k, quotes::SERIES_KIND_VALUE, [k] { return "MA" + std::to_string(k); });
        SetLineColour(line, k);
        averages[k - 1] = {Params.IntAt(k), Work(kAverageSum + k).data(), Work(kAverage + k).data(),
                           line.Values.data(), line.First};
    }
    const double* upSum = Work(kUpSum).data();
    const double* downSum = Work(kDownSum).data();
    double* cr = Work(kCr).data();
    double* crOut = crLine.Values.data();
    const auto crAt = [cr](int j) { return cr[j]; };
    for (int i = start; i < end; ++i) {
        // cr keeps every bar's value because the three averages roll over it.
        crOut[i - crLine.First] = BalanceRatioOf(upSum[i], downSum[i], cr, i);
        for (const Average& average : averages) {
            const int n = WindowOf(average.N);
            average.Values[i] = RollingSumOf(average.Sum, n, crAt, i) / std::min(n, i + 1);
            // Each average is shown shifted back by n / 2.5 + 1 bars.
            const int shown = std::clamp(static_cast<int>(i - average.N / 2.5 - 1), 0, i);
            // Shown values come from earlier entries of Values, so those bars must already be
            // computed in Work.
            average.Out[i - average.First] = average.Values[shown];
        }
    }
    return !Abort.load(std::memory_order_relaxed);
}

void CFmlCR::AddWindowSums(int start, int end)
{
    double* mid = Work(kMid).data();
    double* up = Work(kUp).data();
    double* down = Work(kDown).data();
    const FormulaBar* bars = Bars();
    for (int i = start; i < end; ++i) {
        const double high = bars[i].High, low = bars[i].Low, close = bars[i].Close;
        mid[i] = (high + low + close) / 3;
        // The first bar compares with its own mid price.
        const double prevMid = mid[i > 0 ? i - 1 : 0];
        up[i] = std::max(0.0, high - prevMid);
        down[i] = std::max(0.0, prevMid - low);
    }
    // The rises and falls are measured from a third of a price sum and are not
    // exact: their sums are added afresh, each from the oldest bar of its
    // window, so that a flat window sums to 0. Windows of four bars are
    // added side by side, each in that same order.
    double* upSum = Work(kUpSum).data();
    double* downSum = Work(kDownSum).data();
    const int n = WindowOf(Params.IntAt(0));
    int i = start;
    // Bars whose window would start before bar 0, and a final run of fewer than four, go one at a
    // time through WindowSums.
    for (; i < end && (i < n - 1 || i + 4 > end); ++i) {
        const auto [u, d] = WindowSums(kUp, kDown, n, i);
        upSum[i] = u;
        downSum[i] = d;
    }
    for (; i + 4 <= end; i += 4) {
        // Since i is at least n - 1 here, from is never below 0; with n 3 and i 5, u0 sums
        // up[3..5] and u3 sums up[6..8].
        const int from = i - n + 1;
        double u0 = 0, u1 = 0, u2 = 0, u3 = 0, d0 = 0, d1 = 0, d2 = 0, d3 = 0;
        for (int j = from; j < from + n; ++j) {
            u0 += up[j];
            u1 += up[j + 1];
            u2 += up[j + 2];
            u3 += up[j + 3];
            d0 += down[j];
            d1 += down[j + 1];
            d2 += down[j + 2];
            d3 += down[j + 3];
        }
        upSum[i] = u0;
        upSum[i + 1] = u1;
        upSum[i + 2] = u2;
        upSum[i + 3] = u3;
        downSum[i] = d0;
        downSum[i + 1] = d1;
        downSum[i + 2] = d2;
        downSum[i + 3] = d3;
    }
    for (; i < end; ++i) {
        const auto [u, d] = WindowSums(kUp, kDown, n, i);
        upSum[i] = u;
        downSum[i] = d;
    }
}

// Each loop over the bars compiles its formula's calculation in.
[[gnu::flatten]] bool CFmlVol::CalcBars(int start, int end)
{
    // CalcBarsOf, not CalcLinesOf, since this formula's work is all in CalcAt.
    return CalcBarsOf<CFmlVol>(start, end);
}

[[gnu::flatten]] bool CFmlVR::CalcBars(int start, int end)
{
    return CalcLinesOf<CFmlVR>(start, end);
}

[[gnu::flatten]] bool CFmlCR::CalcBars(int start, int end)
{
    return CalcLinesOf<CFmlCR>(start, end);
}
