/*
 * Computes DMI, WR, ASI, KDJ, CCI and ATR from each bar's high, low, close and open. Each
 * CalcLines names and colours its lines, walks bars start to end - 1, and keeps per-bar
 * intermediate arrays in Work slots numbered by a local enum. Those arrays persist because rolling
 * sums, weighted averages and ASI's running total read earlier bars from them. The first bar
 * stands in as its own previous bar wherever a formula needs one. Abort is read only after the
 * loop.
 */
#include "quotes/FmlRange.h"

#include <algorithm>
#include <cmath>

namespace {

// Colour value passed to SetLineColour for the ATR line in place of a line index.
constexpr int kAtrColour = 0xFFFF;

}  // namespace

void CFmlDMI::CalcAt(int i)
{
    CalcLines(i, i + 1);
}

bool CFmlDMI::CalcLines(int start, int end)
{
    // Nine Work slots, 0 to 8, one per array below.
    enum { kTr = 0, kPlusDm, kMinusDm, kTrSum, kPlusSum, kMinusSum, kDx, kDxSum, kAdx };
    const int n = Params.IntAt(0);
    const int m = Params.IntAt(1);
    quotes::SeriesLine* lines[4] = {&LineAt(0, quotes::SERIES_KIND_VALUE, "PDI"),
                                    &LineAt(1, quotes::SERIES_KIND_VALUE, "MDI"),
                                    &LineAt(2, quotes::SERIES_KIND_VALUE, "ADX"),
                                    &LineAt(3, quotes::SERIES_KIND_VALUE, "ADXR")};
    for (int k = 0; k < 4; ++k)
        SetLineColour(*lines[k], k);
    double* tr = Work(kTr).data();
    double* plusDm = Work(kPlusDm).data();
    double* minusDm = Work(kMinusDm).data();
    double* trSum = Work(kTrSum).data();
    double* plusSum = Work(kPlusSum).data();
    double* minusSum = Work(kMinusSum).data();
    double* dx = Work(kDx).data();
    double* dxSum = Work(kDxSum).data();
    double* adxLine = Work(kAdx).data();
    // Wraps a Work array as the per-bar accessor that RollingSumOf takes.
    const auto lineOf = [](const double* line) { return [line](int j) { return line[j]; }; };
    const int averaged = WindowOf(m);
    const FormulaBar* bars = Bars();
    for (int i = start; i < end; ++i) {
        const FormulaBar& bar = bars[i];
        // On the first bar prev is the bar itself, so its up and down moves are 0 and its true
        // range is high - low.
        const FormulaBar& prev = bars[i > 0 ? i - 1 : 0];
        const double high = bar.High, low = bar.Low, prevClose = prev.Close;
        // High 12, low 10 and previous close 9 give max(2, 3, 1) = 3.
        tr[i] = std::max({high - low, std::fabs(high - prevClose), std::fabs(low - prevClose)});
        const double up = high - prev.High;
        const double down = prev.Low - low;
        // Only the larger move counts and a tie counts for neither: a rise of 2 and a fall of 2
        // leave both 0.
        plusDm[i] = up > 0 && up > down ? up : 0.0;
        minusDm[i] = down > 0 && down > up ? down : 0.0;
        // A window without range has no directional movement either: both
        // read 0, so that a flat stretch never leaves a not-a-number in the
        // ADX average.
        const double range = RollingSumOf(trSum, n, lineOf(tr), i);
        const double pdi = Divide(RollingSumOf(plusSum, n, lineOf(plusDm), i) * 100, range, 0.0);
        const double mdi = Divide(RollingSumOf(minusSum, n, lineOf(minusDm), i) * 100, range, 0.0);
        // PDI 30 and MDI 10 give |10 - 30| / 40 * 100 = 50.
        dx[i] = mdi + pdi != 0 ? std::fabs(mdi - pdi) / (mdi + pdi) * 100 : 0.0;
        // ADX averages DX over WindowOf(m) bars, dividing by fewer while fewer bars exist.
        const double adx = RollingSumOf(dxSum, averaged, lineOf(dx), i) / std::min(averaged, i + 1);
        adxLine[i] = adx;
        lines[0]->Values[ItemAt(*lines[0], i)] = pdi;
        lines[1]->Values[ItemAt(*lines[1], i)] = mdi;
        lines[2]->Values[ItemAt(*lines[2], i)] = adx;
        // ADXR is the mean of today's ADX and the ADX m bars back, read from adxLine; the clamp
        // keeps that index within 0 to i.
        lines[3]->Values[ItemAt(*lines[3], i)] = (adx + adxLine[std::clamp(i - m, 0, i)]) * 0.5;
    }
    return !Abort.load(std::memory_order_relaxed);
}

void CFmlWR::CalcAt(int i)
{
    CalcLines(i, i + 1);
}

bool CFmlWR::CalcLines(int start, int end)
{
    const int n = Params.IntAt(0);
    quotes::SeriesLine& line = LineAt(0, quotes::SERIES_KIND_VALUE, "W&R");
    SetLineColour(line, 0);
    const FormulaBar* bars = Bars();
    for (int i = start; i < end; ++i) {
        const double high = HighestHigh(n, i);
        const double low = LowestLow(n, i);
        const double close = bars[i].Close;
        // Runs from -100 (close at the window's low) to 0 (close at its high).
        line.Values[ItemAt(line, i)] = high == low ? 0.0 : (high - close) * -100 / (high - low);
    }
    return !Abort.load(std::memory_order_relaxed);
}

void CFmlASI::CalcAt(int i)
{
    CalcLines(i, i + 1);
}

bool CFmlASI::CalcLines(int start, int end)
{
    enum { kAsi = 0 };
    quotes::SeriesLine& line = LineAt(0, quotes::SERIES_KIND_VALUE, "ASI");
    SetLineColour(line, 0);
    double* asi = Work(kAsi).data();
    const FormulaBar* bars = Bars();
    for (int i = start; i < end; ++i) {
        const FormulaBar& bar = bars[i];
        const FormulaBar& prev = bars[i > 0 ? i - 1 : 0];
        const double high = bar.High, low = bar.Low, close = bar.Close, open = bar.Open;
        const double prevClose = prev.Close, prevLow = prev.Low, prevOpen = prev.Open;
        const double a = std::fabs(high - prevClose);
        const double b = std::fabs(low - prevClose);
        const double c = std::fabs(high - prevLow);
        const double d = std::fabs(prevClose - prevOpen);
        double r;
        // Ties go to the last branch: with a equal to b and both above c, r is c + d / 4.
        if (a > b && a > c)
            r = a + b / 2 + d / 4;
        else if (b > c && b > a)
            r = b + a / 2 + d / 4;
        else
            r = c + d / 4;
        // The swing of the bar: close against the previous close, half the
        // bar's own body and the previous bar's body.
        const double x = (close - prevClose) + (close - open) / 2 + (prevClose - prevOpen);
        // x is scaled by 16 / r and by the larger of a and b; an r of 0 gives no swing.
        const double si = r == 0 ? 0.0 : x * 16 / r * std::max(a, b);
        // asi is a running total, so bar i needs asi[i - 1] already in Work.
        asi[i] = i == 0 ? si : asi[i - 1] + si;
        line.Values[ItemAt(line, i)] = asi[i];
    }
    return !Abort.load(std::memory_order_relaxed);
}

void CFmlKDJ::CalcAt(int i)
{
    CalcLines(i, i + 1);
}

bool CFmlKDJ::CalcLines(int start, int end)
{
    enum { kRsv = 0, kK = 1, kD = 2 };
    const int n = Params.IntAt(0);
    const int kPeriod = Params.IntAt(1);
    const int dPeriod = Params.IntAt(2);
    quotes::SeriesLine* lines[3] = {&LineAt(0, quotes::SERIES_KIND_VALUE, "K"),
                                    &LineAt(1, quotes::SERIES_KIND_VALUE, "D"),
                                    &LineAt(2, quotes::SERIES_KIND_VALUE, "J")};
    for (int k = 0; k < 3; ++k)
        SetLineColour(*lines[k], k);
    double* rsv = Work(kRsv).data();
    double* kLine = Work(kK).data();
    double* dLine = Work(kD).data();
    const FormulaBar* bars = Bars();
    for (int i = start; i < end; ++i) {
        const double low = LowestLow(n, i);
        const double high = HighestHigh(n, i);
        // A window without range puts the close in the middle of it.
        rsv[i] = Divide((bars[i].Close - low) * 100, high - low, 50.0);
        const double k = WeightedAverageOf(rsv, kPeriod, i);
        kLine[i] = k;
        // D averages the stored K values, so kLine[i] is written before it; K 60 and D 50 make J
        // 80.
        const double d = WeightedAverageOf(kLine, dPeriod, i);
        dLine[i] = d;
        lines[0]->Values[ItemAt(*lines[0], i)] = k;
        lines[1]->Values[ItemAt(*lines[1], i)] = d;
        lines[2]->Values[ItemAt(*lines[2], i)] = 3 * k - 2 * d;
    }
    return !Abort.load(std::memory_order_relaxed);
}

void CFmlCCI::CalcAt(int i)
{
    CalcLines(i, i + 1);
}

bool CFmlCCI::CalcLines(int start, int end)
{
    enum { kTp = 0, kTpSum = 1 };
    // A period below 1 counts as 1, which keeps the deviation's divisor above 0.
    const int n = std::max(Params.IntAt(0), 1);
    quotes::SeriesLine& line = LineAt(0, quotes::SERIES_KIND_VALUE, "CCI");
    SetLineColour(line, 0);
    double* tp = Work(kTp).data();
    double* tpSum = Work(kTpSum).data();
    const FormulaBar* bars = Bars();
    for (int i = start; i < end; ++i) {
        const double high = bars[i].High, low = bars[i].Low, close = bars[i].Close;
        tp[i] = (high + low + close) / 3;
        // The average divides by the bars that exist, at most n.
        const double average = RollingSumOf(tpSum, n, [tp](int j) { return tp[j]; }, i) / std::min(n, i + 1);
        double deviation = 0;
        // There are always n terms: positions before bar 0 reuse tp[0].
        for (int j = i; j > i - n; --j)
            deviation += std::fabs(tp[j >= 0 ? j : 0] - average);
        // All typical prices of the window equal their average: no deviation,
        // 0. The average is a kept sum over n, so "equal" allows its rounding.
        const bool flat = deviation <= 1e-9 * std::fabs(average);
        // A typical price 10 above an average whose mean deviation is 5 gives 10 / 0.075 ≈ 133.3.
        line.Values[ItemAt(line, i)] = flat ? 0.0 : (tp[i] - average) / (deviation / n * 0.015);
    }
    return !Abort.load(std::memory_order_relaxed);
}

void CFmlATR::CalcAt(int i)
{
    CalcLines(i, i + 1);
}

bool CFmlATR::CalcLines(int start, int end)
{
    enum { kTr = 0, kTrSum = 1 };
    const int n = Params.IntAt(0);
    quotes::SeriesLine& trLine = LineAt(0, quotes::SERIES_KIND_VALUE, "TR");
    SetLineColour(trLine, 0);
    quotes::SeriesLine& atrLine = LineAt(1, quotes::SERIES_KIND_VALUE, "ATR");
    SetLineColour(atrLine, kAtrColour);
    double* tr = Work(kTr).data();
    double* trSum = Work(kTrSum).data();
    const FormulaBar* bars = Bars();
    for (int i = start; i < end; ++i) {
        const double high = bars[i].High, low = bars[i].Low;
        const double prevClose = bars[i > 0 ? i - 1 : 0].Close;
        // This is the same true range as DMI's: the largest of the bar's range and the distances
        // from the previous close to its high and low.
        tr[i] = std::max({high - low, std::fabs(prevClose - high), std::fabs(prevClose - low)});
        trLine.Values[ItemAt(trLine, i)] = tr[i];
        // ATR averages the stored TR values over n, so tr[i] is written first.
        atrLine.Values[ItemAt(atrLine, i)] = MovingAverageOf(trSum, n, tr, i);
    }
    return !Abort.load(std::memory_order_relaxed);
}

// Each loop over the bars compiles its formula's calculation in.
[[gnu::flatten]] bool CFmlDMI::CalcBars(int start, int end)
{
    return CalcLinesOf<CFmlDMI>(start, end);
}

[[gnu::flatten]] bool CFmlWR::CalcBars(int start, int end)
{
    return CalcLinesOf<CFmlWR>(start, end);
}

[[gnu::flatten]] bool CFmlASI::CalcBars(int start, int end)
{
    return CalcLinesOf<CFmlASI>(start, end);
}

[[gnu::flatten]] bool CFmlKDJ::CalcBars(int start, int end)
{
    return CalcLinesOf<CFmlKDJ>(start, end);
}

[[gnu::flatten]] bool CFmlCCI::CalcBars(int start, int end)
{
    return CalcLinesOf<CFmlCCI>(start, end);
}

[[gnu::flatten]] bool CFmlATR::CalcBars(int start, int end)
{
    return CalcLinesOf<CFmlATR>(start, end);
}
