/*
 * Checks BuildMinuteBars, which folds time-ordered quotes into one-minute bars appended after
 * those already in the vector. It skips quotes in the last loaded bar's minute, quotes with no
 * price, and quotes whose volume did not grow. A bar's volume is the growth between quotes, except
 * that the first quote taken and a quote on a new trading day count their whole volume.
 */
#include "marketdata/MinuteBarBuilder.h"

#include <gtest/gtest.h>

namespace {

// Open interest is ten times the volume, so a bar's value shows which quote set it: 150 gives the
// 1500 checked below.
DC_Quote Q(std::int64_t t, float last, int volume, int day = 20180903)
{
    DC_Quote q;
    q.UpdateTime = t;
    q.LastPrice = last;
    q.Volume = volume;
    q.TradingDay = day;
    q.OpenInterest = volume * 10;
    return q;
}

DC_KData Bar(std::int64_t t, float o, float h, float l, float c, int v)
{
    DC_KData b;
    b.Time = t;
    b.Open = o;
    b.High = h;
    b.Low = l;
    b.Close = c;
    b.Volume = v;
    return b;
}

}  // namespace

TEST(BuildMinuteBars, QuotesBecomeMinutesAfterTheLastLoadedBar)
{
    const std::int64_t m = 1535936400;  // a whole minute
    std::vector<DC_KData> bars = {Bar(m, 1, 1, 1, 1, 1)};
    BuildMinuteBars({Q(m + 10, 5, 100),          // in the loaded bar's minute: not extended
                     Q(m + 65, 6, 110), Q(m + 70, 8, 115), Q(m + 80, 4, 115),  // no growth: skipped
                     Q(m + 90, 0, 130),          // no price: skipped
                     Q(m + 125, 7, 140), Q(m + 126, 9, 150)},
                    bars);
    ASSERT_EQ(bars.size(), 3u);
    EXPECT_EQ(bars[1].Time, m + 60);
    EXPECT_FLOAT_EQ(bars[1].Open, 6);
    EXPECT_FLOAT_EQ(bars[1].High, 8);
    EXPECT_FLOAT_EQ(bars[1].Close, 8);
    EXPECT_EQ(bars[1].Volume, 115);  // the first quote's whole volume, then the growth
    // Minute m+120: 140 is 25 more than the 115 before it, then 150 adds 10, giving 35.
    EXPECT_EQ(bars[2].Volume, 140 - 115 + 10);
    EXPECT_FLOAT_EQ(bars[2].Low, 7);
    EXPECT_EQ(bars[2].OpenInterest, 1500);
}

TEST(BuildMinuteBars, ANewTradingDayCountsItsWholeVolume)
{
    const std::int64_t m = 1535936400;
    std::vector<DC_KData> bars;
    // Volume falls from 900 to 40, but the trading day changed, so the 40 counts whole; the third
    // quote adds nothing.
    BuildMinuteBars({Q(m, 5, 900, 20180831), Q(m + 60, 6, 40, 20180903), Q(m + 61, 6, 40, 20180903)}, bars);
    ASSERT_EQ(bars.size(), 2u);
    EXPECT_EQ(bars[0].Volume, 900);
    EXPECT_EQ(bars[1].Volume, 40);
    EXPECT_EQ(bars[1].TradingDay, 20180903);
}
