/*
 * Turns a day's quote stream into one-minute OHLC bars appended after the bars already loaded.
 * Each quote goes into the minute its update time floors to, and its traded volume is the growth
 * of the day's cumulative volume since the last quote taken. A bar stays open while quotes fall in
 * its minute, and it is pushed when a later minute starts or the quotes run out.
 */
#include "marketdata/MinuteBarBuilder.h"

#include <algorithm>
#include <cstdint>

namespace {

// Floors toward minus infinity for negative times too: with step 60, 125 gives 120 and -30 gives
// -60.
std::int64_t FloorTo(std::int64_t t, std::int64_t step)
{
    const std::int64_t r = t % step;
    return r < 0 ? t - r - step : t - r;
}

}  // namespace

void BuildMinuteBars(const std::vector<DC_Quote>& quotes, std::vector<DC_KData>& bars)
{
    const bool haveBars = !bars.empty();
    const std::int64_t lastBarTime = haveBars ? bars.back().Time : 0;
    // With 500 quotes, the scan starts at index 400 when quote 400 is older than the last bar's
    // time.
    std::size_t start = 0;
    // A long day already covered by the loaded bars: only its tail can be new.
    if (quotes.size() >= 101 && haveBars && quotes[quotes.size() - 100].UpdateTime < lastBarTime)
        start = quotes.size() - 100;

    DC_KData bar;
    bool building = false;
    bool taken = false;
    int runDay = 0;
    int runVolume = 0;
    for (std::size_t i = start; i < quotes.size(); ++i) {
        const DC_Quote& q = quotes[i];
        const std::int64_t minute = FloorTo(q.UpdateTime, 60);
        // Skipped: minutes the loaded bars already cover, quotes older than the bar being built,
        // and quotes without a price.
        if ((haveBars && minute <= lastBarTime) || (building && minute < bar.Time) || q.LastPrice < 1e-5f)
            continue;
        // Volume is cumulative per trading day. On the same day a quote must raise it and counts
        // only the rise, while the first quote taken, or the first of another day, counts its
        // whole volume: volumes 100 then 130 add 100, then 30.
        const bool sameDay = taken && q.TradingDay == runDay;
        if (sameDay && q.Volume <= runVolume)
            continue;
        const int growth = q.Volume - (sameDay ? runVolume : 0);
        taken = true;
        runDay = q.TradingDay;
        runVolume = q.Volume;
        if (building && minute == bar.Time) {
            bar.High = std::max(bar.High, q.LastPrice);
            bar.Low = std::min(bar.Low, q.LastPrice);
            bar.Close = q.LastPrice;
            bar.Volume += growth;
            // Turnover and open interest are the latest quote's, not sums.
            bar.Turnover = static_cast<int>(q.Turnover);
            bar.OpenInterest = q.OpenInterest;
            continue;
        }
        // A bar whose quotes brought no volume is dropped.
        if (building && bar.Volume > 0)
            bars.push_back(bar);
        bar = DC_KData();
        bar.Time = minute;
        bar.Open = bar.High = bar.Low = bar.Close = q.LastPrice;
        bar.Volume = growth;
        bar.Turnover = static_cast<int>(q.Turnover);
        bar.OpenInterest = q.OpenInterest;
        bar.TradingDay = q.TradingDay;
        building = true;
    }
    if (building && bar.Volume > 0)
        bars.push_back(bar);
}
