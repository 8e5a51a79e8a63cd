#include "quotes/FmlMomentum.h"

#include <algorithm>
#include <cmath>

void CFmlRSI::CalcAt(int i)
{
    enum { kUp = 1, kMove = 2 };
    // Only the first period enters; the other two stay in the list for the user.
    const int n = Params.IntAt(0);
    Work(kUp)[i] = std::max(Close - PrevClose, 0.0);
    Work(kMove)[i] = std::fabs(Close - PrevClose);
    // No move in the window: neither side leads, 50.
    SetLineValue(0, "RSI1", 0, Divide(WeightedAverage(kUp, n, i) * 100, WeightedAverage(kMove, n, i), 50.0));
}

void CFmlROC::CalcAt(int i)
{
    enum { kRoc = 1, kRocSum = 2 };
    const double before = RefClose(Params.IntAt(0), i);
    // A base price of 0 has no rate of change: 0.
    const double roc = Divide((Close - before) * 100, before, 0.0);
    Work(kRoc)[i] = roc;
    SetLineValue(0, "ROC", 0, roc);
    SetLineValue(1, "ROCMA", 1, MovingAverage(kRocSum, Params.IntAt(1), kRoc, i));
}

void CFmlMTM::CalcAt(int i)
{
    enum { kMtm = 1, kMtmSum = 2 };
    const double mtm = Close - RefClose(Params.IntAt(0), i);
    Work(kMtm)[i] = mtm;
    SetLineValue(0, "MTM", 0, mtm);
    SetLineValue(1, "MTMMA", 1, MovingAverage(kMtmSum, Params.IntAt(1), kMtm, i));
}

void CFmlPSY::CalcAt(int i)
{
    // A period below 1 counts as 1.
    const int n = std::max(Params.IntAt(0), 1);
    int rising = 0;
    for (int j = i; j >= std::max(i - n + 1, 0) && j > 0; --j)
        if (BarAt(j).Close > BarAt(j - 1).Close)
            ++rising;
    // The divisor is the full period even while fewer bars exist.
    SetLineValue(0, "PSY", 0, static_cast<double>(rising) / n * 100);
}

// Each loop over the bars compiles its formula's calculation in.
[[gnu::flatten]] bool CFmlRSI::CalcBars(int start, int end)
{
    return CalcBarsOf<CFmlRSI>(start, end);
}

[[gnu::flatten]] bool CFmlROC::CalcBars(int start, int end)
{
    return CalcBarsOf<CFmlROC>(start, end);
}

[[gnu::flatten]] bool CFmlMTM::CalcBars(int start, int end)
{
    return CalcBarsOf<CFmlMTM>(start, end);
}

[[gnu::flatten]] bool CFmlPSY::CalcBars(int start, int end)
{
    return CalcBarsOf<CFmlPSY>(start, end);
}
