#include "quotes/FmlRange.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int kAtrColour = 0xFFFF;

}  // namespace

void CFmlDMI::CalcAt(int i)
{
    enum { kTr = 0, kPlusDm, kMinusDm, kTrSum, kPlusSum, kMinusSum, kDx, kDxSum, kAdx };
    const int n = Params.IntAt(0);
    const int m = Params.IntAt(1);
    Work(kTr)[i] = std::max({High - Low, std::fabs(High - PrevClose), std::fabs(Low - PrevClose)});
    const double up = High - PrevHigh;
    const double down = PrevLow - Low;
    Work(kPlusDm)[i] = up > 0 && up > down ? up : 0.0;
    Work(kMinusDm)[i] = down > 0 && down > up ? down : 0.0;
    // A window without range has no directional movement either: both read 0,
    // so that a flat stretch never leaves a not-a-number in the ADX average.
    const double trSum = RollingSum(kTrSum, n, kTr, i);
    const double pdi = Divide(RollingSum(kPlusSum, n, kPlusDm, i) * 100, trSum, 0.0);
    const double mdi = Divide(RollingSum(kMinusSum, n, kMinusDm, i) * 100, trSum, 0.0);
    Work(kDx)[i] = mdi + pdi != 0 ? std::fabs(mdi - pdi) / (mdi + pdi) * 100 : 0.0;
    const double adx = MovingAverage(kDxSum, m, kDx, i);
    Work(kAdx)[i] = adx;
    SetLineValue(0, "PDI", 0, pdi);
    SetLineValue(1, "MDI", 1, mdi);
    SetLineValue(2, "ADX", 2, adx);
    SetLineValue(3, "ADXR", 3, (adx + Ref(kAdx, m, i)) * 0.5);
}

void CFmlWR::CalcAt(int i)
{
    const int n = Params.IntAt(0);
    const double high = HighestHigh(n, i);
    const double low = LowestLow(n, i);
    // Runs from -100 (close at the window's low) to 0 (close at its high).
    SetLineValue(0, "W&R", 0, high == low ? 0.0 : (high - Close) * -100 / (high - low));
}

void CFmlASI::CalcAt(int i)
{
    enum { kAsi = 0 };
    const double a = std::fabs(High - PrevClose);
    const double b = std::fabs(Low - PrevClose);
    const double c = std::fabs(High - PrevLow);
    const double d = std::fabs(PrevClose - PrevOpen);
    double r;
    if (a > b && a > c)
        r = a + b / 2 + d / 4;
    else if (b > c && b > a)
        r = b + a / 2 + d / 4;
    else
        r = c + d / 4;
    // The swing of the bar: close against the previous close, half the bar's
    // own body and the previous bar's body.
    const double x = (Close - PrevClose) + (Close - Open) / 2 + (PrevClose - PrevOpen);
    const double si = r == 0 ? 0.0 : x * 16 / r * std::max(a, b);
    std::vector<double>& asi = Work(kAsi);
    asi[i] = i == 0 ? si : asi[i - 1] + si;
    SetLineValue(0, "ASI", 0, asi[i]);
}

void CFmlKDJ::CalcAt(int i)
{
    enum { kRsv = 0, kK = 1, kD = 2 };
    const double low = LowestLow(Params.IntAt(0), i);
    const double high = HighestHigh(Params.IntAt(0), i);
    // A window without range puts the close in the middle of it.
    Work(kRsv)[i] = Divide((Close - low) * 100, high - low, 50.0);
    const double k = WeightedAverage(kRsv, Params.IntAt(1), i);
    Work(kK)[i] = k;
    const double d = WeightedAverage(kK, Params.IntAt(2), i);
    Work(kD)[i] = d;
    SetLineValue(0, "K", 0, k);
    SetLineValue(1, "D", 1, d);
    SetLineValue(2, "J", 2, 3 * k - 2 * d);
}

void CFmlCCI::CalcAt(int i)
{
    enum { kTp = 0, kTpSum = 1 };
    const int n = std::max(Params.IntAt(0), 1);
    std::vector<double>& tp = Work(kTp);
    tp[i] = (High + Low + Close) / 3;
    const double average = MovingAverage(kTpSum, n, kTp, i);
    double deviation = 0;
    for (int j = i; j > i - n; --j)
        deviation += std::fabs(tp[j >= 0 ? j : 0] - average);
    // All typical prices of the window equal their average: no deviation, 0.
    // The average is a kept sum over n, so "equal" allows its rounding.
    const bool flat = deviation <= 1e-9 * std::fabs(average);
    SetLineValue(0, "CCI", 0, flat ? 0.0 : (tp[i] - average) / (deviation / n * 0.015));
}

void CFmlATR::CalcAt(int i)
{
    enum { kTr = 0, kTrSum = 1 };
    const double tr = std::max({High - Low, std::fabs(PrevClose - High), std::fabs(PrevClose - Low)});
    Work(kTr)[i] = tr;
    SetLineValue(0, "TR", 0, tr);
    SetLineValue(1, "ATR", kAtrColour, MovingAverage(kTrSum, Params.IntAt(0), kTr, i));
}

// Each loop over the bars compiles its formula's calculation in.
[[gnu::flatten]] bool CFmlDMI::CalcBars(int start, int end)
{
    return CalcBarsOf<CFmlDMI>(start, end);
}

[[gnu::flatten]] bool CFmlWR::CalcBars(int start, int end)
{
    return CalcBarsOf<CFmlWR>(start, end);
}

[[gnu::flatten]] bool CFmlASI::CalcBars(int start, int end)
{
    return CalcBarsOf<CFmlASI>(start, end);
}

[[gnu::flatten]] bool CFmlKDJ::CalcBars(int start, int end)
{
    return CalcBarsOf<CFmlKDJ>(start, end);
}

[[gnu::flatten]] bool CFmlCCI::CalcBars(int start, int end)
{
    return CalcBarsOf<CFmlCCI>(start, end);
}

[[gnu::flatten]] bool CFmlATR::CalcBars(int start, int end)
{
    return CalcBarsOf<CFmlATR>(start, end);
}
