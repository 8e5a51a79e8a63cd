/*
 * Exercises CContractStore through a StoreRig that wires one store for contract 1901 to a
 * recording router, a fake map host and a recording listener. The tests feed it quote lines
 * through ApplyLine and whole days through DeliverTickHistory, then read back the stored quote,
 * the day's rows, listener calls and router calls. Table cases pin how tick volume, inner and
 * outer volume, and dropped or stale lines are derived. Further tests cover the day's tick history
 * becoming traces and tick bars, reset, page release and the release clock. Some tests swap
 * process-wide hooks (series factory, tick-count source) and restore them before returning.
 */
#include "marketdata/ContractStore.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "marketdata/BarSeries.h"
#include "platform/base/Clock.h"
#include "platform/base/MappedMemory.h"
#include "tests/marketdata/QuoteFixtures.h"
#include "tests/marketdata/StoreFakes.h"

namespace {

// 2018-12-03 is a Monday; 10:00 is inside cu's morning session.
const std::int64_t kMorning = At(2018, 12, 3, 10, 0, 0);

// Members are built in declaration order, so market, router and host exist before the store that
// takes their addresses; listener is declared after store, but every member is constructed before
// the constructor body runs AddListener on it.
struct StoreRig {
    StoreRig() : store(market.Contract("1901"), "SHFE cu 1901", &router, &host) { store.AddListener(&listener); }
    void Apply(LineValues v)
    {
        // A zero time means the test left it unset: such lines get kMorning plus a running
        // counter, so the third unset line lands at kMorning + 2. Lines given an explicit time,
        // such as 9999, keep it.
        if (v.time == 0)
            v.time = kMorning + step++;
        // The values go through QuoteText and FieldSet, so the store is fed its fields the same
        // way ApplyLine takes them from any line.
        FieldSet f(QuoteText(v));
        store.ApplyLine(f.fields);
    }
    // Reads the quote out of a copy, so later Apply calls cannot change a value a test already
    // holds.
    DC_Quote Quote() { return store.QuoteCopy().Quote; }

    QuoteMarket market;
    RecordingRouter router;
    FakeMapHost host;
    CContractStore store;
    RecordingListener listener;
    // Counts only the lines whose time Apply stamped; explicitly timed lines do not advance it.
    int step = 0;
};

// Bid and ask default to 0; the "no book" case shows that with both at zero the last price takes
// the middle's place.
LineValues Q(int volume, double last, double bid = 0, double ask = 0)
{
    LineValues v;
    v.volume = volume;
    v.last = last;
    v.bid = bid;
    v.ask = ask;
    return v;
}

// Moves a line to another trading day, such as 20181204 after the 20181203 the store's first lines
// carry.
LineValues OnDay(LineValues v, int day)
{
    v.tradingDay = day;
    return v;
}

// The day's first ticks from the morning's start, a second apart: ten lots
// and a point up each.
std::vector<DC_Quote> MorningTicks(int count)
{
    // Tick i has volume 10 * (i + 1) and price 100 + i at kMorning + i, so MorningTicks(3) gives
    // volumes 10, 20 and 30.
    std::vector<DC_Quote> day;
    for (int i = 0; i < count; ++i) {
        DC_Quote q;
        q.TradingDay = 20181203;
        q.UpdateTime = kMorning + i;
        q.Volume = 10 * (i + 1);
        q.LastPrice = 100.0f + i;
        day.push_back(q);
    }
    return day;
}

// Worked from the table: after Q(100, 11, 10, 12), a line with volume 110 and book 11/13 moves the
// middle from 11 to 12, so the 10 new lots are outer. A line with volume 120 and book 9/11 moves
// it to 10, so 20 lots are inner. A first quote of 100 lots reports a tick volume of 45, not 100.
TEST(ContractStoreTest, QuoteApplication)
{
    struct Case {
        const char* name;
        std::vector<LineValues> lines;
        int tickVolume;     // of the stored quote
        int volume;         // of the stored quote
        std::size_t rows;   // tick rows of the day
        std::size_t calls;  // OnQuote calls
        // Inner and outer volumes expected on the stored quote after the case's last line.
        int inner;
        int outer;
    } cases[] = {
        {"first quote: tick volume is the day volume", {Q(30, 10)}, 30, 30, 1, 1, 0, 0},
        {"first quote: capped at 45", {Q(100, 10)}, 45, 100, 1, 1, 0, 0},
        {"lower volume on the same day is dropped", {Q(100, 10), Q(90, 11)}, 45, 100, 1, 1, 0, 0},
        {"lower volume on a new day starts the day", {Q(100, 10), OnDay(Q(10, 11), 20181204)}, 10, 10, 1, 2, 0, 0},
        {"equal volume: no row, but the snapshot and listeners", {Q(100, 10), Q(100, 11)}, 0, 100, 1, 2, 0, 0},
        {"rising middle: outer", {Q(100, 11, 10, 12), Q(110, 12, 11, 13)}, 10, 110, 2, 2, 0, 10},
        {"falling middle: inner", {Q(100, 11, 10, 12), Q(120, 10, 9, 11)}, 20, 120, 2, 2, 20, 0},
        {"middle unchanged, last at the middle: neither", {Q(100, 11, 10, 12), Q(105, 11, 10, 12)}, 5, 105, 2, 2, 0, 0},
        {"middle unchanged, last above it: outer", {Q(100, 11, 10, 12), Q(105, 12, 10, 12)}, 5, 105, 2, 2, 0, 5},
        {"middle unchanged, last below it: inner", {Q(100, 11, 10, 12), Q(105, 10, 10, 12)}, 5, 105, 2, 2, 5, 0},
        {"a rising middle outweighs a last price below it", {Q(100, 11, 10, 12), Q(110, 10, 11, 13)}, 10, 110, 2, 2, 0,
         10},
        {"a falling middle outweighs a last price above it", {Q(100, 11, 10, 12), Q(120, 12, 9, 11)}, 20, 120, 2, 2, 20,
         0},
        {"no book: the last price stands in", {Q(100, 11), Q(104, 12)}, 4, 104, 2, 2, 0, 4},
    };
    // A fresh rig per case keeps one case's quote, rows and listener count from leaking into the
    // next.
    for (const Case& c : cases) {
        StoreRig rig;
        for (const LineValues& v : c.lines)
            rig.Apply(v);
        DC_Quote q = rig.Quote();
        EXPECT_EQ(q.TickVolume, c.tickVolume) << c.name;
        EXPECT_EQ(q.Volume, c.volume) << c.name;
        EXPECT_EQ(rig.store.RowsCopy().size(), c.rows) << c.name;
        EXPECT_EQ(rig.listener.QuoteCount(), c.calls) << c.name;
        EXPECT_EQ(q.InnerVolume, c.inner) << c.name;
        EXPECT_EQ(q.OuterVolume, c.outer) << c.name;
    }
}

// Worked: 10 lots at 100, then volume 30 at 110, gives an average of (1000 + 2200) / 30, about
// 106.67. The change is 110 - 100 = 10, a ratio of 0.1, and the current volume is 30 - 10 = 20.
TEST(ContractStoreTest, AveragePriceChangeAndKeptFields)
{
    StoreRig rig;
    LineValues first = Q(10, 100);
    first.preSettlement = 100;
    rig.Apply(first);
    rig.Apply(Q(30, 110));  // no previous settlement and no average in the line
    DC_Quote q = rig.Quote();
    EXPECT_FLOAT_EQ(q.PreSettlement, 100) << "an empty field keeps the previous value";
    EXPECT_FLOAT_EQ(q.AveragePrice, static_cast<float>((10 * 100.0 + 20 * 110.0) / 30));
    EXPECT_FLOAT_EQ(q.Change, 10);
    EXPECT_FLOAT_EQ(q.ChangeRatio, 0.1f);
    EXPECT_EQ(q.CurrentVolume, 20);

    // The third line rises from 30 to 40, so its row's tick volume is 10; its explicit average
    // replaces the computed one.
    LineValues given = Q(40, 111);
    given.average = 99.5;
    rig.Apply(given);
    EXPECT_FLOAT_EQ(rig.Quote().AveragePrice, 99.5f) << "the line's own average is kept";

    std::vector<DC_TraceData> rows = rig.store.RowsCopy();
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[2].TickVolume, 10);
    EXPECT_EQ(rows[2].Volume, 40);
    EXPECT_DOUBLE_EQ(rows[2].LastPrice, 111);
    EXPECT_EQ(rows[2].TradingDay, 20181203);
}

// The explicit time 9999 stops Apply stamping a morning time; the line then reaches no listener
// and leaves UpdateTime at 0.
TEST(ContractStoreTest, QuoteWithoutTimeIsIgnored)
{
    StoreRig rig;
    LineValues early = Q(10, 100);
    early.time = 9999;
    rig.Apply(early);
    EXPECT_EQ(rig.listener.QuoteCount(), 0u);
    EXPECT_EQ(rig.Quote().UpdateTime, 0);
}

// A line is read over the stored quote itself; one that is not stored must
// leave every field of it as it was, or zero it when it started a new day.
TEST(ContractStoreTest, LinesThatAreNotStoredLeaveTheQuoteAsItWas)
{
    // The snapshot taken after the first line is the baseline every rejected line below is
    // compared against.
    StoreRig rig;
    LineValues first = Q(100, 10, 9, 11);
    first.preSettlement = 8;
    rig.Apply(first);
    const DC_Quote before = rig.Quote();
    auto expectUnchanged = [&](const char* what) {
        DC_Quote q = rig.Quote();
        EXPECT_EQ(q.UpdateTime, before.UpdateTime) << what;
        EXPECT_EQ(q.Volume, before.Volume) << what;
        EXPECT_EQ(q.TickVolume, before.TickVolume) << what;
        EXPECT_FLOAT_EQ(q.LastPrice, before.LastPrice) << what;
        EXPECT_FLOAT_EQ(q.BidPrice[0], before.BidPrice[0]) << what;
        EXPECT_FLOAT_EQ(q.AskPrice[0], before.AskPrice[0]) << what;
        EXPECT_FLOAT_EQ(q.PreSettlement, before.PreSettlement) << what;
        EXPECT_FLOAT_EQ(q.AveragePrice, before.AveragePrice) << what;
        EXPECT_FLOAT_EQ(q.Change, before.Change) << what;
        EXPECT_EQ(q.OpenInterest, before.OpenInterest) << what;
    };

    // Volume 90 is below the stored 100 on the same day; its other values, including preSettlement
    // 9, must not leak in.
    LineValues stale = Q(90, 12, 11, 13);
    stale.preSettlement = 9;
    rig.Apply(stale);
    expectUnchanged("a lower volume on the same day");
    LineValues untimed = Q(120, 12, 11, 13);
    untimed.time = 9999;
    rig.Apply(untimed);
    expectUnchanged("a line without time on the same day");
    EXPECT_EQ(rig.listener.QuoteCount(), 1u);
    EXPECT_EQ(rig.store.RowsCopy().size(), 1u);

    // The untimed line moved to 20181204 still reaches no listener, but it empties the rows and
    // zeroes the quote.
    LineValues nextDay = OnDay(untimed, 20181204);
    rig.Apply(nextDay);
    DC_Quote q = rig.Quote();
    EXPECT_EQ(q.UpdateTime, 0) << "a new day without time leaves the quote zeroed";
    EXPECT_EQ(q.Volume, 0);
    EXPECT_FLOAT_EQ(q.LastPrice, 0);
    EXPECT_FLOAT_EQ(q.PreSettlement, 0);
    EXPECT_TRUE(rig.store.RowsCopy().empty());
    EXPECT_EQ(rig.listener.QuoteCount(), 1u);
}

// One more than kDayRows + 300 lines would be needed to fail here: each row must keep its volume i
// + 1 and its stamped time kMorning + i after the store grows past its first reservation.
TEST(ContractStoreTest, RowsGrowPastTheFirstReservationInOrder)
{
    StoreRig rig;
    const int count = static_cast<int>(CContractStore::kDayRows) + 300;
    for (int i = 1; i <= count; ++i)
        rig.Apply(Q(i, 100 + i % 7));
    std::vector<DC_TraceData> rows = rig.store.RowsCopy();
    ASSERT_EQ(rows.size(), static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        ASSERT_EQ(rows[i].Volume, i + 1) << i;
        ASSERT_EQ(rows[i].Time, static_cast<int>(kMorning + i)) << i;
    }
    // A lower volume on a later day starts a new day, so only that line's row remains.
    rig.Apply(OnDay(Q(5, 100), 20181204));
    EXPECT_EQ(rig.store.RowsCopy().size(), 1u) << "a new day starts the rows again";
}

// kMaxTickBars + 3 * kDayRows lines all stay as rows; consecutive volumes prove none were dropped
// or reordered, whatever the tick-bar limit.
TEST(ContractStoreTest, EveryRowOfTheDayStays)
{
    StoreRig rig;
    const int count = static_cast<int>(CContractStore::kMaxTickBars + 3 * CContractStore::kDayRows);
    for (int i = 1; i <= count; ++i)
        rig.Apply(Q(i, 100));
    const std::vector<DC_TraceData> rows = rig.store.RowsCopy();
    ASSERT_EQ(rows.size(), static_cast<std::size_t>(count));
    for (std::size_t i = 1; i < rows.size(); ++i)
        ASSERT_EQ(rows[i].Volume, rows[i - 1].Volume + 1) << i;
}

// Subscribe answers 1 while no quote is held and 0 with a copy once one is; the router sees a
// single "+1901" although Subscribe was called twice.
TEST(ContractStoreTest, SubscribeAnswersFromTheSnapshotAndSubscribesOnce)
{
    StoreRig rig;
    DC_Quote out;
    EXPECT_EQ(rig.store.Subscribe(&out), 1) << "no quote yet";
    rig.Apply(Q(10, 100));
    EXPECT_EQ(rig.store.Subscribe(&out), 0);
    EXPECT_EQ(out.Volume, 10);
    EXPECT_EQ(rig.router.Calls(), std::vector<std::string>{"+1901"});
}

// The day's ticks land on the loader's thread while the program subscribes
// the contract on its own, and the router reads the store's contract then:
// the landing day leaves the contract alone. Nothing orders the two threads
// but a relaxed flag, so the thread-sanitized build sees any write to it.
TEST(ContractStoreTest, TheDaysTicksLandingLeaveTheContractTheRouterReadsAlone)
{
    StoreRig rig;
    const std::vector<DC_Quote> day = MorningTicks(3);
    std::atomic<bool> landed{false};
    std::thread loader([&] {
        rig.store.DeliverTickHistory(false, day);
        landed.store(true, std::memory_order_relaxed);
    });
    while (!landed.load(std::memory_order_relaxed))
        std::this_thread::yield();
    // A null out pointer still routes the subscription, as the router's single recorded call
    // shows.
    rig.store.Subscribe(nullptr);
    loader.join();
    EXPECT_EQ(rig.router.Calls(), std::vector<std::string>{"+1901"});
    EXPECT_STREQ(rig.store.QuoteCopy().Contract.Month, "1901");
}

// With Ready set to 0, the quote reaches only the listener flagged early; the rig's own listener
// counts none.
TEST(ContractStoreTest, OnlyEarlyListenersHearQuotesWhileNotReady)
{
    StoreRig rig;
    RecordingListener early;
    early.early = true;
    rig.store.AddListener(&early);
    rig.store.Ready = 0;
    rig.Apply(Q(10, 100));
    EXPECT_EQ(rig.listener.QuoteCount(), 0u);
    EXPECT_EQ(early.QuoteCount(), 1u);
}

// Worked: 150 morning ticks leave the newest 100 as traces, so the first is at kMorning + 50 (150
// - 100) and the last has volume 10 * 150 = 1500. Before delivery GetTraces answers 1 and asks the
// host once; after it, it answers 0.
TEST(ContractStoreTest, TracesComeFromTheTickHistoryOnce)
{
    StoreRig rig;
    std::vector<DC_TraceData> out;
    EXPECT_EQ(rig.store.GetTraces(&rig.listener, &out), 1);
    EXPECT_EQ(rig.store.GetTraces(&rig.listener, &out), 1);
    EXPECT_EQ(rig.host.tickRequests, std::vector<std::string>{"1901"}) << "one request however often asked";

    const std::vector<DC_Quote> day = MorningTicks(150);
    rig.store.DeliverTickHistory(false, day);
    EXPECT_EQ(rig.listener.traces, 1);
    EXPECT_EQ(rig.listener.QuoteCount(), 0u) << "the replayed day calls no quote listener";
    EXPECT_EQ(rig.store.GetTraces(nullptr, &out), 0);
    ASSERT_EQ(out.size(), 100u);
    EXPECT_EQ(out.front().Time, static_cast<int>(kMorning + 50)) << "the newest 100, oldest first";
    EXPECT_EQ(out.back().Volume, 1500);
    // No live quote yet: the day's newest is the quote, its sides no more
    // than its volume.
    EXPECT_EQ(rig.Quote().UpdateTime, kMorning + 149);
    EXPECT_EQ(rig.Quote().Volume, 1500);
}

// The day's ticks answered while trades came live: the rows are the
// history's, then each live trade newer than its last, and the next live
// quote counts from the newest quote held.
TEST(ContractStoreTest, LiveTradesAfterTheTickHistoryStayRowsOfTheirOwn)
{
    // Worked: history volumes 50, 100, 110 and 130 give rows with tick volumes 50, 10 and 20. Live
    // 100 and 120 are not above the history's 130 and add no row of their own; live 150 and 160
    // add 20 and 10. The next live quote, 175, counts 15 from the 160 held.
    StoreRig rig;
    for (int volume : {100, 120, 150, 160})
        rig.Apply(Q(volume, 100.0 + volume));
    std::vector<DC_Quote> day;
    for (int volume : {50, 100, 110, 130}) {
        DC_Quote q;
        q.TradingDay = 20181203;
        q.UpdateTime = kMorning - 200 + volume;
        q.Volume = volume;
        q.LastPrice = 100.0f + volume;
        day.push_back(q);
    }
    rig.store.GetTraces(&rig.listener, nullptr);
    rig.store.DeliverTickHistory(false, day);
    rig.Apply(Q(175, 275));
    std::vector<std::pair<long long, int>> rows;
    for (const DC_TraceData& row : rig.store.RowsCopy())
        if (row.Volume > 50)  // the day's first row takes its own rule
            rows.emplace_back(row.Volume, row.TickVolume);
    const std::vector<std::pair<long long, int>> expected = {{100, 50}, {110, 10}, {130, 20},
                                                             {150, 20}, {160, 10}, {175, 15}};
    EXPECT_EQ(rows, expected);
    EXPECT_EQ(rig.Quote().CurrentVolume, 15);
}

// A quote that brings no new volume (a snapshot sent again on a new
// subscription, the live quote of the last tick the day's ticks hold) leaves
// the current volume at the last trade, whichever came first.
TEST(ContractStoreTest, AQuoteWithoutNewVolumeKeepsTheLastTradeAsTheCurrentVolume)
{
    // History ticks are timed kMorning - 200 + volume, so they come before the rig's stamped live
    // times.
    auto tick = [](int volume) {
        DC_Quote q;
        q.TradingDay = 20181203;
        q.UpdateTime = kMorning - 200 + volume;
        q.Volume = volume;
        q.LastPrice = 100.0f + volume;
        return q;
    };
    {
        // Repeating the 120 quote brings no new volume, so the current volume stays at the last
        // trade's 20.
        StoreRig rig;
        rig.Apply(Q(100, 200));
        rig.Apply(Q(120, 220));
        rig.Apply(Q(120, 220));
        EXPECT_EQ(rig.Quote().CurrentVolume, 20) << "a snapshot sent again";
    }
    // In either order the result is 30. The snapshot carries a tick volume of 30, and the
    // history's last tick is also 130 - 100 = 30 above the one before.
    for (const bool ticksFirst : {true, false}) {
        StoreRig rig;
        rig.store.GetTraces(&rig.listener, nullptr);
        LineValues snapshot = Q(130, 230);
        snapshot.tickVolume = 30;
        if (!ticksFirst)
            rig.Apply(snapshot);
        rig.store.DeliverTickHistory(false, {tick(50), tick(100), tick(130)});
        if (ticksFirst)
            rig.Apply(snapshot);
        EXPECT_EQ(rig.Quote().CurrentVolume, 30) << (ticksFirst ? "the day's ticks, then" : "after") << " the snapshot";
    }
}

// The factory lambda captures the local created by reference; it is cleared right after delivery
// so that no later store can call into it.
TEST(ContractStoreTest, TickHistoryBecomesAtMost20000TickBars)
{
    RecordingSeries* created = nullptr;
    CContractStore::SetSeriesFactory([&](CContractStore&, int type, int count, int keyTag) {
        EXPECT_EQ(type, 1);
        EXPECT_EQ(count, 1);
        EXPECT_EQ(keyTag, 1);
        auto series = std::make_unique<RecordingSeries>(true);
        created = series.get();
        return std::unique_ptr<IStoreSeries>(std::move(series));
    });
    StoreRig rig;
    std::vector<DC_Quote> day;
    for (int i = 0; i < 20005; ++i) {
        DC_Quote q;
        q.TradingDay = 20181203;
        q.UpdateTime = kMorning + i;
        q.Volume = i + 1;
        q.LastPrice = 100;
        q.BidPrice[0] = 99;
        q.AskPrice[0] = 100;
        q.OpenInterest = 7;
        day.push_back(q);
    }
    rig.store.DeliverTickHistory(false, day);
    CContractStore::SetSeriesFactory(nullptr);
    ASSERT_NE(created, nullptr);
    EXPECT_EQ(rig.store.FindSeries("1_1_0"), created);
    ASSERT_EQ(created->merged.size(), 20000u);
    // Worked: 20005 ticks keep the newest 20000 bars, so the first bar kept is tick 5, at kMorning
    // + 5.
    EXPECT_EQ(created->merged.front().Time, kMorning + 5);
    EXPECT_EQ(created->merged.back().OpenInterest, 7);
    EXPECT_TRUE(created->complete);
    EXPECT_EQ(created->notified, 1);
    // Each tick prints at the ask of 100 against a 99/100 book, so all 20005 lots count as outer.
    EXPECT_EQ(rig.Quote().OuterVolume, 20005) << "every trade printed at the offer";
}

// The store's contract as a series' owner; the series here ask for nothing.
class QuietOwner : public IBarSeriesOwner {
public:
    // Keeps its own copy of the contract, so the reference SeriesContract returns stays valid
    // apart from the store.
    explicit QuietOwner(const DC_Contract& contract) : m_contract(contract) {}
    const DC_Contract& SeriesContract() const override { return m_contract; }
    void QueueBarHistory(const DC_Contract&, int, int, int, int, bool) override {}
    void QueueTickHistory(const DC_Contract&) override {}

private:
    DC_Contract m_contract;
};

// The store takes ownership under the key MakeKey(type, count, 1); the raw pointer returned stays
// valid only while that store holds the series.
CBarSeries* AddRealSeries(CContractStore& store, int type, int count)
{
    auto series = std::make_unique<CBarSeries>(std::make_unique<QuietOwner>(store.Contract()), type, count, 1);
    CBarSeries* raw = series.get();
    store.AddSeries(CBarSeries::MakeKey(type, count, 1), std::move(series));
    return raw;
}

// Worked: 1000 ticks one second apart make 1000 bars of type 1 count 1, and 1000 / 5 = 200 bars of
// type 2 count 5.
TEST(ContractStoreTest, ADaysTicksDeliveredAgainReplaceTheDayInsteadOfDoublingIt)
{
    std::vector<DC_Quote> day;
    for (int i = 0; i < 1000; ++i) {
        DC_Quote q;
        q.TradingDay = 20181203;
        q.UpdateTime = kMorning + i;
        q.Volume = 3 * (i + 1);
        q.LastPrice = 100.0f + static_cast<float>(i % 7);
        q.BidPrice[0] = 99;
        q.AskPrice[0] = 101;
        day.push_back(q);
    }
    // The reference: a store that gets the day once.
    StoreRig fresh;
    CBarSeries* freshTicks = AddRealSeries(fresh.store, 1, 1);
    CBarSeries* freshSeconds = AddRealSeries(fresh.store, 2, 5);
    fresh.store.DeliverTickHistory(false, day);
    ASSERT_EQ(freshTicks->BarCount(), 1000);
    ASSERT_EQ(freshSeconds->BarCount(), 200);

    // A store whose tick list is loaded again after every reconnection; it
    // also holds minutes that took the morning live.
    StoreRig rig;
    CBarSeries* ticks = AddRealSeries(rig.store, 1, 1);
    CBarSeries* seconds = AddRealSeries(rig.store, 2, 5);
    CBarSeries* minutes = AddRealSeries(rig.store, 3, 1);
    // One live minute bar, a minute before the morning, that the replayed deliveries must neither
    // add to nor count again.
    DC_KData morning;
    morning.Time = kMorning - 60;
    morning.Open = morning.High = morning.Low = morning.Close = 100;
    morning.Volume = 5;
    morning.TradingDay = 20181203;
    minutes->MergeHistory(3, 1, 1, &morning, 1);
    const std::vector<DC_KData> heldMinutes = minutes->Bars();
    // Each of the four deliveries must leave the tick and count-5 bars equal, bar by bar, to the
    // store that got the day once.
    for (int delivery = 1; delivery <= 4; ++delivery) {
        SCOPED_TRACE(delivery);
        rig.store.DeliverTickHistory(false, day);
        for (auto [mine, reference] : {std::pair{ticks, freshTicks}, std::pair{seconds, freshSeconds}}) {
            const std::vector<DC_KData> got = mine->Bars();
            const std::vector<DC_KData> want = reference->Bars();
            ASSERT_EQ(got.size(), want.size());
            for (std::size_t i = 0; i < got.size(); ++i) {
                ASSERT_EQ(got[i].Time, want[i].Time) << i;
                ASSERT_EQ(got[i].Volume, want[i].Volume) << i;
                ASSERT_EQ(got[i].Close, want[i].Close) << i;
            }
        }
        const std::vector<DC_KData> nowMinutes = minutes->Bars();
        ASSERT_EQ(nowMinutes.size(), heldMinutes.size()) << "a replayed day built minute bars";
        EXPECT_EQ(nowMinutes.back().Volume, heldMinutes.back().Volume) << "a replayed day counted again";
    }
}

// Reset with a time trims the series from 20181203 and empties rows and quote, but keeps the row
// capacity and the subscription. Reset(0) also drops the capacity, the series, the subscription
// and the live quote.
TEST(ContractStoreTest, ResetDropsTheDayOrEverything)
{
    StoreRig rig;
    auto series = std::make_unique<RecordingSeries>();
    RecordingSeries* seen = series.get();
    rig.store.AddSeries("3_1_1", std::move(series));
    DC_Quote out;
    rig.store.Subscribe(&out);
    rig.Apply(Q(10, 100));
    EXPECT_EQ(seen->quoteTimes.size(), 1u) << "a quote inside the session feeds the series";

    rig.store.Reset(kMorning);
    EXPECT_EQ(seen->trimmedFrom, 20181203);
    EXPECT_TRUE(rig.store.RowsCopy().empty());
    EXPECT_GT(rig.store.RowCapacity(), 0u) << "the day's room is kept for the day's quotes to come";
    EXPECT_EQ(rig.Quote().Volume, 0);
    EXPECT_TRUE(rig.store.Subscribed);

    rig.store.Reset(0);
    EXPECT_EQ(rig.store.RowCapacity(), 0u) << "emptied for good (a replay started or stopped), the room goes";
    EXPECT_EQ(rig.store.FindSeries("3_1_1"), nullptr);
    EXPECT_FALSE(rig.store.Subscribed);
    EXPECT_FALSE(rig.store.HasLiveQuote);
}

// A day's rows are megabytes by the close: they sit on pages of their own, so
// that a store emptied for good gives them back to the system, not to the
// arena of the thread that filled them.
TEST(ContractStoreTest, ADaysRowsGoBackToTheSystemWhenTheStoreIsEmptied)
{
    // The baseline is taken before the rig exists, so the pages its 20000 rows map can be measured
    // and must all be given back by Reset(0).
    const std::size_t before = MappedPagesInUse();
    StoreRig rig;
    std::vector<DC_Quote> day;
    for (int i = 0; i < 20000; ++i) {
        DC_Quote q;
        q.TradingDay = 20181203;
        q.UpdateTime = kMorning + i;
        q.Volume = i + 1;
        q.LastPrice = 100 + i % 7;
        day.push_back(q);
    }
    rig.store.DeliverTickHistory(false, day);
    const std::vector<DC_TraceData> rows = rig.store.RowsCopy();
    ASSERT_EQ(rows.size(), 20000u);
    // 19999 % 7 is 0, so the last row's price is 100.
    EXPECT_EQ(rows.back().LastPrice, 100 + 19999 % 7);
    EXPECT_GE(MappedPagesInUse() - before, rows.size() * sizeof(DC_TraceData));

    rig.store.Reset(0);
    EXPECT_EQ(MappedPagesInUse(), before);
    rig.Apply(Q(10, 100));
    EXPECT_EQ(rig.store.RowsCopy().size(), 1u) << "the emptied store takes the next day's rows";
}

// The tick source reads the atomic now; the inner block destroys the rig before
// ResetTickCountSource restores the real clock.
TEST(ContractStoreTest, ReleaseClockStartsWhenTheLastListenerLeaves)
{
    std::atomic<DWORD> now{5000};
    SetTickCountSource([&] { return now.load(); });
    {
        StoreRig rig;
        DC_Quote out;
        rig.store.Subscribe(&out);
        EXPECT_FALSE(rig.store.IsReleaseDue(now + 4000000, 60000)) << "a listener holds it";
        rig.store.RemoveListener(&rig.listener);
        // Released at tick 5000 with a 60000 ms wait: 65000 is not yet due, 65001 is.
        EXPECT_FALSE(rig.store.IsReleaseDue(5000 + 60000, 60000));
        EXPECT_TRUE(rig.store.IsReleaseDue(5000 + 60001, 60000));
        rig.store.AddListener(&rig.listener);
        rig.store.RemoveListener(&rig.listener);
        // Re-adding and removing the listener restarts the clock at the current tick, so the wait
        // now runs from 0xFFFFFF00.
        now = 0xFFFFFF00u;  // across the wrap of the tick count
        rig.store.AddListener(&rig.listener);
        rig.store.RemoveListener(&rig.listener);
        EXPECT_FALSE(rig.store.IsReleaseDue(0xFFFFFF00u + 1000, 60000));
        // 0xFFFFFF00u + 60001 wraps as unsigned; unsigned subtraction still yields 60001 elapsed,
        // past the 60000 wait.
        EXPECT_TRUE(rig.store.IsReleaseDue(0xFFFFFF00u + 60001, 60000));
    }
    ResetTickCountSource();
}

}  // namespace
