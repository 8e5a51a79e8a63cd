/*
 * Classifies each trade by comparing its last price with the mean of bid and ask, and that mean
 * with the previous tick's mean. DeriveOpenClose also names the open or close type from the
 * changes in open interest and volume, picking the type text through ByInterest. DeriveBuySell
 * gives only B or S.
 */
#include "glancer/TickClassify.h"

#include "glancer/GlancerStrings.h"

#include <cmath>
#include <cstdint>

namespace {

constexpr double kMidTolerance = 0.001;
constexpr double kPriceTolerance = 1e-5;

double Mid(const DC_TraceData& t)
{
    return (t.AskPrice + t.BidPrice) * 0.5;
}

// By the sign of the open-interest change: opening, swapping or closing.
CString ByInterest(std::int64_t dOI, unsigned open, unsigned swap, unsigned close)
{
    // A positive interest change picks the open text, zero picks the swap text and a negative
    // change picks the close text.
    return LoadResString(dOI > 0 ? open : (dOI == 0 ? swap : close));
}

} // namespace

TickMark DeriveOpenClose(const DC_TraceData& p, const DC_TraceData& t)
{
    const double midP = Mid(p), midT = Mid(t);
    const std::int64_t dOI = t.OpenInterest - p.OpenInterest;
    const std::int64_t dV = t.Volume - p.Volume;
    TickMark mark;
    // If the mid has not moved (within 0.001), the last price's place against it sets the side. If
    // the mid has moved, its direction sets the side.
    if (std::fabs(midP - midT) < kMidTolerance) {
        if (t.LastPrice < midT - kPriceTolerance)
            mark.Side = 2;
        else if (t.LastPrice > midT + kPriceTolerance)
            mark.Side = 1;
        // Interest rising by the whole volume change reads as both sides opening, and falling by
        // it reads as both closing. For example, volume +10 with interest +10 gives 双开.
        if (dOI == dV) {
            mark.Text = "双开";
        } else if (dOI == -dV) {
            mark.Text = "双平";
        } else if (midT > t.LastPrice) {
            mark.Text = ByInterest(dOI, IDS_GL_SHORT_OPEN, IDS_GL_SHORT_SWAP, IDS_GL_LONG_CLOSE);
            mark.Side = 2;
        } else if (t.LastPrice > midT) {
            mark.Text = ByInterest(dOI, IDS_GL_LONG_OPEN, IDS_GL_LONG_SWAP, IDS_GL_SHORT_CLOSE);
            mark.Side = 1;
        } else {
            mark.Text = dOI > 0 ? "双开" : (dOI < 0 ? "双平" : "双换");
        }
        return mark;
    }
    if (midT > midP) {
        mark.Side = 1;
        mark.Text = ByInterest(dOI, IDS_GL_LONG_OPEN, IDS_GL_LONG_SWAP, IDS_GL_SHORT_CLOSE);
    } else {
        mark.Side = 2;
        mark.Text = ByInterest(dOI, IDS_GL_SHORT_OPEN, IDS_GL_SHORT_SWAP, IDS_GL_LONG_CLOSE);
    }
    return mark;
}

TickMark DeriveBuySell(const DC_TraceData& p, const DC_TraceData& t)
{
    const double midP = Mid(p), midT = Mid(t);
    TickMark mark;
    if (std::fabs(midP - midT) < kMidTolerance) {
        // A trade exactly at an unmoved mid leaves the mark empty, with side 0.
        if (midT > t.LastPrice)
            mark = {"S", 2};
        else if (midT < t.LastPrice)
            mark = {"B", 1};
        return mark;
    }
    return midP < midT ? TickMark{"B", 1} : TickMark{"S", 2};
}
