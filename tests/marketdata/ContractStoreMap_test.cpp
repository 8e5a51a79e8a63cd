/*
 * Tests CContractStoreMap: one store per contract key even when threads race, lookup as the index
 * grows, and the return codes of its subscribe and trace calls. They also cover delivering a group
 * of quote lines to stores by key, releasing unsubscribed contracts after a grace period,
 * resubscribing and collecting listened contracts, and keeping a server clock offset with retries
 * and jump detection. The fixture replaces the tick count with an atomic that the tests set, so
 * grace periods and pauses move only when a test advances m_now. The fakes record router calls as
 * "+month" and "-month" strings, and the host counts time fetches and holds the offset. The last
 * tests run the map's own housekeeping thread and check Shutdown, including a case where that
 * thread is stuck inside a time fetch.
 */
#include "marketdata/ContractStoreMap.h"

#include <condition_variable>
#include <future>
#include <mutex>

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <thread>
#include <vector>

#include "common/ContractKey.h"
#include "platform/base/Clock.h"
#include "tests/marketdata/LoopbackPeer.h"
#include "tests/marketdata/QuoteFixtures.h"
#include "tests/marketdata/StoreFakes.h"

namespace {

class ContractStoreMapTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Grace periods, retry pauses and clock passes read this atomic instead of the system tick
        // count, so time moves only when a test assigns m_now; TearDown restores the default
        // source so that later tests see real ticks again.
        SetTickCountSource([this] { return m_now.load(); });
    }
    void TearDown() override { ResetTickCountSource(); }

    std::atomic<DWORD> m_now{1000};
    QuoteMarket m_market;
    RecordingRouter m_router;
    FakeMapHost m_host;
    // Passed false here, while the thread tests below use the two-argument form and rely on
    // housekeeping that runs by itself; these tests call ReleaseIdle and RefreshServerClock
    // directly.
    CContractStoreMap m_map{&m_router, &m_host, false};
    RecordingListener m_listener;
};

TEST_F(ContractStoreMapTest, OneStorePerKeyEvenWhenThreadsRace)
{
    DC_Contract contract = m_market.Contract("1901");
    std::vector<CContractStore*> seen(8);
    std::vector<std::thread> threads;
    // All eight threads ask for the same key at once; collapsing their pointers into a set must
    // leave exactly one, so the race never creates a second store.
    for (int i = 0; i < 8; ++i)
        threads.emplace_back([&, i] { seen[i] = m_map.FindOrCreate(&contract); });
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(std::set<CContractStore*>(seen.begin(), seen.end()).size(), 1u);
    EXPECT_EQ(seen[0]->Key(), "SHFE cu 1901");
    EXPECT_EQ(m_map.Find("SHFE cu 1901"), seen[0]);

    // A default contract has no key, so neither it nor a null pointer yields a store.
    DC_Contract empty;
    EXPECT_EQ(m_map.FindOrCreate(&empty), nullptr);
    EXPECT_EQ(m_map.FindOrCreate(nullptr), nullptr);
}

// Keys of 5 to 17 bytes, enough stores for the index to grow several times.
TEST_F(ContractStoreMapTest, EveryStoreIsFoundByItsKeyAsTheMapGrows)
{
    QuoteMarket shortCodes("A", "b");
    std::vector<DC_Contract> contracts;
    for (int i = 0; i < 300; ++i) {
        // i * 37 stays below 11100 here, so months have one to five digits; the
        // one-to-three-character prefixes for the short codes repeat across i, so several entries
        // share one store, which the per-entry checks below still accept.
        std::string month = std::to_string(i * 37 % 1000000000);
        contracts.push_back(m_market.Contract(month.c_str()));
        contracts.push_back(shortCodes.Contract(month.substr(0, 1 + i % 3).c_str()));
    }
    std::vector<CContractStore*> stores;
    for (DC_Contract& c : contracts)
        stores.push_back(m_map.FindOrCreate(&c));
    for (std::size_t i = 0; i < contracts.size(); ++i) {
        ASSERT_NE(stores[i], nullptr);
        EXPECT_EQ(m_map.Find(GetContractKey(contracts[i])), stores[i]) << contracts[i].Key;
        EXPECT_EQ(m_map.FindOrCreate(&contracts[i]), stores[i]);
    }
    EXPECT_EQ(m_map.Find("SHFE cu 999999999"), nullptr);
    EXPECT_EQ(m_map.Find(""), nullptr);

    // After Shutdown the index is emptied, so a key that existed before is no longer found.
    m_map.Shutdown();
    EXPECT_EQ(m_map.Find("SHFE cu 0"), nullptr);
}

TEST_F(ContractStoreMapTest, StoreSideOfTheCentreOperations)
{
    DC_Contract contract = m_market.Contract("1901");
    DC_ContractQuote out;
    // Subscribing without an output quote is refused with -1; with one it returns 1 and fills in
    // the contract, while unsubscribing needs no output and returns 0.
    EXPECT_EQ(m_map.SubscribeQuote(&m_listener, &contract, nullptr, 1), -1);
    EXPECT_EQ(m_map.SubscribeQuote(&m_listener, &contract, &out, 1), 1);
    EXPECT_STREQ(out.Contract.Month, "1901");
    EXPECT_EQ(m_map.SubscribeQuote(&m_listener, &contract, nullptr, 0), 0);
    DC_Contract empty;
    EXPECT_EQ(m_map.SubscribeQuote(nullptr, &empty, &out, 1), -1);
    // GetTraces fails with -1 both for a keyless contract and for a valid contract that has no
    // store yet.
    EXPECT_EQ(m_map.GetTraces(nullptr, nullptr, &empty), -1);
    DC_Contract other = m_market.Contract("1905");
    EXPECT_EQ(m_map.GetTraces(nullptr, nullptr, &other), -1) << "no store, no tick list";

    // Every field pointer is null and the key has no store; the call only has to return.
    char* fields[40] = {};
    m_map.ApplyQuoteFields("SHFE cu 1999", fields);  // no store: dropped without harm
}

// A group of lines reaches the stores of its keys in its order, past the
// number of stores looked up at once; empty and unknown keys are skipped.
TEST_F(ContractStoreMapTest, AGroupOfLinesIsAppliedLineByLineToItsStores)
{
    std::vector<DC_Contract> contracts = {m_market.Contract("1901"), m_market.Contract("1902")};
    std::vector<RecordingListener> listeners(2);
    for (int i = 0; i < 2; ++i) {
        DC_ContractQuote out;
        m_map.SubscribeQuote(&listeners[i], &contracts[i], &out, 1);
    }
    std::vector<std::string> keys;
    std::string text;
    for (int i = 0; i < 150; ++i) {
        LineValues v;
        v.month = i % 2 ? "1902" : "1901";
        v.time = At(2018, 12, 3, 10, 0, 0) + i;
        v.last = 100 + i;
        v.volume = i + 1;
        text += QuoteText(v) + "\n";
        // An empty key falls on every line with i % 50 == 7 and an unknown key on every line with
        // i % 50 == 9; both offsets are odd, so only the 1902 lines lose entries (i = 7, 9, 57,
        // 59, 107, 109). That leaves 69 of its 75 lines, while 1901 keeps all 75.
        keys.push_back(i % 50 == 7 ? "" : i % 50 == 9 ? "SHFE cu 1999" : "SHFE cu " + v.month);
    }
    std::vector<QuoteLineText> lines(150);
    CQuoteLineScanner scanner(text.data());
    // The scanner must split the joined text back into exactly 150 lines, or keys[i] would not
    // line up with lines[i].
    ASSERT_EQ(scanner.Next(lines.data(), 150), 150);
    m_map.ApplyQuoteGroup(keys.data(), lines.data(), static_cast<int>(lines.size()));

    for (int store = 0; store < 2; ++store) {
        std::vector<float> seen;
        for (const DC_ContractQuote& q : listeners[store].quotes)
            seen.push_back(q.Quote.LastPrice);
        std::vector<float> want;
        for (int i = store; i < 150; i += 2) {
            if (i % 50 != 7 && i % 50 != 9)
                want.push_back(100.0f + i);
        }
        // Each price is 100 + i, so any reordering or wrong omission shows up in this comparison.
        EXPECT_EQ(seen, want) << "store " << store;
    }
}

TEST_F(ContractStoreMapTest, IdleContractsAreReleasedAfterTheGracePeriod)
{
    DC_Contract contract = m_market.Contract("1901");
    DC_ContractQuote out;
    m_map.SubscribeQuote(&m_listener, &contract, &out, 1);
    // Clearing removes the initial +1901, so the later expectations see only releases and
    // resubscriptions.
    m_router.Clear();

    m_now = 10000;
    m_map.SubscribeQuote(&m_listener, &contract, nullptr, 0);
    // Exactly 60000 ms after the unsubscription is not yet past the grace period.
    m_now = 10000 + 60000;
    m_map.ReleaseIdle();
    EXPECT_TRUE(m_router.Calls().empty()) << "still inside the grace period";

    // A listener that comes back keeps the subscription for another hour.
    m_map.SubscribeQuote(&m_listener, &contract, &out, 1);
    m_map.SubscribeQuote(&m_listener, &contract, nullptr, 0);
    // Counted from the second unsubscription at 70000, 60001 ms have now passed, so the store is
    // released and the server receives -1901.
    m_now = 70000 + 60001;
    m_map.ReleaseIdle();
    EXPECT_EQ(m_router.Calls(), std::vector<std::string>{"-1901"});
    CContractStore* store = m_map.Find("SHFE cu 1901");
    EXPECT_FALSE(store->Subscribed);

    // The next subscription goes to the server again; in replay the grace is 3 s.
    m_map.SubscribeQuote(&m_listener, &contract, &out, 1);
    m_map.SubscribeQuote(&m_listener, &contract, nullptr, 0);
    // In simulated mode the grace is shorter, so 3001 ms after this unsubscription is enough; the
    // router log was not cleared, so the earlier -1901 and the resubscription's +1901 still lead
    // the list.
    m_router.SetMode(CRLTRoter::kModeSimulated);
    m_now = m_now + 3001;
    m_map.ReleaseIdle();
    EXPECT_EQ(m_router.Calls(), (std::vector<std::string>{"-1901", "+1901", "-1901"}));
}

// A listener may look stores up from its quote callback (a chart refreshes
// its bars) while the housekeeping looks for idle stores: neither may wait for
// the other for ever.
TEST_F(ContractStoreMapTest, HousekeepingAndAListenerThatLooksUpStoresDoNotBlockEachOther)
{
    class LookingListener : public RecordingListener {
    public:
        int OnQuote(int kind, const DC_ContractQuote* quote) override
        {
            // Each quote callback looks up a second contract, so the map is entered again from
            // inside a delivery while the housekeeping thread keeps calling ReleaseIdle.
            map->FindOrCreate(&other);
            return RecordingListener::OnQuote(kind, quote);
        }
        CContractStoreMap* map = nullptr;
        DC_Contract other;
    };
    LookingListener listener;
    listener.map = &m_map;
    listener.other = m_market.Contract("1905");
    DC_Contract contract = m_market.Contract("1901");
    DC_ContractQuote out;
    m_map.SubscribeQuote(&listener, &contract, &out, 1);

    constexpr int kQuotes = 2000;
    std::atomic<bool> done{false};
    std::thread housekeeping([&] {
        while (!done)
            m_map.ReleaseIdle();
    });
    auto quotes = std::async(std::launch::async, [&] {
        for (int i = 1; i <= kQuotes; ++i) {
            LineValues v;
            v.month = "1901";
            v.time = At(2018, 12, 3, 10, 0, 0) + i;
            v.last = 100;
            v.volume = i;
            FieldSet f(QuoteText(v));
            // Each line carries a higher volume than the one before, and the count check at the
            // end expects exactly one callback per line.
            m_map.ApplyQuoteFields("SHFE cu 1901", f.fields);
        }
    });
    const bool finished = quotes.wait_for(std::chrono::seconds(60)) == std::future_status::ready;
    done = true;
    if (!finished) {
        ADD_FAILURE() << "the quotes and the housekeeping wait for each other";
        // Returning normally would destroy a still-joinable thread and block in the async future's
        // destructor, so the process ends at once after recording the failure.
        std::_Exit(1);  // the two threads can never be joined
    }
    housekeeping.join();
    EXPECT_EQ(listener.QuoteCount(), static_cast<std::size_t>(kQuotes));
}

TEST_F(ContractStoreMapTest, ResubscribeAndCollectOnlyListenedContracts)
{
    DC_Contract a = m_market.Contract("1905");
    DC_Contract b = m_market.Contract("1901");
    DC_Contract c = m_market.Contract("1903");
    DC_ContractQuote out;
    m_map.SubscribeQuote(&m_listener, &a, &out, 1);
    // b has no listener, so it is subscribed but neither resubscribed nor collected.
    m_map.SubscribeQuote(nullptr, &b, &out, 1);
    m_map.SubscribeQuote(&m_listener, &c, &out, 1);
    m_router.Clear();

    m_map.ResubscribeAll();
    EXPECT_EQ(m_router.Calls(), (std::vector<std::string>{"+1903", "+1905"})) << "key order";
    std::vector<DC_Contract> listened;
    m_map.CollectListenedContracts(&listened);
    ASSERT_EQ(listened.size(), 2u);
    EXPECT_STREQ(listened[0].Month, "1905") << "creation order";
    EXPECT_STREQ(listened[1].Month, "1903");
}

TEST_F(ContractStoreMapTest, ServerClockIsRefreshedEveryFiveMinutes)
{
    // The machine's clock runs with the tick count.
    SetLocalTimeSource([this] { return 1000000 + static_cast<LONGLONG>(m_now.load() / 1000); });
    // This first fetch fails, so the offset keeps its starting 0 and the next pass tries again.
    m_map.RefreshServerClock();
    EXPECT_EQ(m_host.fetches, 1);
    EXPECT_EQ(m_host.offset, 0) << "a failed fetch keeps the offset";
    m_now = m_now + CContractStoreMap::kPassMs;
    m_map.RefreshServerClock();
    EXPECT_EQ(m_host.fetches, 2) << "and is tried again on the next pass";

    // While it keeps failing, the pause doubles up to a minute.
    for (DWORD pause : {4000u, 8000u, 16000u, 32000u, 60000u, 60000u}) {
        SCOPED_TRACE(pause);
        const int before = m_host.fetches;
        m_now = m_now + pause - 1;
        m_map.RefreshServerClock();
        EXPECT_EQ(m_host.fetches, before);
        m_now = m_now + 1;
        m_map.RefreshServerClock();
        EXPECT_EQ(m_host.fetches, before + 1);
    }
    m_now = m_now + 60000;

    // The offset is local time minus server time, so a server 30 s behind gives 30.
    m_host.serverTime = GetLocalTime64() - 30;
    m_map.RefreshServerClock();
    EXPECT_EQ(m_host.offset, 30);
    const int afterSuccess = m_host.fetches;
    // After a success the next fetch needs more than 300000 ms: exactly 300000 fetches nothing,
    // and 300001 fetches.
    m_now = m_now + 300000;
    m_map.RefreshServerClock();
    EXPECT_EQ(m_host.fetches, afterSuccess);
    m_now = m_now + 1;
    m_map.RefreshServerClock();
    EXPECT_EQ(m_host.fetches, afterSuccess + 1);
    ResetLocalTimeSource();
}

// The machine's own clock moved other than time passed (set back or on, or
// a machine woken from sleep, whose tick count stood still meanwhile): the
// offset is taken again at the next pass, not up to five minutes later, so
// that the server time stays the service's. A second's rounding of the
// clock asks nothing.
TEST_F(ContractStoreMapTest, ServerClockIsTakenAgainWhenTheLocalClockJumps)
{
    std::atomic<std::int64_t> wall{1000000};
    SetLocalTimeSource([&] { return wall.load(); });
    // A server time of 999970 against a local time of 1000000 gives a starting offset of 30.
    m_host.serverTime = 999970;
    m_map.RefreshServerClock();
    ASSERT_EQ(m_host.offset, 30);
    struct Step {
        const char* name;
        std::int64_t wallSeconds;    // how the machine's clock moved
        DWORD tickMs;                // how the tick count moved
        std::int64_t serverSeconds;  // how the service's clock moved
        bool asked;
    };
    // Each step moves the machine's clock, the tick count and the server clock. A fetch is
    // expected only when the machine's clock moved unlike the ticks by more than a second. For
    // example, 3 s against 2 s is rounding, while -17 s or 21 s against 2 s, or 1241 s against 2
    // s, is a jump.
    const Step steps[] = {
        {"a pass", 2, 2000, 2, false},
        {"a second's rounding", 3, 2000, 2, false},
        {"the clock set back 19 s", 2 - 19, 2000, 2, true},
        {"a pass after it", 2, 2000, 2, false},
        {"the clock set on 19 s", 2 + 19, 2000, 2, true},
        {"woken after 21 minutes asleep, the clock 19 s slow", 21 * 60 - 19, 2000, 21 * 60, true},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        const int before = m_host.fetches;
        wall += step.wallSeconds;
        m_now += step.tickMs;
        m_host.serverTime += step.serverSeconds;
        m_map.RefreshServerClock();
        EXPECT_EQ(m_host.fetches - before, step.asked ? 1 : 0);
        if (step.asked) {
            // A fetch taken after a jump must leave an offset for which local time minus offset
            // equals the server's clock.
            EXPECT_EQ(wall.load() - m_host.offset, m_host.serverTime);
        }
    }

    // Set back while the service is down: asked again after each pause
    // until it answers, not forgotten once the first try failed.
    const std::int64_t server = m_host.serverTime;
    m_host.serverTime = 0;
    wall -= 17;
    m_now += 2000;
    // The fetch after this 17 s set-back fails. The retries then come after pauses of 2000 and
    // 4000 ms with one try each, and the next one, 8000 ms later, gets an answer.
    m_map.RefreshServerClock();
    const int failedTries = m_host.fetches;
    for (DWORD pause : {2000u, 4000u}) {
        wall += pause / 1000;
        m_now += pause;
        m_map.RefreshServerClock();
    }
    EXPECT_EQ(m_host.fetches, failedTries + 2);
    m_host.serverTime = server + 2 + 6;
    wall += 8;
    m_now += 8000;
    m_map.RefreshServerClock();
    EXPECT_EQ(wall.load() - m_host.offset, m_host.serverTime) << "the answer after the outage was not taken";
    ResetLocalTimeSource();
}

TEST(ContractStoreMapThreadTest, HousekeepingThreadStopsOnShutdown)
{
    RecordingRouter router;
    FakeMapHost host;
    CContractStoreMap map(&router, &host);
    QuoteMarket market;
    DC_Contract contract = market.Contract("1901");
    ASSERT_NE(map.FindOrCreate(&contract), nullptr);
    // Built with two arguments, the map runs its own housekeeping thread, which fetches the server
    // time without any call from the test.
    EXPECT_TRUE(WaitUntil([&] { return host.fetches > 0; }, 5000)) << "the first clock refresh follows the first wait";
    map.Shutdown();
    EXPECT_EQ(map.Find("SHFE cu 1901"), nullptr);
}

// A time service that does not answer until the test lets it, whatever the
// cancel flag says.
class StuckTimeHost : public FakeMapHost {
public:
    // The cancel flag is ignored, so only released ends the wait; entered and returned let the
    // test see when the housekeeping thread is inside the fetch and when it is past it.
    std::int64_t FetchServerTime(const std::atomic<bool>*) override
    {
        std::unique_lock<std::mutex> guard(lock);
        entered = true;
        changed.notify_all();
        changed.wait(guard, [this] { return released; });
        returned = true;
        changed.notify_all();
        return 1000000;
    }
    std::mutex lock;
    std::condition_variable changed;
    bool entered = false, released = false, returned = false;
};

TEST(ContractStoreMapThreadTest, ThreadThatOutlivesShutdownKeepsItsStoresAndTouchesNothingMore)
{
    RecordingRouter router;
    auto* host = new StuckTimeHost;     // both stay for the thread that may still run
    auto* map = new CContractStoreMap(&router, host);
    QuoteMarket market;
    DC_Contract contract = market.Contract("1901");
    ASSERT_NE(map->FindOrCreate(&contract), nullptr);
    {
        std::unique_lock<std::mutex> guard(host->lock);
        // Waits until the housekeeping thread is inside the fetch, so that Shutdown runs while the
        // thread cannot stop.
        ASSERT_TRUE(host->changed.wait_for(guard, std::chrono::seconds(10), [&] { return host->entered; }));
    }
    // While the thread is held in the fetch, Shutdown returns false.
    EXPECT_FALSE(map->Shutdown());
    EXPECT_NE(map->Find("SHFE cu 1901"), nullptr) << "the stores stay while the thread may use them";
    {
        std::unique_lock<std::mutex> guard(host->lock);
        host->released = true;
        host->changed.notify_all();
        ASSERT_TRUE(host->changed.wait_for(guard, std::chrono::seconds(10), [&] { return host->returned; }));
    }
    // The thread sees the stop flag: no offset is set after the stop.
    EXPECT_FALSE(WaitUntil([&] { return host->offset != 0; }, 300));
    // The late thread also sends nothing to the router.
    EXPECT_TRUE(router.Calls().empty());
}

}  // namespace
