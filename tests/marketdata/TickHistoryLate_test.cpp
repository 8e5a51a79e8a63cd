// A tick list loaded again after a lost quote link, when the quote server's
// answer with the day's quotes comes later than a request lives: the trades
// of the outage must still reach the list, not an empty answer.
#include "marketdata/HisDataTask.h"

#include <chrono>
#include <condition_variable>

#include <gtest/gtest.h>

#include "tests/common/TestProgramDir.h"
#include "tests/marketdata/HistoryFixtures.h"
#include "tests/marketdata/SessionFixtures.h"

namespace {

// Records what the task hands to the stores (tick lists) and to by-date
// listeners; the rest is of no concern here.
class TickListHost : public IHisTaskHost {
public:
    bool IsStopping() override { return false; }
    std::int64_t ServerTime() override { return now; }
    bool ReadSnapshot(const DC_Contract&, DC_Quote*) override { return false; }
    void DeliverHistory(const DC_HistoryResult&) override {}
    void RefillHistory(const DC_HistoryResult&) override {}
    void DeliverTickHistory(bool error, const std::vector<DC_Quote>& quotes, const std::string& key) override
    {
        Record([&] { lists.push_back({error, quotes.size(), key}); });
    }
    void DeliverHistoryBars(IDataCenterNotify*, const DC_Contract*, int, const DC_KData*, int, bool) override
    {
        Record([&] { ++byDateAnswers; });
    }
    void AddListener(IDataCenterNotify*) override {}
    void RemoveListener(IDataCenterNotify*) override {}
    void ReportNetworkStartFailure() override {}

    template <class Pred>
    bool WaitFor(Pred pred)
    {
        std::unique_lock<std::mutex> l(lock);
        return changed.wait_for(l, std::chrono::seconds(20), pred);
    }

    struct TickList {
        bool error;
        std::size_t count;
        std::string key;
    };
    std::mutex lock;
    std::condition_variable changed;
    std::vector<TickList> lists;
    int byDateAnswers = 0;
    std::int64_t now = 0;

private:
    template <class Fn>
    void Record(Fn fn)
    {
        std::lock_guard<std::mutex> guard(lock);
        fn();
        changed.notify_all();
    }
};

// The parameter: the list is reloaded after an outage (true) or loaded the
// first time (false); both wait out a late day answer.
class TickHistoryLateTest : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override
    {
        const std::int64_t now = At(2018, 9, 3, 10, 0);
        SetLocalTimeSource([now] { return now; });
        host.now = now;
        dataHost.now = now;
        auto files = std::make_unique<FakeObjectStore>();
        files->objects["dig/SHFE/cu/SHFE_cu_09.day"] = GzipText("20180831,10,12,9,11,500,100\n");
        data = std::make_unique<CHisDataCenter>(&dataHost, std::move(files));
        task = std::make_unique<CHisDataTask>();
        task->Attach(&host, data.get());
        ASSERT_TRUE(task->Start());
    }
    void TearDown() override
    {
        task->Stop();
        task.reset();
        data.reset();
        ResetLocalTimeSource();
    }

    // Every request queued before this one has had its turn in the worker
    // since the clock last moved: a by-date request behind them is answered
    // (from the day file) in the same pass or a later one.
    void LetTheWorkerPass()
    {
        int before = 0;
        {
            std::lock_guard<std::mutex> guard(host.lock);
            before = host.byDateAnswers;
        }
        auto* listener = reinterpret_cast<IDataCenterNotify*>(0x1234);
        task->RequestBarsByDate(listener, &contract, 20180831, 2, 5, 1);
        ASSERT_TRUE(host.WaitFor([&] { return host.byDateAnswers > before; }));
    }

    void AnswerDayQuotes(const std::vector<std::pair<std::int64_t, int>>& ticks)
    {
        std::string text;
        for (auto [t, volume] : ticks) {
            std::string line = "20180903|SHFE|cu|09|" + std::to_string(t) + "||11|11||11|11|||||" +
                               std::to_string(volume);
            for (int i = 16; i < 40; ++i)
                line += "|";
            text += line + "\n";
        }
        std::vector<QuoteLineRec> lines;
        const int count = SplitQuoteLines(text.data(), lines);
        data->ApplyDayLines(lines.data(), count, "SHFE cu 1809");
    }

    TestProgramDir dir;
    TestMarket market;
    DC_Contract contract = market.Contract(market.cu, "1809");
    FakeHisDataHost dataHost;
    TickListHost host;
    std::unique_ptr<CHisDataCenter> data;
    std::unique_ptr<CHisDataTask> task;
};

}  // namespace

TEST_P(TickHistoryLateTest, TickListGetsTheDayQuotesThatCameAfterItsFirstTryRanOut)
{
    TickShift ticks;
    data->RequestDayQuotes(contract);  // as the reload after the outage asks for them anew
    task->QueueTicks(contract, GetParam());
    LetTheWorkerPass();  // the worker took the request up: its life runs from here
    ticks.Advance(CHisDataCenter::kDayQuotesWaitMs);  // "DRMX time-out", a new ask
    ticks.Advance(CHisDataTask::kRequestLifetimeMs + 1);
    LetTheWorkerPass();
    {
        std::lock_guard<std::mutex> guard(host.lock);
        EXPECT_TRUE(host.lists.empty()) << "the tick list was marked loaded without the outage's trades";
    }
    AnswerDayQuotes({{At(2018, 9, 3, 9, 0, 10), 10}, {At(2018, 9, 3, 9, 0, 40), 15}, {At(2018, 9, 3, 9, 1, 5), 18}});
    ASSERT_TRUE(host.WaitFor([&] { return !host.lists.empty(); }));
    EXPECT_FALSE(host.lists[0].error);
    EXPECT_EQ(host.lists[0].count, 3u);
    EXPECT_EQ(host.lists[0].key, "SHFE cu 1809");
}

TEST_P(TickHistoryLateTest, TickListWhoseDayQuotesNeverComeEndsAfterItsTriesWithTheListKept)
{
    // Each try lives from when the worker takes it up: the clock moves on
    // until the reload gives up, which takes one lifetime per try at least.
    TickShift ticks;
    data->RequestDayQuotes(contract);
    task->QueueTicks(contract, GetParam());
    int lifetimes = 0;
    for (; lifetimes < 4 * CHisDataTask::kRefillTries; ++lifetimes) {
        ticks.Advance(CHisDataTask::kRequestLifetimeMs + 1);
        LetTheWorkerPass();
        std::lock_guard<std::mutex> guard(host.lock);
        if (!host.lists.empty())
            break;
    }
    ASSERT_EQ(host.lists.size(), 1u);
    EXPECT_TRUE(host.lists[0].error);  // the store keeps the rows it holds
    EXPECT_EQ(host.lists[0].key, "SHFE cu 1809");
    EXPECT_GE(lifetimes + 1, CHisDataTask::kRefillTries);
    LetTheWorkerPass();
    std::lock_guard<std::mutex> guard(host.lock);
    EXPECT_EQ(host.lists.size(), 1u) << "a reload that gave up was asked for again";
}

INSTANTIATE_TEST_SUITE_P(FirstLoadAndReload, TickHistoryLateTest, ::testing::Bool());
