// Quotes are dispatched into real contract stores while chart clients request
// and reset and quote clients subscribe and unsubscribe on other threads. The
// dispatch holds a store's listener lock while it calls a client, and the
// client takes its own lock inside; a client that held its own lock while
// calling into the centre (and so into that listener lock) would deadlock
// here within a few rounds.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

#include "common/HisDataClient.h"
#include "common/QuoteDataClient.h"
#include "tests/marketdata/QuoteFixtures.h"
#include "tests/marketdata/StoreCentre.h"
#include "tests/marketdata/StoreFakes.h"

namespace {

ITickvault* g_centre = nullptr;

class CountingSink : public IHisDataNotify {
public:
    void OnHistory(const DC_Contract*, bool, const DC_KData*, int) override { ++nudges; }
    void OnReset(int, std::int64_t) override {}
    std::atomic<int> nudges{0};
};

class QuoteOwner : public CQuoteDataClient {
public:
    ~QuoteOwner() override { UnsubscribeAll(); }
    int OnQuote(int, const DC_ContractQuote*) override
    {
        ++quotes;
        return 0;
    }
    std::atomic<int> quotes{0};
};

}  // namespace

extern "C" ITickvault* GetTickvault()
{
    static StubTickvault refusing;
    return g_centre ? g_centre : &refusing;
}

TEST(ListenerLockOrderTest, DispatchWhileClientsRequestAndLeave)
{
    RecordingRouter router;
    FakeMapHost host;
    CContractStoreMap map(&router, &host, false);
    StoreCentre centre(map);
    g_centre = &centre;
    QuoteMarket market;
    DC_Contract contract = market.Contract("1901");
    ASSERT_NE(map.FindOrCreate(&contract), nullptr);

    // The workers run for a while; a deadlock shows as progress that stops.
    std::atomic<bool> stop{false};
    std::atomic<long> progress{0};
    std::atomic<int> finished{0};
    CountingSink sink;
    std::vector<std::thread> threads;
    threads.emplace_back([&] {
        LineValues v;
        v.time = At(2018, 12, 3, 10, 0, 0);
        v.last = 50000;
        while (!stop) {
            ++v.volume;
            ++v.time;
            FieldSet line(QuoteText(v));
            map.ApplyQuoteFields("SHFE cu 1901", line.fields);
        }
        ++finished;
    });
    for (int t = 0; t < 2; ++t) {
        threads.emplace_back([&] {
            CHisDataClient chart;
            for (int i = 0; !stop; ++i) {
                chart.RequestByCount(&contract, 100, &sink, 5, 1);
                if (i % 3 == 0)
                    chart.Reset();
                ++progress;
            }
            ++finished;
        });
        threads.emplace_back([&] {
            for (int i = 0; !stop; ++i) {
                QuoteOwner owner;
                owner.Subscribe(&contract);
                if (i % 2)
                    owner.Unsubscribe(&contract);
                ++progress;
            }
            ++finished;
        });
    }

    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    long seen = -1;
    auto stalledSince = std::chrono::steady_clock::now();
    while (finished < static_cast<int>(threads.size())) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        if (std::chrono::steady_clock::now() > end)
            stop = true;
        if (progress != seen) {
            seen = progress;
            stalledSince = std::chrono::steady_clock::now();
        } else if (std::chrono::steady_clock::now() - stalledSince > std::chrono::seconds(10)) {
            std::fprintf(stderr, "listener lock order: the clients deadlocked with the dispatch\n");
            std::abort();
        }
    }
    for (std::thread& t : threads)
        t.join();
    g_centre = nullptr;
    EXPECT_GT(sink.nudges.load(), 0) << "the charts did receive quotes";
}
