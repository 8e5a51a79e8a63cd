/*
 * Helpers that read only the quote passed in and the shared style. The one-level colour state
 * lives in the caller's Level1Memory, which ComputeLevel1Colours rewrites on every call.
 */
#include "glancer/LadderMath.h"

#include "glancer/GlancerSettings.h"

#include <cmath>

namespace {

// Prices within 1e-7 count as equal when picking the levels of a cumulative row. A best price must
// move by more than 0.0001 to change colour.
constexpr double kDepthTolerance = 1e-7;
constexpr double kLevel1Tolerance = 0.0001;

COLORREF ByMove(double now, double before, COLORREF current)
{
    const GlancerStyle& s = GetGlancerStyle();
    if (now > before + kLevel1Tolerance)
        return s.UpColor;
    if (now < before - kLevel1Tolerance)
        return s.DownColor;
    return current;
}

COLORREF AgainstSettlement(double price, double settlement)
{
    const GlancerStyle& s = GetGlancerStyle();
    if (std::fabs(price - settlement) < kLevel1Tolerance)
        return s.TextColor;
    return price > settlement ? s.UpColor : s.DownColor;
}

} // namespace

// A five-level ladder splits into ten equal rows: rows 0 to 4 give ask volume fields 38 down to
// 34, and rows 5 to 9 give bid fields 24 upward. With top 0, bottom 200 and y 130, r is 6.5,
// giving field 25. A y at the bottom gives r 10 and field 29, which is capped to 24. In the
// one-level ladder the lower half is bid 24 and the upper half ask 34.
int LadderRowField(int y, int top, int bottom, bool fiveLevels)
{
    if (!fiveLevels)
        return y > (top + bottom) / 2 ? 24 : 34;
    // A ladder without height has no rows; its only row is the best ask.
    if (bottom <= top)
        return 34;
    double r = (y - top) / ((bottom - top) / 10.0);
    if (r < 5)
        return 38 - static_cast<int>(std::trunc(r));
    int field = static_cast<int>(std::trunc(r)) + 19;
    return field > 28 ? 24 : field;
}

// An ask row sums every positive ask priced at or below that row's price. With asks rising by
// level, row 0 (level 5) counts all five asks and row 4 only the best. A bid row sums every bid
// priced at or above its own. Rows outside 0 to 9 give 0.
std::int64_t CumulativeDepth(const DC_Quote& q, int row)
{
    std::int64_t sum = 0;
    if (row >= 0 && row <= 4) {
        const double p = q.AskPrice[4 - row];
        for (int j = 0; j < 5; ++j)
            if (q.AskPrice[j] > kDepthTolerance && q.AskPrice[j] <= p + kDepthTolerance)
                sum += q.AskVolume[j];
    } else if (row >= 5 && row <= 9) {
        const double p = q.BidPrice[row - 5];
        for (int j = 0; j < 5; ++j)
            if (q.BidPrice[j] >= p - kDepthTolerance)
                sum += q.BidVolume[j];
    }
    return sum;
}

// Blends toward white by alpha out of 255. For red 100 and alpha 128, (128*255 + 100*127)/255
// gives 177. An alpha of 255 or more gives pure white.
COLORREF LightenColor(COLORREF colour, int alpha)
{
    if (alpha >= 255)
        return RGB(255, 255, 255);
    auto mix = [alpha](int channel) { return static_cast<BYTE>((alpha * 255 + channel * (255 - alpha)) / 255); };
    return RGB(mix(GetRValue(colour)), mix(GetGValue(colour)), mix(GetBValue(colour)));
}

// Starts with the down colour for the ask and the up colour for the bid. Mode 1 compares only once
// memory holds an ask above zero, so its first call keeps these defaults. Mode 0 ignores memory,
// and any other mode always gets the defaults. Memory always ends with this call's prices and
// colours.
Level1Colours ComputeLevel1Colours(const DC_Quote& q, int mode, Level1Memory& memory)
{
    const GlancerStyle& s = GetGlancerStyle();
    const double a = q.AskPrice[0], b = q.BidPrice[0];
    Level1Colours c{s.DownColor, s.UpColor};
    if (memory.Ask > 0 && mode == 1) {
        c.Ask = ByMove(a, memory.Ask, memory.AskColour);
        c.Bid = ByMove(b, memory.Bid, memory.BidColour);
    }
    if (mode == 0) {
        c.Ask = AgainstSettlement(a, q.PreSettlement);
        c.Bid = AgainstSettlement(b, q.PreSettlement);
    }
    memory = {a, b, c.Ask, c.Bid};
    return c;
}
