// A centre that missed quotes ends as a fresh one starts: it holds tick,
// minute, hour and daily series of a few contracts (one with its tick list
// open, one with charts only); wqsim drops the quote link for two minutes of
// market time while trading goes on, or its clock moves on to the next
// trading day; once the centre has recovered, the market stands still and a
// second centre, started fresh in its place, loads the same series. Every
// series the first centre held must equal the fresh one bar for bar.
#include "marketdata/Tickvault.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <map>
#include <set>
#include <sstream>

#include <gtest/gtest.h>

#include "common/ContractKey.h"
#include "include/DC_Period.h"
#include "marketdata/BarSeries.h"
#include "marketdata/ContractStore.h"
#include "marketdata/ServerClock.h"
#include "tests/app/WqsimQuoteProbe.h"
#include "tests/common/TestProgramDir.h"
#include "tests/marketdata/DemoCentre.h"
#include "tests/marketdata/RecordingNotify.h"
#include "tests/marketdata/SeriesNotices.h"
#include "tests/marketdata/SessionFixtures.h"
#include "tests/marketdata/TickShift.h"
#include "tests/marketdata/WqsimServices.h"

namespace {

using namespace std::chrono_literals;

struct Period {
    int type;
    int count;
    int wanted;
};

// Ticks, 1, 5 and 60 minutes, days: the keys they are held under follow.
const Period kPeriods[] = {{PERIOD_TICK, 1, 400}, {PERIOD_MINUTE, 1, 300}, {PERIOD_MINUTE, 5, 200},
                           {PERIOD_HOUR, 1, 100}, {PERIOD_DAY, 1, 100}};

class BarsListener : public SeriesNoticeListener {
public:
    void OnTraces(const DC_ContractQuote*) override
    {
        std::lock_guard<std::mutex> guard(lock);
        ++traces;
        changed.notify_all();
    }
    // Waits for a notice of the series named with the flag after the first `from`.
    bool WaitFlagOf(const std::string& name, int flag, std::size_t from, std::chrono::milliseconds bound)
    {
        std::unique_lock<std::mutex> guard(lock);
        return changed.wait_for(guard, bound, [&] {
            for (std::size_t i = from; i < notices.size(); ++i)
                if (notices[i].second == name && notices[i].first == flag)
                    return true;
            return false;
        });
    }
    // Waits for n notices of the series named with the flag after the first `from`.
    bool WaitFlagCount(const std::string& name, int flag, std::size_t from, int n, std::chrono::milliseconds bound)
    {
        std::unique_lock<std::mutex> guard(lock);
        return changed.wait_for(guard, bound, [&] {
            int seen = 0;
            for (std::size_t i = from; i < notices.size(); ++i)
                seen += notices[i].second == name && notices[i].first == flag;
            return seen >= n;
        });
    }
    // The flags of the series' notices so far, for a failure's message.
    std::string FlagsOf(const std::string& name)
    {
        std::lock_guard<std::mutex> guard(lock);
        std::string flags;
        for (const auto& [flag, series] : notices)
            if (series == name)
                flags += std::to_string(flag) + " ";
        return flags;
    }
    bool WaitTraces(int atLeast, std::chrono::milliseconds bound)
    {
        std::unique_lock<std::mutex> guard(lock);
        return changed.wait_for(guard, bound, [&] { return traces >= atLeast; });
    }

    int traces = 0;
};

using HeldSeries = std::map<std::string, std::vector<DC_KData>>;

class Recovery : public WqsimCentreSuite {
protected:
    // The bound of the passes that fail one after another, told before the
    // run's own time-out (ctest's 300 s) with what was heard by then.
    static constexpr std::chrono::minutes kPasses{3};
    static void SetUpTestSuite() { StartWqsim(17, "2026-12-14 10:40:00"); }
    // A centre logged in afresh, with a listener of its own.
    void StartCentre()
    {
        StopCentre();
        listener = std::make_unique<BarsListener>();
        ASSERT_NO_FATAL_FAILURE(LogInCentre(*listener));
    }
    DC_Contract MainContract(const char* exchange, const char* breed)
    {
        return ChartedMainContract(*centre, exchange, breed);
    }
    // Asks as a chart does until the bars are there: every request the
    // centre accepts ends in a notice for its series, ready or failed (then
    // it asks again). Requests queue behind each other on a busy machine, so
    // the bound only catches a request that is never answered.
    void Load(const DC_Contract& contract, const Period& p)
    {
        int type = p.type, count = p.count;
        NormalizePeriod(type, count);
        DC_Contract copy = contract;
        const std::string name = GetContractKey(copy) + " " + CBarSeries::MakeKey(type, count, copy.KeyTag);
        DC_BarRequest io;
        // A request that waited in the queue past its lifetime fails: asked
        // again, as a chart does, until the bars come or the bound is spent.
        const auto deadline = std::chrono::steady_clock::now() + kUnanswered;
        while (std::chrono::steady_clock::now() < deadline) {
            const std::size_t from = listener->NoticeCount();
            const int r = centre->RequestBars(listener.get(), &contract, p.type, p.count, &io, p.wanted);
            if (r == DC_OK)
                return;
            ASSERT_EQ(r, DC_ACCEPTED);
            ASSERT_NE(listener->WaitNoticeOf(name, from, kUnanswered), 1) << name << ": the request was never answered";
        }
        FAIL() << "no bars for " << name;
    }
    // The contract with its tick list open and every period charted, and the
    // one with charts of bars only.
    void LoadEverything()
    {
        tickList = MainContract("SHFE", "CU");
        chartsOnly = MainContract("DCE", "M");
        DC_ContractQuote quote{};
        centre->SubscribeQuote(listener.get(), &tickList, &quote, 1);
        std::vector<DC_TraceData> rows;
        int traces = 0;
        {
            std::lock_guard<std::mutex> guard(listener->lock);
            traces = listener->traces;
        }
        // The tick list comes with its day's ticks, however long the queue before them.
        const auto deadline = std::chrono::steady_clock::now() + kUnanswered;
        while (centre->GetTraces(listener.get(), &rows, &tickList) != 0 && std::chrono::steady_clock::now() < deadline) {
            listener->WaitTraces(traces + 1, 500ms);
            std::lock_guard<std::mutex> guard(listener->lock);
            traces = listener->traces;
        }
        ASSERT_FALSE(rows.empty());
        for (const Period& p : kPeriods) {
            Load(tickList, p);
            if (p.type != PERIOD_TICK)
                Load(chartsOnly, p);
        }
    }
    std::set<std::string> Names()
    {
        std::set<std::string> names;
        for (const auto& [name, bars] : Held())
            names.insert(name);
        return names;
    }
    // Every series the centre holds for the two contracts, by "contract key series key".
    HeldSeries Held()
    {
        HeldSeries held;
        for (auto [contract, withTicks] : {std::pair{tickList, true}, std::pair{chartsOnly, false}}) {
            CContractStore* store = centre->FindStore(contract);
            if (!store)
                continue;
            const std::string key = GetContractKey(contract);
            for (const Period& p : kPeriods) {
                if (p.type == PERIOD_TICK && !withTicks)
                    continue;
                int type = p.type, count = p.count;
                NormalizePeriod(type, count);
                const std::string series = CBarSeries::MakeKey(type, count, 1);
                if (auto* s = static_cast<CBarSeries*>(store->FindSeries(series)))
                    held[key + " " + series] = s->Bars();
            }
        }
        return held;
    }
    // The link drops; two minutes of trading go by before it is back, and
    // the market stands still from then on or goes on trading while the
    // centre reconnects and reloads.
    void LoseLink(const std::set<std::string>& names, bool marketRuns)
    {
        Control("/_wqsim/fault?quote.unreachable=1");
        ASSERT_TRUE(listener->WaitStatuses([&](const auto&) { return !listener->lost.empty(); }, kUnanswered));
        SetClock("2026-12-14 10:42:30", !marketRuns);
        Control("/_wqsim/fault?clear=1");
        const std::size_t before = listener->NoticeCount();
        const std::size_t statuses = listener->Statuses().size();
        centre->Reconnect();
        ASSERT_TRUE(listener->WaitStatuses(
            [&](const auto& s) { return s.size() > statuses && s.back().first == DC_STATUS_READY; }, kUnanswered));
        ASSERT_TRUE(listener->WaitAllReady(before, names, kUnanswered))
            << "not every open chart was given its series again";
    }
    // The market trades through the reloads and stands still only once every
    // reload has come and the centre holds wqsim's last quotes.
    void OutageWithTheMarketRunning(const std::set<std::string>& names)
    {
        LoseLink(names, true);
        Control("/_wqsim/clock?hold=1");
        for (const DC_Contract& c : {tickList, chartsOnly}) {
            DC_Contract copy = c;
            const std::string month(copy.Month);
            const std::string line = std::string(copy.Breed->Exchange->Code) + "|" + copy.SeriesCode + "|" +
                                     month.substr(month.size() - 2);
            const WqsimQuotes held = ReadWqsimQuotes(sim->Ports().quote, {line});
            ASSERT_EQ(held.count(line), 1u) << line;
            const int volume = std::stoi(held.at(line)[15]);
            DC_ContractQuote quote{};
            for (int i = 0; i < 300 && quote.Quote.Volume != volume; ++i) {
                listener->WaitTraces(1 << 30, 100ms);  // none come: a bounded wait for the last pushes
                centre->SubscribeQuote(nullptr, &c, &quote, 1);
            }
            ASSERT_EQ(quote.Quote.Volume, volume) << line << ": the last pushes did not come";
        }
    }
    // Every series held after a lost link that the market traded through is
    // what a fresh centre loads (defined after the comparisons below).
    void ExpectAFreshLoadAfterAnOutageWithTheMarketRunning();
    // Stops the centre that recovered and loads the same series in a fresh one.
    HeldSeries FreshLoad()
    {
        StartCentre();
        LoadEverything();
        return Held();
    }

    std::unique_ptr<BarsListener> listener;
    DC_Contract tickList{};
    DC_Contract chartsOnly{};
};

std::string Describe(const DC_KData& b)
{
    std::ostringstream out;
    out << b.Time << " day " << b.TradingDay << " o " << b.Open << " h " << b.High << " l " << b.Low << " c "
        << b.Close << " v " << b.Volume << " oi " << b.OpenInterest << " t " << b.Turnover;
    return out.str();
}

bool Same(const DC_KData& a, const DC_KData& b)
{
    return a.Time == b.Time && a.TradingDay == b.TradingDay && a.Open == b.Open && a.High == b.High &&
           a.Low == b.Low && a.Close == b.Close && a.Volume == b.Volume && a.OpenInterest == b.OpenInterest &&
           a.Turnover == b.Turnover;
}

// Bars built from live quotes carry the sum of the quotes' turnover steps,
// bars built from the day's quotes their last cumulative turnover, and a tick
// series built live joins the trades of one second: with quotes live after
// the reload, a fresh load is compared on the bars' prices, volumes and open
// interest (today's day bar without its time), and without the ticks.
HeldSeries WithoutTicksAndTurnover(HeldSeries series)
{
    for (auto it = series.begin(); it != series.end();) {
        if (it->first.ends_with(CBarSeries::MakeKey(PERIOD_TICK, 1, 1))) {
            it = series.erase(it);
            continue;
        }
        // Today's day bar carries the time of the last quote it was loaded with.
        const bool days = it->first.ends_with(CBarSeries::MakeKey(PERIOD_DAY, 1, 1));
        for (DC_KData& bar : it->second) {
            bar.Turnover = 0;
            if (days)
                bar.Time = bar.TradingDay;
        }
        ++it;
    }
    return series;
}

void ExpectSameSeries(const HeldSeries& recovered, const HeldSeries& fresh)
{
    ASSERT_EQ(recovered.size(), fresh.size());
    for (const auto& [name, bars] : fresh) {
        ASSERT_TRUE(recovered.count(name)) << name;
        const std::vector<DC_KData>& mine = recovered.at(name);
        EXPECT_FALSE(bars.empty()) << name;
        EXPECT_EQ(mine.size(), bars.size()) << name;
        const std::size_t n = std::min(mine.size(), bars.size());
        for (std::size_t i = 0; i < n; ++i) {
            if (!Same(mine[i], bars[i])) {
                ADD_FAILURE() << name << " bar " << i << " of " << bars.size() << ": held " << Describe(mine[i])
                              << ", fresh " << Describe(bars[i]);
                break;
            }
        }
    }
}

}  // namespace

TEST_F(Recovery, AfterAnOutageEveryHeldSeriesIsWhatAFreshCentreLoads)
{
    SetClock("2026-12-14 10:40:00", false);
    StartCentre();
    LoadEverything();
    const std::set<std::string> names = Names();
    ASSERT_EQ(names.size(), 9u);

    LoseLink(names, false);
    const HeldSeries recovered = Held();
    ExpectSameSeries(recovered, FreshLoad());
}

// The quote server never answers the day's quotes of a chart opened on a
// trading day: the chart gets the history without the day and is told so,
// the reload that waits for the day gives up and says so again, and once the
// server answers again a later housekeeping pass loads the day: the series
// ends as a fresh centre loads it. The market stands in its morning break:
// in session, a link silent for a minute whose server answers no day would
// be given up as stalled before the server answers again.
TEST_F(Recovery, ADayAnswerThatNeverComesIsToldAndLoadedOnALaterHousekeepingPass)
{
    SetClock("2026-12-14 10:20:00", true);
    StartCentre();
    Control("/_wqsim/fault?quote.drop=DRMX");
    chartsOnly = MainContract("DCE", "M");
    const Period minutes{PERIOD_MINUTE, 1, 300};
    const std::string name = GetContractKey(chartsOnly) + " " + CBarSeries::MakeKey(PERIOD_MINUTE, 1, 1);
    const std::size_t from = listener->NoticeCount();
    Load(chartsOnly, minutes);
    ASSERT_TRUE(listener->WaitFlagOf(name, DC_BARS_DAY_MISSING, from, 2min))
        << "the chart was not told that the day is missing; notices " << listener->FlagsOf(name);
    const std::size_t told = listener->NoticeCount();
    ASSERT_TRUE(listener->WaitFlagOf(name, DC_BARS_DAY_MISSING, told, 2min))
        << "the reload that waits for the day never gave up; notices " << listener->FlagsOf(name);

    const std::size_t cleared = listener->NoticeCount();
    Control("/_wqsim/fault?clear=1");
    ASSERT_TRUE(listener->WaitFlagOf(name, DC_BARS_READY, cleared, kUnanswered))
        << "the day was not asked for again; notices " << listener->FlagsOf(name);
    const HeldSeries recovered = Held();

    StartCentre();
    chartsOnly = MainContract("DCE", "M");
    Load(chartsOnly, minutes);
    const HeldSeries fresh = Held();
    ASSERT_EQ(recovered.count(name), 1u);
    ASSERT_EQ(fresh.count(name), 1u);
    ExpectSameSeries(recovered, fresh);
}

// A daily chart holds the day whole, its candle taken from the snapshot. The
// quote server never answers the day's quotes of the minute chart opened
// beside it: the minute chart is told that the day is missing, and its
// failed reload makes later passes load every series of the contract again,
// the daily one with them, which fail as well. Only the minute chart, whose
// own bars lack the day, hears of it. The market stands in its morning break
// meanwhile: in session, a link silent for a minute whose server answers no
// day would be given up as stalled, and the passes would wait for a
// reconnection that only the program's status bar makes.
TEST_F(Recovery, AFailedReloadAskedWithAnothersTellsADailyChartWithTheDayWholeNothing)
{
    SetClock("2026-12-14 10:20:00", true);
    StartCentre();
    chartsOnly = MainContract("DCE", "M");
    const Period days{PERIOD_DAY, 1, 100};
    const Period minutes{PERIOD_MINUTE, 1, 300};
    const std::string key = GetContractKey(chartsOnly) + " ";
    const std::string daily = key + CBarSeries::MakeKey(PERIOD_DAY, 1, 1);
    const std::string minute = key + CBarSeries::MakeKey(PERIOD_MINUTE, 1, 1);
    // The contract's snapshot first, which the daily candle is taken from.
    DC_ContractQuote quote{};
    centre->SubscribeQuote(listener.get(), &chartsOnly, &quote, 1);
    const auto subscribed = std::chrono::steady_clock::now() + kUnanswered;
    while (std::chrono::steady_clock::now() < subscribed &&
           (centre->SubscribeQuote(nullptr, &chartsOnly, &quote, 1) != DC_OK || quote.Quote.LastPrice <= 0))
        listener->WaitTraces(1 << 30, 100ms);  // a bounded wait between two looks
    ASSERT_GT(quote.Quote.LastPrice, 0) << "no snapshot of the contract";
    Control("/_wqsim/fault?quote.drop=DRMX");
    Load(chartsOnly, days);
    const std::size_t from = listener->NoticeCount();
    Load(chartsOnly, minutes);
    // Told at the first load (and once more as the chart asks again then),
    // when its reload gives up, and when each of two later passes (that
    // reload the daily series too) gives up: the daily series' reload of the
    // first of them fails right after the minute one's, long before the
    // last. Everything but the day is loaded by now: the program's tick
    // clock moves on meanwhile, in steps shorter than the centre's waits, and
    // two minutes at least, the link watched for a loss after each step: as
    // on a machine too busy to run the passes before the link has been
    // silent for longer than a stall takes.
    TickShift ticks;
    DWORD moved = 0;
    bool told = false;
    bool lost = false;
    const auto deadline = std::chrono::steady_clock::now() + kPasses;
    while (!lost && (!told || moved < 120000) && std::chrono::steady_clock::now() < deadline) {
        ticks.Advance(5000);
        moved += 5000;
        if (!told)
            told = listener->WaitFlagCount(minute, DC_BARS_DAY_MISSING, from, 5, 1s);
        else  // (the predicate runs under the listener's lock)
            lost = listener->WaitStatuses([&](const auto&) { return !listener->lost.empty(); }, 1s);
    }
    {
        std::lock_guard<std::mutex> guard(listener->lock);
        ASSERT_TRUE(listener->lost.empty()) << "the quote link was given up: " << listener->lost.front().second;
    }
    ASSERT_TRUE(told) << "the minute chart was not told of the missing day on each pass; notices "
                      << listener->FlagsOf(minute);
    const std::string flags = listener->FlagsOf(daily);
    EXPECT_EQ(flags.find(std::to_string(DC_BARS_DAY_MISSING)), std::string::npos)
        << "the daily chart with the day whole was told it misses the day; notices " << flags;
}

// A tick list held through two outages of three minutes each. After the
// second the quote server does not answer the day's quotes for a while (a
// busy server after a reconnection): the list's reload fails, and a later
// housekeeping pass brings the outage's trades. The list and the day's
// sides end as a fresh centre's.
TEST_F(Recovery, ATickListGetsTheOutagesTradesAlsoWhenTheDayAnswerAfterTheReconnectionIsLate)
{
    SetClock("2026-12-14 10:40:35", true);
    StartCentre();
    tickList = MainContract("SHFE", "CU");
    DC_ContractQuote quote{};
    centre->SubscribeQuote(listener.get(), &tickList, &quote, 1);
    std::vector<DC_TraceData> rows;
    const auto loaded = std::chrono::steady_clock::now() + kUnanswered;
    while (centre->GetTraces(listener.get(), &rows, &tickList) != 0 && std::chrono::steady_clock::now() < loaded)
        listener->WaitTraces(1, 500ms);
    ASSERT_FALSE(rows.empty());
    auto counts = [&] {
        std::lock_guard<std::mutex> guard(listener->lock);
        return std::pair<std::size_t, int>{listener->lost.size(), listener->traces};
    };
    // The link drops, three minutes go by, the centre reconnects; with
    // dropDay the server answers no day's quotes meanwhile.
    auto outage = [&](const std::string& resumeAt, bool dropDay) {
        const auto [lost, traces] = counts();
        Control("/_wqsim/fault?quote.unreachable=1");
        // (The predicate runs under the listener's lock.)
        ASSERT_TRUE(listener->WaitStatuses([&](const auto&) { return listener->lost.size() > lost; }, kUnanswered));
        SetClock(resumeAt, true);
        Control("/_wqsim/fault?clear=1");
        if (dropDay)
            Control("/_wqsim/fault?quote.drop=DRMX");
        const std::size_t statuses = listener->Statuses().size();
        centre->Reconnect();
        ASSERT_TRUE(listener->WaitStatuses(
            [&](const auto& s) { return s.size() > statuses && s.back().first == DC_STATUS_READY; }, kUnanswered));
        // The list's reload answers its listeners, with the day or without.
        ASSERT_TRUE(listener->WaitTraces(traces + 1, kUnanswered)) << "the tick list was not loaded again";
    };
    ASSERT_NO_FATAL_FAILURE(outage("2026-12-14 10:43:40", false));
    ASSERT_NO_FATAL_FAILURE(outage("2026-12-14 10:47:00", true));
    Control("/_wqsim/fault?clear=1");

    // Trades of the second outage among the newest rows: a later pass loaded the day.
    auto outageRows = [&] {
        centre->GetTraces(nullptr, &rows, &tickList);
        return std::count_if(rows.begin(), rows.end(), [](const DC_TraceData& r) {
            return r.Time > At(2026, 12, 14, 10, 43, 40) && r.Time < At(2026, 12, 14, 10, 47, 0);
        });
    };
    const auto deadline = std::chrono::steady_clock::now() + 3min;
    while (outageRows() == 0 && std::chrono::steady_clock::now() < deadline) {
        const int traces = counts().second;
        listener->WaitTraces(traces + 1, 5s);
    }
    ASSERT_GT(outageRows(), 0) << "the tick list never got the second outage's trades; its newest row at "
                               << (rows.empty() ? 0 : rows.back().Time) << ", " << rows.size() << " rows";
    const std::vector<DC_TraceData> recovered = rows;
    centre->SubscribeQuote(nullptr, &tickList, &quote, 1);
    const DC_Quote recoveredQuote = quote.Quote;

    StartCentre();
    tickList = MainContract("SHFE", "CU");
    centre->SubscribeQuote(listener.get(), &tickList, &quote, 1);
    const auto fresh = std::chrono::steady_clock::now() + kUnanswered;
    while (centre->GetTraces(listener.get(), &rows, &tickList) != 0 && std::chrono::steady_clock::now() < fresh)
        listener->WaitTraces(1, 500ms);
    ASSERT_EQ(recovered.size(), rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const DC_TraceData& a = recovered[i];
        const DC_TraceData& b = rows[i];
        ASSERT_TRUE(a.Time == b.Time && a.TickVolume == b.TickVolume && a.LastPrice == b.LastPrice &&
                    a.Volume == b.Volume && a.OpenInterest == b.OpenInterest)
            << "row " << i << ": held " << a.Time << " " << a.TickVolume << " @" << a.LastPrice << ", fresh " << b.Time
            << " " << b.TickVolume << " @" << b.LastPrice;
    }
    centre->SubscribeQuote(nullptr, &tickList, &quote, 1);
    EXPECT_EQ(recoveredQuote.OuterVolume, quote.Quote.OuterVolume);
    EXPECT_EQ(recoveredQuote.InnerVolume, quote.Quote.InnerVolume);
}

TEST_F(Recovery, AcrossADayWithoutQuotesEveryHeldSeriesIsWhatAFreshCentreLoads)
{
    SetClock("2026-12-14 14:40:00", false);
    StartCentre();
    LoadEverything();
    const std::set<std::string> names = Names();
    ASSERT_EQ(names.size(), 9u);

    // The program sleeps from Monday afternoon to Tuesday morning.
    const std::size_t before = listener->NoticeCount();
    SetClock("2026-12-15 09:40:00", true);
    EXPECT_TRUE(listener->WaitAllReady(before, names, kUnanswered)) << "the change of trading day reloaded nothing";

    const HeldSeries recovered = Held();
    ExpectSameSeries(recovered, FreshLoad());
}

TEST_F(Recovery, AfterAReplayAndWithTheMarketRunningThroughTheReloadEveryHeldSeriesIsWhatAFreshCentreLoads)
{
    SetClock("2026-12-14 10:40:00", false);
    StartCentre();
    LoadEverything();
    // Friday morning is played for a while, then the user returns to live
    // quotes and the charts read their series again.
    std::size_t resets = 0;
    {
        std::lock_guard<std::mutex> guard(listener->lock);
        resets = listener->resets.size();
    }
    const std::int64_t start = At(2026, 12, 11, 9, 5);
    centre->SetReplay(start, 5, At(2026, 12, 11, 10, 0));
    ASSERT_TRUE(listener->WaitStatuses([&](const auto&) { return listener->resets.size() > resets; }, kUnanswered));
    for (int i = 0; i < 300 && centre->GetServerTime(false) < start + 120; ++i)
        listener->WaitTraces(1 << 30, 100ms);  // none come: a bounded wait for the replay clock
    ASSERT_GE(centre->GetServerTime(false), start + 120) << "the replay stood still";
    centre->SetReplay(0, 0, 0);
    ASSERT_TRUE(listener->WaitStatuses([&](const auto&) { return listener->resets.size() > resets + 1; }, kUnanswered));
    LoadEverything();
    ExpectAFreshLoadAfterAnOutageWithTheMarketRunning();
}

TEST_F(Recovery, WithTheMarketRunningThroughTheReloadEveryHeldSeriesIsWhatAFreshCentreLoads)
{
    SetClock("2026-12-14 10:40:00", false);
    StartCentre();
    LoadEverything();
    ExpectAFreshLoadAfterAnOutageWithTheMarketRunning();
}

void Recovery::ExpectAFreshLoadAfterAnOutageWithTheMarketRunning()
{
    const std::set<std::string> names = Names();
    ASSERT_EQ(names.size(), 9u);
    OutageWithTheMarketRunning(names);
    const HeldSeries recovered = WithoutTicksAndTurnover(Held());
    ExpectSameSeries(recovered, WithoutTicksAndTurnover(FreshLoad()));
}
