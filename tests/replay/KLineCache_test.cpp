#include "replay/KLineCache.h"
#include "tests/common/WaitUntil.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <random>
#include <span>
#include <string>
#include <thread>

#include "platform/base/CTime.h"
#include "platform/base/Thread.h"
#include "replay/TickTimeNormalizer.h"
#include "tests/common/StubTickvault.h"
#include "tests/platform/ui/UiTestSupport.h"
#include "tests/widgets/RecordingWnd.h"

namespace {

using namespace ReplayPeriods;

std::int64_t At(int y, int mo, int d, int h, int mi, int s)
{
    return CTime(y, mo, d, h, mi, s).GetTime();
}

DC_Breed MakeBreed(bool afterMidnight)
{
    DC_Breed breed;
    std::strcpy(breed.Code, "RB");
    breed.Sessions = {{210000, afterMidnight ? 23000 : 230000, 'P', static_cast<char>(afterMidnight ? 'N' : 0)},
                      {90000, 101500, 0, 0},
                      {103000, 113000, 0, 0},
                      {133000, 150000, 0, 0}};
    return breed;
}

struct NormCase {
    const char* name;
    std::int64_t tick;
    bool kept;
    std::int64_t expected;
    bool afterMidnight = false;
};

TEST(NormalizeTickTime, MovesTicksIntoSessionsAndDropsTheRest)
{
    // 2018-09-03 is a Monday.
    const NormCase cases[] = {
        {"just before the morning open", At(2018, 9, 3, 8, 59, 45), true, At(2018, 9, 3, 9, 0, 0)},
        {"after a session end", At(2018, 9, 3, 10, 15, 20), true, At(2018, 9, 3, 10, 14, 59)},
        {"inside the break", At(2018, 9, 3, 10, 20, 0), false, 0},
        {"inside a session", At(2018, 9, 3, 11, 29, 50), true, At(2018, 9, 3, 11, 29, 50)},
        {"before the night open", At(2018, 9, 3, 20, 58, 30), true, At(2018, 9, 3, 21, 0, 0)},
        {"after the close", At(2018, 9, 3, 15, 30, 0), false, 0},
        {"Sunday", At(2018, 9, 2, 10, 0, 0), false, 0},
        {"Saturday day", At(2018, 9, 1, 9, 30, 0), false, 0},
        {"Saturday after midnight", At(2018, 9, 1, 0, 30, 0), true, At(2018, 9, 1, 0, 30, 0), true},
        {"after the night end", At(2018, 9, 4, 2, 30, 20), true, At(2018, 9, 4, 2, 29, 59), true},
        {"after midnight keeps its time", At(2018, 9, 4, 1, 15, 10), true, At(2018, 9, 4, 1, 15, 10), true},
        {"night before July 2013", At(2013, 6, 3, 21, 30, 0), false, 0},
    };
    for (const NormCase& c : cases) {
        const DC_Breed breed = MakeBreed(c.afterMidnight);
        std::int64_t t = c.tick;
        EXPECT_EQ(NormalizeTickTime(breed, &t), c.kept) << c.name;
        if (c.kept) {
            EXPECT_EQ(t, c.expected) << c.name << ": " << CTime(t).Format("%H:%M:%S").GetString();
        }
    }
}

TEST(WeekdayGroupStart, GroupsWeekdaysFromTheFirstMonday)
{
    // Weekday numbers run from Monday 1970-01-12 (0); a group of two starts on an odd number.
    EXPECT_EQ(WeekdayGroupStart(19700113, 2), DayStart(19700113));  // number 1
    EXPECT_EQ(WeekdayGroupStart(19700114, 2), DayStart(19700113));  // number 2
    EXPECT_EQ(WeekdayGroupStart(19700116, 2), DayStart(19700115));  // Friday, number 4
    EXPECT_EQ(WeekdayGroupStart(19700120, 2), DayStart(19700119));  // the weekend is skipped: Monday is 5
}

class CacheCentre : public StubTickvault {
public:
    bool LoadHistoryBars(DC_Contract, int, int kind, int, std::vector<DC_KData>* out) override
    {
        if (failHistory)
            return false;
        *out = kind == 5 ? days : minutes;
        return true;
    }
    bool LoadDayTicks(DC_Contract, int, std::vector<DC_Quote>* out) override
    {
        out->assign(ticks.begin(), ticks.end());
        return true;
    }
    std::vector<DC_KData> days, minutes;
    std::vector<DC_Quote> ticks;
    bool failHistory = false;
};

DC_KData Bar(std::int64_t time, float price, int volume, int tradingDay)
{
    DC_KData bar;
    bar.Time = time;
    bar.Open = bar.High = bar.Low = bar.Close = price;
    bar.Volume = volume;
    bar.TradingDay = tradingDay;
    return bar;
}

DC_Quote Tick(std::int64_t time, float price, int cumulative, int tradingDay = 20180904)
{
    DC_Quote q;
    q.UpdateTime = time;
    q.LastPrice = price;
    q.Volume = cumulative;
    q.TickVolume = 1;
    q.TradingDay = tradingDay;
    return q;
}

class KLineCacheTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        CurrentTestCentre() = &centre;
        breed = MakeBreed(false);
        contract.Breed = &breed;
        std::strcpy(contract.Month, "1901");
    }
    void TearDown() override
    {
        if (cache)
            cache->Release();
        CurrentTestCentre() = nullptr;
    }
    // Loads trading day 2018-09-04 (a Tuesday) with the replay clock at replayTime.
    bool Load(int tradingDay = 20180904, std::int64_t replayTime = At(2018, 9, 3, 20, 0, 0))
    {
        cache = new KLineCache;
        cache->Contract = contract;
        cache->TradingDay = tradingDay;
        cache->ReplayTime = replayTime;
        cache->StartLoading();
        // A generous bound: the loading thread may wait long on a loaded machine.
        WaitUntil([&] { return cache->IsLoaded() || cache->HasFailed(); }, 60000);
        return cache->IsLoaded();
    }

    CacheCentre centre;
    DC_Breed breed;
    DC_Contract contract;
    KLineCache* cache = nullptr;
};

TEST_F(KLineCacheTest, KeepsHistoryBeforeTheDayAndAtMostFiveThousandDailyBars)
{
    const std::int64_t first = At(2000, 1, 3, 0, 0, 0);
    for (int i = 0; i < 6000; ++i)
        centre.days.push_back(Bar(first + i * 86400LL, 100.f + i, 1, 20000103 + i));  // day numbers only grow
    centre.days.back().TradingDay = 20180904;  // the replayed day itself is left out
    ASSERT_TRUE(Load());
    std::vector<DC_KData> bars;
    cache->GetBars(&bars, 5, 1);
    ASSERT_EQ(bars.size(), 5000u);
    EXPECT_EQ(bars.back().Close, 100.f + 5998);
    EXPECT_EQ(bars.front().Close, 100.f + 999);
}

TEST_F(KLineCacheTest, ReadyMessageGoesToTheOwnersParentWindow)
{
    RecordingWnd parent;
    parent.watched = {UM_KLINE_CACHE_READY};
    ASSERT_TRUE(parent.CreateTop());
    cache = new KLineCache;
    cache->Contract = contract;
    cache->TradingDay = 20180904;
    cache->NotifyWindow = parent.GetSafeHwnd();
    cache->StartLoading();
    EXPECT_TRUE(uitest::PumpUntil([&parent] { return !parent.received.empty(); }));
    EXPECT_EQ(parent.received.size(), 1u);
    cache->Release();
    cache = nullptr;
    parent.DestroyWindow();
}

TEST_F(KLineCacheTest, FailedLoadsPostNothingAndGiveNoBars)
{
    EXPECT_FALSE(Load(20000100));
    EXPECT_TRUE(cache->HasFailed());
    cache->Release();
    contract.Breed = nullptr;
    EXPECT_FALSE(Load());
    cache->Release();
    contract.Breed = &breed;
    centre.failHistory = true;
    EXPECT_FALSE(Load());
    std::vector<DC_KData> bars(3);
    cache->GetBars(&bars, 5, 1);
    EXPECT_TRUE(bars.empty());
}

TEST_F(KLineCacheTest, AdvanceReplaysTicksIntoQuoteAndTradeRows)
{
    centre.ticks = {Tick(At(2018, 9, 3, 21, 0, 1), 3500, 10), Tick(At(2018, 9, 3, 21, 0, 2), 3501, 10),
                    Tick(At(2018, 9, 3, 21, 0, 3), 3502, 12), Tick(At(2018, 9, 3, 21, 0, 4), 3503, 15),
                    Tick(At(2018, 9, 3, 22, 30, 0), 3499, 20)};
    centre.ticks[3].Milliseconds = 500;
    ASSERT_TRUE(Load());
    cache->AdvanceTo(At(2018, 9, 3, 21, 0, 4), 0);
    EXPECT_EQ(cache->GetCurrentQuote().LastPrice, 3502.f);  // 21:00:04.500 is not due at .000
    EXPECT_EQ(cache->GetTraceRows().size(), 2u);            // the unchanged volume adds no row
    cache->AdvanceTo(At(2018, 9, 3, 21, 0, 4), 500);
    EXPECT_EQ(cache->GetCurrentQuote().LastPrice, 3503.f);
    ASSERT_EQ(cache->GetTraceRows().size(), 3u);
    EXPECT_EQ(cache->GetTraceRows().back().Volume, 15);
    cache->Reset();
    EXPECT_TRUE(cache->GetTraceRows().empty());
    cache->AdvanceTo(At(2018, 9, 3, 21, 0, 2), 0);
    EXPECT_EQ(cache->GetTraceRows().size(), 1u);
}

// The panel's 外盘 and 内盘: the day's volume replayed so far, counted as
// buy-initiated when it printed at the offer and sell-initiated at the bid;
// quotes without a book are passed over and their volume counts with the
// next quote that has one.
TEST_F(KLineCacheTest, TheDaysVolumeIsSplitIntoTradesAtTheOfferAndAtTheBid)
{
    auto quote = [](int second, float last, int volume, float bid, float ask) {
        DC_Quote q = Tick(At(2018, 9, 3, 21, 0, second), last, volume);
        q.BidPrice[0] = bid;
        q.AskPrice[0] = ask;
        return q;
    };
    centre.ticks = {quote(1, 3500, 10, 3499, 3500),   // 10 at the offer
                    quote(2, 3499, 10, 3499, 3500),   // no trade
                    quote(3, 3499, 14, 3499, 3500),   // 4 at the bid
                    quote(4, 3500, 20, 3499, 3501),   // 6 between: neither
                    quote(5, 3501, 23, 3500, 3501),   // 3 at the offer
                    quote(6, 3500, 30, 0, 0),         // no book
                    quote(7, 3500, 32, 3500, 3501)};  // 9 at the bid
    ASSERT_TRUE(Load());
    struct Step {
        int second;
        int inner;
        int outer;
    };
    for (const Step& step : {Step{0, 0, 0}, Step{1, 0, 10}, Step{3, 4, 10}, Step{6, 4, 13}, Step{7, 13, 13}}) {
        cache->AdvanceTo(At(2018, 9, 3, 21, 0, step.second), 0);
        EXPECT_EQ(cache->GetCurrentQuote().InnerVolume, step.inner) << "at second " << step.second;
        EXPECT_EQ(cache->GetCurrentQuote().OuterVolume, step.outer) << "at second " << step.second;
    }
    cache->Reset();
    cache->AdvanceTo(At(2018, 9, 3, 21, 0, 3), 0);
    EXPECT_EQ(cache->GetCurrentQuote().InnerVolume, 4) << "counted again from the day's start";
    EXPECT_EQ(cache->GetCurrentQuote().OuterVolume, 10);
}

// A day of thousands of ticks (held packed, read a piece at a time): at
// every replay time, forwards and again after a reset, the current quote is
// the last tick of the day's file that is due, and the trade rows are one per
// volume change, as counted over the file itself.
TEST_F(KLineCacheTest, ThousandsOfTicksReplayAsTheDaysFileHasThem)
{
    std::mt19937 rng(5);
    std::int64_t t = At(2018, 9, 3, 21, 0, 0);
    int volume = 0;
    for (int i = 0; i < 7000; ++i) {
        t += static_cast<std::int64_t>(rng() % 2);
        DC_Quote q = Tick(t, 3000.f + static_cast<float>(rng() % 400), volume += static_cast<int>(rng() % 3));
        q.Milliseconds = static_cast<int>(rng() % 2) * 500;
        q.BidPrice[0] = q.LastPrice - 1;
        q.AskVolume[4] = static_cast<int>(rng());
        q.DayOpenTurnover = static_cast<double>(rng()) * 1.5;
        centre.ticks.push_back(q);
    }
    ASSERT_TRUE(Load());
    auto check = [&](std::int64_t time, int millis) {
        cache->AdvanceTo(time, millis);
        const DC_Quote* last = nullptr;
        std::size_t rows = 0;
        int rowVolume = -1;
        for (const DC_Quote& q : centre.ticks) {
            if (q.UpdateTime > time || (q.UpdateTime == time && q.Milliseconds > millis))
                break;
            last = &q;
            if (q.Volume != rowVolume) {
                ++rows;
                rowVolume = q.Volume;
            }
        }
        const DC_Quote now = cache->GetCurrentQuote();
        ASSERT_NE(last, nullptr);
        EXPECT_EQ(now.UpdateTime, last->UpdateTime);
        EXPECT_EQ(now.Milliseconds, last->Milliseconds);
        EXPECT_EQ(now.Volume, last->Volume);
        EXPECT_EQ(now.LastPrice, last->LastPrice);
        EXPECT_EQ(now.BidPrice[0], last->BidPrice[0]);
        EXPECT_EQ(now.AskVolume[4], last->AskVolume[4]);
        EXPECT_EQ(now.DayOpenTurnover, last->DayOpenTurnover);
        EXPECT_EQ(cache->GetTraceRows().size(), rows);
    };
    std::int64_t time = centre.ticks.front().UpdateTime;
    while (time < centre.ticks.back().UpdateTime && !HasFailure()) {
        time += static_cast<std::int64_t>(rng() % 300);
        check(time, static_cast<int>(rng() % 2) * 500);
    }
    cache->Reset();
    check(centre.ticks[centre.ticks.size() / 3].UpdateTime, 0);
    check(centre.ticks.back().UpdateTime, 999);
}

// The replay clock of a bill replay steps half seconds near a trade, jumps
// 2 to 120 seconds between trades and is sent back by a seek (the owner
// resets the cache then, and loads anew for a time before its load). Whatever way the clock came to a time, the charts'
// bars, the current quote and the 30 trade rows shown there are those of a
// fresh cache loaded the same way and advanced straight to that time; and
// each period's bars of the day add up to the day's traded volume, as the
// day's file has it.
TEST_F(KLineCacheTest, BarsAndRowsAfterAnyPlayAndSeeksAreThoseOfAFreshLoad)
{
    std::mt19937 rng(29);
    const std::int64_t open = At(2018, 9, 3, 21, 0, 0);
    int volume = 0;
    for (std::int64_t t = open; t < At(2018, 9, 3, 22, 59, 0) && centre.ticks.size() < 3500;
         t += static_cast<std::int64_t>(rng() % 3)) {
        const int traded = rng() % 4 == 0 ? 0 : static_cast<int>(rng() % 5) + 1;
        DC_Quote q = Tick(t, 3000.f + static_cast<float>(rng() % 200), volume += traded);
        q.TickVolume = traded;
        q.Milliseconds = static_cast<int>(rng() % 2) * 500;
        q.OpenInterest = 1000 + static_cast<int>(rng() % 50);
        centre.ticks.push_back(q);
    }
    for (int m = 0; m < 120; ++m)  // the previous day's morning
        centre.minutes.push_back(Bar(At(2018, 9, 3, 9, 0, 0) + m * 60, 3400.f + static_cast<float>(m % 7), 3, 20180903));
    centre.days = {Bar(At(2018, 8, 31, 0, 0, 0), 3450, 10, 20180831), Bar(At(2018, 9, 3, 0, 0, 0), 3460, 10, 20180903)};
    // The charts load around a trade in the night session; the owner loads
    // anew for a time before that, so the clock here never goes below it.
    const std::int64_t loadTime = At(2018, 9, 3, 21, 20, 0);
    ASSERT_TRUE(Load(20180904, loadTime));
    const std::pair<int, int> periods[] = {{1, 1}, {2, 30}, {3, 1}, {3, 30}, {6, 1}};
    auto barsOf = [](KLineCache* from, int kind, int count) {
        std::vector<DC_KData> bars;
        from->UseBars(kind, count, [&](std::span<const DC_KData> in) { bars.assign(in.begin(), in.end()); });
        return bars;
    };
    auto same = [](const DC_KData& a, const DC_KData& b) {
        return a.Time == b.Time && a.Open == b.Open && a.High == b.High && a.Low == b.Low && a.Close == b.Close &&
               a.Volume == b.Volume && a.OpenInterest == b.OpenInterest && a.TradingDay == b.TradingDay;
    };
    auto check = [&](std::int64_t time, int millis, const char* how) {
        SCOPED_TRACE(std::string(how) + " to " + CTime(time).Format("%H:%M:%S").GetString() + "." +
                     std::to_string(millis));
        KLineCache* fresh = new KLineCache;
        fresh->Contract = contract;
        fresh->TradingDay = 20180904;
        fresh->ReplayTime = loadTime;
        fresh->StartLoading();
        WaitUntil([&] { return fresh->IsLoaded() || fresh->HasFailed(); }, 60000);
        ASSERT_TRUE(fresh->IsLoaded());
        fresh->AdvanceTo(time, millis);
        // The day's file: the last tick due, the rows of the volume changes
        // and the volume traded so far.
        const DC_Quote* last = nullptr;
        std::vector<const DC_Quote*> rows;
        for (const DC_Quote& q : centre.ticks) {
            if (q.UpdateTime > time || (q.UpdateTime == time && q.Milliseconds > millis))
                break;
            last = &q;
            if (rows.empty() || rows.back()->Volume != q.Volume)
                rows.push_back(&q);
        }
        const int dayVolume = last ? last->Volume : 0;
        for (const auto& [kind, count] : periods) {
            const std::vector<DC_KData> walked = barsOf(cache, kind, count);
            const std::vector<DC_KData> straight = barsOf(fresh, kind, count);
            ASSERT_EQ(walked.size(), straight.size()) << "period " << kind << "/" << count;
            for (std::size_t i = 0; i < walked.size(); ++i)
                ASSERT_TRUE(same(walked[i], straight[i])) << "period " << kind << "/" << count << " bar " << i;
            // Intraday periods: the bars of the replayed day hold its volume.
            long long traded = 0;
            for (const DC_KData& bar : walked)
                traded += bar.TradingDay == 20180904 ? bar.Volume : 0;
            if (kind <= 3) {
                EXPECT_EQ(traded, dayVolume) << "period " << kind << "/" << count;
            }
        }
        const DC_Quote now = cache->GetCurrentQuote();
        EXPECT_EQ(now.UpdateTime, last ? last->UpdateTime : 0);
        EXPECT_EQ(now.Milliseconds, last ? last->Milliseconds : 0);
        EXPECT_EQ(now.LastPrice, last ? last->LastPrice : 0.f);
        const std::vector<DC_TraceData> shown = cache->GetTraceRows(30);
        const std::size_t first = rows.size() > 30 ? rows.size() - 30 : 0;
        ASSERT_EQ(shown.size(), rows.size() - first);
        for (std::size_t i = 0; i < shown.size(); ++i) {
            const DC_Quote& q = *rows[first + i];
            EXPECT_EQ(shown[i].Time, static_cast<int>(q.UpdateTime)) << "row " << i;
            EXPECT_EQ(shown[i].LastPrice, q.LastPrice) << "row " << i;
            EXPECT_EQ(shown[i].Volume, q.Volume) << "row " << i;
            EXPECT_EQ(shown[i].TickVolume, q.TickVolume) << "row " << i;
            EXPECT_EQ(shown[i].OpenInterest, q.OpenInterest) << "row " << i;
        }
        fresh->Release();
    };
    std::int64_t time = loadTime;
    int millis = 0;
    const std::int64_t jumps[] = {2, 10, 60, 120};
    for (int step = 0, seeks = 0; step < 200 && !HasFailure(); ++step) {
        const unsigned pick = rng() % 10;
        const char* how = "played";
        if (pick < 6) {  // real time: one second in two half steps
            if (millis == 0) {
                millis = 600;
            } else {
                ++time;
                millis = 0;
            }
        } else if (pick < 9) {
            time += jumps[rng() % 4];
            millis = 0;
            how = "jumped";
        } else {
            const std::int64_t to = loadTime + static_cast<std::int64_t>(rng() % 6000);
            how = to < time ? "sought back" : "sought forward";
            ++seeks;
            if (to < time)
                cache->Reset();
            time = to;
            millis = 0;
        }
        cache->AdvanceTo(time, millis);
        for (const auto& [kind, count] : periods)
            barsOf(cache, kind, count);
        if ((pick == 9 && seeks % 2 == 0) || step % 50 == 0)
            check(time, millis, how);
    }
}

TEST_F(KLineCacheTest, ThirtyMinuteHistoryIsClockAlignedAndTicksCountTradingMinutes)
{
    for (int m = 0; m < 75; ++m)  // 09:00 .. 10:14 of the previous day
        centre.minutes.push_back(Bar(At(2018, 9, 3, 9, 0, 0) + m * 60, 3400.f + m, 1, 20180903));
    // Night ticks of the replayed day: 21:00 is trading minute 0, 21:31 minute 31.
    centre.ticks = {Tick(At(2018, 9, 3, 21, 0, 5), 3500, 5), Tick(At(2018, 9, 3, 21, 31, 0), 3510, 9),
                    Tick(At(2018, 9, 3, 22, 15, 0), 3520, 12)};
    ASSERT_TRUE(Load());
    cache->AdvanceTo(At(2018, 9, 3, 23, 0, 0), 0);
    std::vector<DC_KData> bars;
    cache->GetBars(&bars, 3, 30);
    ASSERT_EQ(bars.size(), 6u);
    EXPECT_EQ(bars[0].Time, At(2018, 9, 3, 9, 0, 0));
    EXPECT_EQ(bars[1].Time, At(2018, 9, 3, 9, 30, 0));
    EXPECT_EQ(bars[2].Time, At(2018, 9, 3, 10, 0, 0));
    EXPECT_EQ(bars[2].Volume, 15);
    EXPECT_EQ(bars[3].Time, At(2018, 9, 3, 21, 0, 0));
    EXPECT_EQ(bars[4].Time, At(2018, 9, 3, 21, 30, 0));
    EXPECT_EQ(bars[4].Volume, 4);
    EXPECT_EQ(bars[5].Time, At(2018, 9, 3, 22, 0, 0));
}

TEST_F(KLineCacheTest, WeeklySeriesKeepsOneBarForTheReplayedWeek)
{
    centre.days = {Bar(At(2018, 8, 27, 0, 0, 0), 3400, 10, 20180827), Bar(At(2018, 8, 31, 0, 0, 0), 3450, 10, 20180831),
                   Bar(At(2018, 9, 3, 0, 0, 0), 3460, 10, 20180903)};
    centre.ticks = {Tick(At(2018, 9, 4, 9, 1, 0), 3490, 5), Tick(At(2018, 9, 4, 9, 2, 0), 3380, 8)};
    ASSERT_TRUE(Load());
    cache->AdvanceTo(At(2018, 9, 4, 10, 0, 0), 0);
    std::vector<DC_KData> bars;
    cache->GetBars(&bars, 6, 1);
    ASSERT_EQ(bars.size(), 2u);
    EXPECT_EQ(bars[1].Time, At(2018, 9, 3, 0, 0, 0));
    EXPECT_EQ(bars[1].High, 3490.f);
    EXPECT_EQ(bars[1].Low, 3380.f);
    EXPECT_EQ(bars[1].Volume, 10 + 8);
}

TEST_F(KLineCacheTest, ResetRebuildsSeriesFromHistory)
{
    centre.days = {Bar(At(2018, 9, 3, 0, 0, 0), 3460, 10, 20180903)};
    centre.ticks = {Tick(At(2018, 9, 4, 9, 1, 0), 3490, 5)};
    ASSERT_TRUE(Load());
    cache->AdvanceTo(At(2018, 9, 4, 10, 0, 0), 0);
    std::vector<DC_KData> bars;
    cache->GetBars(&bars, 5, 1);
    EXPECT_EQ(bars.size(), 2u);
    cache->Reset();
    cache->AdvanceTo(At(2018, 9, 4, 9, 0, 0), 0);
    cache->GetBars(&bars, 5, 1);
    EXPECT_EQ(bars.size(), 1u);
}

}  // namespace
