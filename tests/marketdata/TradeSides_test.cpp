// The outer and inner volume of a contract whose day's recorded ticks reach
// the store while trades come live: every lot of the day is on one side,
// once, the recorded ones by the side they printed at (at the offer or above
// outer, at the bid or below inner), the live ones after them by the move of
// the book's middle against the quote before. A small market in which every
// trade prints at the bid or the offer, so that each lot has a side.
#include "marketdata/ContractStore.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "marketdata/QuoteLine.h"
#include "tests/marketdata/QuoteFixtures.h"
#include "tests/marketdata/StoreFakes.h"

namespace {

// 2018-12-03 is a Monday; 10:00 is inside cu's morning session.
const std::int64_t kMorning = At(2018, 12, 3, 10, 0, 0);

// A seeded day of quotes: a walk of whole price steps, a trade on most
// quotes (a rise printed at the offer, a fall at the bid, an unchanged price
// at either), and quotes without a trade whose book may turn over.
std::vector<LineValues> MakeDay(unsigned seed, int count)
{
    std::mt19937 random(seed);
    std::vector<LineValues> day;
    int price = 50000, volume = 0;
    for (int i = 0; i < count; ++i) {
        const int previous = price;
        price += static_cast<int>(random() % 3) - 1;
        const bool traded = i == 0 || price != previous || random() % 4 != 0;
        const int lots = traded ? 1 + static_cast<int>(random() % 20) : 0;
        volume += lots;
        const bool atOffer = price > previous || (price == previous && random() % 2 == 0);
        LineValues v;
        v.time = kMorning + i;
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

struct Sides {
    int inner = 0;
    int outer = 0;
};

// The day's quotes up to last: those up to seam by the side each trade
// printed at, those after it by the middle's move against the quote before
// (the last price against an unchanged middle).
Sides Expected(const std::vector<LineValues>& day, std::size_t seam, std::size_t last)
{
    Sides s;
    for (std::size_t i = 0; i <= last; ++i) {
        const LineValues& q = day[i];
        const int lots = q.volume - (i ? day[i - 1].volume : 0);
        if (lots == 0)
            continue;
        bool outer;
        if (i <= seam) {
            outer = q.last >= q.ask;
        } else {
            const double mid = (q.bid + q.ask) / 2, before = (day[i - 1].bid + day[i - 1].ask) / 2;
            outer = mid != before ? mid > before : q.last > mid;
        }
        (outer ? s.outer : s.inner) += lots;
    }
    return s;
}

struct SidesRig {
    SidesRig() : store(market.Contract("1901"), "SHFE cu 1901", &router, &host) {}
    void Live(const LineValues& v)
    {
        FieldSet f(QuoteText(v));
        store.ApplyLine(f.fields);
    }
    void Recorded(const std::vector<LineValues>& day, std::size_t last)
    {
        std::vector<DC_Quote> quotes;
        for (std::size_t i = 0; i <= last; ++i)
            quotes.push_back(::Recorded(day[i]));
        store.DeliverTickHistory(false, quotes);
    }
    DC_Quote Quote() { return store.QuoteCopy().Quote; }

    QuoteMarket market;
    RecordingRouter router;
    FakeMapHost host;
    CContractStore store;
};

// A first open in the session: the live quotes start at open, the day's
// recorded ticks end at seam, and live trades after the seam reached the
// store before the ticks did (the trades at the seam); with a gap, the link
// was lost (or the contract released) from gapFrom to gapTo. The market
// then trades on live.
TEST(TradeSidesTest, EveryLotOfTheDayIsOnOneSideOnceWhereverTheRecordedTicksEnd)
{
    struct Case {
        const char* name;
        std::size_t open, seam, liveBeforeTicks;
        std::size_t gapFrom = 0, gapTo = 0;
    } cases[] = {
        {"opened at the day's start, no live trade before the ticks", 0, 40, 40},
        {"opened in the session, live trades after the recorded ticks", 150, 160, 190},
        {"one live trade after the recorded ticks", 300, 305, 306},
        {"the recorded ticks end where the live quotes start", 220, 220, 260},
        {"a lost link: the reload's ticks end after the gap", 100, 280, 320, 180, 260},
        // The reload's ticks hold trades the link has not brought yet: the
        // quotes still on their way behind them come after the ticks.
        {"a lost link: the reload's ticks are newer than the quote held", 100, 300, 280, 180, 260},
        {"the ticks are newer than the only quote held", 120, 200, 120},
    };
    const std::vector<LineValues> day = MakeDay(7, 600);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SidesRig rig;
        for (std::size_t i = c.open; i <= c.liveBeforeTicks; ++i) {
            if (c.gapTo && i == c.gapFrom) {
                rig.store.ForgetLastVolume();
                i = c.gapTo;
            }
            rig.Live(day[i]);
        }
        rig.Recorded(day, c.seam);
        DC_Quote q = rig.Quote();
        const std::size_t newest = std::max(c.seam, c.liveBeforeTicks);
        Sides want = Expected(day, c.seam, newest);
        EXPECT_EQ(q.Volume, day[newest].volume);
        EXPECT_EQ(q.UpdateTime, day[newest].time);
        EXPECT_EQ(q.OuterVolume + q.InnerVolume, q.Volume) << "outer " << q.OuterVolume << " inner " << q.InnerVolume;
        EXPECT_EQ(q.OuterVolume, want.outer);
        EXPECT_EQ(q.InnerVolume, want.inner);

        for (std::size_t i = c.liveBeforeTicks + 1; i < day.size(); ++i)
            rig.Live(day[i]);
        q = rig.Quote();
        want = Expected(day, c.seam, day.size() - 1);
        EXPECT_EQ(q.OuterVolume + q.InnerVolume, q.Volume) << "after trading on";
        EXPECT_EQ(q.OuterVolume, want.outer) << "after trading on";
        EXPECT_EQ(q.InnerVolume, want.inner) << "after trading on";
    }
}

// The recorded day and the quote held are of different trading days: the
// quote held is yesterday's last (the night has opened) and the recorded day
// today's, or the quote held is already of the next day and the recorded day
// the one before. The newer day is the store's, its quote with the sides of
// its own trades, never more lots on the sides than its volume.
TEST(TradeSidesTest, TheNewerTradingDayStaysWithItsOwnSides)
{
    const std::vector<LineValues> day = MakeDay(5, 300);
    LineValues yesterday = day[299];
    yesterday.tradingDay = 20181130;
    yesterday.volume = 90000;
    {
        SCOPED_TRACE("the quote held is of the day before");
        SidesRig rig;
        rig.Live(yesterday);
        rig.Recorded(day, 40);
        const DC_Quote q = rig.Quote();
        const Sides want = Expected(day, 40, 40);
        EXPECT_EQ(q.TradingDay, 20181203);
        EXPECT_EQ(q.Volume, day[40].volume);
        EXPECT_EQ(q.OuterVolume, want.outer);
        EXPECT_EQ(q.InnerVolume, want.inner);
    }
    {
        SCOPED_TRACE("the recorded day is the day before the quote held");
        SidesRig rig;
        for (std::size_t i = 0; i <= 30; ++i)
            rig.Live(day[i]);
        const DC_Quote before = rig.Quote();
        const std::size_t rows = rig.store.RowsCopy().size();
        std::vector<LineValues> older(day.begin(), day.end());
        for (LineValues& v : older) {
            v.tradingDay = 20181130;
            v.volume += 50000;
        }
        rig.Recorded(older, 250);
        const DC_Quote q = rig.Quote();
        EXPECT_EQ(q.TradingDay, 20181203);
        EXPECT_EQ(q.Volume, before.Volume);
        EXPECT_EQ(q.OuterVolume, before.OuterVolume);
        EXPECT_EQ(q.InnerVolume, before.InnerVolume);
        EXPECT_EQ(rig.store.RowsCopy().size(), rows);
    }
}

// The day's ticks loaded again (after a lost link) while trades come live:
// the live trades after the first load keep their sides until the reload's
// ticks hold them, and none is counted twice.
TEST(TradeSidesTest, ADayLoadedAgainCountsEachLotOnce)
{
    const std::vector<LineValues> day = MakeDay(11, 500);
    SidesRig rig;
    for (std::size_t i = 50; i <= 120; ++i)
        rig.Live(day[i]);
    rig.Recorded(day, 100);
    for (std::size_t i = 121; i <= 300; ++i)
        rig.Live(day[i]);
    rig.Recorded(day, 250);
    for (std::size_t i = 301; i < day.size(); ++i)
        rig.Live(day[i]);
    const DC_Quote q = rig.Quote();
    const Sides want = Expected(day, 250, day.size() - 1);
    EXPECT_EQ(q.OuterVolume + q.InnerVolume, q.Volume);
    EXPECT_EQ(q.OuterVolume, want.outer);
    EXPECT_EQ(q.InnerVolume, want.inner);
}

}  // namespace
