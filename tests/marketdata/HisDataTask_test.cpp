// The history task against in-memory files and quotes: what it delivers to
// the bar series, the stores and by-date listeners, also when a request fails.
#include "marketdata/HisDataTask.h"

#include <chrono>
#include <condition_variable>
#include <thread>

#include <gtest/gtest.h>

#include "include/DC_Period.h"
#include "marketdata/ContractStore.h"
#include "marketdata/StoreSeriesLink.h"
#include "tests/common/TestProgramDir.h"
#include "tests/common/WaitUntil.h"
#include "tests/marketdata/HistoryFixtures.h"
#include "tests/marketdata/SessionFixtures.h"

namespace {

class FakeTaskHost : public IHisTaskHost {
public:
    bool IsStopping() override { return false; }
    std::int64_t ServerTime() override { return now; }
    bool ReadSnapshot(const DC_Contract& contract, DC_Quote* out) override
    {
        Record([&] { snapshotsRead.push_back(contract.Key); });
        *out = snapshot;
        return snapshot.UpdateTime != 0;
    }
    void DeliverHistory(const DC_HistoryResult& result) override { Record([&] { histories.push_back(result); }); }
    void RefillHistory(const DC_HistoryResult& result) override { Record([&] { refills.push_back(result); }); }
    void DeliverTickHistory(bool error, const std::vector<DC_Quote>& quotes, const std::string& key) override
    {
        Record([&] { ticks.push_back({error, quotes.size(), key}); });
    }
    void ReportDayMissing(const std::string& key, int baseType, int baseCount, int) override
    {
        Record([&] { daysMissing.push_back(key + " " + std::to_string(baseType) + "_" + std::to_string(baseCount)); });
    }
    void RetryOnHousekeeping(const DC_Contract& contract) override
    {
        Record([&] { retries.push_back(contract.Key); });
    }
    void DeliverHistoryBars(IDataCenterNotify* listener, const DC_Contract*, int date, const DC_KData* bars, int count,
                            bool more) override
    {
        Record([&] { byDate.push_back({listener, date, std::vector<DC_KData>(bars, bars + count), more}); });
    }
    void AddListener(IDataCenterNotify* listener) override { Record([&] { events.push_back({"add", listener}); }); }
    void RemoveListener(IDataCenterNotify* listener) override
    {
        Record([&] { events.push_back({"remove", listener}); });
    }
    void ReportNetworkStartFailure() override {}

    // Waits until pred (under the lock) holds; false only after a bound
    // that catches a hang.
    template <class Pred>
    bool WaitFor(Pred pred)
    {
        std::unique_lock<std::mutex> l(lock);
        return changed.wait_for(l, std::chrono::seconds(30), pred);
    }

    struct TickDelivery {
        bool error;
        std::size_t count;
        std::string key;
    };
    struct ByDate {
        IDataCenterNotify* listener;
        int date;
        std::vector<DC_KData> bars;
        bool more;
    };
    std::mutex lock;
    std::condition_variable changed;
    std::vector<DC_HistoryResult> histories, refills;
    std::vector<TickDelivery> ticks;
    std::vector<ByDate> byDate;
    std::vector<std::pair<std::string, IDataCenterNotify*>> events;
    std::vector<std::string> daysMissing, retries, snapshotsRead;
    std::atomic<std::int64_t> now{0};
    DC_Quote snapshot;

private:
    template <class Fn>
    void Record(Fn fn)
    {
        std::lock_guard<std::mutex> guard(lock);
        fn();
        changed.notify_all();
    }
};

std::string MinuteLines(int day, std::int64_t first, int count)
{
    std::string text;
    for (int i = 0; i < count; ++i)
        text += std::to_string(day) + "," + std::to_string(first + 60 * i) + ",10,12,9,11,5,100\n";
    return text;
}

class HisDataTaskTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const std::int64_t now = At(2018, 9, 3, 10, 0);
        SetLocalTimeSource([now] { return now; });
        host.now = now;
        dataHost.now = now;
        auto fake = std::make_unique<FakeObjectStore>();
        store = fake.get();
        store->objects["dig/SHFE/cu/201809/SHFE_cu_09.1m"] = GzipText("");
        store->objects["dig/SHFE/cu/201808/SHFE_cu_09.1m"] = GzipText(MinuteLines(20180831, At(2018, 8, 31, 14, 50), 10));
        store->objects["dig/SHFE/cu/SHFE_cu_09.day"] = GzipText("20180831,10,12,9,11,500,100\n");
        data = std::make_unique<CHisDataCenter>(&dataHost, std::move(fake));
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

    void AnswerDayQuotes(const std::vector<std::pair<std::int64_t, int>>& ticks)
    {
        std::string text;
        for (auto [t, volume] : ticks) {
            std::string line = "20180903|SHFE|cu|09|" + std::to_string(t) + "||11|11||11|11|11|11|||" +
                               std::to_string(volume);
            for (int i = 16; i < 40; ++i)
                line += "|";
            text += line + "\n";
        }
        std::vector<QuoteLineRec> lines;
        const int count = SplitQuoteLines(text.data(), lines);
        data->ApplyDayLines(lines.data(), count, "SHFE cu 1809");
    }

    // Every request queued before this one has had its turn in the worker
    // since the clock last moved: a by-date request behind them is answered
    // in the same pass or a later one.
    void LetTheWorkerPass()
    {
        std::size_t before = 0;
        {
            std::lock_guard<std::mutex> guard(host.lock);
            before = host.byDate.size();
        }
        auto* listener = reinterpret_cast<IDataCenterNotify*>(0x1234);
        task->RequestBarsByDate(listener, &contract, 20180831, 2, 5, 1);
        ASSERT_TRUE(host.WaitFor([&] { return host.byDate.size() > before; }));
    }

    // A stopped task stops the downloader too: a task started afresh gets a
    // store of its own that holds the day file.
    void AttachTheDayFileAnew()
    {
        auto files = std::make_unique<FakeObjectStore>();
        files->objects["dig/SHFE/cu/SHFE_cu_09.day"] = GzipText("20180831,10,12,9,11,500,100\n");
        data->Attach(&dataHost, std::move(files));
    }
    // A day-bar request answered from that file, not failed.
    void ExpectTheDayFilesBar()
    {
        ASSERT_TRUE(host.WaitFor([&] { return !host.histories.empty(); }));
        EXPECT_FALSE(host.histories[0].Error);
        EXPECT_EQ(host.histories[0].Bars.size(), 1u);
    }

    TestProgramDir dir;
    TestMarket market;
    DC_Contract contract = market.Contract(market.cu, "1809");
    FakeHisDataHost dataHost;
    FakeTaskHost host;
    FakeObjectStore* store = nullptr;
    std::unique_ptr<CHisDataCenter> data;
    std::unique_ptr<CHisDataTask> task;
};

// The parameter: today's tick list is reloaded after an outage (true) or
// loaded the first time (false); both wait out a late day answer.
class HisDataTaskTickListTest : public HisDataTaskTest, public ::testing::WithParamInterface<bool> {};

// Today's minutes asked for after the close by a series emptied meanwhile
// (first load) or by one reloaded after missed quotes, the current month's
// minute file read before the close; the server's answer of the day by then
// is its last quote alone (14:59:58, the day's 1000 lots).
struct ClosedToday {
    const char* name;
    bool reload;
    bool replay;            // asked in a replay of today whose clock passed the close
    bool fileTakesTheDay;   // the minute file read after the close holds the day
    const char* tickFile;   // the day's tick file: "ticks", "empty" or "none" (404)
    std::vector<std::pair<int, int>> minutes;  // today's bars expected: minute of 14:xx, volume
};

void PrintTo(const ClosedToday& c, std::ostream* out)
{
    *out << c.name;
}

class HisDataTaskClosedTodayTest : public HisDataTaskTest, public ::testing::WithParamInterface<ClosedToday> {};

// A tick-file line (40 fields) of 2018-09-03 at the time with the cumulative volume.
std::string TickFileLine(std::int64_t t, int volume)
{
    std::string line = "20180903,SHFE,cu,09," + std::to_string(t) + ",,11,11,,11,11,11,11,,," + std::to_string(volume);
    for (int i = 16; i < 40; ++i)
        line += ",";
    return line + "\n";
}

}  // namespace

TEST_F(HisDataTaskTest, MinuteRequestJoinsFileBarsAndTodaysQuotes)
{
    // The current month's file is not in the store yet: no history, not a failure.
    store->objects.erase("dig/SHFE/cu/201809/SHFE_cu_09.1m");
    task->QueueBars(contract, 3, 1, 30, 0, true);
    // Today's quotes are asked for and awaited before anything is delivered.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_TRUE(host.histories.empty());
    AnswerDayQuotes({{At(2018, 9, 3, 9, 0, 10), 10}, {At(2018, 9, 3, 9, 0, 40), 15}, {At(2018, 9, 3, 9, 1, 5), 18}});
    ASSERT_TRUE(host.WaitFor([&] { return !host.histories.empty(); }));
    const DC_HistoryResult& r = host.histories[0];
    EXPECT_FALSE(r.Error);
    EXPECT_EQ(r.Key, "SHFE cu 1809");
    EXPECT_EQ(r.BaseType, 3);
    EXPECT_EQ(r.BaseCount, 1);
    EXPECT_EQ(r.KeyTag, 1);
    ASSERT_EQ(r.Bars.size(), 12u);  // August's ten, then today's two
    EXPECT_EQ(r.Bars[9].Time, At(2018, 8, 31, 14, 59));
    EXPECT_EQ(r.Bars[10].Time, At(2018, 9, 3, 9, 0));
    EXPECT_EQ(r.Bars[10].Volume, 15);
    EXPECT_EQ(r.Bars[11].Volume, 3);
    EXPECT_TRUE(r.NoMore);  // fewer than wanted
}

TEST_F(HisDataTaskTest, DayRequestAddsTodayFromTheSnapshot)
{
    host.snapshot.UpdateTime = At(2018, 9, 3, 9, 59);
    host.snapshot.TradingDay = 20180903;
    host.snapshot.Open = host.snapshot.High = 12;
    host.snapshot.Low = 10;
    host.snapshot.LastPrice = 11;
    host.snapshot.Volume = 77;
    task->QueueBars(contract, 5, 1, 2, 0, false);
    ASSERT_TRUE(host.WaitFor([&] { return !host.histories.empty(); }));
    const DC_HistoryResult& r = host.histories[0];
    ASSERT_EQ(r.Bars.size(), 2u);
    EXPECT_EQ(r.Bars[0].TradingDay, 20180831);
    EXPECT_EQ(r.Bars[1].TradingDay, 20180903);
    EXPECT_EQ(r.Bars[1].Volume, 77);
    EXPECT_FALSE(r.NoMore);
}

TEST_F(HisDataTaskTest, ByDateRequestAnswersOnceThenTheListenerLeaves)
{
    auto* listener = reinterpret_cast<IDataCenterNotify*>(0x1234);
    EXPECT_EQ(task->RequestBarsByDate(listener, &contract, 20180831, 2, 3, 5), 1);
    ASSERT_TRUE(host.WaitFor([&] { return host.events.size() == 2; }));
    ASSERT_EQ(host.byDate.size(), 1u);
    EXPECT_EQ(host.byDate[0].listener, listener);
    EXPECT_EQ(host.byDate[0].date, 20180831);
    ASSERT_EQ(host.byDate[0].bars.size(), 2u);  // ten minutes in groups of five
    EXPECT_EQ(host.byDate[0].bars[0].Volume, 25);
    EXPECT_FALSE(host.byDate[0].more);
    EXPECT_EQ(host.events[0].first, "add");
    EXPECT_EQ(host.events[1].first, "remove");
    EXPECT_TRUE(host.histories.empty());
}

TEST_F(HisDataTaskTest, FailedRequestsStillAnswerSoNothingWaitsForEver)
{
    // (Today's tick list, which waits for the quote server's day answer and
    // is asked again a few times, follows below.)
    TickShift ticks;
    store->objects.clear();
    store->failures["dig/SHFE/cu/SHFE_cu_09.day"] = {503, {}};  // a store error, not a missing file
    auto* listener = reinterpret_cast<IDataCenterNotify*>(0x1234);
    task->QueueBars(contract, 5, 1, 2, 0, false);
    task->RequestBarsByDate(listener, &contract, 20180831, 2, 5, 1);
    ASSERT_TRUE(host.WaitFor([&] { return !host.histories.empty() && !host.byDate.empty(); }));
    EXPECT_TRUE(host.histories[0].Error);
    EXPECT_EQ(host.histories[0].BaseType, 5);
    EXPECT_TRUE(host.byDate[0].bars.empty());
    ASSERT_TRUE(host.WaitFor([&] { return host.events.size() == 2; }));
    EXPECT_EQ(host.events[1], std::make_pair(std::string("remove"), listener));
}

// The day's quotes come after the tick list's try ran out: the list is marked
// loaded with the rows it holds, the task does not ask again by itself, and
// the centre's next pass asks anew (a reload of the tick list), which gets them.
TEST_P(HisDataTaskTickListTest, TickListWhoseDayQuotesAreLateIsKeptAndAskedForOnTheNextPass)
{
    TickShift ticks;
    data->RequestDayQuotes(contract);  // as the reload after the outage asks for them anew
    task->QueueTicks(contract, GetParam());
    LetTheWorkerPass();  // the worker took the request up: its life runs from here
    ticks.Advance(CHisDataCenter::kDayQuotesWaitMs);  // "DRMX time-out", a new ask
    ticks.Advance(CHisDataTask::kRequestLifetimeMs + 1);
    ASSERT_TRUE(host.WaitFor([&] { return !host.retries.empty(); }));
    {
        std::lock_guard<std::mutex> guard(host.lock);
        ASSERT_EQ(host.ticks.size(), 1u);
        EXPECT_TRUE(host.ticks[0].error);  // the store keeps the rows it holds
        EXPECT_EQ(host.retries, std::vector<std::string>{contract.Key});
    }
    ticks.Advance(CHisDataTask::kRequestLifetimeMs + 1);
    LetTheWorkerPass();
    {
        std::lock_guard<std::mutex> guard(host.lock);
        EXPECT_EQ(host.ticks.size(), 1u) << "the task asked again by itself";
    }

    // The centre's next pass.
    data->RequestDayQuotes(contract);
    task->QueueTicks(contract, true);
    AnswerDayQuotes({{At(2018, 9, 3, 9, 0, 10), 10}, {At(2018, 9, 3, 9, 0, 40), 15}, {At(2018, 9, 3, 9, 1, 5), 18}});
    ASSERT_TRUE(host.WaitFor([&] { return host.ticks.size() == 2; }));
    EXPECT_FALSE(host.ticks[1].error);
    EXPECT_EQ(host.ticks[1].count, 3u);
    EXPECT_EQ(host.ticks[1].key, "SHFE cu 1809");
}

INSTANTIATE_TEST_SUITE_P(FirstLoadAndReload, HisDataTaskTickListTest, ::testing::Bool());

TEST_F(HisDataTaskTest, StopBeforeAnyWorkerRanLeavesTheTaskStartable)
{
    // As when a centre shuts down before its login got that far, and the next
    // centre of the same process starts the task. (The fixture's task ends
    // first: both would wait on the one named wake event.)
    task->Stop();
    CHisDataTask fresh;
    fresh.Attach(&host, data.get());
    fresh.Stop();
    AttachTheDayFileAnew();
    ASSERT_TRUE(fresh.Start());
    fresh.QueueBars(contract, 5, 1, 2, 0, false);
    ExpectTheDayFilesBar();
    fresh.Stop();
}

TEST_F(HisDataTaskTest, RequestsLeftByACentreThatShutDownAreNotRunForTheNext)
{
    // A tick list waits for the day's quotes as its centre shuts down, or a
    // late thread of that centre asks for one after the task stopped. The
    // next centre of the process wires in a host of its own: the request's
    // contract points into the model of the centre that is gone.
    for (const bool queuedAfterStop : {false, true}) {
        SCOPED_TRACE(queuedAfterStop ? "queued after the stop" : "waiting at the stop");
        if (!queuedAfterStop) {
            task->QueueTicks(contract);
            LetTheWorkerPass();
        }
        task->Stop();
        if (queuedAfterStop)
            task->QueueTicks(contract);
        FakeTaskHost next;
        next.now = host.now.load();
        task->Attach(&next, data.get());
        AttachTheDayFileAnew();
        ASSERT_TRUE(task->Start());
        // A request of the next centre's own is answered in a pass of the
        // worker that would have taken up the one left before it.
        auto* listener = reinterpret_cast<IDataCenterNotify*>(0x1234);
        task->RequestBarsByDate(listener, &contract, 20180831, 2, 5, 1);
        const bool answered = next.WaitFor([&] { return !next.byDate.empty(); });
        task->Stop();  // before the host goes
        ASSERT_TRUE(answered);
        std::lock_guard<std::mutex> guard(next.lock);
        EXPECT_TRUE(next.snapshotsRead.empty()) << "the next centre was asked for the quote of a request left to it";
        EXPECT_TRUE(next.ticks.empty());
        EXPECT_TRUE(next.retries.empty());
    }
}

TEST_F(HisDataTaskTest, RequestThatCannotCompleteExpiresAfterFifteenSeconds)
{
    TickShift ticks;
    store->blockUntilCancelled = true;
    task->QueueBars(contract, 5, 1, 2, 0, false);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_TRUE(host.histories.empty());
    ticks.Advance(CHisDataTask::kRequestLifetimeMs + 1);
    ASSERT_TRUE(host.WaitFor([&] { return !host.histories.empty(); }));
    EXPECT_TRUE(host.histories[0].Error);
}

TEST_F(HisDataTaskTest, RequestLifetimeCountsFromWhenTheWorkerTakesItUp)
{
    // Queued while the worker is busy elsewhere (here: not running yet) for
    // longer than a request lives: it is still answered, not failed.
    TickShift ticks;
    task->Stop();
    CHisDataTask fresh;
    fresh.Attach(&host, data.get());
    AttachTheDayFileAnew();
    fresh.QueueBars(contract, 5, 1, 2, 0, false);
    ticks.Advance(CHisDataTask::kRequestLifetimeMs + 1000);
    ASSERT_TRUE(fresh.Start());
    ExpectTheDayFilesBar();
    fresh.Stop();
}

TEST_F(HisDataTaskTest, ReloadWaitsForLateDayQuotesInsteadOfGoingOnWithoutThem)
{
    TickShift ticks;
    // The files of the months the reload reads are fetched first: then it
    // is done in one pass of the worker, once the day's quotes are there.
    task->QueueBars(contract, 3, 1, 30, 0, false);
    ASSERT_TRUE(host.WaitFor([&] { return !host.histories.empty(); }));
    data->RequestDayQuotes(contract);  // as the reload asks for them anew
    task->QueueRefill(contract, 3, 1, 30);
    ticks.Advance(CHisDataCenter::kDayQuotesWaitMs);
    DC_DayTicks none;
    ASSERT_EQ(data->GetDayQuotes(contract, &none, 20180903), CHisDataCenter::kDayQuotesLate);
    // A request queued after the time-out is answered in a pass of the worker
    // that took up the reload first.
    auto* listener = reinterpret_cast<IDataCenterNotify*>(0x1234);
    task->RequestBarsByDate(listener, &contract, 20180831, 2, 3, 5);
    ASSERT_TRUE(host.WaitFor([&] { return !host.byDate.empty(); }));
    EXPECT_TRUE(host.refills.empty()) << "the reload went on without the day's quotes";
    AnswerDayQuotes({{At(2018, 9, 3, 9, 0, 10), 10}, {At(2018, 9, 3, 9, 0, 40), 15}, {At(2018, 9, 3, 9, 1, 5), 18}});
    ASSERT_TRUE(host.WaitFor([&] { return !host.refills.empty(); }));
    const DC_HistoryResult& r = host.refills[0];
    EXPECT_FALSE(r.Error);
    ASSERT_EQ(r.Bars.size(), 12u);  // August's ten, then today's two
    EXPECT_EQ(r.Bars[10].Time, At(2018, 9, 3, 9, 0));
    EXPECT_EQ(r.Bars[10].Volume, 15);
    EXPECT_EQ(r.Bars[11].Volume, 3);
}

TEST_F(HisDataTaskTest, FirstLoadShowsTheHistoryWhileTheDayIsLateAndIsReloadedWithTheDay)
{
    TickShift ticks;
    const DWORD asked = GetTickCount();
    task->QueueBars(contract, 3, 1, 30, 0, true);  // a series asks for its newest bars
    // The history of the months before is fetched while the day's quotes are
    // awaited: August gives ten of the thirty minutes, the eleven months
    // before it none, the last of them September 2017. Then the rest of the
    // wait passes at once: what is left of the request's life is not spent
    // on fetching them, however slowly the files came.
    ASSERT_TRUE(WaitUntil([&] { return store->Gets("dig/SHFE/cu/201709/SHFE_cu_09.1m") > 0; }, 60000))
        << "the months before were not fetched while the day's quotes were awaited";
    const DWORD waited = GetTickCount() - asked;
    if (waited < CHisDataCenter::kDayQuotesWaitMs)
        ticks.Advance(CHisDataCenter::kDayQuotesWaitMs - waited);
    ASSERT_TRUE(host.WaitFor([&] { return !host.histories.empty(); }));
    {
        const DC_HistoryResult& first = host.histories[0];
        ASSERT_FALSE(first.Error);
        ASSERT_EQ(first.Bars.size(), 10u);  // August's, nothing of today yet
    }
    ASSERT_TRUE(host.WaitFor([&] { return !host.daysMissing.empty(); })) << "the charts are not told of the day";
    EXPECT_EQ(host.daysMissing, std::vector<std::string>{"SHFE cu 1809 3_1"});
    AnswerDayQuotes({{At(2018, 9, 3, 9, 0, 10), 10}, {At(2018, 9, 3, 9, 0, 40), 15}, {At(2018, 9, 3, 9, 1, 5), 18}});
    ASSERT_TRUE(host.WaitFor([&] { return !host.refills.empty(); })) << "the day never joined the history";
    const DC_HistoryResult& r = host.refills[0];
    EXPECT_FALSE(r.Error);
    ASSERT_EQ(r.Bars.size(), 12u);
    EXPECT_EQ(r.Bars[10].Time, At(2018, 9, 3, 9, 0));
    EXPECT_EQ(r.Bars[10].Volume, 15);
    EXPECT_EQ(r.Bars[11].Volume, 3);
    EXPECT_EQ(r.Covered.Volume, 18);
}

TEST_F(HisDataTaskTest, ReloadWhoseDayNeverComesFailsOnceAndIsAskedForOnTheNextPass)
{
    TickShift ticks;
    task->QueueBars(contract, 3, 1, 30, 0, false);
    ASSERT_TRUE(host.WaitFor([&] { return !host.histories.empty(); }));
    data->RequestDayQuotes(contract);
    task->QueueRefill(contract, 3, 1, 30);
    LetTheWorkerPass();
    ticks.Advance(CHisDataTask::kRequestLifetimeMs + 1);
    ASSERT_TRUE(host.WaitFor([&] { return !host.retries.empty(); }));
    ticks.Advance(CHisDataTask::kRequestLifetimeMs + 1);
    LetTheWorkerPass();
    std::lock_guard<std::mutex> guard(host.lock);
    ASSERT_EQ(host.refills.size(), 1u) << "the task asked again by itself";
    EXPECT_TRUE(host.refills[0].Error);
    EXPECT_EQ(host.refills[0].BaseType, 3);
    EXPECT_EQ(host.retries, std::vector<std::string>{contract.Key});
}

TEST_F(HisDataTaskTest, ReplayChartGetsTheReplayDayUpToTheClock)
{
    const std::int64_t m = At(2018, 8, 31, 14, 50);
    store->objects["dig/SHFE/cu/201808/SHFE_cu_09.1m"] =
        GzipText(MinuteLines(20180830, At(2018, 8, 30, 14, 50), 5) +  // day, time, open, high, low, close, volume, oi
                 "20180831," + std::to_string(m) + ",20,25,18,22,3,100\n" +
                 "20180831," + std::to_string(m + 60) + ",22,30,21,28,4,101\n" +
                 "20180831," + std::to_string(m + 120) + ",28,29,15,16,5,102\n" +
                 "20180831," + std::to_string(m + 180) + ",16,99,1,50,7,103\n" +
                 "20180831," + std::to_string(m + 240) + ",50,51,49,50,9,104\n");
    data->RequestDayQuotes(contract);
    AnswerDayQuotes({{At(2018, 9, 3, 9, 0, 10), 10}});  // the real today's quotes
    task->SetReplayClock(At(2018, 8, 31, 14, 52, 30));
    task->QueueBars(contract, 3, 1, 5, 0, true);
    ASSERT_TRUE(host.WaitFor([&] { return !host.histories.empty(); }));
    const DC_HistoryResult& r = host.histories[0];
    // The day before, then the replay day's minutes before the clock's
    // minute: no hole before the replay start, nothing of the day's rest; the
    // replayed quotes build the clock's minute, each trade once.
    ASSERT_EQ(r.Bars.size(), 7u);
    EXPECT_EQ(r.Bars[4].TradingDay, 20180830);
    EXPECT_EQ(r.Bars.back().TradingDay, 20180831);
    EXPECT_EQ(r.Bars.back().Time, At(2018, 8, 31, 14, 51));
    EXPECT_EQ(r.ReplayFrom, At(2018, 8, 31, 14, 52));

    // The replay day's day bar is that day's minutes before the clock's
    // minute (14:50 and 14:51), not the day file's bar of the whole day, nor nothing.
    task->QueueBars(contract, 5, 1, 5, 0, true);
    ASSERT_TRUE(host.WaitFor([&] { return host.histories.size() == 2; }));
    const std::vector<DC_KData>& days = host.histories[1].Bars;
    ASSERT_FALSE(days.empty());
    for (std::size_t i = 0; i + 1 < days.size(); ++i)
        EXPECT_LT(days[i].TradingDay, 20180831);
    const DC_KData& last = days.back();
    EXPECT_EQ(last.TradingDay, 20180831);
    EXPECT_EQ(last.Time, At(2018, 8, 31, 0, 0));
    EXPECT_FLOAT_EQ(last.Open, 20);
    EXPECT_FLOAT_EQ(last.High, 30);
    EXPECT_FLOAT_EQ(last.Low, 18);
    EXPECT_FLOAT_EQ(last.Close, 28);
    EXPECT_EQ(last.Volume, 7);
    EXPECT_EQ(last.OpenInterest, 101);
    task->ClearReplayClock();
}

// A replay of today held at 09:01:20, and a chart opened then: its history is
// built from the day's quotes, which the server answers up to the real now,
// and the replay has released the quotes up to the clock into the store. The
// chart's bars hold each trade up to the clock once, and none after it.
TEST_F(HisDataTaskTest, AChartOpenedInAReplayOfTodayCountsTheClocksMinuteOnce)
{
    store->objects.erase("dig/SHFE/cu/201809/SHFE_cu_09.1m");
    const std::int64_t clock = At(2018, 9, 3, 9, 1, 20);
    const std::vector<std::pair<std::int64_t, int>> ticks = {{At(2018, 9, 3, 9, 0, 10), 10},
                                                             {At(2018, 9, 3, 9, 0, 40), 15},
                                                             {At(2018, 9, 3, 9, 1, 5), 18},
                                                             {At(2018, 9, 3, 9, 1, 30), 25},
                                                             {At(2018, 9, 3, 9, 2, 10), 31}};
    // What the ticks up to the clock give: the clock's minute, and the day.
    int before = 0, upToClock = 0;
    for (auto [t, volume] : ticks) {
        if (t < At(2018, 9, 3, 9, 1))
            before = volume;
        if (t <= clock)
            upToClock = volume;
    }
    const struct {
        int type;
        int volume;  // of the last bar: the clock's minute, or the day
    } periods[] = {{PERIOD_MINUTE, upToClock - before}, {PERIOD_DAY, upToClock}};
    task->SetReplayClock(clock);
    for (const auto& p : periods) {
        SCOPED_TRACE(p.type);
        CContractStore quotes(contract, "SHFE cu 1809", nullptr, nullptr);
        quotes.AddSeries(CBarSeries::MakeKey(p.type, 1, 1), MakeStoreSeries(quotes, p.type, 1, 1));
        auto& series = static_cast<CBarSeries&>(*quotes.FindSeries(CBarSeries::MakeKey(p.type, 1, 1)));
        for (auto [t, volume] : ticks) {
            if (t > clock)
                break;
            DC_Quote q;
            q.TradingDay = 20180903;
            q.UpdateTime = t;
            q.LastPrice = q.Open = q.High = q.Low = 11;
            q.Volume = volume;
            quotes.ApplyQuote(&q, false, false);
        }
        const std::size_t asked = host.histories.size();
        data->RequestDayQuotes(contract);
        AnswerDayQuotes(ticks);
        int baseType = 0, baseCount = 0;
        CBarSeries::BasePeriodOf(p.type, baseType, baseCount);
        task->QueueBars(contract, baseType, baseCount, 30, 0, true);
        ASSERT_TRUE(host.WaitFor([&] { return host.histories.size() > asked; }));
        const DC_HistoryResult r = host.histories.back();
        ASSERT_FALSE(r.Error);
        // As the centre hands the answer to a series that had no bars.
        ASSERT_TRUE(series.MergeHistory(r.BaseType, r.BaseCount, r.KeyTag, r.Bars.data(),
                                        static_cast<int>(r.Bars.size())));
        {
            CScopeLock lock(quotes.DataLock());
            quotes.FeedRowsLocked(series, r.ReplayFrom);
        }
        const std::vector<DC_KData> bars = series.Bars();
        ASSERT_FALSE(bars.empty());
        EXPECT_EQ(bars.back().TradingDay, 20180903);
        if (p.type == PERIOD_MINUTE) {
            EXPECT_EQ(bars.back().Time, At(2018, 9, 3, 9, 1));
        }
        EXPECT_EQ(bars.back().Volume, p.volume);
    }
    task->ClearReplayClock();
}

TEST_P(HisDataTaskClosedTodayTest, TodayAfterTheCloseIsTheFilesDayNeverItsLastQuoteAlone)
{
    const ClosedToday& c = GetParam();
    // Before the close: the current month's minute file, which lacks the
    // trading day, is read.
    host.now = dataHost.now = At(2018, 9, 3, 14, 50);
    task->QueueBars(contract, 3, 1, 30, 0, false);
    ASSERT_TRUE(host.WaitFor([&] { return !host.histories.empty(); }));
    {
        std::lock_guard<std::mutex> guard(store->lock);
        if (c.fileTakesTheDay)
            store->objects["dig/SHFE/cu/201809/SHFE_cu_09.1m"] =
                GzipText(MinuteLines(20180903, At(2018, 9, 3, 14, 57), 3));
        const std::string tickFile = "dig/SHFE/cu/09/20180903.tick";
        if (std::string(c.tickFile) == "ticks")
            store->objects[tickFile] = GzipText(TickFileLine(At(2018, 9, 3, 14, 57, 10), 10) +
                                                TickFileLine(At(2018, 9, 3, 14, 58, 20), 25) +
                                                TickFileLine(At(2018, 9, 3, 14, 59, 58), 1000));
        else if (std::string(c.tickFile) == "empty")
            store->objects[tickFile] = GzipText("");
    }
    // After the close the day's quotes were dropped (a lost link, a replay
    // stopped) and are asked for anew.
    data->ForgetDayQuotes();
    host.now = dataHost.now = At(2018, 9, 3, 15, 5);
    const std::size_t asked = dataHost.DayRequestCount();
    if (c.replay)
        task->SetReplayClock(At(2018, 9, 3, 15, 0, 30));
    if (c.reload) {
        data->RequestDayQuotes(contract);
        task->QueueRefill(contract, 3, 1, 30);
    } else {
        task->QueueBars(contract, 3, 1, 30, 0, true);
    }
    ASSERT_TRUE(WaitUntil([&] { return dataHost.DayRequestCount() > asked; }, 60000));
    AnswerDayQuotes({{At(2018, 9, 3, 14, 59, 58), 1000}});
    ASSERT_TRUE(host.WaitFor([&] { return c.reload ? !host.refills.empty() : host.histories.size() > 1; }));
    const DC_HistoryResult& r = c.reload ? host.refills[0] : host.histories[1];
    ASSERT_FALSE(r.Error);
    std::vector<std::pair<int, int>> today;
    for (const DC_KData& b : r.Bars) {
        if (b.TradingDay == 20180903)
            today.push_back({static_cast<int>((b.Time - At(2018, 9, 3, 14, 0)) / 60), b.Volume});
    }
    EXPECT_EQ(today, c.minutes);
    // The bars cover the day up to its last quote: no live quote of it is
    // added to them again.
    EXPECT_EQ(r.Covered.Volume, 1000);
}

INSTANTIATE_TEST_SUITE_P(
    AfterTheClose, HisDataTaskClosedTodayTest,
    ::testing::Values(
        ClosedToday{"FirstLoadMinuteFileReadAgain", false, false, true, "none", {{57, 5}, {58, 5}, {59, 5}}},
        ClosedToday{"ReloadMinuteFileReadAgain", true, false, true, "none", {{57, 5}, {58, 5}, {59, 5}}},
        ClosedToday{"FirstLoadFromTheTickFile", false, false, false, "ticks", {{57, 10}, {58, 15}, {59, 975}}},
        ClosedToday{"ReloadFromTheTickFile", true, false, false, "ticks", {{57, 10}, {58, 15}, {59, 975}}},
        ClosedToday{"ReplayFromTheTickFile", false, true, false, "ticks", {{57, 10}, {58, 15}, {59, 975}}},
        ClosedToday{"EmptyTickFile", true, false, false, "empty", {}},
        ClosedToday{"NoTickFile", false, false, false, "none", {}}),
    [](const ::testing::TestParamInfo<ClosedToday>& info) { return std::string(info.param.name); });

// A day that traded and closed is not taken from a tick file that holds
// nothing: the tick list falls back to the server's answer of the day.
TEST_F(HisDataTaskTest, AnEmptyTickFileOfTodayClosedIsNotTakenAsTheDay)
{
    store->objects["dig/SHFE/cu/09/20180903.tick"] = GzipText("");
    host.now = dataHost.now = At(2018, 9, 3, 15, 5);
    host.snapshot.UpdateTime = At(2018, 9, 3, 14, 59, 58);
    host.snapshot.TradingDay = 20180903;
    host.snapshot.LastPrice = 11;
    host.snapshot.Volume = 1000;
    task->QueueTicks(contract);
    ASSERT_TRUE(WaitUntil([&] { return dataHost.DayRequestCount() > 0; }, 60000));
    ASSERT_TRUE(WaitUntil([&] { return store->Gets("dig/SHFE/cu/09/20180903.tick") > 0; }, 60000));
    AnswerDayQuotes({{At(2018, 9, 3, 14, 59, 58), 1000}});
    ASSERT_TRUE(host.WaitFor([&] { return !host.ticks.empty(); }));
    EXPECT_FALSE(host.ticks[0].error);
    EXPECT_EQ(host.ticks[0].count, 1u) << "the empty tick file was taken as the day";
}
