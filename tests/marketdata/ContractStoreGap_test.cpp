// The first quote after a gap in a contract's quotes (a new link, a
// subscription released and taken up again, both in a row) is the server's
// snapshot of the contract. Whatever cumulative volume the day already holds
// is never a trade again: not a tick row, not a side, not bar volume. A
// small market whose every trade prints at the bid or the offer, so that a
// whole day's sides add up to its volume; the oracle is the state the store
// held before the gap, or the day's lines themselves.
#include "marketdata/ContractStore.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <random>
#include <vector>

#include "marketdata/BarSeries.h"
#include "marketdata/QuoteLine.h"
#include "tests/marketdata/QuoteFixtures.h"
#include "tests/marketdata/StoreFakes.h"

namespace contract_store_gap {

// 2018-12-03 is a Monday; cu trades from 09:00 to 10:15.
const std::int64_t kNine = At(2018, 12, 3, 9, 0, 0);
constexpr int kDay = 20181203;

// A seeded morning: a quote every 7 s, most with a trade printed at the
// offer (a rise) or at the bid (a fall), each line naming its own lots.
std::vector<LineValues> MakeMorning(unsigned seed, int count)
{
    std::mt19937 random(seed);
    std::vector<LineValues> day;
    int price = 50000, volume = 0;
    for (int i = 0; i < count; ++i) {
        const int previous = price;
        price += static_cast<int>(random() % 3) - 1;
        const int lots = i == 0 || random() % 5 != 0 ? 1 + static_cast<int>(random() % 20) : 0;
        volume += lots;
        const bool atOffer = price > previous || (price == previous && random() % 2 == 0);
        LineValues v;
        v.time = kNine + 7 * i;
        v.last = price;
        v.volume = volume;
        v.tickVolume = lots;
        v.bid = atOffer ? price - 10 : price;
        v.ask = atOffer ? price : price + 10;
        day.push_back(v);
    }
    return day;
}

DC_Quote Recorded(const LineValues& v)
{
    FieldSet f(QuoteText(v));
    DC_Quote q;
    ReadQuoteFields(f.fields, q);
    return q;
}

std::vector<DC_Quote> RecordedUpTo(const std::vector<LineValues>& day, std::size_t last)
{
    std::vector<DC_Quote> quotes;
    for (std::size_t i = 0; i <= last; ++i)
        quotes.push_back(Recorded(day[i]));
    return quotes;
}

// The day's lines up to last as one-minute bars: what a reload of the
// minutes brings.
std::vector<DC_KData> MinutesUpTo(const std::vector<LineValues>& day, std::size_t last)
{
    std::map<std::int64_t, DC_KData> minutes;
    int previous = 0;
    for (std::size_t i = 0; i <= last; ++i) {
        const LineValues& v = day[i];
        const std::int64_t start = v.time / 60 * 60;
        auto [it, fresh] = minutes.try_emplace(start);
        DC_KData& bar = it->second;
        const float price = static_cast<float>(v.last);
        if (fresh) {
            bar.Time = start;
            bar.Open = bar.High = bar.Low = price;
            bar.TradingDay = kDay;
        }
        bar.High = std::max(bar.High, price);
        bar.Low = std::min(bar.Low, price);
        bar.Close = price;
        bar.Volume += v.volume - previous;
        previous = v.volume;
    }
    std::vector<DC_KData> bars;
    for (const auto& entry : minutes)
        bars.push_back(entry.second);
    return bars;
}

class QuietOwner : public IBarSeriesOwner {
public:
    explicit QuietOwner(const DC_Contract& contract) : m_contract(contract) {}
    const DC_Contract& SeriesContract() const override { return m_contract; }
    void QueueBarHistory(const DC_Contract&, int, int, int, int, bool) override {}
    void QueueTickHistory(const DC_Contract&) override {}

private:
    DC_Contract m_contract;
};

// A store whose minute chart holds the morning from its first quote on and
// whose tick list was loaded, as with the info panel and a chart open.
struct GapRig {
    GapRig() : store(market.Contract("1901"), "SHFE cu 1901", &router, &host)
    {
        store.AddListener(&listener);
        DC_Quote out;
        store.Subscribe(&out);
        minutes = AddSeries(3, 1);
        DC_KData before;
        before.Time = kNine - 24 * 3600;
        before.Open = before.High = before.Low = before.Close = 50000;
        before.Volume = 1;
        before.TradingDay = kDay - 1;
        minutes->MergeHistory(3, 1, 1, &before, 1);
    }
    CBarSeries* AddSeries(int type, int count)
    {
        auto series = std::make_unique<CBarSeries>(std::make_unique<QuietOwner>(store.Contract()), type, count, 1);
        CBarSeries* raw = series.get();
        store.AddSeries(CBarSeries::MakeKey(type, count, 1), std::move(series));
        return raw;
    }
    void Live(const LineValues& v)
    {
        FieldSet f(QuoteText(v));
        store.ApplyLine(f.fields);
    }
    // The day's quotes live from first to last, then the day's ticks up to
    // last, as the tick list's load brings them.
    void TradeAndLoad(const std::vector<LineValues>& day, std::size_t last)
    {
        for (std::size_t i = 0; i <= last; ++i)
            Live(day[i]);
        store.DeliverTickHistory(false, RecordedUpTo(day, last));
    }
    // The one-minute series' reload after the gap, covering the day up to
    // last.
    void ReloadMinutes(const std::vector<LineValues>& day, std::size_t last)
    {
        minutes->BeginRefill();
        const std::vector<DC_KData> bars = MinutesUpTo(day, last);
        const DC_Quote covered = Recorded(day[last]);
        minutes->ReplaceHistory(3, 1, 1, bars.data(), static_cast<int>(bars.size()), true, &covered);
    }
    DC_Quote Quote() { return store.QuoteCopy().Quote; }
    int DayBarVolume(CBarSeries* series)
    {
        int volume = 0;
        for (const DC_KData& bar : series->Bars())
            volume += bar.TradingDay == kDay ? bar.Volume : 0;
        return volume;
    }

    QuoteMarket market;
    RecordingRouter router;
    FakeMapHost host;
    CContractStore store;
    RecordingListener listener;
    CBarSeries* minutes = nullptr;
};

// What a reader of the store sees.
struct Seen {
    std::vector<DC_TraceData> rows;
    DC_Quote quote;
    std::vector<DC_KData> minutes;
};

Seen Look(GapRig& rig)
{
    return {rig.store.RowsCopy(), rig.Quote(), rig.minutes->Bars()};
}

void ExpectSame(const Seen& got, const Seen& want)
{
    ASSERT_EQ(got.rows.size(), want.rows.size()) << "tick rows";
    EXPECT_EQ(got.rows.back().Volume, want.rows.back().Volume);
    EXPECT_EQ(got.rows.back().TickVolume, want.rows.back().TickVolume);
    EXPECT_EQ(got.quote.Volume, want.quote.Volume);
    EXPECT_EQ(got.quote.OuterVolume, want.quote.OuterVolume) << "outer";
    EXPECT_EQ(got.quote.InnerVolume, want.quote.InnerVolume) << "inner";
    ASSERT_EQ(got.minutes.size(), want.minutes.size()) << "minute bars";
    EXPECT_EQ(got.minutes.back().Time, want.minutes.back().Time);
    EXPECT_EQ(got.minutes.back().Volume, want.minutes.back().Volume) << "the last minute's volume";
}

// Every lot once: no two rows of one cumulative volume, the sides either
// the day's whole volume or none at all.
void ExpectSound(GapRig& rig)
{
    const std::vector<DC_TraceData> rows = rig.store.RowsCopy();
    for (std::size_t i = 1; i < rows.size(); ++i)
        ASSERT_GT(rows[i].Volume, rows[i - 1].Volume) << "a trade twice in the tick list at row " << i;
    const DC_Quote q = rig.Quote();
    const int sides = q.OuterVolume + q.InnerVolume;
    EXPECT_TRUE(sides == q.Volume || (q.OuterVolume == 0 && q.InnerVolume == 0))
        << "outer " << q.OuterVolume << " + inner " << q.InnerVolume << " against " << q.Volume;
    EXPECT_LE(rig.DayBarVolume(rig.minutes), q.Volume) << "the minutes count more lots than the day traded";
}

// The roads on which a store forgets where its quotes stood.
struct Road {
    const char* name;
    std::function<void(CContractStore&)> forget;
};

const Road kRoads[] = {
    {"a new link", [](CContractStore& s) { s.ForgetLastVolume(); }},
    {"reconnections failing before one succeeds",
     [](CContractStore& s) {
         for (int i = 0; i < 3; ++i)
             s.ForgetLastVolume();
     }},
    {"a released subscription taken up again",
     [](CContractStore& s) {
         s.ClearSubscription();
         DC_Quote out;
         s.Subscribe(&out);
     }},
    {"released, then a new link before it is taken up again",
     [](CContractStore& s) {
         s.ClearSubscription();
         s.ForgetLastVolume();
         DC_Quote out;
         s.Subscribe(&out);
     }},
};

// After the close the snapshot is the day's last quote again, with the
// lots of the day's last trade in its line: the store stays as it was.
TEST(ContractStoreGapTest, AfterTheCloseTheSnapshotChangesNothingOnEveryRoad)
{
    const std::vector<LineValues> day = MakeMorning(3, 400);
    const std::size_t last = day.size() - 1;
    ASSERT_GT(day[last].tickVolume, 0) << "the day's last quote must carry a trade";
    for (const Road& road : kRoads) {
        SCOPED_TRACE(road.name);
        for (bool reloadFirst : {false, true}) {
            SCOPED_TRACE(reloadFirst ? "the reload lands before the snapshot" : "the snapshot comes first");
            GapRig rig;
            rig.TradeAndLoad(day, last);
            const Seen before = Look(rig);
            ASSERT_EQ(before.quote.OuterVolume + before.quote.InnerVolume, day[last].volume);

            road.forget(rig.store);
            if (reloadFirst)
                rig.store.DeliverTickHistory(false, RecordedUpTo(day, last));
            LineValues snapshot = day[last];
            rig.Live(snapshot);
            ExpectSame(Look(rig), before);
            EXPECT_EQ(rig.Quote().TickVolume, 0);
            // The snapshot sent once more, and a quote older than the day
            // held (stale, from before the gap): neither is a trade.
            rig.Live(snapshot);
            road.forget(rig.store);
            rig.Live(day[last - 5]);
            ExpectSame(Look(rig), before);
            if (!reloadFirst)
                rig.store.DeliverTickHistory(false, RecordedUpTo(day, last));
            ExpectSame(Look(rig), before);
        }
    }
}

// A chart switched to another period after the gap: a new series loaded
// with the day's bars takes the snapshot as its first quote.
TEST(ContractStoreGapTest, ASeriesMadeAfterTheGapTakesNoLotFromTheSnapshot)
{
    const std::vector<LineValues> day = MakeMorning(5, 300);
    const std::size_t last = day.size() - 1;
    for (const Road& road : kRoads) {
        SCOPED_TRACE(road.name);
        GapRig rig;
        rig.TradeAndLoad(day, last);
        road.forget(rig.store);
        CBarSeries* fives = rig.AddSeries(3, 5);
        CBarSeries* days = rig.AddSeries(5, 1);
        const std::vector<DC_KData> minutes = MinutesUpTo(day, last);
        fives->MergeHistory(3, 1, 1, minutes.data(), static_cast<int>(minutes.size()));
        DC_KData whole = minutes.front();
        whole.Time = At(2018, 12, 3, 0, 0, 0);
        whole.Volume = day[last].volume;
        days->MergeHistory(5, 1, 1, &whole, 1);
        rig.Live(day[last]);
        EXPECT_EQ(rig.DayBarVolume(fives), day[last].volume) << "five minutes";
        EXPECT_EQ(rig.DayBarVolume(days), day[last].volume) << "the day";
        ExpectSound(rig);
    }
}

// In the session the market trades on through the gap: the snapshot brings
// its own lots as one row and one bar's volume; the sides, short of the
// gap's trades, are shown as none until the day's ticks load again, then
// whole. A reload that lands before the snapshot holds it already.
TEST(ContractStoreGapTest, InTheSessionTheSnapshotBringsOnlyItsOwnLotsAndTheSidesWaitForTheTicks)
{
    const std::vector<LineValues> day = MakeMorning(9, 500);
    const std::size_t held = 200;
    std::size_t snap = 260;
    while (day[snap].tickVolume == 0)
        ++snap;
    ASSERT_GT(day[snap].volume - day[held].volume, day[snap].tickVolume);
    for (const Road& road : kRoads) {
        SCOPED_TRACE(road.name);
        {
            SCOPED_TRACE("the snapshot comes before the reload");
            GapRig rig;
            rig.TradeAndLoad(day, held);
            const int heldBars = rig.DayBarVolume(rig.minutes);
            road.forget(rig.store);
            rig.Live(day[snap]);
            const std::vector<DC_TraceData> rows = rig.store.RowsCopy();
            EXPECT_EQ(rows.back().Volume, day[snap].volume);
            EXPECT_EQ(rows.back().TickVolume, day[snap].tickVolume) << "its own lots, not the gap's";
            EXPECT_EQ(rig.Quote().OuterVolume, 0) << "the sides lack the gap's trades";
            EXPECT_EQ(rig.Quote().InnerVolume, 0);
            EXPECT_EQ(rig.DayBarVolume(rig.minutes), heldBars + day[snap].tickVolume);
            ExpectSound(rig);
            for (std::size_t i = snap + 1; i <= snap + 20; ++i) {
                rig.Live(day[i]);
                ExpectSound(rig);
            }
            EXPECT_EQ(rig.Quote().OuterVolume + rig.Quote().InnerVolume, 0) << "still short";
            rig.store.DeliverTickHistory(false, RecordedUpTo(day, snap + 10));
            EXPECT_EQ(rig.Quote().OuterVolume + rig.Quote().InnerVolume, day[snap + 20].volume) << "whole again";
            rig.Live(day[snap + 21]);
            EXPECT_EQ(rig.Quote().OuterVolume + rig.Quote().InnerVolume, day[snap + 21].volume);
            ExpectSound(rig);
        }
        {
            SCOPED_TRACE("the reloads land before the snapshot");
            GapRig rig;
            rig.TradeAndLoad(day, held);
            road.forget(rig.store);
            rig.ReloadMinutes(day, snap);
            rig.store.DeliverTickHistory(false, RecordedUpTo(day, snap));
            const Seen reloaded = Look(rig);
            EXPECT_EQ(rig.DayBarVolume(rig.minutes), day[snap].volume);
            rig.Live(day[snap]);
            ExpectSame(Look(rig), reloaded);
            EXPECT_EQ(rig.DayBarVolume(rig.minutes), day[snap].volume) << "the snapshot's lots counted again";
            rig.Live(day[snap + 1]);
            EXPECT_EQ(rig.DayBarVolume(rig.minutes), day[snap + 1].volume);
            ExpectSound(rig);
        }
        {
            SCOPED_TRACE("the minutes' reload lands before the snapshot, the ticks' after it");
            GapRig rig;
            rig.TradeAndLoad(day, held);
            road.forget(rig.store);
            rig.ReloadMinutes(day, snap);
            rig.Live(day[snap]);
            EXPECT_EQ(rig.DayBarVolume(rig.minutes), day[snap].volume) << "the snapshot's lots counted again";
            ExpectSound(rig);
            rig.store.DeliverTickHistory(false, RecordedUpTo(day, snap));
            EXPECT_EQ(rig.Quote().OuterVolume + rig.Quote().InnerVolume, day[snap].volume);
            rig.Live(day[snap + 1]);
            EXPECT_EQ(rig.DayBarVolume(rig.minutes), day[snap + 1].volume);
            ExpectSound(rig);
        }
    }
}

// A gap that hid no trade (a link renewed within a quiet second): the
// snapshot's own lots are all the day lacks, and the sides stay whole.
TEST(ContractStoreGapTest, AGapThatHidNoTradeKeepsTheSidesWhole)
{
    const std::vector<LineValues> day = MakeMorning(13, 200);
    std::size_t next = 101;
    while (day[next].tickVolume == 0)
        ++next;
    GapRig rig;
    rig.TradeAndLoad(day, next - 1);
    rig.store.ForgetLastVolume();
    rig.Live(day[next]);
    const DC_Quote q = rig.Quote();
    EXPECT_EQ(q.OuterVolume + q.InnerVolume, day[next].volume);
    EXPECT_EQ(rig.store.RowsCopy().back().TickVolume, day[next].tickVolume);
    ExpectSound(rig);
}

}  // namespace contract_store_gap
