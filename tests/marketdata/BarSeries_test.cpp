#include "marketdata/BarSeries.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "include/DC_Period.h"
#include "marketdata/ContractStore.h"
#include "marketdata/TradingSessions.h"
#include "platform/base/Clock.h"
#include "tests/marketdata/SessionFixtures.h"

namespace {

struct HistoryAsk {
    int baseType, baseCount, count, before;
    bool beforeIsZero;
};

class FakeStore : public IBarSeriesOwner {
public:
    explicit FakeStore(DC_Breed breed) : m_breed(std::move(breed))
    {
        std::strcpy(m_exchange.Code, "SHFE");
        m_breed.Exchange = &m_exchange;
        m_contract.Breed = &m_breed;
        std::strcpy(m_contract.Month, "2701");
        std::strcpy(m_contract.Key, "SHFE cu 2701");
    }
    const DC_Contract& SeriesContract() const override { return m_contract; }
    void QueueBarHistory(const DC_Contract&, int baseType, int baseCount, int count, int before, bool zero) override
    {
        asks.push_back({baseType, baseCount, count, before, zero});
    }
    void QueueTickHistory(const DC_Contract&) override { ++tickAsks; }

    const DC_Breed& breed() const { return m_breed; }
    std::vector<HistoryAsk> asks;
    int tickAsks = 0;

private:
    DC_Exchange m_exchange;
    DC_Breed m_breed;
    DC_Contract m_contract;
};

class RecordingListener : public IDataCenterNotify {
public:
    int OnQuote(int, const DC_ContractQuote*) override { return 0; }
    int OnBars(int flag, const DC_BarsNotice* notice) override
    {
        ++calls;
        lastFlag = flag;
        key = notice->Contract.Key;
        type = notice->PeriodType;
        bars.assign(notice->Bars, notice->Bars + notice->Count);
        return 0;
    }
    void OnStatus(int, const char*) override {}
    void OnConnectionLost(const char*) override {}
    void OnTraces(const DC_ContractQuote*) override {}
    void OnDataReset(int, std::int64_t) override {}
    void OnHistoryBars(const DC_Contract*, int, const DC_KData*, int, bool) override {}
    bool IsAlive() override { return true; }
    bool WantsEarlyQuotes() override { return false; }

    int calls = 0;
    int lastFlag = -1;
    std::string key;
    int type = -1;
    std::vector<DC_KData> bars;
};

DC_KData Bar(std::int64_t time, float open, float close, int volume, int day)
{
    DC_KData b;
    b.Time = time;
    b.Open = open;
    b.High = std::max(open, close);
    b.Low = std::min(open, close);
    b.Close = close;
    b.Volume = volume;
    b.OpenInterest = 1000;
    b.TradingDay = day;
    return b;
}

// Feeds quotes the way the contract store does: snapped into the session first.
class Feeder {
public:
    Feeder(CBarSeries& series, const DC_Breed& breed) : m_series(series), m_breed(breed) {}
    void Quote(std::int64_t t, float price, int volume)
    {
        DC_Quote q;
        q.UpdateTime = t;
        q.LastPrice = price;
        q.Open = 70000;
        q.Volume = volume;
        q.TickVolume = volume - m_lastVolume;
        m_lastVolume = volume;
        q.OpenInterest = 5000;
        q.TradingDay = TradingDayOf(m_breed, t);
        std::int64_t snapped = t;
        if (IsInSession(m_breed, &snapped, true))
            m_series.OnQuote(q, snapped);
    }

private:
    CBarSeries& m_series;
    const DC_Breed& m_breed;
    int m_lastVolume = 0;
};

TEST(BarSeries, BasePeriodsAndKeys)
{
    const struct {
        int type, baseType;
    } cases[] = {{1, 1}, {2, 1}, {3, 3}, {0, 3}, {5, 5}, {6, 5}, {7, 5}, {8, 5}};
    for (const auto& c : cases) {
        int baseType = -1, baseCount = -1;
        CBarSeries::BasePeriodOf(c.type, baseType, baseCount);
        EXPECT_EQ(baseType, c.baseType) << c.type;
        EXPECT_EQ(baseCount, 1);
    }
    EXPECT_EQ(CBarSeries::MakeKey(3, 60, 1), "3_60_1");
}

TEST(BarSeries, BarStartTimes)
{
    FakeStore store(NightAcrossMidnight());
    const struct {
        int type, count;
        std::int64_t t;
        int day;
        std::int64_t start;
    } cases[] = {
        {2, 30, At(2026, 12, 14, 9, 0, 47), 20261214, At(2026, 12, 14, 9, 0, 30)},
        {3, 5, At(2026, 12, 14, 9, 7, 10), 20261214, At(2026, 12, 14, 9, 5)},
        {3, 15, At(2026, 12, 14, 9, 29, 59), 20261214, At(2026, 12, 14, 9, 15)},    // clock multiples
        {3, 30, At(2026, 12, 11, 21, 40), 20261214, At(2026, 12, 11, 21, 30)},     // session minutes
        {3, 60, At(2026, 12, 11, 21, 59), 20261214, At(2026, 12, 11, 21, 0)},      // hour bar at 21:00
        {3, 60, At(2026, 12, 11, 22, 0), 20261214, At(2026, 12, 11, 22, 0)},       // and at 22:00
        {3, 60, At(2026, 12, 14, 10, 35), 20261214, At(2026, 12, 14, 10, 0)},      // across the 10:15 break
        {3, 30, At(2026, 12, 11, 21, 59, 30), 20261214, At(2026, 12, 11, 21, 30)}, // a tick in a bar's last minute
        {3, 60, At(2026, 12, 11, 21, 59, 30), 20261214, At(2026, 12, 11, 21, 0)},
        {3, 60, At(2026, 12, 14, 10, 14, 59), 20261214, At(2026, 12, 14, 10, 0)},  // the last second before the break
        {5, 1, At(2026, 12, 14, 14, 0), 20261214, At(2026, 12, 14, 0, 0)},
        {5, 3, 0, 20261214, At(2026, 12, 10, 0, 0)},
        {6, 1, 0, 20261217, At(2026, 12, 14, 0, 0)},
        {7, 3, 0, 20260515, At(2026, 4, 1, 0, 0)},                                  // seasons
        {7, 3, 0, 20261231, At(2026, 10, 1, 0, 0)},
        {7, 1, 0, 20260215, At(2026, 2, 1, 0, 0)},
        {8, 1, 0, 20260715, At(2026, 1, 1, 0, 0)},
    };
    for (const auto& c : cases) {
        CBarSeries series(&store, c.type, c.count, 1);
        EXPECT_EQ(series.BarStartTime(c.t, c.day), c.start) << c.type << "/" << c.count << " " << c.t;
    }
    CBarSeries week(&store, 6, 1, 1);
    EXPECT_EQ(week.PeriodDate(20261218), 20261214);
    CBarSeries minutes(&store, 3, 5, 1);
    EXPECT_EQ(minutes.PeriodDate(20261218), 20261218);
}

TEST(BarSeries, LiveMinuteBarsAtSessionEdges)
{
    FakeStore store(NightAcrossMidnight());
    {
        // An empty series builds no live bars until history arrives.
        CBarSeries empty(&store, 3, 1, 1);
        Feeder(empty, store.breed()).Quote(At(2026, 12, 11, 21, 0, 5), 70000, 10);
        EXPECT_EQ(empty.BarCount(), 0);
    }
    CBarSeries series(&store, 3, 1, 1);
    Feeder feed(series, store.breed());

    DC_KData seed = Bar(At(2026, 12, 11, 15, 0) - 60, 69990, 70000, 5, 20261211);
    ASSERT_TRUE(series.MergeHistory(3, 1, 1, &seed, 1));

    int volume = 0;
    auto quote = [&](std::int64_t t, float price) { feed.Quote(t, price, volume += 2); };
    quote(At(2026, 12, 11, 20, 59, 0), 70010);   // opening auction tick: the 21:00 bar
    quote(At(2026, 12, 11, 21, 0, 30), 70020);
    quote(At(2026, 12, 11, 23, 59, 50), 70030);  // night session across midnight
    quote(At(2026, 12, 12, 0, 0, 10), 70040);
    quote(At(2026, 12, 12, 1, 0, 30), 70050);    // close tick of the night: its last minute
    quote(At(2026, 12, 12, 1, 1, 0), 70060);     // after the close: dropped
    quote(At(2026, 12, 14, 10, 15, 3), 70070);   // the 10:15 close tick
    quote(At(2026, 12, 14, 10, 20, 0), 70080);   // inside the break: dropped
    quote(At(2026, 12, 14, 12, 0, 0), 70090);    // lunch: dropped
    quote(At(2026, 12, 14, 15, 0, 58), 70100);   // 58 s after the close
    quote(At(2026, 12, 14, 15, 0, 59), 70110);   // 59 s after: dropped

    std::vector<DC_KData> bars = series.Bars();
    const struct {
        std::int64_t time;
        float close;
        int day;
    } expected[] = {
        {seed.Time, 70000, 20261211},
        {At(2026, 12, 11, 21, 0), 70020, 20261211},  // opened by the auction tick, which is still Friday's
        {At(2026, 12, 11, 23, 59), 70030, 20261214},  // Friday night trades for Monday
        {At(2026, 12, 12, 0, 0), 70040, 20261214},
        {At(2026, 12, 12, 0, 59), 70050, 20261214},
        {At(2026, 12, 14, 10, 14), 70070, 20261214},
        {At(2026, 12, 14, 14, 59), 70100, 20261214},
    };
    ASSERT_EQ(bars.size(), std::size(expected));
    for (std::size_t i = 0; i < bars.size(); ++i) {
        EXPECT_EQ(bars[i].Time, expected[i].time) << i;
        EXPECT_EQ(bars[i].Close, expected[i].close) << i;
        EXPECT_EQ(bars[i].TradingDay, expected[i].day) << i;
    }
    EXPECT_EQ(bars[1].Open, 70010);  // the auction tick opened the first bar
    EXPECT_EQ(bars[1].Volume, 4);  // the day's first quote counts its tick volume, later ones the deltas
}

TEST(BarSeries, HourBarsRunAcrossBreaks)
{
    FakeStore store(NightAcrossMidnight());
    CBarSeries series(&store, 3, 60, 1);
    DC_KData seed = Bar(At(2026, 12, 14, 9, 0), 70000, 70000, 1, 20261214);
    ASSERT_TRUE(series.MergeHistory(3, 1, 1, &seed, 1));  // converted into the 09:00 hour
    Feeder feed(series, store.breed());
    feed.Quote(At(2026, 12, 14, 10, 10), 70010, 10);
    feed.Quote(At(2026, 12, 14, 10, 35), 70020, 20);  // after the break, same bar as 10:10
    feed.Quote(At(2026, 12, 14, 11, 20), 70030, 30);  // the next hour starts at 11:15
    std::vector<DC_KData> bars = series.Bars();
    ASSERT_EQ(bars.size(), 3u);
    EXPECT_EQ(bars[0].Time, At(2026, 12, 14, 9, 0));
    EXPECT_EQ(bars[1].Time, At(2026, 12, 14, 10, 0));
    EXPECT_EQ(bars[1].Close, 70020);
    EXPECT_EQ(bars[2].Time, At(2026, 12, 14, 11, 15));
}

TEST(BarSeries, WeeklyBarsFollowTheTradingWeek)
{
    FakeStore store(DayOnly());
    CBarSeries series(&store, 6, 1, 1);
    DC_KData seed = Bar(At(2026, 12, 7, 0, 0), 4000, 4010, 100, 20261207);
    ASSERT_TRUE(series.MergeHistory(5, 1, 1, &seed, 1));
    Feeder feed(series, store.breed());
    feed.Quote(At(2026, 12, 14, 9, 31), 4020, 10);   // Monday opens the week's bar
    feed.Quote(At(2026, 12, 16, 10, 0), 4050, 20);   // Wednesday updates it
    feed.Quote(At(2026, 12, 18, 14, 0), 4030, 30);   // Friday too
    feed.Quote(At(2026, 12, 22, 10, 0), 4060, 40);   // Tuesday of the next week opens a new bar
    std::vector<DC_KData> bars = series.Bars();
    ASSERT_EQ(bars.size(), 3u);
    EXPECT_EQ(bars[1].TradingDay, 20261214);
    EXPECT_EQ(bars[1].Open, 70000);  // a day-type bar opens at the quote's open price
    EXPECT_EQ(bars[1].High, 4050);
    EXPECT_EQ(bars[1].Close, 4030);
    EXPECT_EQ(bars[2].TradingDay, 20261221);
    EXPECT_EQ(bars[2].Time, At(2026, 12, 21, 0, 0));
}

TEST(BarSeries, MergeHistoryConvertsAndDropsBarsPastTheLiveOnes)
{
    FakeStore store(DayOnly());
    CBarSeries five(&store, 3, 5, 1);
    std::vector<DC_KData> minutes;
    for (int i = 0; i < 12; ++i)
        minutes.push_back(Bar(At(2026, 12, 14, 9, 30 + i), 100.0f + i, 101.0f + i, 10, 20261214));
    EXPECT_FALSE(five.MergeHistory(5, 1, 1, minutes.data(), 12));  // not its base
    EXPECT_FALSE(five.MergeHistory(3, 1, 0, minutes.data(), 12));  // another key tag
    ASSERT_TRUE(five.MergeHistory(3, 1, 1, minutes.data(), 12));
    std::vector<DC_KData> bars = five.Bars();
    ASSERT_EQ(bars.size(), 3u);
    EXPECT_EQ(bars[0].Time, At(2026, 12, 14, 9, 30));
    EXPECT_EQ(bars[0].Open, 100);
    EXPECT_EQ(bars[0].Close, 105);
    EXPECT_EQ(bars[0].High, 105);
    EXPECT_EQ(bars[0].Volume, 50);
    EXPECT_EQ(bars[2].Volume, 20);

    // Older history goes in front; anything later than the last bar is dropped.
    std::vector<DC_KData> older = {Bar(At(2026, 12, 11, 14, 55), 90, 91, 5, 20261211),
                                   Bar(At(2026, 12, 14, 9, 50), 1, 1, 1, 20261214)};
    ASSERT_TRUE(five.MergeHistory(3, 1, 1, older.data(), 2));
    bars = five.Bars();
    ASSERT_EQ(bars.size(), 4u);
    EXPECT_EQ(bars[0].Time, At(2026, 12, 11, 14, 55));

    CBarSeries seasons(&store, 7, 3, 1);
    std::vector<DC_KData> days = {Bar(At(2026, 2, 2, 0, 0), 10, 11, 1, 20260202),
                                  Bar(At(2026, 3, 31, 0, 0), 11, 12, 1, 20260331),
                                  Bar(At(2026, 4, 1, 0, 0), 12, 13, 1, 20260401)};
    ASSERT_TRUE(seasons.MergeHistory(5, 1, 1, days.data(), 3));
    bars = seasons.Bars();
    ASSERT_EQ(bars.size(), 2u);
    EXPECT_EQ(bars[0].TradingDay, 20260101);
    EXPECT_EQ(bars[1].TradingDay, 20260401);
}

// Whatever the period, a merged bar spans the base bars from its own start up
// to the next merged bar's: it opens at the first, closes at the last, and its
// high, low and volume are theirs. Base prices are random, so the extremes sit
// anywhere in a bucket.
TEST(BarSeries, MergedBarsSpanTheirBaseBars)
{
    FakeStore store(NightAcrossMidnight());
    std::srand(31);
    auto price = [] { return 70000.0f + static_cast<float>(std::rand() % 2000); };
    auto randomBar = [&](std::int64_t time, int day) {
        DC_KData b = Bar(time, price(), price(), 1 + std::rand() % 50, day);
        b.High = std::max(b.High, price());
        b.Low = std::min(b.Low, price());
        return b;
    };
    // Monday's trading day in minutes: Friday night across midnight, then the day sessions.
    std::vector<DC_KData> minutes;
    for (auto [from, to] : {std::pair{At(2026, 12, 11, 21, 0), At(2026, 12, 12, 1, 0)},
                            std::pair{At(2026, 12, 14, 9, 0), At(2026, 12, 14, 10, 15)},
                            std::pair{At(2026, 12, 14, 10, 30), At(2026, 12, 14, 11, 30)},
                            std::pair{At(2026, 12, 14, 13, 30), At(2026, 12, 14, 15, 0)}})
        for (std::int64_t t = from; t < to; t += 60)
            minutes.push_back(randomBar(t, 20261214));
    std::vector<DC_KData> days;
    for (std::int64_t t = At(2026, 9, 1, 0, 0); t < At(2026, 12, 31, 0, 0); t += 86400) {
        std::tm tm{};
        const std::time_t tt = static_cast<std::time_t>(t);
        localtime_r(&tt, &tm);
        if (tm.tm_wday != 0 && tm.tm_wday != 6)
            days.push_back(randomBar(t, (tm.tm_year + 1900) * 10000 + (tm.tm_mon + 1) * 100 + tm.tm_mday));
    }

    const struct {
        int type, count;
    } periods[] = {{3, 5}, {3, 15}, {3, 30}, {3, 60}, {6, 1}, {7, 1}};
    for (const auto& period : periods) {
        SCOPED_TRACE(testing::Message() << period.type << "/" << period.count);
        CBarSeries series(&store, period.type, period.count, 1);
        const std::vector<DC_KData>& base = period.type == 3 ? minutes : days;
        ASSERT_TRUE(series.MergeHistory(period.type == 3 ? 3 : 5, 1, 1, base.data(), static_cast<int>(base.size())));
        const std::vector<DC_KData> merged = series.Bars();
        ASSERT_GT(merged.size(), 2u);
        ASSERT_LT(merged.size(), base.size());
        std::size_t next = 0;
        for (std::size_t i = 0; i < merged.size(); ++i) {
            const std::int64_t end = i + 1 < merged.size() ? merged[i + 1].Time : INT64_MAX;
            ASSERT_LE(merged[i].Time, base[next].Time) << i;
            const std::size_t first = next;
            float high = base[first].High, low = base[first].Low;
            int volume = 0;
            for (; next < base.size() && base[next].Time < end; ++next) {
                high = std::max(high, base[next].High);
                low = std::min(low, base[next].Low);
                volume += base[next].Volume;
            }
            ASSERT_GT(next, first) << "an empty merged bar at " << i;
            EXPECT_EQ(merged[i].Open, base[first].Open) << i;
            EXPECT_EQ(merged[i].Close, base[next - 1].Close) << i;
            EXPECT_EQ(merged[i].High, high) << i;
            EXPECT_EQ(merged[i].Low, low) << i;
            EXPECT_EQ(merged[i].Volume, volume) << i;
        }
        EXPECT_EQ(next, base.size());
    }
}

// Live quotes only ever extend a series: a first quote older than the newest
// history bar (a late snapshot, a history that already holds it) changes
// nothing and adds no bar behind it.
TEST(BarSeries, AFirstLiveQuoteOlderThanTheNewestBarAddsNothing)
{
    FakeStore store(NightAcrossMidnight());
    struct Case {
        int type;
        std::int64_t newest, quote;
    } cases[] = {
        {3, At(2026, 12, 14, 10, 5), At(2026, 12, 14, 10, 2, 30)},  // a minute bar
        {5, At(2026, 12, 15, 0, 0), At(2026, 12, 14, 10, 2, 30)},   // a day bar: the quote trades on the 14th
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        CBarSeries series(&store, c.type, 1, 1);
        std::vector<DC_KData> history = {Bar(c.newest - (c.type == 3 ? 600 : 86400), 70000, 70010, 5, 20261214),
                                         Bar(c.newest, 70010, 70020, 5, c.type == 3 ? 20261214 : 20261215)};
        ASSERT_TRUE(series.MergeHistory(c.type, 1, 1, history.data(), 2));
        Feeder(series, store.breed()).Quote(c.quote, 69000, 10);
        const std::vector<DC_KData> bars = series.Bars();
        ASSERT_EQ(bars.size(), 2u);
        EXPECT_EQ(bars[1].Time, c.newest);
        EXPECT_EQ(bars[1].Low, 70010) << "the older quote is not folded into the newest bar";
        EXPECT_EQ(bars[1].Volume, 5);
    }
}

// A replayed chart's history can arrive after quotes were released: the
// series takes them again, in order, right after the history (as the store
// feeds its rows), and every one of them counts.
TEST(BarSeries, QuotesSeenBeforeTheHistoryCountWhenFedAgainAfterIt)
{
    FakeStore store(NightAcrossMidnight());
    constexpr int kDay = 20261214;
    struct Released {
        std::int64_t time;
        float price;
        int volume;  // cumulative; 1000 before 10:05
    };
    const Released released[] = {{At(2026, 12, 14, 10, 5, 5), 70010, 1010},
                                 {At(2026, 12, 14, 10, 5, 10), 69980, 1025},
                                 {At(2026, 12, 14, 10, 5, 19), 70030, 1040}};
    auto quoteOf = [&](const Released& r, int previous) {
        DC_Quote q;
        q.UpdateTime = r.time;
        q.LastPrice = r.price;
        q.Open = 70000;
        q.Volume = r.volume;
        q.TickVolume = r.volume - previous;
        q.OpenInterest = 5000;
        q.TradingDay = kDay;
        return q;
    };
    auto feedAll = [&](CBarSeries& series) {
        int previous = 1000;
        for (const Released& r : released) {
            series.OnQuote(quoteOf(r, previous), r.time);
            previous = r.volume;
        }
    };
    const struct {
        int type;
        DC_KData history;
        std::int64_t lastBar;
    } cases[] = {
        {5, Bar(At(2026, 12, 14, 0, 0), 70000, 70000, 1000, kDay), At(2026, 12, 14, 0, 0)},
        {3, Bar(At(2026, 12, 14, 10, 4), 70000, 70000, 1000, kDay), At(2026, 12, 14, 10, 5)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        CBarSeries series(&store, c.type, 1, 1);
        feedAll(series);  // released while the history is on its way
        ASSERT_TRUE(series.MergeHistory(c.type, 1, 1, &c.history, 1));
        feedAll(series);  // the store's rows from the cut on
        series.OnQuote(quoteOf(released[2], released[2].volume), released[2].time);  // the current quote
        const std::vector<DC_KData> bars = series.Bars();
        ASSERT_FALSE(bars.empty());
        const DC_KData& last = bars.back();
        EXPECT_EQ(last.Time, c.lastBar);
        const int expected = c.type == 5 ? 1040 : 40;
        EXPECT_EQ(last.Volume, expected);
        EXPECT_EQ(last.Low, 69980);
        EXPECT_EQ(last.High, 70030);
        EXPECT_EQ(last.Close, 70030);
    }
}

// The 10:41 minute of a contract's day: 990 lots had traded before it. A
// minute bar holds the cumulative volume at its last trade less 990.
constexpr int kDayOf1041 = 20261214;
constexpr int kBefore1041 = 990;

DC_Quote QuoteAt1041(int second, int volume)
{
    DC_Quote q;
    q.UpdateTime = At(2026, 12, 14, 10, 41, second);
    q.LastPrice = 70000;
    q.Open = 70000;
    q.Volume = volume;
    q.OpenInterest = 5000;
    q.TradingDay = kDayOf1041;
    return q;
}

// The bars a load builds from the day's quotes up to one of the minute.
std::vector<DC_KData> LoadedUpTo1041(int volume)
{
    return {Bar(At(2026, 12, 14, 10, 40), 70000, 70000, kBefore1041, kDayOf1041),
            Bar(At(2026, 12, 14, 10, 41), 70000, 70000, volume - kBefore1041, kDayOf1041)};
}

TEST(BarSeries, AReloadCountsOnFromTheQuoteItCoversWhateverPushLagsBehindIt)
{
    FakeStore store(NightAcrossMidnight());
    CBarSeries series(&store, PERIOD_MINUTE, 1, 1);
    const std::vector<DC_KData> held = LoadedUpTo1041(1000);
    ASSERT_TRUE(series.MergeHistory(PERIOD_MINUTE, 1, 1, held.data(), 1));
    series.BeginRefill();
    // The server made the reload's day quotes after it pushed 10:41:05 at 1004 lots.
    const DC_Quote covered = QuoteAt1041(5, 1010);
    const std::vector<DC_KData> reloaded = LoadedUpTo1041(covered.Volume);
    ASSERT_TRUE(series.ReplaceHistory(PERIOD_MINUTE, 1, 1, reloaded.data(), 2, true, &covered));
    const std::pair<int, int> pushes[] = {{5, 1004}, {5, 1010}, {6, 1016}, {9, 1027}};
    for (auto [second, volume] : pushes)
        series.OnQuote(QuoteAt1041(second, volume), QuoteAt1041(second, volume).UpdateTime);
    ASSERT_EQ(series.Bars().size(), 2u);
    EXPECT_EQ(series.Bars().back().Volume, 1027 - kBefore1041);
}

// A chart opened while the market trades: its series holds no bars until the
// history built from the day's quotes has come, and the store takes the
// pushes meanwhile; afterwards the minute holds the day's trades once each.
TEST(BarSeries, AFirstLoadTakesTheTradesPushedWhileItsHistoryWasOnItsWay)
{
    FakeStore owner(NightAcrossMidnight());
    using Pushes = std::vector<std::pair<int, int>>;  // second, cumulative volume
    const struct {
        const char* what;
        Pushes beforeTheMerge;
        Pushes afterIt;
    } cases[] = {
        {"pushes after the day's quotes reach the store before the merge", {{5, 1010}, {8, 1020}, {12, 1031}},
         {{15, 1040}}},
        {"the day's quotes are ahead of the pushes", {}, {{3, 1002}, {5, 1010}, {15, 1040}}},
    };
    const DC_Quote covered = QuoteAt1041(5, 1010);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CContractStore store(owner.SeriesContract(), "SHFE cu 2701", nullptr, nullptr);
        auto made = std::make_unique<CBarSeries>(&owner, PERIOD_MINUTE, 1, 1);
        CBarSeries& series = *made;
        store.AddSeries(CBarSeries::MakeKey(PERIOD_MINUTE, 1, 1), std::move(made));
        auto push = [&store](const Pushes& pushes) {
            for (auto [second, volume] : pushes) {
                DC_Quote q = QuoteAt1041(second, volume);
                store.ApplyQuote(&q, false, false);
            }
        };
        push({{-30, kBefore1041}, {1, 995}});
        push(c.beforeTheMerge);
        const std::vector<DC_KData> loaded = LoadedUpTo1041(covered.Volume);
        ASSERT_TRUE(series.MergeHistory(PERIOD_MINUTE, 1, 1, loaded.data(), 2));
        {
            CScopeLock lock(store.DataLock());
            store.FeedRowsAfterLocked(series, covered);
        }
        push(c.afterIt);
        ASSERT_EQ(series.Bars().size(), 2u);
        EXPECT_EQ(series.Bars().back().Volume, 1040 - kBefore1041);
    }
}

// A store of copper with its 1-minute series, fed as the quote link feeds
// it, whose first load came without the day (only Friday's last minute):
// the reload that brings the day follows.
struct FirstLoadWithoutTheDay {
    FakeStore owner{NightAcrossMidnight()};
    CContractStore store{owner.SeriesContract(), "SHFE cu 2701", nullptr, nullptr};
    CBarSeries& base = AddSeries(1);
    const std::vector<DC_KData> history = {Bar(At(2026, 12, 11, 14, 59), 70000, 70000, 100, 20261211)};

    CBarSeries& AddSeries(int minutes)
    {
        auto made = std::make_unique<CBarSeries>(&owner, PERIOD_MINUTE, minutes, 1);
        CBarSeries& series = *made;
        store.AddSeries(CBarSeries::MakeKey(PERIOD_MINUTE, minutes, 1), std::move(made));
        return series;
    }
    // A pushed quote of 10:minute:second, its turnover ten a lot.
    static DC_Quote At10(int minute, int second, int volume)
    {
        DC_Quote q = QuoteAt1041(second, volume);
        q.UpdateTime = At(2026, 12, 14, 10, minute, second);
        q.Turnover = volume * 10.0f;
        return q;
    }
    void Push(int minute, int second, int volume)
    {
        DC_Quote q = At10(minute, second, volume);
        store.ApplyQuote(&q, false, false);
    }
    // The reload that brings the day, its quotes up to 960 lots at
    // 10:minute:50: Friday's last minute, 900 lots at 10:39 and 60 in the minute.
    std::vector<DC_KData> Reloaded(int minute) const
    {
        return {history[0], Bar(At(2026, 12, 14, 10, 39), 70000, 70000, 900, kDayOf1041),
                Bar(At(2026, 12, 14, 10, minute), 70000, 70000, 60, kDayOf1041)};
    }
    // The first load is delivered: the history without the day; the
    // quotes pushed from now on are kept for the reload.
    bool LoadWithoutTheDay()
    {
        if (!base.MergeHistory(PERIOD_MINUTE, 1, 1, history.data(), 1))
            return false;
        CScopeLock lock(store.DataLock());
        base.BeginRefill();
        store.KeepRowsForReloadLocked(base);
        return true;
    }
};

// A chart opened while the market trades whose day's quotes came too late
// for its history: the series gets the history without the day, and a reload
// brings the day later. The day's quotes cover 10:40:50; the pushes of
// 10:40:55 and 10:40:58 reached the store after them but before the series
// had bars. Their trades belong to 10:40, not to the minute of the next push.
TEST(BarSeries, AReloadAfterAFirstLoadWithoutTheDayTakesThePushesSeenBeforeTheHistory)
{
    FirstLoadWithoutTheDay s;
    CBarSeries& series = s.base;
    s.Push(39, 30, 900);
    s.Push(40, 50, 960);
    s.Push(40, 55, 975);
    s.Push(40, 58, 990);
    ASSERT_TRUE(s.LoadWithoutTheDay());
    s.Push(41, 3, 1000);

    const DC_Quote covered = FirstLoadWithoutTheDay::At10(40, 50, 960);
    const std::vector<DC_KData> reloaded = s.Reloaded(40);
    {
        CScopeLock lock(s.store.DataLock());
        ASSERT_TRUE(series.ReplaceHistory(PERIOD_MINUTE, 1, 1, reloaded.data(), 3, true, &covered));
    }
    s.Push(41, 9, 1004);

    const std::vector<DC_KData> bars = series.Bars();
    ASSERT_EQ(bars.size(), 4u);
    EXPECT_EQ(bars[2].Volume, 990 - 900) << "10:40";
    EXPECT_EQ(bars[3].Volume, 1004 - 990) << "10:41";
    // Rows keep no turnover: the next pushed quote brings theirs with its own.
    EXPECT_EQ(bars[3].Turnover, (1004 - 960) * 10) << "10:41";
}

// A five-minute chart opened while its 1-minute base waits for the reload
// that brings the day: the quotes pushed before it was opened are the base's
// kept quotes. The reload's day quotes end at 10:44:50; the pushes of
// 10:44:55 and 10:44:58 came before the chart was opened, 10:45:03 after.
// Once the reload comes, the five minutes hold every trade of the day in its
// own five minutes, as the base does: up to 10:39 the 900 lots, 10:40 to
// 10:44 the 90 up to 990, from 10:45 on the rest.
TEST(BarSeries, AFiveMinuteSeriesOpenedDuringItsBasesReloadKeepsThePushesOfTheWait)
{
    FirstLoadWithoutTheDay s;
    CBarSeries& base = s.base;
    s.Push(39, 30, 900);
    s.Push(44, 50, 960);
    ASSERT_TRUE(s.LoadWithoutTheDay());
    s.Push(44, 55, 975);
    s.Push(44, 58, 990);
    CBarSeries* five = nullptr;
    {
        // As a chart's request makes the series beside its base.
        CScopeLock lock(s.store.DataLock());
        five = &s.AddSeries(5);
        five->SetBaseSeries(&base);
        five->MergeFrom(base);
    }
    s.Push(45, 3, 1000);

    const DC_Quote covered = FirstLoadWithoutTheDay::At10(44, 50, 960);
    const std::vector<DC_KData> reloaded = s.Reloaded(44);
    {
        // The reload of the base answers every series of that base.
        CScopeLock lock(s.store.DataLock());
        for (CBarSeries* series : {&base, five})
            ASSERT_TRUE(series->ReplaceHistory(PERIOD_MINUTE, 1, 1, reloaded.data(), 3, true, &covered));
    }
    s.Push(45, 9, 1004);

    const std::vector<DC_KData> minutes = base.Bars();
    ASSERT_EQ(minutes.size(), 4u);
    EXPECT_EQ(minutes[2].Volume, 990 - 900) << "1 minute, 10:44";
    EXPECT_EQ(minutes[3].Volume, 1004 - 990) << "1 minute, 10:45";
    const std::vector<DC_KData> fives = five->Bars();
    ASSERT_EQ(fives.size(), 4u);
    const std::pair<std::int64_t, int> expected[] = {{At(2026, 12, 14, 10, 35), 900},
                                                     {At(2026, 12, 14, 10, 40), 990 - 900},
                                                     {At(2026, 12, 14, 10, 45), 1004 - 990}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(fives[i + 1].Time, expected[i].first) << i;
        EXPECT_EQ(fives[i + 1].Volume, expected[i].second) << "five minutes from " << expected[i].first;
    }
}

// A replayed day's trades: second of the day session (09:30 on) and the
// cumulative volume and price after the trade.
struct Trade {
    int minute, second;
    int volume;
    float price;
};
constexpr int kReplayDay = 20261214;

std::int64_t TradeTime(const Trade& t)
{
    return At(2026, 12, 14, 9, t.minute, t.second);
}

// The bars of span seconds the trades make, worked out alone: each trade
// adds what the cumulative volume grew by since the trade before.
std::map<std::int64_t, DC_KData> FoldTrades(const std::vector<Trade>& trades, std::int64_t span)
{
    std::map<std::int64_t, DC_KData> bars;
    int previous = 0;
    for (const Trade& t : trades) {
        const std::int64_t start = TradeTime(t) / span * span;
        auto [it, fresh] = bars.try_emplace(start);
        DC_KData& b = it->second;
        if (fresh) {
            b.Time = start;
            b.Open = b.High = b.Low = t.price;
        }
        b.High = std::max(b.High, t.price);
        b.Low = std::min(b.Low, t.price);
        b.Close = t.price;
        b.Volume += t.volume - previous;
        previous = t.volume;
    }
    return bars;
}

std::string AgainstFold(const std::map<std::int64_t, DC_KData>& fold, const std::vector<DC_KData>& bars)
{
    std::ostringstream out;
    std::map<std::int64_t, DC_KData> held;
    for (const DC_KData& b : bars)
        if (b.TradingDay == kReplayDay)
            held[b.Time] = b;
    for (const auto& [time, want] : fold) {
        auto it = held.find(time);
        if (it == held.end()) {
            out << "no bar at " << time << " (" << want.Volume << " lots traded)\n";
            continue;
        }
        const DC_KData& b = it->second;
        if (b.Volume != want.Volume || b.High != want.High || b.Low != want.Low || b.Close != want.Close)
            out << "at " << time << " held v " << b.Volume << " h " << b.High << " l " << b.Low << " c " << b.Close
                << ", the trades give v " << want.Volume << " h " << want.High << " l " << want.Low << " c "
                << want.Close << "\n";
    }
    if (held.size() != fold.size())
        out << held.size() << " bars of the day held, " << fold.size() << " traded\n";
    return out.str();
}

// The quote of a trade, as the store hands it to every series.
DC_Quote QuoteOfTrade(const Trade& t, int previousVolume)
{
    DC_Quote q;
    q.UpdateTime = TradeTime(t);
    q.LastPrice = t.price;
    q.Open = 4000;
    q.Volume = t.volume;
    q.TickVolume = t.volume - previousVolume;
    q.OpenInterest = 5000;
    q.TradingDay = kReplayDay;
    return q;
}

// The day of a replay held by a 1-minute series: the history up to the
// clock's minute, and the trades the replay releases from there on.
const std::vector<Trade> kReplayedDay = {
    {30, 5, 12, 4000},  {30, 40, 20, 4002}, {31, 10, 31, 3999}, {32, 0, 40, 4001}, {33, 30, 58, 4004},
    {34, 15, 66, 4003}, {35, 20, 75, 4006}, {36, 45, 90, 4005}, {38, 5, 97, 4008}, {41, 50, 110, 4007},
    {42, 10, 118, 4009}, {43, 5, 125, 4010}, {44, 30, 140, 4006},
};

std::vector<DC_KData> HistoryBefore(const std::vector<Trade>& trades, std::int64_t cut)
{
    std::vector<Trade> before;
    for (const Trade& t : trades)
        if (TradeTime(t) < cut)
            before.push_back(t);
    std::vector<DC_KData> bars = {Bar(At(2026, 12, 11, 14, 59), 4000, 4000, 300, 20261211)};
    for (auto& [time, bar] : FoldTrades(before, 60)) {
        bar.TradingDay = kReplayDay;
        bars.push_back(bar);
    }
    return bars;
}

// A replay held at 09:42 steps back to 09:36: the store drops the day, and
// the replay releases the day's trades again from its first. The rebuilt day
// holds every one of them, those before the minute the first history was cut
// at included.
TEST(BarSeries, AReplaySteppedBackRebuildsItsDayFromTheFirstTrade)
{
    FakeStore owner(DayOnly());
    CContractStore store(owner.SeriesContract(), "CFFEX IF 2701", nullptr, nullptr);
    auto made = std::make_unique<CBarSeries>(&owner, PERIOD_MINUTE, 1, 1);
    CBarSeries& minutes = *made;
    store.AddSeries(CBarSeries::MakeKey(PERIOD_MINUTE, 1, 1), std::move(made));
    const std::int64_t cut = At(2026, 12, 14, 9, 42);
    const std::vector<DC_KData> history = HistoryBefore(kReplayedDay, cut);
    ASSERT_TRUE(minutes.MergeHistory(PERIOD_MINUTE, 1, 1, history.data(), static_cast<int>(history.size())));
    {
        CScopeLock lock(store.DataLock());
        store.FeedRowsLocked(minutes, cut);
    }
    int previous = 0;
    for (const Trade& t : kReplayedDay) {
        if (TradeTime(t) >= cut)
            minutes.OnQuote(QuoteOfTrade(t, previous), TradeTime(t));
        previous = t.volume;
    }

    const std::int64_t back = At(2026, 12, 14, 9, 36);
    store.Reset(back);
    std::vector<Trade> again;
    previous = 0;
    for (const Trade& t : kReplayedDay) {
        if (TradeTime(t) > back)
            break;
        minutes.OnQuote(QuoteOfTrade(t, previous), TradeTime(t));
        previous = t.volume;
        again.push_back(t);
    }
    EXPECT_EQ(AgainstFold(FoldTrades(again, 60), minutes.Bars()), "");
    EXPECT_EQ(minutes.Bars().front().TradingDay, 20261211) << "the day before stays";
}

// A 5-minute series made from the replay's 1-minute series after its
// history came: a quote of the history's last minute that the replay
// released late (after the history task read its clock) and the quotes after
// the cut reach both. Every trade counts once in each.
TEST(BarSeries, AFiveMinuteSeriesMadeDuringAReplayCountsEveryTradeOnce)
{
    FakeStore owner(DayOnly());
    CContractStore store(owner.SeriesContract(), "CFFEX IF 2701", nullptr, nullptr);
    auto madeBase = std::make_unique<CBarSeries>(&owner, PERIOD_MINUTE, 1, 1);
    CBarSeries& base = *madeBase;
    store.AddSeries(CBarSeries::MakeKey(PERIOD_MINUTE, 1, 1), std::move(madeBase));
    const std::int64_t cut = At(2026, 12, 14, 9, 42);
    const std::vector<DC_KData> history = HistoryBefore(kReplayedDay, cut);
    ASSERT_TRUE(base.MergeHistory(PERIOD_MINUTE, 1, 1, history.data(), static_cast<int>(history.size())));
    {
        CScopeLock lock(store.DataLock());
        store.FeedRowsLocked(base, cut);
    }
    auto madeFive = std::make_unique<CBarSeries>(&owner, PERIOD_MINUTE, 5, 1);
    CBarSeries& five = *madeFive;
    store.AddSeries(CBarSeries::MakeKey(PERIOD_MINUTE, 5, 1), std::move(madeFive));
    five.SetBaseSeries(&base);
    five.MergeFrom(base);

    int previous = 0;
    for (const Trade& t : kReplayedDay) {
        // The history's last minute's trade comes late, then the rest.
        if (t.minute >= 41) {
            const DC_Quote q = QuoteOfTrade(t, previous);
            base.OnQuote(q, TradeTime(t));
            five.OnQuote(q, TradeTime(t));
        }
        previous = t.volume;
    }
    EXPECT_EQ(AgainstFold(FoldTrades(kReplayedDay, 60), base.Bars()), "") << "1 minute";
    EXPECT_EQ(AgainstFold(FoldTrades(kReplayedDay, 300), five.Bars()), "") << "5 minutes";
}

TEST(BarSeries, CopyNewestAsksForHistoryAndListenersHearOnce)
{
    DWORD now = 1000;
    SetTickCountSource([&] { return now; });
    FakeStore store(DayOnly());
    CBarSeries series(&store, 3, 1, 1);
    RecordingListener listener;
    series.AddListener(&listener);

    DC_BarRequest io;
    EXPECT_EQ(series.CopyNewest(&io, 200), DC_ACCEPTED);
    ASSERT_EQ(store.asks.size(), 1u);
    EXPECT_EQ(store.asks[0].count, 500);  // wanted plus a margin of 300
    EXPECT_TRUE(store.asks[0].beforeIsZero);
    EXPECT_EQ(series.CopyNewest(&io, 200), DC_ACCEPTED);  // pending: not asked twice
    EXPECT_EQ(store.asks.size(), 1u);

    std::vector<DC_KData> history;
    for (int i = 0; i < 50; ++i)
        history.push_back(Bar(At(2026, 12, 14, 9, 30 + i), 1, 2, 3, 20261214));
    ASSERT_TRUE(series.MergeHistory(3, 1, 1, history.data(), 50));
    series.SetComplete();
    series.NotifyListeners(0);
    series.NotifyListeners(0);
    EXPECT_EQ(listener.calls, 1);
    EXPECT_EQ(listener.bars.size(), 50u);
    EXPECT_EQ(listener.key, "SHFE cu 2701");

    EXPECT_EQ(series.CopyNewest(&io, 20), DC_OK);
    ASSERT_EQ(io.Count, 20);
    EXPECT_EQ(io.Bars.back().Time, history.back().Time);
    EXPECT_EQ(series.CopyNewest(&io, 80), DC_OK);  // complete: what it has
    EXPECT_EQ(io.Count, 50);
    ResetTickCountSource();
}

TEST(BarSeries, OlderHistoryIsAskedForByTheFirstBarsTradingMonth)
{
    DWORD now = 1000;
    SetTickCountSource([&] { return now; });
    FakeStore store(NightAcrossMidnight());
    const struct {
        const char* what;
        std::int64_t firstTime;
        int firstDay;
        int before;
    } cases[] = {
        // The December file of a night-session breed starts on 30 November at 21:00.
        {"night session of the month's first trading day", At(2026, 11, 30, 21, 0), 20261201, 20261110},
        {"January's file starts on 31 December", At(2026, 12, 31, 21, 0), 20270104, 20261210},
        {"a day session", At(2026, 12, 1, 9, 0), 20261201, 20261110},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        store.asks.clear();
        CBarSeries series(&store, 3, 1, 1);
        std::vector<DC_KData> first = {Bar(c.firstTime, 1, 2, 3, c.firstDay)};
        ASSERT_TRUE(series.MergeHistory(3, 1, 1, first.data(), 1));
        series.RequestMoreHistory(100);
        ASSERT_EQ(store.asks.size(), 1u);
        EXPECT_EQ(store.asks[0].before, c.before);
        EXPECT_FALSE(store.asks[0].beforeIsZero);
    }
    ResetTickCountSource();
}

TEST(BarSeries, FailedTickHistoryEndsTheWait)
{
    FakeStore store(DayOnly());
    CBarSeries ticks(&store, 1, 1, 1);
    CBarSeries minutes(&store, 3, 1, 1);
    RecordingListener onTicks, onMinutes;
    ticks.AddListener(&onTicks);
    minutes.AddListener(&onMinutes);
    DC_BarRequest io;
    EXPECT_EQ(ticks.CopyNewest(&io, 100), DC_ACCEPTED);
    EXPECT_EQ(store.tickAsks, 1);
    ticks.OnTickHistoryFailed();
    minutes.OnTickHistoryFailed();  // not tick based: nothing to end
    EXPECT_EQ(onTicks.calls, 1);
    EXPECT_EQ(onTicks.lastFlag, DC_BARS_FAILED);
    EXPECT_EQ(onMinutes.calls, 0);
    EXPECT_FALSE(ticks.IsHistoryPending());
    EXPECT_EQ(ticks.CopyNewest(&io, 100), DC_ACCEPTED);  // the next request asks again
    EXPECT_EQ(store.tickAsks, 2);
}

TEST(BarSeries, LostOrFailedHistoryIsAskedAgain)
{
    DWORD now = 5000;
    SetTickCountSource([&] { return now; });
    FakeStore store(DayOnly());
    CBarSeries series(&store, 3, 1, 1);
    DC_BarRequest io;
    EXPECT_EQ(series.CopyNewest(&io, 10), DC_ACCEPTED);
    now += CBarSeries::kHistoryExpiryMs - 1;
    EXPECT_EQ(series.CopyNewest(&io, 10), DC_ACCEPTED);
    EXPECT_EQ(store.asks.size(), 1u);
    now += 2;  // the request expired
    EXPECT_EQ(series.CopyNewest(&io, 10), DC_ACCEPTED);
    EXPECT_EQ(store.asks.size(), 2u);

    EXPECT_FALSE(series.OnHistoryFailed(5, 1, 1));
    EXPECT_TRUE(series.OnHistoryFailed(3, 1, 1));
    EXPECT_EQ(series.CopyNewest(&io, 10), DC_ACCEPTED);
    EXPECT_EQ(store.asks.size(), 3u);

    CBarSeries ticks(&store, 1, 1, 1);
    EXPECT_EQ(ticks.CopyNewest(&io, 10), DC_ACCEPTED);
    EXPECT_EQ(store.tickAsks, 1);
    ResetTickCountSource();
}

TEST(BarSeries, DependentSeriesWaitsOnItsBase)
{
    FakeStore store(DayOnly());
    CBarSeries base(&store, 3, 1, 1);
    CBarSeries five(&store, 3, 5, 1);
    five.SetBaseSeries(&base);
    DC_BarRequest io;
    EXPECT_EQ(five.CopyNewest(&io, 100), DC_ACCEPTED);
    ASSERT_EQ(store.asks.size(), 1u);
    EXPECT_EQ(store.asks[0].count, 500 + 300);  // 100 five-minute bars in minutes, plus the margin
    EXPECT_EQ(five.CopyNewest(&io, 100), DC_ACCEPTED);
    EXPECT_EQ(store.asks.size(), 1u);

    std::vector<DC_KData> minutes;
    for (int i = 0; i < 30; ++i)
        minutes.push_back(Bar(At(2026, 12, 14, 9, 30 + i), 1, 2, 3, 20261214));
    ASSERT_TRUE(base.MergeHistory(3, 1, 1, minutes.data(), 30));
    ASSERT_TRUE(five.MergeHistory(3, 1, 1, minutes.data(), 30));
    base.SetComplete();
    EXPECT_EQ(five.CopyNewest(&io, 100), DC_OK);
    EXPECT_EQ(io.Count, 6);

    CBarSeries fifteen(&store, 3, 15, 1);
    fifteen.SetBaseSeries(&base);
    fifteen.MergeFrom(base);
    EXPECT_EQ(fifteen.BarCount(), 2);
}

TEST(BarSeries, CopySinceRefreshAndTrim)
{
    FakeStore store(DayOnly());
    CBarSeries series(&store, 3, 1, 1);
    DC_BarRequest io;
    EXPECT_EQ(series.CopySince(0, &io), DC_ACCEPTED);
    std::vector<DC_KData> bars;
    for (int i = 0; i < 20; ++i)
        bars.push_back(Bar(At(2026, 12, 14, 9, 30 + i), 1, 2, 3, i < 10 ? 20261211 : 20261214));
    ASSERT_TRUE(series.MergeHistory(3, 1, 1, bars.data(), 20));

    EXPECT_EQ(series.CopySince(bars[15].Time, &io), DC_OK);
    EXPECT_EQ(io.Count, 5);
    EXPECT_EQ(series.CopySince(bars[3].Time + 1, &io), DC_OK);
    EXPECT_EQ(io.Count, 16);
    EXPECT_EQ(series.CopySince(bars[0].Time - 600, &io), DC_OK);  // all bars are later
    EXPECT_EQ(io.Count, 20);

    DC_BarRequest refresh;
    refresh.Bars.assign(bars.begin(), bars.begin() + 12);
    EXPECT_EQ(series.Refresh(&refresh), DC_OK);
    EXPECT_EQ(refresh.Count, 20);
    refresh.Bars = {Bar(At(2026, 12, 14, 8, 0), 1, 1, 1, 20261214)};
    EXPECT_EQ(series.Refresh(&refresh), DC_FAILED);

    series.TrimFromDay(20261214);
    EXPECT_EQ(series.BarCount(), 10);
    series.TrimFromDay(20261201);
    EXPECT_EQ(series.BarCount(), 0);
}

TEST(BarSeries, GroupMinuteBars)
{
    std::vector<DC_KData> minutes;
    for (int i = 0; i < 7; ++i)
        minutes.push_back(Bar(At(2026, 12, 14, 9, 58 + i), 10.0f + i, 11.0f + i, 1, 20261214));
    std::vector<DC_KData> out;
    GroupMinuteBars(out, minutes.data(), 7, 5);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0].Time, At(2026, 12, 14, 9, 55));
    EXPECT_EQ(out[0].Volume, 2);
    EXPECT_EQ(out[1].Time, At(2026, 12, 14, 10, 0));
    EXPECT_EQ(out[1].Open, 12);
    EXPECT_EQ(out[1].Close, 17);
    EXPECT_EQ(out[1].High, 17);
    EXPECT_EQ(out[1].Volume, 5);

    // An hour of a night-session breed counts trading minutes across the 10:15
    // break (10:00 to 11:15), as the live hour bars do.
    DC_Breed cu = NightAcrossMidnight();
    minutes.clear();
    for (int m : {0, 14, 30, 59, 74, 75})
        minutes.push_back(Bar(At(2026, 12, 14, 10, 0) + 60 * m, 10.0f, 11.0f, 1, 20261214));
    GroupMinuteBars(out, minutes.data(), static_cast<int>(minutes.size()), 60, &cu);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0].Time, At(2026, 12, 14, 10, 0));
    EXPECT_EQ(out[0].Volume, 5);
    EXPECT_EQ(out[1].Time, At(2026, 12, 14, 11, 15));
}

}  // namespace
