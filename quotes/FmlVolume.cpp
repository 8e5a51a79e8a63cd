#include "quotes/FmlVolume.h"

#include <algorithm>
#include <string>


namespace {

// Line names are shown to the user in the program's code page.
const char* const kVolumeLine = "成交";
const char* const kInterestLine = "持仓";
constexpr int kInterestColour = 0xFDFDFD;
constexpr int kStickColour = 0xFFFF;

}  // namespace

void CFmlVol::CalcAt(int i)
{
    const double volume = static_cast<double>(Volume);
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
    enum { kUp = 0, kDown = 1, kUpSum = 2, kDownSum = 3, kVr = 4 };
    const double volume = static_cast<double>(Volume);
    // An unchanged close counts as down, and so does the first bar.
    Work(kUp)[i] = Close > PrevClose ? volume : 0.0;
    Work(kDown)[i] = PrevClose >= Close ? volume : 0.0;
    const int n = Params.IntAt(0);
    const double up = RollingSum(kUpSum, n, kUp, i);
    const double down = RollingSum(kDownSum, n, kDown, i);
    SetLineValue(0, "VR", 0, BalanceRatio(up, down, kVr, i));
}

void CFmlCR::CalcAt(int i)
{
    enum { kMid = 0, kUp = 1, kDown = 2, kCr = 5, kAverageSum = 10, kAverage = 20 };
    std::vector<double>& mid = Work(kMid);
    mid[i] = (High + Low + Close) / 3;
    const double prevMid = mid[i > 0 ? i - 1 : 0];
    Work(kUp)[i] = std::max(0.0, High - prevMid);
    Work(kDown)[i] = std::max(0.0, prevMid - Low);
    const int n1 = Params.IntAt(0);
    // The rises and falls are measured from a third of a price sum and are not
    // exact: their sums are added afresh, so that a flat window sums to 0.
    const auto [up, down] = WindowSums(kUp, kDown, n1, i);
    const double cr = BalanceRatio(up, down, kCr, i);
    SetLineValue(0, "CR", 0, cr);
    for (int k = 1; k <= 3; ++k) {
        const int n = Params.IntAt(k);
        std::vector<double>& average = Work(kAverage + k);
        average[i] = MovingAverage(kAverageSum + k, n, kCr, i);
        // Each average is shown shifted back by n / 2.5 + 1 bars.
        const int shown = std::clamp(static_cast<int>(i - n / 2.5 - 1), 0, i);
        SetLineValue(k, [k] { return "MA" + std::to_string(k); }, k, average[shown]);
    }
}

// Each loop over the bars compiles its formula's calculation in.
bool CFmlVol::CalcBars(int start, int end)
{
    return CalcBarsOf<CFmlVol>(start, end);
}

bool CFmlVR::CalcBars(int start, int end)
{
    return CalcBarsOf<CFmlVR>(start, end);
}

bool CFmlCR::CalcBars(int start, int end)
{
    return CalcBarsOf<CFmlCR>(start, end);
}
