// The simulated real-time server against real contract stores and a fake
// centre: loads, the clock at speed, releases, steps, gap jumps and the end.
#include "marketdata/SimRLTServer.h"

#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>

#include <gtest/gtest.h>

#include "common/ContractKey.h"
#include "include/DC_Period.h"
#include "marketdata/BarSeries.h"
#include "marketdata/ContractStore.h"
#include "marketdata/ReplayBuffer.h"
#include "marketdata/StoreSeriesLink.h"
#include "platform/base/Clock.h"
#include "tests/marketdata/SessionFixtures.h"
#include "tests/marketdata/StoreFakes.h"
#include "tests/common/WaitUntil.h"

namespace {

constexpr int kFriday = 20261211;
constexpr int kMonday = 20261214;

// The centre as the server sees it: stores made on demand, days of quotes
// served from a table (a missing day fails), and a record of what it was told.
class FakeSimHost : public ISimServerHost {
public:
    CContractStore* FindReplayStore(const DC_Contract& contract) override
    {
        std::lock_guard<std::mutex> guard(lock);
        DC_Contract copy = contract;
        std::string key = GetContractKey(copy);
        auto& store = stores[key];
        if (!store)
            store = std::make_unique<CContractStore>(copy, key, nullptr, nullptr);
        return store.get();
    }
    void CollectListenedContracts(std::vector<DC_Contract>* out) override { *out = listened; }
    void ResetStores(std::int64_t time) override
    {
        resets.push_back(time);
        for (auto& [key, store] : stores)
            store->Reset(time);
    }
    void BroadcastDataReset(int kind, std::int64_t time) override { broadcasts.emplace_back(kind, time); }
    // The day as the table holds it when asked, asked at the present.
    int GetDayQuotes(const DC_Contract& contract, DC_DayTicks* out, int day, std::int64_t answeredSince,
                     std::int64_t* askedAt) override
    {
        ++cacheAsks;
        {
            std::lock_guard<std::mutex> guard(lock);
            cacheDays.push_back(day);
            answeredSinces.push_back(answeredSince);
        }
        *askedAt = ServerNow();
        auto answer = answers.find({contract.Month, day});
        if (answer != answers.end()) {
            out->assign(answer->second.begin(), answer->second.end());
            return 0;
        }
        return Serve(contract, day, out);
    }
    int LoadDayTicks(const DC_Contract& contract, int day, DC_DayTicks* out) override
    {
        fileAsks.push_back(day);
        if (laterOnce) {
            laterOnce = false;
            return 1;
        }
        if (eachLaterOnce) {
            // Asked for, the day is fetched and parsed; it is there at the next ask.
            const auto key = std::make_pair(std::string(contract.Month), day);
            if (fetching.insert(key).second) {
                mostFetching = std::max(mostFetching, fetching.size());
                return 1;
            }
            fetching.erase(key);
        }
        return Serve(contract, day, out);
    }
    void SetReplayClock(std::int64_t clock) override
    {
        replayClock = clock;
        live = false;
        if (onClock)
            onClock(clock);
    }
    void ClearReplayClock() override
    {
        live = true;
        replayClock = 0;
    }
    std::int64_t HistoryNow() override { return live ? GetLocalTime64() : replayClock.load(); }
    std::int64_t ServerNow() override { return GetLocalTime64() + serverAhead; }
    bool IsSimulatedMode() override { return simulated; }

    CContractStore* Store(const DC_Contract& contract) { return FindReplayStore(contract); }
    void Clear()
    {
        stores.clear();
        listened.clear();
        days.clear();
        answers.clear();
        resets.clear();
        broadcasts.clear();
        fileAsks.clear();
        cacheDays.clear();
        answeredSinces.clear();
    }

    std::mutex lock;
    std::map<std::string, std::unique_ptr<CContractStore>> stores;
    std::vector<DC_Contract> listened;
    std::map<std::pair<std::string, int>, std::vector<DC_Quote>> days;  // (month, trading day)
    // The server's answer of the day where it differs from the day's file.
    std::map<std::pair<std::string, int>, std::vector<DC_Quote>> answers;
    // How far the market's clock is ahead of the machine's.
    std::int64_t serverAhead = 0;
    std::vector<std::int64_t> resets;
    std::vector<std::pair<int, std::int64_t>> broadcasts;
    std::atomic<int> cacheAsks{0};
    std::vector<int> fileAsks;
    std::vector<int> cacheDays;
    std::vector<std::int64_t> answeredSinces;
    bool laterOnce = false;
    bool eachLaterOnce = false;
    std::set<std::pair<std::string, int>> fetching;
    std::size_t mostFetching = 0;
    std::atomic<std::int64_t> replayClock{0};
    std::atomic<bool> live{true};
    bool simulated = true;
    // Runs as the clock is published, as a reader of "now" on another thread may.
    std::function<void(std::int64_t)> onClock;

private:
    template <class Quotes>
    int Serve(const DC_Contract& contract, int day, Quotes* out)
    {
        auto it = days.find({contract.Month, day});
        if (it == days.end())
            return -1;
        out->assign(it->second.begin(), it->second.end());
        return 0;
    }
};

// One quote every `step` seconds over [from, to], volume rising by one lot.
std::vector<DC_Quote> Quotes(int day, std::int64_t from, std::int64_t to, int step = 1)
{
    std::vector<DC_Quote> out;
    int volume = 0;
    for (std::int64_t t = from; t <= to; t += step) {
        DC_Quote q;
        q.TradingDay = day;
        q.UpdateTime = t;
        q.LastPrice = 100;
        q.Volume = ++volume;
        out.push_back(q);
    }
    return out;
}

class SimRLTServerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        exchange.Code[0] = 'X';
        cu = NightAcrossMidnight();
        cu.Exchange = &exchange;
        index = DayOnly();
        index.Exchange = &exchange;
        SetLocalTimeSource([this] { return now; });
    }
    void TearDown() override
    {
        server.reset();
        ResetLocalTimeSource();
    }
    DC_Contract Contract(const DC_Breed& breed, const char* month)
    {
        DC_Contract c;
        c.Breed = &breed;
        std::strncpy(c.Month, month, sizeof(c.Month) - 1);
        GetContractKey(c);
        return c;
    }
    // A contract with a listener on its store, as the centre has it when a replay starts.
    CContractStore* Listen(const DC_Contract& c, RecordingListener& listener)
    {
        CContractStore* store = host.Store(c);
        store->AddListener(&listener);
        host.listened.push_back(c);
        return store;
    }
    void StartAt(std::int64_t start, int speed, std::int64_t end = 0)
    {
        server = std::make_unique<CSimRLTServer>(&host, false);
        server->Start(speed, start, end);
    }
    // Loads what the buffers wait for, then runs passes.
    void Passes(int n)
    {
        server->LoadRequestedDays();
        for (int i = 0; i < n; ++i)
            server->ClockPass();
    }

    DC_Exchange exchange;
    DC_Breed cu, index;
    std::int64_t now = At(2026, 12, 14, 10, 0);  // Monday morning
    FakeSimHost host;
    std::unique_ptr<CSimRLTServer> server;
};

TEST_F(SimRLTServerTest, PlaysAPastDayAtSpeedThroughTheStores)
{
    DC_Contract c = Contract(cu, "2701");
    host.days[{"2701", kFriday}] = Quotes(kFriday, At(2026, 12, 11, 9, 0), At(2026, 12, 11, 10, 0));
    RecordingListener plain, early;
    early.early = true;
    CContractStore* store = Listen(c, plain);
    store->AddListener(&early);

    const std::int64_t start = At(2026, 12, 11, 9, 30);
    StartAt(start, 5);  // factor 60: 4.5 s per pass
    EXPECT_TRUE(server->IsBusy());
    EXPECT_EQ(server->Position(), 0);
    EXPECT_EQ(host.replayClock.load(), start);
    server->ClockPass();
    EXPECT_TRUE(server->IsBusy()) << "the first load has not run";
    EXPECT_EQ(server->Clock(), start);

    // The loads a round ended decide whether the loader gives freed memory back.
    EXPECT_EQ(server->LoadRequestedDays(), 1u);
    EXPECT_EQ(server->LoadRequestedDays(), 0u) << "nothing more is wanted yet";
    server->ClockPass();
    EXPECT_FALSE(server->IsBusy());
    EXPECT_EQ(server->Position(), 100);
    EXPECT_EQ(host.fileAsks, std::vector<int>{kFriday});  // a past day comes from its tick file
    EXPECT_EQ(server->Clock(), start + 4);
    EXPECT_EQ(server->Milliseconds(), 500);
    // The load started at the clock: 09:30:00 to 09:30:04 are due.
    EXPECT_EQ(early.QuoteCount(), 5u);
    ASSERT_EQ(plain.QuoteCount(), 1u) << "one all-listener OnQuote per store and pass";
    EXPECT_EQ(plain.quotes.back().Quote.UpdateTime, start + 4);

    Passes(1);  // 9.0 s
    EXPECT_EQ(server->Clock(), start + 9);
    EXPECT_EQ(host.replayClock.load(), start + 9);
    EXPECT_EQ(store->QuoteCopy().Quote.UpdateTime, start + 9);
    EXPECT_EQ(plain.QuoteCount(), 2u);
}

TEST_F(SimRLTServerTest, ClockRulesForSpeedEndAndPresent)
{
    struct Case {
        const char* what;
        int speed;
        std::int64_t start, end;
        int passes;
        std::int64_t clock;
        int milliseconds;
        bool finished;
    } cases[] = {
        {"speed 0 holds the clock", 0, At(2026, 12, 11, 9, 30), 0, 5, At(2026, 12, 11, 9, 30), 0, false},
        {"speed 1 adds 75 ms a pass", 1, At(2026, 12, 11, 9, 30), 0, 20, At(2026, 12, 11, 9, 30, 1), 500, false},
        {"the end stops the clock", 10, At(2026, 12, 11, 9, 30), At(2026, 12, 11, 9, 31), 2, At(2026, 12, 11, 9, 31),
         0, true},
        {"never past the present", 10, At(2026, 12, 14, 9, 59, 50), 0, 1, At(2026, 12, 14, 10, 0), 999, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        StartAt(k.start, k.speed, k.end);
        for (int i = 0; i < k.passes; ++i)
            server->ClockPass();
        EXPECT_EQ(server->Clock(), k.clock);
        EXPECT_EQ(server->Milliseconds(), k.milliseconds);
        EXPECT_EQ(server->IsFinished(), k.finished);
    }
}

TEST_F(SimRLTServerTest, TheSameStartOnlyRetimes)
{
    DC_Contract c = Contract(cu, "2701");
    host.days[{"2701", kFriday}] = Quotes(kFriday, At(2026, 12, 11, 9, 0), At(2026, 12, 11, 10, 0));
    RecordingListener listener;
    Listen(c, listener);
    const std::int64_t start = At(2026, 12, 11, 9, 30);
    StartAt(start, 5);
    Passes(3);
    const std::int64_t clock = server->Clock();
    server->Start(0, start, At(2026, 12, 11, 9, 45));
    EXPECT_EQ(server->SpeedIndex(), 0);
    EXPECT_EQ(server->Clock(), clock);
    EXPECT_EQ(server->BufferCount(), 1u);
    Passes(3);
    EXPECT_EQ(server->Clock(), clock) << "paused";

    // A new start begins again: the old buffers go, the clock is the start.
    server->Start(5, start + 600, 0);
    EXPECT_EQ(server->Clock(), start + 600);
    EXPECT_TRUE(server->IsBusy());
}

TEST_F(SimRLTServerTest, BackwardStepRebuildsTheDayUpToTheClock)
{
    DC_Contract c = Contract(cu, "2701");
    host.days[{"2701", kFriday}] = Quotes(kFriday, At(2026, 12, 11, 9, 0), At(2026, 12, 11, 10, 0));
    RecordingListener listener;
    CContractStore* store = Listen(c, listener);
    const std::int64_t start = At(2026, 12, 11, 9, 30);
    StartAt(start, 5);
    Passes(10);
    const std::int64_t clock = server->Clock();

    server->SetBackward(true);
    server->Step(-60);
    server->SetBackward(false);
    EXPECT_EQ(host.replayClock.load(), clock - 60);
    EXPECT_TRUE(host.resets.empty()) << "the stores are reset by the next pass";
    server->ClockPass();
    ASSERT_EQ(host.resets, std::vector<std::int64_t>{clock - 60});
    ASSERT_EQ(host.broadcasts.size(), 1u);
    EXPECT_EQ(host.broadcasts[0], std::make_pair(1, clock - 60));
    // The day is applied again from its first quote: the rows hold 09:00 on.
    std::vector<DC_TraceData> rows = store->RowsCopy();
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows.front().Time, At(2026, 12, 11, 9, 0));
    EXPECT_EQ(store->QuoteCopy().Quote.UpdateTime, server->Clock());
}

TEST_F(SimRLTServerTest, RewindIntoADayPlayedPastLoadsTheDayAgain)
{
    DC_Contract c = Contract(index, "2701");
    host.days[{"2701", kFriday}] = Quotes(kFriday, At(2026, 12, 11, 9, 30), At(2026, 12, 11, 11, 0));
    host.days[{"2701", kMonday}] = Quotes(kMonday, At(2026, 12, 14, 9, 30), At(2026, 12, 14, 9, 50));
    RecordingListener listener;
    CContractStore* store = Listen(c, listener);
    StartAt(At(2026, 12, 11, 9, 30), 10);  // 67.5 s a pass
    for (int i = 0; i < 1000 && store->QuoteCopy().Quote.TradingDay != kMonday; ++i)
        Passes(1);
    ASSERT_EQ(store->QuoteCopy().Quote.TradingDay, kMonday) << "Monday was not reached";
    server->Step(static_cast<int>(At(2026, 12, 11, 10, 0) - server->Clock()));
    server->ClockPass();
    EXPECT_TRUE(store->RowsCopy().empty()) << "Friday, played past, is no longer held";
    Passes(1);
    std::vector<DC_TraceData> rows = store->RowsCopy();
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows.front().Time, At(2026, 12, 11, 9, 30)) << "the reload starts at the day's first quote";
}

TEST_F(SimRLTServerTest, GapJumps)
{
    struct Case {
        const char* what;
        bool dayOnly;
        std::int64_t quotesTo;  // Friday's quotes from 09:30 up to this time
        std::int64_t clock;
        std::int64_t jumpedTo;
        int speed = 1;
    } cases[] = {
        {"lunch break to the afternoon session", false, At(2026, 12, 11, 11, 30), At(2026, 12, 11, 11, 40),
         At(2026, 12, 11, 13, 30)},
        {"after Friday's day session to the night session", false, At(2026, 12, 11, 15, 0), At(2026, 12, 11, 15, 5),
         At(2026, 12, 11, 21, 0)},
        {"without a night session to Saturday's first session start", true, At(2026, 12, 11, 15, 0),
         At(2026, 12, 11, 15, 5), At(2026, 12, 12, 9, 30)},
        {"paused in the lunch break it stays", false, At(2026, 12, 11, 11, 30), At(2026, 12, 11, 11, 40),
         At(2026, 12, 11, 11, 40), 0},
        {"from Saturday to Monday's first quote", true, At(2026, 12, 11, 15, 0), At(2026, 12, 12, 9, 30),
         At(2026, 12, 14, 9, 30)},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        server.reset();
        host.Clear();
        DC_Contract c = Contract(k.dayOnly ? index : cu, "2701");
        host.days[{"2701", kFriday}] = Quotes(kFriday, At(2026, 12, 11, 9, 30), k.quotesTo, 30);
        host.days[{"2701", kMonday}] = Quotes(kMonday, At(2026, 12, 14, 9, 30), At(2026, 12, 14, 9, 40), 30);
        RecordingListener listener;
        Listen(c, listener);
        StartAt(At(2026, 12, 11, 9, 30), k.speed);
        Passes(1);
        server->Step(static_cast<int>(k.clock - server->Clock()));
        server->ClockPass();  // releases what is left of the day
        Passes(1);
        EXPECT_EQ(server->Clock(), k.jumpedTo);
    }
}

TEST_F(SimRLTServerTest, TheDayAfterFridayIsMondayWhetherFridayLoadedOrFailed)
{
    struct Case {
        const char* what;
        bool fridayExists;
    } cases[] = {{"Friday played to its end", true}, {"Friday's tick file missing", false}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        server.reset();
        host.Clear();
        DC_Contract c = Contract(index, "2701");
        if (k.fridayExists)
            host.days[{"2701", kFriday}] = Quotes(kFriday, At(2026, 12, 11, 14, 50), At(2026, 12, 11, 15, 0), 10);
        host.days[{"2701", kMonday}] = Quotes(kMonday, At(2026, 12, 14, 9, 30), At(2026, 12, 14, 9, 40), 30);
        RecordingListener listener;
        CContractStore* store = Listen(c, listener);
        StartAt(At(2026, 12, 11, 14, 55), 10);
        for (int i = 0; i < 40 && store->QuoteCopy().Quote.TradingDay != kMonday; ++i)
            Passes(1);
        EXPECT_EQ(store->QuoteCopy().Quote.TradingDay, kMonday) << "Monday's quotes were not played";
        std::vector<int> asked = host.fileAsks;
        asked.insert(asked.end(), host.cacheDays.begin(), host.cacheDays.end());
        EXPECT_EQ(asked, (std::vector<int>{kFriday, kMonday})) << "a weekend day was asked for";
    }
}

TEST_F(SimRLTServerTest, SubscriptionsDuringTheReplay)
{
    DC_Contract a = Contract(cu, "2701");
    DC_Contract b = Contract(cu, "2702");
    host.days[{"2701", kFriday}] = Quotes(kFriday, At(2026, 12, 11, 9, 0), At(2026, 12, 11, 10, 0));
    host.days[{"2702", kFriday}] = Quotes(kFriday, At(2026, 12, 11, 9, 0), At(2026, 12, 11, 10, 0));
    RecordingListener listener;
    Listen(a, listener);
    StartAt(At(2026, 12, 11, 9, 30), 5);
    Passes(2);

    // A contract that joins gets its buffer at once and loads the clock's day.
    server->Subscribe(&b);
    server->Subscribe(&b);
    EXPECT_EQ(server->BufferCount(), 2u);
    host.Store(b)->AddListener(&listener);
    host.laterOnce = true;  // the file is still downloading on the first ask
    const std::size_t before = listener.QuoteCount();
    Passes(1);
    EXPECT_EQ(host.fileAsks, (std::vector<int>{kFriday, kFriday, kFriday}));
    EXPECT_EQ(listener.QuoteCount(), before + 2);

    server->Unsubscribe(&b);
    EXPECT_EQ(server->BufferCount(), 1u);
    Passes(1);
    EXPECT_EQ(listener.QuoteCount(), before + 3);
}

// Every day asked for is read and parsed at once and waits whole until the
// loader takes it: the loader asks for a few at a time, not for every
// contract's day together, and still loads them all.
TEST_F(SimRLTServerTest, TheLoaderAsksForAFewDaysAtATime)
{
    host.eachLaterOnce = true;
    RecordingListener listener;
    const char* months[] = {"2701", "2702", "2703", "2704", "2705", "2706"};
    for (const char* month : months) {
        host.days[{month, kFriday}] = Quotes(kFriday, At(2026, 12, 11, 9, 0), At(2026, 12, 11, 10, 0));
        Listen(Contract(cu, month), listener);
    }
    StartAt(At(2026, 12, 11, 9, 30), 5);
    EXPECT_EQ(server->LoadRequestedDays(), std::size(months));
    EXPECT_LE(host.mostFetching, CSimRLTServer::kLoadsAtOnce);
    EXPECT_TRUE(host.fetching.empty());
    server->ClockPass();
    EXPECT_FALSE(server->IsBusy()) << "every contract's day is loaded";
}

TEST_F(SimRLTServerTest, QuotesWhileLiveAdvanceButAreNotApplied)
{
    DC_Contract c = Contract(cu, "2701");
    host.days[{"2701", kFriday}] = Quotes(kFriday, At(2026, 12, 11, 9, 0), At(2026, 12, 11, 10, 0));
    RecordingListener listener;
    CContractStore* store = Listen(c, listener);
    StartAt(At(2026, 12, 11, 9, 30), 5);
    host.simulated = false;
    Passes(3);
    EXPECT_EQ(listener.QuoteCount(), 0u);
    host.simulated = true;
    Passes(1);
    EXPECT_EQ(listener.QuoteCount(), 1u);
    EXPECT_EQ(store->QuoteCopy().Quote.UpdateTime, server->Clock()) << "released quotes are not applied late";
}

// Catching up with today plays today's quotes up to the end whole: the
// server's answer holds what it had when asked, so once they run out the
// clock waits, the day is asked for again once the server's clock is surely
// past the end, and what came since up to the end is played too (nothing
// after it). An answer asked for well after the end is whole already.
TEST_F(SimRLTServerTest, CatchingUpWithTodayPlaysItWholeUpToTheEnd)
{
    struct Case {
        const char* name;
        std::int64_t end;
        bool asksAgain;
    };
    const Case cases[] = {
        {"played from the present", At(2026, 12, 14, 10, 0), true},
        {"a range that ended long before", At(2026, 12, 14, 9, 58), false},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        host.Clear();
        now = At(2026, 12, 14, 10, 0);
        DC_Contract c = Contract(cu, "2701");
        host.days[{"2701", kFriday}] = Quotes(kFriday, At(2026, 12, 11, 14, 50), At(2026, 12, 11, 15, 0), 10);
        // What the server has when asked: its last push before the end not yet made.
        host.days[{"2701", kMonday}] = Quotes(kMonday, At(2026, 12, 14, 9, 50), At(2026, 12, 14, 9, 59, 58), 2);
        RecordingListener listener;
        Listen(c, listener);
        StartAt(At(2026, 12, 11, 14, 55), 10, test.end);
        for (int i = 0; i < 40 && !server->IsFinished() &&
                        host.Store(c)->QuoteCopy().Quote.UpdateTime < At(2026, 12, 14, 9, 59, 58);
             ++i)
            Passes(1);
        // The trades the server makes after the answer, some after the end.
        host.days[{"2701", kMonday}] = Quotes(kMonday, At(2026, 12, 14, 9, 50), At(2026, 12, 14, 10, 0, 10), 2);
        for (int i = 0; i < 5; ++i)
            Passes(1);
        if (test.asksAgain) {
            EXPECT_FALSE(server->IsFinished()) << "ended before the server's clock was past the end";
            now += CReplayBuffer::kAnswerSlackSeconds;
        }
        for (int i = 0; i < 40 && !server->IsFinished(); ++i)
            Passes(1);
        EXPECT_TRUE(server->IsFinished());
        EXPECT_EQ(server->Clock(), test.end);
        const std::vector<std::int64_t> expectedSinces =
            test.asksAgain ? std::vector<std::int64_t>{0, test.end + CReplayBuffer::kAnswerSlackSeconds}
                           : std::vector<std::int64_t>{0};
        EXPECT_EQ(host.answeredSinces, expectedSinces);
        const DC_Quote last = host.Store(c)->QuoteCopy().Quote;
        const std::int64_t lastPlayed = test.asksAgain ? test.end : At(2026, 12, 14, 9, 58);
        EXPECT_EQ(last.UpdateTime, lastPlayed);
        EXPECT_EQ(last.Volume, static_cast<int>((lastPlayed - At(2026, 12, 14, 9, 50)) / 2 + 1)) << "each trade once";
        server.reset();
        host.Clear();
    }
}

// After the close the server's answer of the day holds only its last quote:
// a replay of today reads the day's tick file, and only when that is
// missing or damaged plays the answer.
TEST_F(SimRLTServerTest, ATodayThatClosedIsPlayedFromItsTickFile)
{
    struct Case {
        const char* name;
        const char* file;  // "whole", "missing", "empty", "late"
        std::int64_t now;
        bool playsTheFile;
    };
    const Case cases[] = {
        {"after the close", "whole", At(2026, 12, 14, 15, 30), true},
        {"before the night opens", "whole", At(2026, 12, 14, 20, 10), true},
        {"a file still downloading", "late", At(2026, 12, 14, 15, 30), true},
        {"a missing file", "missing", At(2026, 12, 14, 15, 30), false},
        {"a damaged file", "empty", At(2026, 12, 14, 15, 30), false},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        host.Clear();
        host.cacheAsks = 0;
        now = test.now;
        DC_Contract c = Contract(cu, "2701");
        const std::vector<DC_Quote> day = Quotes(kMonday, At(2026, 12, 14, 9, 0), At(2026, 12, 14, 15, 0), 60);
        if (std::string(test.file) != "missing")
            host.days[{"2701", kMonday}] = std::string(test.file) == "empty" ? std::vector<DC_Quote>{} : day;
        host.laterOnce = std::string(test.file) == "late";
        host.answers[{"2701", kMonday}] = {day.back()};
        RecordingListener listener;
        listener.early = true;  // hears every quote, not one per pass
        Listen(c, listener);
        // Ended a minute ago: the answer is whole up to the end.
        StartAt(At(2026, 12, 14, 9, 0), 10, now - 60);
        for (int i = 0; i < 400 && !server->IsFinished(); ++i)
            Passes(1);
        EXPECT_TRUE(server->IsFinished());
        const DC_Quote last = host.Store(c)->QuoteCopy().Quote;
        EXPECT_EQ(last.Volume, day.back().Volume);
        if (test.playsTheFile) {
            EXPECT_EQ(listener.QuoteCount(), day.size()) << "every trade of the day, once";
            EXPECT_EQ(host.cacheAsks.load(), 0) << "the answer was asked for";
        } else {
            EXPECT_EQ(host.cacheDays, std::vector<int>{kMonday}) << "the answer was not played";
        }
        server.reset();
        host.Clear();
    }
}

// A machine whose clock is a day behind the market's: a contract that joins
// a running replay of the market's today loads and plays that day, as one
// listened to at the start does.
TEST_F(SimRLTServerTest, AContractJoiningAReplayOfTodayTakesTodayFromTheMarketsClock)
{
    now = At(2026, 12, 11, 10, 0);  // the machine: Friday
    host.serverAhead = At(2026, 12, 14, 10, 0) - now;
    DC_Contract c = Contract(cu, "2701");
    host.days[{"2701", kMonday}] = Quotes(kMonday, At(2026, 12, 14, 9, 0), At(2026, 12, 14, 9, 59), 60);
    StartAt(At(2026, 12, 14, 9, 30), 10, At(2026, 12, 14, 9, 40));
    RecordingListener listener;
    host.Store(c)->AddListener(&listener);
    server->Subscribe(&c);
    for (int i = 0; i < 400 && !server->IsFinished(); ++i)
        Passes(1);
    EXPECT_TRUE(server->IsFinished());
    const DC_Quote last = host.Store(c)->QuoteCopy().Quote;
    EXPECT_EQ(last.UpdateTime, At(2026, 12, 14, 9, 40)) << "the market's today was not played";
    EXPECT_EQ(host.cacheDays, std::vector<int>{kMonday});
}

TEST_F(SimRLTServerTest, NoContractsIsNotTheEnd)
{
    StartAt(At(2026, 12, 11, 9, 30), 5);
    EXPECT_FALSE(server->IsBusy());
    EXPECT_EQ(server->Position(), 100);
    Passes(5);
    EXPECT_FALSE(server->IsFinished());
    EXPECT_GT(server->Clock(), At(2026, 12, 11, 9, 30));
}

TEST_F(SimRLTServerTest, ThreadsRunAndStopWithinTheirBound)
{
    ResetLocalTimeSource();
    DC_Contract c = Contract(cu, "2701");
    host.days[{"2701", kFriday}] = Quotes(kFriday, At(2026, 12, 11, 9, 0), At(2026, 12, 11, 10, 0));
    RecordingListener listener;
    Listen(c, listener);
    server = std::make_unique<CSimRLTServer>(&host, true);
    server->Start(5, At(2026, 12, 11, 9, 30), 0);
    EXPECT_TRUE(WaitUntil([&] { return listener.QuoteCount() >= 3; }, 60000)) << listener.QuoteCount() << " quotes";
    const DWORD begin = GetTickCount();
    server->Stop();
    EXPECT_LT(GetTickCount() - begin, CSimRLTServer::kStopWaitMs);
    EXPECT_FALSE(server->IsRunning());
    EXPECT_TRUE(host.live.load()) << "the centre is live again";
    EXPECT_EQ(server->BufferCount(), 0u);
}

}  // namespace

// A chart opened in a replay gets history that ends before the minute of the
// clock as the history task read it, and the replayed quotes from there on.
// Each trade counts once whichever of the replay's steps the clock was read
// between: the bars equal the fold of the day's quotes up to the last one
// released, minute by minute.
TEST_F(SimRLTServerTest, AChartOpenedInAReplayCountsEachTradeOnceWhenTheHistoryReadsTheClock)
{
    const std::vector<DC_Quote> day = Quotes(kFriday, At(2026, 12, 11, 13, 30), At(2026, 12, 11, 14, 30));
    const std::int64_t start = At(2026, 12, 11, 13, 35, 50);
    constexpr int kFastest = CSimRLTServer::kSpeedCount - 1;  // over a minute a pass
    auto minuteOf = [](std::int64_t t) { return t / 60 * 60; };
    // The day's minutes, from quotes up to last (and before the cut, when given).
    auto fold = [&](std::int64_t last, std::int64_t cut) {
        std::map<std::int64_t, int> minutes;
        for (const DC_Quote& q : day)
            if (q.UpdateTime <= last && (cut == 0 || q.UpdateTime < cut))
                ++minutes[minuteOf(q.UpdateTime)];
        return minutes;
    };
    const DC_Contract a = Contract(cu, "2701");
    const DC_Contract b = Contract(cu, "2702");
    host.days[{"2701", kFriday}] = day;
    host.days[{"2702", kFriday}] = day;
    // The chart asks for its bars: the series holds none until its history comes.
    auto chart = [&](const DC_Contract& c) -> CBarSeries& {
        CContractStore* store = host.Store(c);
        const std::string key = CBarSeries::MakeKey(PERIOD_MINUTE, 1, 1);
        store->AddSeries(key, MakeStoreSeries(*store, PERIOD_MINUTE, 1, 1));
        return static_cast<CBarSeries&>(*store->FindSeries(key));
    };
    // The history task's answer, cut at the clock's minute, as the centre hands it over.
    auto deliver = [&](const DC_Contract& c, CBarSeries& series, std::int64_t clock) {
        const std::int64_t cut = minuteOf(clock);
        std::vector<DC_KData> bars;
        for (auto [minute, volume] : fold(cut, cut)) {
            DC_KData bar;
            bar.Time = minute;
            bar.Open = bar.High = bar.Low = bar.Close = 100;
            bar.Volume = volume;
            bar.TradingDay = kFriday;
            bars.push_back(bar);
        }
        CContractStore* store = host.Store(c);
        CScopeLock lock(store->DataLock());
        ASSERT_TRUE(series.MergeHistory(PERIOD_MINUTE, 1, 1, bars.data(), static_cast<int>(bars.size())));
        store->FeedRowsLocked(series, cut);
    };
    auto expectFold = [&](const DC_Contract& c, CBarSeries& series) {
        const std::int64_t last = host.Store(c)->QuoteCopy().Quote.UpdateTime;
        ASSERT_GT(last, minuteOf(start) + 120) << "the replay released too little";
        std::map<std::int64_t, int> held;
        for (const DC_KData& bar : series.Bars())
            held[bar.Time] = bar.Volume;
        EXPECT_EQ(held, fold(last, 0));
    };

    {
        SCOPED_TRACE("the history reads the clock a pass moved into a new minute before the pass released up to it");
        RecordingListener listener;
        Listen(a, listener);
        CBarSeries& series = chart(a);
        bool delivered = false;
        host.onClock = [&](std::int64_t clock) {
            if (!delivered && minuteOf(clock) > minuteOf(start)) {
                delivered = true;
                deliver(a, series, clock);
            }
        };
        StartAt(start, kFastest);
        Passes(3);
        host.onClock = nullptr;
        ASSERT_TRUE(delivered);
        expectFold(a, series);
    }
    server.reset();
    host.Clear();
    host.days[{"2701", kFriday}] = day;
    host.days[{"2702", kFriday}] = day;
    {
        SCOPED_TRACE("a pass that found nothing loading moves the clock on after a contract joined, then the "
                     "history reads it before the contract's day is loaded");
        RecordingListener listener;
        Listen(a, listener);
        StartAt(start, kFastest);
        Passes(1);
        CBarSeries& series = chart(b);
        bool join = true;
        SetLocalTimeSource([&] {
            if (join) {
                join = false;  // the time of the pass that is moving the clock
                server->Subscribe(&b);
            }
            return now;
        });
        server->ClockPass();
        ASSERT_FALSE(join);
        deliver(b, series, host.replayClock.load());
        Passes(3);
        expectFold(b, series);
    }
}
