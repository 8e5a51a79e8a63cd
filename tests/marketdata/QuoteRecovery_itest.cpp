// The numbers a quote table and a quote-detail panel read are those of a
// fresh start after a lost link, after a link lost across a change of trading
// day, and after a market replay was played and stopped. A centre holds the
// main contracts' quotes (as the quote table subscribes them) and one tick
// list (as the detail panel opens it); once it has recovered, the market
// stands still and a second centre, started fresh in its place, subscribes
// the same. Every quote field the two pages show and every row of the tick
// list must be the fresh centre's.
#include "marketdata/Tickvault.h"

#include <chrono>
#include <cstring>
#include <map>
#include <sstream>

#include <gtest/gtest.h>

#include "common/ContractKey.h"
#include "marketdata/ContractStore.h"
#include "marketdata/ServerClock.h"
#include "tests/common/TestProgramDir.h"
#include "tests/marketdata/DemoCentre.h"
#include "tests/marketdata/RecordingNotify.h"
#include "tests/marketdata/SessionFixtures.h"
#include "tests/marketdata/WqsimServices.h"

namespace {

using namespace std::chrono_literals;

// Counts the quotes and tick-list notices each contract was given.
class QuoteCounter : public RecordingNotify {
public:
    int OnQuote(int, const DC_ContractQuote* quote) override
    {
        std::lock_guard<std::mutex> guard(lock);
        ++quotes[quote->Contract.Key];
        changed.notify_all();
        return 0;
    }
    void OnTraces(const DC_ContractQuote*) override
    {
        std::lock_guard<std::mutex> guard(lock);
        ++traces;
        changed.notify_all();
    }
    std::map<std::string, int> Quotes()
    {
        std::lock_guard<std::mutex> guard(lock);
        return quotes;
    }
    int Traces()
    {
        std::lock_guard<std::mutex> guard(lock);
        return traces;
    }
    // Waits until every contract named has had a quote more than in `before`.
    bool WaitQuotesAfter(const std::map<std::string, int>& before, const std::vector<DC_Contract>& contracts,
                         std::chrono::milliseconds bound)
    {
        std::unique_lock<std::mutex> guard(lock);
        return changed.wait_for(guard, bound, [&] {
            for (const DC_Contract& c : contracts) {
                auto was = before.find(c.Key);
                if (quotes[c.Key] <= (was == before.end() ? 0 : was->second))
                    return false;
            }
            return true;
        });
    }
    // The contracts named that had no quote more than in `before`.
    std::string Unquoted(const std::map<std::string, int>& before, const std::vector<DC_Contract>& contracts)
    {
        std::lock_guard<std::mutex> guard(lock);
        std::string keys;
        for (const DC_Contract& c : contracts) {
            auto was = before.find(c.Key);
            if (quotes[c.Key] <= (was == before.end() ? 0 : was->second))
                keys += std::string(keys.empty() ? "" : ", ") + c.Key;
        }
        return keys;
    }
    bool WaitTracesAbove(int count, std::chrono::milliseconds bound)
    {
        std::unique_lock<std::mutex> guard(lock);
        return changed.wait_for(guard, bound, [&] { return traces > count; });
    }
    bool WaitResetsAbove(std::size_t count, std::chrono::milliseconds bound)
    {
        std::unique_lock<std::mutex> guard(lock);
        return changed.wait_for(guard, bound, [&] { return resets.size() > count; });
    }

    std::size_t ResetCount()
    {
        std::lock_guard<std::mutex> guard(lock);
        return resets.size();
    }

    std::map<std::string, int> quotes;
    int traces = 0;
};

// What the two pages read of one contract: its quote and the rows of its
// tick list (empty for the contracts without one).
struct ShownQuote {
    DC_Quote quote;
    std::vector<DC_TraceData> rows;
    std::vector<DC_TraceData> listed;  // the newest rows as the panel asks for them
};
using ShownQuotes = std::map<std::string, ShownQuote>;

class QuoteRecovery : public WqsimCentreSuite {
protected:
    // Each answer the pages wait for is owed long before this, however busy
    // the machine; well inside the suite's time-out for a test, so that one
    // that never comes ends the test with what was waited for.
    static constexpr std::chrono::minutes kAnswered{2};

    static void SetUpTestSuite() { StartWqsim(23, "2026-12-14 10:40:00"); }
    // A centre logged in afresh, with a listener of its own.
    void StartCentre()
    {
        StopCentre();
        listener = std::make_unique<QuoteCounter>();
        ASSERT_NO_FATAL_FAILURE(LogInCentre(*listener, nullptr, false, kAnswered));
    }
    // The main contracts as the quote table shows them, one of them with its
    // tick list open; waits until each has its quote and the list its rows.
    void SubscribeAll()
    {
        DC_Contract hot[128];
        const int n = centre->GetBlockContracts(hot, 128, "HOT");
        ASSERT_GT(n, 10);
        contracts.assign(hot, hot + n);
        tickList = {};
        for (const DC_Contract& c : contracts)
            if (std::strcmp(c.Breed->Exchange->Code, "SHFE") == 0 && std::strcmp(c.Breed->Code, "CU") == 0)
                tickList = c;
        ASSERT_TRUE(tickList.Breed);
        const int traces = listener->Traces();
        const std::map<std::string, int> before = listener->Quotes();
        for (const DC_Contract& c : contracts) {
            DC_ContractQuote snapshot;
            ASSERT_GE(centre->SubscribeQuote(listener.get(), &c, &snapshot, 1), 0) << c.Key;
        }
        std::vector<DC_TraceData> rows;
        const bool loaded = centre->GetTraces(listener.get(), &rows, &tickList) == 0;
        ASSERT_TRUE(listener->WaitQuotesAfter(before, contracts, kAnswered))
            << "no quote came for " << listener->Unquoted(before, contracts);
        ASSERT_TRUE(WaitWholeTickList(loaded ? -1 : traces)) << "the tick list of " << tickList.Key
                                                             << " never held the whole day";
    }
    // Waits until the tick list holds every trade of the day up to the
    // contract's quote, the notice of a load after `traces` first (none with
    // -1). A load that ran out of time (the day's answer late on a busy
    // machine) is told too, with what the list held; the centre asks again
    // on its next pass.
    bool WaitWholeTickList(int traces)
    {
        const auto giveUp = std::chrono::steady_clock::now() + kAnswered;
        for (;;) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(giveUp - std::chrono::steady_clock::now());
            if (traces >= 0 && (left.count() <= 0 || !listener->WaitTracesAbove(traces, left)))
                return false;
            traces = listener->Traces();
            CContractStore* store = centre->FindStore(tickList);
            const DC_Quote quote = store->QuoteCopy().Quote;
            if (HoldsTheDay(store->RowsCopy(), quote))
                return true;
        }
    }
    // Every trade from the day's first on, each row's cumulative volume that
    // of the row before and its own trade, up to the quote read before them.
    static bool HoldsTheDay(const std::vector<DC_TraceData>& rows, const DC_Quote& quote)
    {
        std::int64_t volume = 0;
        for (const DC_TraceData& row : rows) {
            if (row.Volume != volume + row.TickVolume)
                return false;
            volume = row.Volume;
        }
        return !rows.empty() && volume >= quote.Volume;
    }
    ShownQuotes Shown()
    {
        ShownQuotes shown;
        for (const DC_Contract& c : contracts) {
            ShownQuote& s = shown[c.Key];
            DC_ContractQuote snapshot;
            EXPECT_EQ(centre->SubscribeQuote(nullptr, &c, &snapshot, 1), 0) << c.Key;
            s.quote = snapshot.Quote;
            if (std::strcmp(c.Key, tickList.Key) == 0) {
                s.rows = centre->FindStore(c)->RowsCopy();
                EXPECT_EQ(centre->GetTraces(nullptr, &s.listed, &c), 0);
            }
        }
        return shown;
    }
    // Stops the centre that recovered and subscribes the same in a fresh one.
    ShownQuotes FreshLoad()
    {
        StartCentre();
        SubscribeAll();
        return Shown();
    }
    // The link drops; then the market clock is set to `at` and held there
    // before the link comes back. The link is tried again as the program's
    // status bar does it: a try that a busy server does not take up in time
    // is followed by another.
    void LoseLinkUntil(const std::string& at)
    {
        Control("/_wqsim/fault?quote.unreachable=1");
        ASSERT_TRUE(listener->WaitStatuses([&](const auto&) { return !listener->lost.empty(); }, kAnswered))
            << "the lost link was never told";
        SetClock(at, true);
        Control("/_wqsim/fault?clear=1");
        const std::map<std::string, int> before = listener->Quotes();
        const int traces = listener->Traces();
        ASSERT_TRUE(listener->ReconnectUntilReady(*centre, kAnswered)) << "the link never came back";
        ASSERT_TRUE(listener->WaitQuotesAfter(before, contracts, kAnswered))
            << "no quote came again for " << listener->Unquoted(before, contracts);
        ASSERT_TRUE(WaitWholeTickList(traces)) << "the tick list of " << tickList.Key << " was not loaded again whole";
    }

    std::unique_ptr<QuoteCounter> listener;
    std::vector<DC_Contract> contracts;
    DC_Contract tickList{};
};

std::string Describe(const DC_Quote& q)
{
    std::ostringstream out;
    out << "day " << q.TradingDay << " t " << q.UpdateTime << "." << q.Milliseconds << " last " << q.LastPrice
        << " chg " << q.Change << " " << q.ChangeRatio << " o " << q.Open << " h " << q.High << " l " << q.Low
        << " pc " << q.PreClose << " ps " << q.PreSettlement << " v " << q.Volume << " cur " << q.CurrentVolume
        << " tick " << q.TickVolume << " oi " << q.OpenInterest << " poi " << q.PreOpenInterest << " turnover "
        << q.LineField17 << " avg " << q.AveragePrice << " bid " << q.BidPrice[0] << "x" << q.BidVolume[0]
        << " ask " << q.AskPrice[0] << "x" << q.AskVolume[0] << " in " << q.InnerVolume << " out "
        << q.OuterVolume;
    return out.str();
}

bool SameShown(const DC_Quote& a, const DC_Quote& b, bool withSides)
{
    bool same = a.TradingDay == b.TradingDay && a.UpdateTime == b.UpdateTime && a.Milliseconds == b.Milliseconds &&
                a.PreClose == b.PreClose && a.PreSettlement == b.PreSettlement &&
                a.PreOpenInterest == b.PreOpenInterest && a.Open == b.Open && a.LastPrice == b.LastPrice &&
                a.High == b.High && a.Low == b.Low && a.UpperLimit == b.UpperLimit && a.LowerLimit == b.LowerLimit &&
                a.Volume == b.Volume && a.OpenInterest == b.OpenInterest && a.LineField17 == b.LineField17 &&
                a.AveragePrice == b.AveragePrice && a.CurrentVolume == b.CurrentVolume &&
                a.Turnover == b.Turnover && a.Change == b.Change &&
                a.ChangeRatio == b.ChangeRatio;
    for (int i = 0; i < 5; ++i)
        same = same && a.BidPrice[i] == b.BidPrice[i] && a.BidVolume[i] == b.BidVolume[i] &&
               a.AskPrice[i] == b.AskPrice[i] && a.AskVolume[i] == b.AskVolume[i];
    // The tick volume is the step of one quote from the one before (0 for a
    // quote sent again); the pages show the last trade's (CurrentVolume).
    // Inner and outer volume sum what the centre saw: only a tick list,
    // loaded whole, gives a fresh centre the day's.
    if (withSides)
        same = same && a.InnerVolume == b.InnerVolume && a.OuterVolume == b.OuterVolume;
    return same;
}

std::string Describe(const DC_TraceData& r)
{
    std::ostringstream out;
    out << "t " << r.Time << " day " << r.TradingDay << " last " << r.LastPrice << " tick " << r.TickVolume << " v "
        << r.Volume << " oi " << r.OpenInterest << " bid " << r.BidPrice << "x" << r.BidVolume << " ask "
        << r.AskPrice << "x" << r.AskVolume;
    return out.str();
}

bool SameRow(const DC_TraceData& a, const DC_TraceData& b)
{
    return a.Time == b.Time && a.TradingDay == b.TradingDay && a.LastPrice == b.LastPrice &&
           a.TickVolume == b.TickVolume && a.Volume == b.Volume && a.OpenInterest == b.OpenInterest &&
           a.BidPrice == b.BidPrice && a.BidVolume == b.BidVolume && a.AskPrice == b.AskPrice &&
           a.AskVolume == b.AskVolume;
}

void ExpectSameRows(const std::string& what, const std::vector<DC_TraceData>& mine,
                    const std::vector<DC_TraceData>& fresh)
{
    EXPECT_EQ(mine.size(), fresh.size()) << what;
    for (std::size_t i = 0; i < std::min(mine.size(), fresh.size()); ++i) {
        if (!SameRow(mine[i], fresh[i])) {
            ADD_FAILURE() << what << " row " << i << " of " << fresh.size() << ": held " << Describe(mine[i])
                          << ", fresh " << Describe(fresh[i]);
            break;
        }
    }
}

void ExpectSameShown(const ShownQuotes& recovered, const ShownQuotes& fresh, const std::string& tickList,
                     int tradingDay)
{
    ASSERT_EQ(recovered.size(), fresh.size());
    for (const auto& [key, shown] : fresh) {
        ASSERT_TRUE(recovered.count(key)) << key;
        const ShownQuote& mine = recovered.at(key);
        EXPECT_EQ(shown.quote.TradingDay, tradingDay) << key << ": the fresh centre is of another day";
        EXPECT_TRUE(SameShown(mine.quote, shown.quote, key == tickList))
            << key << "\n held  " << Describe(mine.quote) << "\n fresh " << Describe(shown.quote);
        if (key == tickList) {
            EXPECT_FALSE(shown.rows.empty());
            ExpectSameRows(key + " rows", mine.rows, shown.rows);
            ExpectSameRows(key + " listed rows", mine.listed, shown.listed);
        }
    }
}

}  // namespace

TEST_F(QuoteRecovery, AfterALostLinkTheQuotesAndTheTickListAreAFreshCentres)
{
    SetClock("2026-12-14 10:40:00", false);
    StartCentre();
    SubscribeAll();
    // Two minutes of trading go by while the link is down.
    LoseLinkUntil("2026-12-14 10:42:30");
    const ShownQuotes recovered = Shown();
    ExpectSameShown(recovered, FreshLoad(), tickList.Key, 20261214);
}

TEST_F(QuoteRecovery, AfterALinkLostAcrossADayTheQuotesAndTheTickListAreAFreshCentres)
{
    SetClock("2026-12-14 14:40:00", false);
    StartCentre();
    SubscribeAll();
    // The link drops on Monday afternoon and is back on Tuesday morning.
    LoseLinkUntil("2026-12-15 09:40:00");
    const ShownQuotes recovered = Shown();
    ExpectSameShown(recovered, FreshLoad(), tickList.Key, 20261215);
}

TEST_F(QuoteRecovery, AfterAReplayTheQuotesAndTheTickListAreAFreshCentres)
{
    SetClock("2026-12-14 10:40:00", false);
    StartCentre();
    SubscribeAll();
    // Friday morning is played fast for a while, then the user returns to
    // live quotes; the pages read everything again on the reset, as they do.
    std::size_t resets = listener->ResetCount();
    centre->SetReplay(At(2026, 12, 11, 9, 5), 5, At(2026, 12, 11, 10, 0));
    ASSERT_TRUE(listener->WaitResetsAbove(resets, kUnanswered));
    resets = listener->ResetCount();
    const std::map<std::string, int> before = listener->Quotes();
    // Not every contract traded that morning.
    DC_ContractQuote snapshot;
    ASSERT_GE(centre->SubscribeQuote(listener.get(), &tickList, &snapshot, 1), 0);
    // The replay plays once the days of every subscribed contract are loaded,
    // which on a busy machine takes as long as it takes: wait for that first.
    int loaded = 0;
    for (int i = 0; i < 3000 && centre->GetReplayState(&loaded); ++i)
        listener->WaitResetsAbove(resets, 100ms);  // no reset comes: a bounded wait for the loading
    ASSERT_FALSE(centre->GetReplayState(&loaded)) << "the replay still loads its days: " << loaded << " %";
    ASSERT_TRUE(listener->WaitQuotesAfter(before, {tickList}, kUnanswered)) << "the replay played nothing";
    for (const DC_Contract& c : contracts)
        centre->SubscribeQuote(listener.get(), &c, &snapshot, 1);
    std::vector<DC_TraceData> rows;
    centre->GetTraces(listener.get(), &rows, &tickList);
    // The live market moves on meanwhile and then stands still; the replay
    // plays on for a while (live pushes of the move are held back by then).
    SetClock("2026-12-14 10:41:00", true);
    const std::int64_t replayed = centre->GetServerTime(false);
    for (int i = 0; i < 300 && centre->GetServerTime(false) < replayed + 90; ++i)
        listener->WaitResetsAbove(resets, 100ms);  // no reset comes: a bounded wait for the replay clock
    ASSERT_GE(centre->GetServerTime(false), replayed + 90) << "the replay stood still";
    centre->SetReplay(0, 0, 0);
    ASSERT_TRUE(listener->WaitResetsAbove(resets, kUnanswered));
    SubscribeAll();
    const ShownQuotes recovered = Shown();
    ExpectSameShown(recovered, FreshLoad(), tickList.Key, 20261214);
}
