/*
 * Turns a quote record into the panel's field values, texts and colours, keyed by numeric field
 * ids. The ids 19-23 are the bid prices, 24-28 the bid volumes, 29-33 the ask prices and 34-38 the
 * ask volumes; the other ids are single fields. GetFieldValue gives typed values, FormatField the
 * shown text with a given number of decimals, FieldColour the matching colour from the shared
 * style, and FormatStockField the rows of the stock table. The order imbalance and the bid-ask
 * ratio are both derived from the five-level volume sums.
 */
#include "glancer/QuoteFields.h"

#include "common/ChangeRatioText.h"
#include "glancer/GlancerSettings.h"

#include <cfloat>
#include <cmath>
#include <cstdlib>

namespace {

// The caller picks the kind, so one helper serves every integer kind.
FieldValue Int(int kind, std::int64_t v)
{
    FieldValue f;
    f.Kind = kind;
    f.Integer = v;
    return f;
}

FieldValue Real(double v)
{
    FieldValue f;
    f.Kind = FK_DOUBLE;
    f.Real = v;
    return f;
}

FieldValue Text(const CString& text)
{
    FieldValue f;
    f.Kind = FK_TEXT;
    f.Text = text;
    return f;
}

// Sums in 64 bits: five volumes of a busy contract can exceed 32 bits.
std::int64_t BidSum(const DC_Quote& q)
{
    std::int64_t s = 0;
    for (int v : q.BidVolume)
        s += v;
    return s;
}

std::int64_t AskSum(const DC_Quote& q)
{
    std::int64_t s = 0;
    for (int v : q.AskVolume)
        s += v;
    return s;
}

// Builds the format at run time: 2 decimals makes "%.2f", so 3.14159 prints as 3.14.
CString FixedPoint(double value, int decimals)
{
    CString format;
    format.Format("%%.%df", decimals);
    CString text;
    text.Format(format, value);
    return text;
}

// A price of exactly 0 shows as empty text.
CString PriceOrEmpty(double price, int decimals)
{
    return price == 0 ? CString() : FixedPoint(price, decimals);
}

CString IntText(std::int64_t v)
{
    CString text;
    text.Format("%lld", static_cast<long long>(v));
    return text;
}

// A reference of zero or below counts as unknown, so the price stays neutral; an equal price is
// neutral too.
COLORREF AgainstReference(double price, double reference)
{
    const GlancerStyle& s = GetGlancerStyle();
    if (reference <= 0)
        return s.TextColor;
    if (price > reference)
        return s.UpColor;
    if (price < reference)
        return s.DownColor;
    return s.TextColor;
}

COLORREF BySign(double v)
{
    const GlancerStyle& s = GetGlancerStyle();
    return v > 0 ? s.UpColor : (v < 0 ? s.DownColor : s.TextColor);
}

// Expects an id that IsColouredPrice accepts. After the four single prices, 19-23 index the bids
// and the rest are read as asks 29-33.
double PriceOfField(int id, const DC_Quote& q)
{
    switch (id) {
    case 6: return q.Open;
    case 8: return q.High;
    case 9: return q.Low;
    case 15: return q.AveragePrice;
    default: break;
    }
    if (id >= 19 && id <= 23)
        return q.BidPrice[id - 19];
    return q.AskPrice[id - 29];
}

bool IsColouredPrice(int id)
{
    return id == 6 || id == 8 || id == 9 || id == 15 || (id >= 19 && id <= 23) || (id >= 29 && id <= 33);
}

// The stock table drops the sign of a value that rounds to zero.
CString WithoutNegativeZero(const CString& text)
{
    // Only these two exact texts change; "-0.01" keeps its sign.
    if (text == "-0.00")
        return "0.00";
    if (text == "-0.00%")
        return "0.00%";
    return text;
}

} // namespace

// The five-level ranges 19-38 are checked before the switch. Unknown ids give a default
// FieldValue.
FieldValue GetFieldValue(int id, const DC_Quote& q)
{
    if (id >= 19 && id <= 23)
        return Real(q.BidPrice[id - 19]);
    if (id >= 24 && id <= 28)
        return Int(FK_INT64, q.BidVolume[id - 24]);
    if (id >= 29 && id <= 33)
        return Real(q.AskPrice[id - 29]);
    if (id >= 34 && id <= 38)
        return Int(FK_INT64, q.AskVolume[id - 34]);
    switch (id) {
    // Only the low 32 bits of the update time fit the plain integer kind.
    case 0: return Int(FK_INT, static_cast<std::int32_t>(q.UpdateTime & 0xFFFFFFFF));
    case 3: return Real(q.PreClose);
    case 4: return Real(q.PreSettlement);
    case 5: return Int(FK_INT64, q.PreOpenInterest);
    case 6: return Real(q.Open);
    case 7: return Real(q.LastPrice);
    case 8: return Real(q.High);
    case 9: return Real(q.Low);
    case 10: return Real(q.UpperLimit);
    case 11: return Real(q.LowerLimit);
    case 12: return Int(FK_INT64, q.Volume);
    case 13: return Real(q.Turnover);
    case 14: return Int(FK_INT64, q.OpenInterest);
    case 15: return Real(q.AveragePrice);
    case 16: return Real(q.LineField17);
    // Ids 15 and 17 both carry the average price.
    case 17: return Real(q.AveragePrice);
    case 18: return Int(FK_INT64, q.CurrentVolume);
    case 39: return Int(FK_INT_ALT, q.InnerVolume);
    case 40: return Int(FK_INT_ALT, q.OuterVolume);
    case 41: return Real(q.ChangeRatio);
    case 42: return Real(q.Change);
    case 43: return Int(FK_INT_ALT, q.CurrentVolume);
    case 44: {
        CString t;
        // The percentage is handed over as text with two decimals, not as a number.
        t.Format("%.2f", ComputeOrderImbalance(q).Percentage);
        return Text(t);
    }
    case 45: {
        std::int64_t d = ComputeOrderImbalance(q).Difference;
        CString t;
        // A difference of 100 million or more in size switches to exponent form, so 123456789
        // becomes "1.23e+08".
        if (std::llabs(d) >= 100000000)
            t.Format("%.2e", static_cast<double>(d));
        else
            t = IntText(d);
        return Text(t);
    }
    case 46: return Real(BidAskVolumeRatio(q));
    // The subtraction is done in 64 bits.
    case 47: return Int(FK_INT_ALT, static_cast<std::int64_t>(q.OpenInterest) - q.PreOpenInterest);
    default: return FieldValue();
    }
}

double FieldValueToDouble(const FieldValue& v)
{
    // Every integer kind converts through Integer; text and unknown kinds give 0.
    switch (v.Kind) {
    case FK_DIGIT:
    case FK_INT:
    case FK_INT_ALT:
    case FK_UINT:
    case FK_INT64: return static_cast<double>(v.Integer);
    case FK_DOUBLE: return v.Real;
    default: return 0;
    }
}

double BidAskVolumeRatio(const DC_Quote& q)
{
    std::int64_t ask = AskSum(q);
    // With no ask volume the ratio is fixed at 100. Otherwise bids of 300 against asks of 200 give
    // 1.5.
    return ask < 1 ? 100.0 : static_cast<double>(BidSum(q)) / static_cast<double>(ask);
}

OrderImbalance ComputeOrderImbalance(const DC_Quote& q)
{
    std::int64_t b = BidSum(q), a = AskSum(q);
    OrderImbalance r;
    r.Difference = b - a;
    // The percentage is computed only when the two sums are above 0. Bids of 300 and asks of 100
    // give a difference of 200 and 50 percent.
    if (b + a > 0)
        r.Percentage = static_cast<double>(b - a) * 100.0 / static_cast<double>(b + a);
    if (r.Percentage > 10000)
        r.Percentage = 10000;
    if (r.Percentage < -10000)
        r.Percentage = -10000;
    return r;
}

// A ladder price shows blank when its level's volume is 0, so an empty level shows no price. The
// decimals d apply only to prices and Change.
CString FormatField(int id, const DC_Quote& q, int d)
{
    if (id >= 19 && id <= 23)
        return q.BidVolume[id - 19] == 0 ? CString() : FixedPoint(q.BidPrice[id - 19], d);
    if (id >= 29 && id <= 33)
        return q.AskVolume[id - 29] == 0 ? CString() : FixedPoint(q.AskPrice[id - 29], d);
    if (id >= 24 && id <= 28)
        return IntText(q.BidVolume[id - 24]);
    if (id >= 34 && id <= 38)
        return IntText(q.AskVolume[id - 34]);
    switch (id) {
    case 4: return PriceOrEmpty(q.PreSettlement, d);
    case 6: return PriceOrEmpty(q.Open, d);
    case 7: return PriceOrEmpty(q.LastPrice, d);
    case 8: return PriceOrEmpty(q.High, d);
    case 9: return PriceOrEmpty(q.Low, d);
    case 10: return PriceOrEmpty(q.UpperLimit, d);
    case 11: return PriceOrEmpty(q.LowerLimit, d);
    case 17: return PriceOrEmpty(q.AveragePrice, d);
    // Unlike id 17, id 15 prints a zero average as well.
    case 15: return FormatTickPrice(q.AveragePrice, d);
    case 12: return IntText(q.Volume);
    case 14: return IntText(q.OpenInterest);
    case 18:
    case 43: return IntText(q.CurrentVolume);
    case 39: return IntText(q.InnerVolume);
    case 40: return IntText(q.OuterVolume);
    case 47: return IntText(static_cast<std::int64_t>(q.OpenInterest) - q.PreOpenInterest);
    case 41: {
        if (q.ChangeRatio == 0)
            return CString();
        // The ratio is scaled by 100 before formatting, and a ratio of exactly 0 shows blank.
        return ChangeRatioText(q.ChangeRatio * 100.0);
    }
    case 42: return FixedPoint(q.Change, d);
    case 46: {
        if (AskSum(q) <= 0)
            return "100";
        CString t;
        t.Format("%.2f", BidAskVolumeRatio(q));
        return t;
    }
    default: return CString();
    }
}

COLORREF FieldColour(int id, const DC_Quote& q)
{
    const GlancerStyle& s = GetGlancerStyle();
    if (IsColouredPrice(id))
        return AgainstReference(PriceOfField(id, q), q.PreSettlement);
    // The last price and the change follow the change's sign. The upper limit and outer volume
    // always use the up colour, the lower limit and inner volume the down colour, and the volume
    // fields the volume colour. The imbalance fields take the sign of bids minus asks.
    switch (id) {
    case 41:
        // A ratio shown as 0.00% is neutral, whatever the sign of the change.
        if (ChangeRatioRoundsToZero(q.ChangeRatio * 100.0))
            return s.TextColor;
        return BySign(q.Change);
    case 7:
    case 42: return BySign(q.Change);
    case 10:
    case 40: return s.UpColor;
    case 11:
    case 39: return s.DownColor;
    case 12:
    case 14:
    case 18:
    case 43:
    case 47: return s.VolumeColor;
    case 44:
    case 45:
    case 46: return BySign(static_cast<double>(ComputeOrderImbalance(q).Difference));
    default: return s.TextColor;
    }
}

// Builds rows 0 to 9 of the stock table. Prices are coloured against the previous close, and a
// price less than 0.005 below it is still neutral. Signs count only beyond FLT_MIN. An unknown row
// returns an empty default and skips the negative-zero pass.
StockFieldText FormatStockField(int row, const DC_Quote& q)
{
    const GlancerStyle& s = GetGlancerStyle();
    const double c = q.PreClose;
    auto price = [&](double p) {
        COLORREF colour = p > c ? s.UpColor : (p < c - 0.005 ? s.DownColor : s.TextColor);
        return StockFieldText{FixedPoint(p, 2), colour};
    };
    auto signColour = [&](double v) {
        return v > FLT_MIN ? s.UpColor : (v < -FLT_MIN ? s.DownColor : s.TextColor);
    };
    StockFieldText out;
    switch (row) {
    case 0: out = price(q.LastPrice); break;
    case 1: out = price(q.Open); break;
    case 3: out = price(q.High); break;
    case 5: out = price(q.Low); break;
    case 2: out = {FixedPoint(q.Change, 2), signColour(q.Change)}; break;
    case 4: {
        double ratio = q.ChangeRatio * 100.0;
        out.Text.Format("%.2f%%", ratio);
        out.Colour = signColour(ratio);
        break;
    }
    case 6: out = {IntText(q.Volume), RGB(255, 255, 0)}; break;
    case 7: {
        std::int64_t b = BidSum(q), a = AskSum(q);
        // Bids of 500 against asks of 400 show "1.25" in the up colour.
        out.Text = a < 1 ? CString("100") : FixedPoint(BidAskVolumeRatio(q), 2);
        out.Colour = b > a ? s.UpColor : (a > b ? s.DownColor : s.TextColor);
        break;
    }
    case 8: out = {IntText(q.OuterVolume), RGB(255, 0, 0)}; break;
    case 9: out = {IntText(q.InnerVolume), RGB(0, 250, 0)}; break;
    default: return out;
    }
    out.Text = WithoutNegativeZero(out.Text);
    return out;
}

// Always prints the value with the given decimals, zero included.
CString FormatTickPrice(double price, int decimals)
{
    CString t;
    t.Format("%.*f", decimals, price);
    return t;
}
