/*
 * Computes RSI, ROC, MTM and PSY from the bars' closes. Each CalcLines names and colours its
 * lines, walks bars start to end - 1 and writes each bar's item. It keeps intermediate per-bar
 * values in Work wherever a later average reads them, and CalcAt reruns the same path for one bar.
 * Abort is read only after the loop.
 */
#include "quotes/FmlMomentum.h"

#include <algorithm>
#include <cmath>

void CFmlRSI::CalcAt(int i)
{
    CalcLines(i, i + 1);
}

bool CFmlRSI::CalcLines(int start, int end)
{
    enum { kUp = 1, kMove = 2 };
    // Only the first period enters; the other two stay in the list for the user.
    const int n = Params.IntAt(0);
    quotes::SeriesLine& line = LineAt(0, quotes::SERIES_KIND_VALUE, "RSI1");
    SetLineColour(line, 0);
    double* up = Work(kUp).data();
    double* move = Work(kMove).data();
    const FormulaBar* bars = Bars();
    for (int i = start; i < end; ++i) {
        const double close = bars[i].Close;
        // The first bar is its own previous bar, so its change, and with it up and move, is 0.
        const double prevClose = bars[i > 0 ? i - 1 : 0].Close;
        // up keeps only gains and move every change by size; both are averaged over n the same
        // way, so averages of 1 and 2 give an RSI of 50.
        up[i] = std::max(close - prevClose, 0.0);
        move[i] = std::fabs(close - prevClose);
        // No move in the window: neither side leads, 50.
        line.Values[ItemAt(line, i)] =
            Divide(WeightedAverageOf(up, n, i) * 100, WeightedAverageOf(move, n, i), 50.0);
    }
    return !Abort.load(std::memory_order_relaxed);
}

void CFmlROC::CalcAt(int i)
{
    CalcLines(i, i + 1);
}

bool CFmlROC::CalcLines(int start, int end)
{
    enum { kRoc = 1, kRocSum = 2 };
    const int n = Params.IntAt(0);
    const int m = Params.IntAt(1);
    quotes::SeriesLine& rocLine = LineAt(0, quotes::SERIES_KIND_VALUE, "ROC");
    SetLineColour(rocLine, 0);
    quotes::SeriesLine& averageLine = LineAt(1, quotes::SERIES_KIND_VALUE, "ROCMA");
    SetLineColour(averageLine, 1);
    double* roc = Work(kRoc).data();
    double* rocSum = Work(kRocSum).data();
    const FormulaBar* bars = Bars();
    for (int i = start; i < end; ++i) {
        const double close = bars[i].Close;
        const double before = RefClose(n, i);
        // A base price of 0 has no rate of change: 0.
        roc[i] = Divide((close - before) * 100, before, 0.0);
        rocLine.Values[ItemAt(rocLine, i)] = roc[i];
        // roc[i] is stored before the average, which reads the roc array over m bars.
        averageLine.Values[ItemAt(averageLine, i)] = MovingAverageOf(rocSum, m, roc, i);
    }
    return !Abort.load(std::memory_order_relaxed);
}

void CFmlMTM::CalcAt(int i)
{
    CalcLines(i, i + 1);
}

bool CFmlMTM::CalcLines(int start, int end)
{
    enum { kMtm = 1, kMtmSum = 2 };
    const int n = Params.IntAt(0);
    const int m = Params.IntAt(1);
    quotes::SeriesLine& mtmLine = LineAt(0, quotes::SERIES_KIND_VALUE, "MTM");
    SetLineColour(mtmLine, 0);
    quotes::SeriesLine& averageLine = LineAt(1, quotes::SERIES_KIND_VALUE, "MTMMA");
    SetLineColour(averageLine, 1);
    double* mtm = Work(kMtm).data();
    double* mtmSum = Work(kMtmSum).data();
    const FormulaBar* bars = Bars();
    for (int i = start; i < end; ++i) {
        const double close = bars[i].Close;
        // A close of 105 against 100 gives 5; mtm keeps every bar's value for the MTMMA average
        // below.
        mtm[i] = close - RefClose(n, i);
        mtmLine.Values[ItemAt(mtmLine, i)] = mtm[i];
        averageLine.Values[ItemAt(averageLine, i)] = MovingAverageOf(mtmSum, m, mtm, i);
    }
    return !Abort.load(std::memory_order_relaxed);
}

void CFmlPSY::CalcAt(int i)
{
    CalcLines(i, i + 1);
}

bool CFmlPSY::CalcLines(int start, int end)
{
    // A period below 1 counts as 1.
    const int n = std::max(Params.IntAt(0), 1);
    quotes::SeriesLine& line = LineAt(0, quotes::SERIES_KIND_VALUE, "PSY");
    SetLineColour(line, 0);
    const FormulaBar* bars = Bars();
    for (int i = start; i < end; ++i) {
        int rising = 0;
        // Bar 0 has no previous close and never counts, so with n 12 at bar 3 only bars 3, 2 and 1
        // are checked, and PSY is at most 3 / 12 * 100 = 25.
        for (int j = i; j >= std::max(i - n + 1, 0) && j > 0; --j)
            if (bars[j].Close > bars[j - 1].Close)
                ++rising;
        // The divisor is the full period even while fewer bars exist.
        line.Values[ItemAt(line, i)] = static_cast<double>(rising) / n * 100;
    }
    return !Abort.load(std::memory_order_relaxed);
}

// Each loop over the bars compiles its formula's calculation in.
[[gnu::flatten]] bool CFmlRSI::CalcBars(int start, int end)
{
    return CalcLinesOf<CFmlRSI>(start, end);
}

[[gnu::flatten]] bool CFmlROC::CalcBars(int start, int end)
{
    return CalcLinesOf<CFmlROC>(start, end);
}

[[gnu::flatten]] bool CFmlMTM::CalcBars(int start, int end)
{
    return CalcLinesOf<CFmlMTM>(start, end);
}

[[gnu::flatten]] bool CFmlPSY::CalcBars(int start, int end)
{
    return CalcLinesOf<CFmlPSY>(start, end);
}
