#include "quotes/FmlAverages.h"

#include <string>

namespace {

enum { kClose = 0, kFirstPeriodLine = 10 };

}  // namespace

void CFmlMA::CalcAt(int i)
{
    Work(kClose)[i] = Close;
    for (int k = 0; k < Params.Count(); ++k) {
        const int n = Params.IntAt(k);
        if (n <= 0)
            continue;
        SetLineValue(k, [n] { return "MA" + std::to_string(n); }, k, MovingAverage(kFirstPeriodLine + k, n, kClose, i));
    }
}

void CFmlEMA::CalcAt(int i)
{
    for (int k = 0; k < Params.Count(); ++k) {
        const int n = Params.IntAt(k);
        if (n <= 0)
            continue;
        SetLineValue(k, [n] { return "EMA" + std::to_string(n); }, k, ExpAverage(kFirstPeriodLine + k, n, Close, i));
    }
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
    Work(kClose)[i] = Close;
    const double ddd = MovingAverage(kShortSum, Params.IntAt(0), kClose, i) -
                       MovingAverage(kLongSum, Params.IntAt(1), kClose, i);
    Work(kDdd)[i] = ddd;
    SetLineValue(0, "DDD", 0, ddd);
    SetLineValue(1, "AMA", 1, MovingAverage(kDddSum, Params.IntAt(2), kDdd, i));
}
