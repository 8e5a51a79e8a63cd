// The history downloads against an in-memory store: fetching, parsing and
// caching (in memory and below "\data\"), failures and retries, credentials,
// and stopping the workers.
#include "marketdata/HisDownloader.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

#include <gtest/gtest.h>

#include "tests/common/TestProgramDir.h"
#include "tests/common/WaitUntil.h"
#include "tests/marketdata/HistoryFixtures.h"
#include "tests/marketdata/SessionFixtures.h"

namespace fs = std::filesystem;

namespace {

const char* const kDayObject = "dig/SHFE/cu/SHFE_cu_09.day";
const char* const kAugustObject = "dig/SHFE/cu/201808/SHFE_cu_09.1m";
const char* const kSeptemberObject = "dig/SHFE/cu/201809/SHFE_cu_09.1m";
const char* const kTickObject = "dig/SHFE/cu/09/20180831.tick";

std::string MinuteText(std::int64_t first, int count)
{
    std::string text;
    for (int i = 0; i < count; ++i)
        text += "20180831," + std::to_string(first + 60 * i) + ",49000,49010,48990,49005," + std::to_string(i + 1) +
                ",3000\n";
    return text;
}

class HisDownloaderTest : public ::testing::Test {
protected:
    void SetUp() override { Make(); }
    void TearDown() override { downloader.reset(); }

    void Make()
    {
        downloader.reset();
        auto fake = std::make_unique<FakeObjectStore>();
        store = fake.get();
        store->objects[kDayObject] = GzipText("20180830,49000,49500,48800,49300,120000,300000\n"
                                              "20180831,49300,49800,49100,49700,110000,310000\n");
        store->objects[kAugustObject] = GzipText(MinuteText(At(2018, 8, 31, 9, 0), 30));
        store->objects[kSeptemberObject] = GzipText(MinuteText(At(2018, 9, 3, 9, 0), 5));
        store->objects[kTickObject] = GzipText("20180831,SHFE,cu,09,1535677200,0,,49000,,,49010,,,,,1\n");
        downloader = std::make_unique<CHisDownloader>(&credentials, std::move(fake), [this] { return now.load(); });
    }

    // Loads until the answer is no longer 1 (a generous bound: the download
    // may crawl on a loaded machine).
    int Settle(const std::function<int()>& load)
    {
        int answer = load();
        WaitUntil([&] { return answer != 1 || (answer = load()) != 1; }, 60000);
        return answer;
    }
    int LoadBars(int kind, int date, std::vector<DC_KData>* out)
    {
        return Settle([&] { return downloader->LoadBars(kind, &contract, date, out); });
    }
    int LoadTicks(int date, DC_DayTicks* out)
    {
        return Settle([&] { return downloader->LoadDayTicks(&contract, date, out); });
    }
    fs::path Local(const char* object) const { return fs::path(dir.path()) / "data" / object; }

    TestProgramDir dir;
    TestMarket market;
    DC_Contract contract = market.Contract(market.cu, "1809");
    FakeCredentialSource credentials;
    FakeObjectStore* store = nullptr;
    std::atomic<std::int64_t> now{At(2018, 9, 3, 10, 0)};
    std::unique_ptr<CHisDownloader> downloader;
};

}  // namespace

TEST_F(HisDownloaderTest, BarsAreFetchedOnceThenServedFromMemory)
{
    ASSERT_EQ(downloader->Start(), CHisDownloader::StartResult::Started);
    std::vector<DC_KData> bars;
    EXPECT_EQ(downloader->LoadBars(CHisDownloader::kDayBars, &contract, 20180903, &bars), 1);
    EXPECT_EQ(LoadBars(CHisDownloader::kDayBars, 20180903, &bars), 0);
    ASSERT_EQ(bars.size(), 2u);
    EXPECT_EQ(bars[1].TradingDay, 20180831);
    // Another date of the same object, and the same date again: from memory.
    EXPECT_EQ(downloader->LoadBars(CHisDownloader::kDayBars, &contract, 20180815, &bars), 0);
    EXPECT_EQ(downloader->LoadBars(CHisDownloader::kDayBars, &contract, 20180903, &bars), 0);
    EXPECT_EQ(store->Gets(kDayObject), 1);
    EXPECT_EQ(store->keyIdsSeen.front(), "STS.key1");
}

TEST_F(HisDownloaderTest, PastMonthsAndTicksAreKeptOnDiskForTheNextRun)
{
    ASSERT_EQ(downloader->Start(), CHisDownloader::StartResult::Started);
    std::vector<DC_KData> bars;
    DC_DayTicks ticks;
    ASSERT_EQ(LoadBars(CHisDownloader::kMinuteBars, 20180810, &bars), 0);
    EXPECT_EQ(bars.size(), 30u);
    ASSERT_EQ(LoadBars(CHisDownloader::kMinuteBars, 20180903, &bars), 0);
    ASSERT_EQ(LoadBars(CHisDownloader::kDayBars, 20180903, &bars), 0);
    ASSERT_EQ(LoadTicks(20180831, &ticks), 0);
    ASSERT_EQ(ticks.size(), 1u);
    EXPECT_TRUE(fs::exists(Local(kAugustObject)));
    EXPECT_TRUE(fs::exists(Local(kTickObject)));
    EXPECT_FALSE(fs::exists(Local(kSeptemberObject)));  // the month still grows
    EXPECT_FALSE(fs::exists(Local(kDayObject)));

    // The next run finds the kept files without asking the store.
    Make();
    store->objects.clear();
    ASSERT_EQ(downloader->Start(), CHisDownloader::StartResult::Started);
    ASSERT_EQ(LoadBars(CHisDownloader::kMinuteBars, 20180805, &bars), 0);
    EXPECT_EQ(bars.size(), 30u);
    ASSERT_EQ(LoadTicks(20180831, &ticks), 0);
    EXPECT_EQ(store->AllGets(), 0);
    bars.assign(1, DC_KData());
    EXPECT_EQ(LoadBars(CHisDownloader::kMinuteBars, 20180903, &bars), 0);  // not in the store: no bars
    EXPECT_TRUE(bars.empty());
}

TEST_F(HisDownloaderTest, FilesThatStillGrowAreReadAgainOnANewTradingDay)
{
    ASSERT_EQ(downloader->Start(), CHisDownloader::StartResult::Started);
    std::vector<DC_KData> bars;
    ASSERT_EQ(LoadBars(CHisDownloader::kDayBars, 20180903, &bars), 0);
    EXPECT_EQ(bars.size(), 2u);
    ASSERT_EQ(LoadBars(CHisDownloader::kMinuteBars, 20180903, &bars), 0);
    EXPECT_EQ(bars.size(), 5u);
    ASSERT_EQ(LoadBars(CHisDownloader::kMinuteBars, 20180810, &bars), 0);

    // Monday's session ends; the store's files gain the day.
    store->objects[kDayObject] = GzipText("20180830,49000,49500,48800,49300,120000,300000\n"
                                          "20180831,49300,49800,49100,49700,110000,310000\n"
                                          "20180903,49700,49900,49600,49800,100000,320000\n");
    store->objects[kSeptemberObject] = GzipText(MinuteText(At(2018, 9, 3, 9, 0), 8));
    ASSERT_EQ(LoadBars(CHisDownloader::kDayBars, 20180903, &bars), 0);
    EXPECT_EQ(bars.size(), 2u) << "the same trading day reads from memory";

    now = At(2018, 9, 4, 9, 30);  // Tuesday's trading day
    ASSERT_EQ(LoadBars(CHisDownloader::kDayBars, 20180904, &bars), 0);
    EXPECT_EQ(bars.size(), 3u);
    ASSERT_EQ(LoadBars(CHisDownloader::kMinuteBars, 20180904, &bars), 0);
    EXPECT_EQ(bars.size(), 8u);
    ASSERT_EQ(LoadBars(CHisDownloader::kMinuteBars, 20180810, &bars), 0);
    EXPECT_EQ(store->Gets(kDayObject), 2);
    EXPECT_EQ(store->Gets(kSeptemberObject), 2);
    EXPECT_EQ(store->Gets(kAugustObject), 1) << "a past month does not change";
}

// After the close the store takes the day into the files that grow, by its
// own clock, which may lag ours: a file read after our close counts only if
// it holds the day. One without it is read again by a later load (not by
// every load); one with it is not read again; one that never takes the day
// (the contract did not trade) is no longer read again some minutes on.
TEST_F(HisDownloaderTest, AFileReadAfterTheCloseCountsOnlyWhenItHoldsTheDay)
{
    const std::int64_t close = At(2018, 9, 3, 15, 0);
    const std::string twoDays = "20180830,49000,49500,48800,49300,120000,300000\n"
                                "20180831,49300,49800,49100,49700,110000,310000\n";
    const std::string withTheDay = twoDays + "20180903,49700,49900,49600,49800,100000,320000\n";
    std::vector<DC_KData> bars;
    auto dayBars = [&](std::int64_t at) {
        now = at;
        bars.clear();
        EXPECT_EQ(LoadBars(CHisDownloader::kDayBars, 20180903, &bars), 0);
        return bars.size();
    };
    ASSERT_EQ(downloader->Start(), CHisDownloader::StartResult::Started);

    // The store's clock lags ours by 20 s: at our 15:00:06 its file lacks the day.
    EXPECT_EQ(dayBars(close + 6), 2u);
    store->objects[kDayObject] = GzipText(withTheDay);
    EXPECT_EQ(dayBars(close + 8), 2u);
    EXPECT_EQ(store->Gets(kDayObject), 1) << "read again by every load";
    EXPECT_EQ(dayBars(close + 12), 3u) << "the closed day was lost";
    EXPECT_EQ(dayBars(close + 3600), 3u);
    EXPECT_EQ(store->Gets(kDayObject), 2);

    // The store's clock is ahead: a second after our close its file holds the day.
    store->objects[kSeptemberObject] =
        GzipText("20180903," + std::to_string(At(2018, 9, 3, 14, 59)) + ",49000,49010,48990,49005,4,3000\n");
    now = close + 1;
    ASSERT_EQ(LoadBars(CHisDownloader::kMinuteBars, 20180903, &bars), 0);
    now = close + 3600;
    ASSERT_EQ(LoadBars(CHisDownloader::kMinuteBars, 20180903, &bars), 0);
    EXPECT_EQ(bars.size(), 1u);
    EXPECT_EQ(store->Gets(kSeptemberObject), 1) << "a file that holds the closed day was read again";

    // A file that never takes the day.
    Make();
    store->objects[kDayObject] = GzipText(twoDays);
    ASSERT_EQ(downloader->Start(), CHisDownloader::StartResult::Started);
    EXPECT_EQ(dayBars(close + 6), 2u);
    EXPECT_EQ(dayBars(close + 12), 2u);
    EXPECT_EQ(dayBars(close + 14), 2u);
    EXPECT_EQ(store->Gets(kDayObject), 2);
    EXPECT_EQ(dayBars(close + CHisDownloader::kClosedFileSettleSeconds + 10), 2u);
    EXPECT_EQ(dayBars(close + CHisDownloader::kClosedFileSettleSeconds + 3600), 2u);
    EXPECT_EQ(store->Gets(kDayObject), 3) << "read again after the day had settled";
}

TEST_F(HisDownloaderTest, TickFileIsHandedOutOnce)
{
    ASSERT_EQ(downloader->Start(), CHisDownloader::StartResult::Started);
    DC_DayTicks ticks;
    ASSERT_EQ(LoadTicks(20180831, &ticks), 0);
    EXPECT_EQ(downloader->LoadDayTicks(&contract, 20180831, &ticks), 1);  // queued again
    ASSERT_EQ(LoadTicks(20180831, &ticks), 0);
    EXPECT_EQ(store->Gets(kTickObject), 1);  // the second time from the kept file
}

// A tick file whose asker went away is not held for ever: neither one that
// was parsed and never taken, nor one that was being fetched when the tick
// files were forgotten (a closed replay).
TEST_F(HisDownloaderTest, TickFilesNobodyTakesAreDropped)
{
    TickShift ticks;
    ASSERT_EQ(downloader->Start(), CHisDownloader::StartResult::Started);
    const char* const kEarlierTick = "dig/SHFE/cu/09/20180830.tick";
    const char* const kEarliestTick = "dig/SHFE/cu/09/20180829.tick";
    store->objects[kEarlierTick] = store->objects[kEarliestTick] = store->objects[kTickObject];
    DC_DayTicks quotes;

    // Parsed and left longer than the wait: the next parsed file drops it.
    ASSERT_EQ(downloader->LoadDayTicks(&contract, 20180831, &quotes), 1);
    ASSERT_TRUE(WaitUntil([&] { return downloader->HeldTickFiles() == 1; }, 30000));
    ticks.Advance(CHisDownloader::kUnclaimedTicksMs);
    ASSERT_EQ(LoadTicks(20180830, &quotes), 0);
    EXPECT_EQ(downloader->HeldTickFiles(), 0u);
    EXPECT_EQ(downloader->LoadDayTicks(&contract, 20180831, &quotes), 1) << "fetched again";

    // Parsed, queued or being fetched when the tick files are forgotten: not kept.
    ASSERT_TRUE(WaitUntil([&] { return downloader->HeldTickFiles() == 1; }, 30000));
    store->delayMs = 200;
    for (int date : {20180829, 20180830})
        EXPECT_EQ(downloader->LoadDayTicks(&contract, date, &quotes), 1);
    ASSERT_TRUE(WaitUntil([&] { return store->Gets(kEarliestTick) == 1; }, 30000));
    downloader->ForgetDayTicks();
    ASSERT_TRUE(WaitUntil([&] { return downloader->PendingJobs() == 0; }, 30000));
    EXPECT_EQ(downloader->HeldTickFiles(), 0u);

    // Whoever asks again gets the day.
    store->delayMs = 0;
    quotes.clear();
    EXPECT_EQ(LoadTicks(20180829, &quotes), 0);
    EXPECT_EQ(quotes.size(), 1u);
}

TEST_F(HisDownloaderTest, MissingObjectsAreNoHistoryBrokenOnesStayFailed)
{
    TickShift ticks;
    ASSERT_EQ(downloader->Start(), CHisDownloader::StartResult::Started);
    const std::string dayFile = store->objects[kDayObject];
    store->objects.erase(kDayObject);
    store->objects.erase(kSeptemberObject);
    store->objects[kAugustObject] = "not gzip";
    std::vector<DC_KData> bars;
    DC_DayTicks quotes;
    for (int round = 0; round < 2; ++round) {
        bars.assign(3, DC_KData());
        EXPECT_EQ(LoadBars(CHisDownloader::kDayBars, 20180903, &bars), 0);
        EXPECT_TRUE(bars.empty());
        EXPECT_EQ(LoadBars(CHisDownloader::kMinuteBars, 20180903, &bars), 0);
        EXPECT_TRUE(bars.empty());
        EXPECT_EQ(LoadBars(CHisDownloader::kMinuteBars, 20180801, &bars), -1);
        EXPECT_EQ(LoadTicks(20180830, &quotes), -1);  // a day without ticks is a failed day
    }
    EXPECT_EQ(store->Gets(kDayObject), 1);
    EXPECT_EQ(store->Gets(kAugustObject), 1);
    EXPECT_FALSE(fs::exists(Local(kAugustObject)));

    // Later the store is asked again for what it did not have; not for the broken file.
    store->objects[kDayObject] = dayFile;
    ticks.Advance(CHisDownloader::kMissingRetryAfterMs);
    EXPECT_EQ(LoadBars(CHisDownloader::kDayBars, 20180903, &bars), 0);
    EXPECT_EQ(bars.size(), 2u);
    EXPECT_EQ(LoadBars(CHisDownloader::kMinuteBars, 20180801, &bars), -1);
    EXPECT_EQ(store->Gets(kDayObject), 2);
    EXPECT_EQ(store->Gets(kAugustObject), 1);
}

TEST_F(HisDownloaderTest, OtherErrorsAreRetriedForAboutASecondThenLaterAgain)
{
    TickShift ticks;
    ASSERT_EQ(downloader->Start(), CHisDownloader::StartResult::Started);
    store->failures[kDayObject] = {503, {}};
    std::vector<DC_KData> bars;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(LoadBars(CHisDownloader::kDayBars, 20180903, &bars), -1);
    const auto spent = std::chrono::steady_clock::now() - start;
    EXPECT_GE(spent, std::chrono::milliseconds(950));
    EXPECT_LT(spent, std::chrono::milliseconds(2500));
    const int tries = store->Gets(kDayObject);
    EXPECT_GE(tries, 10);
    EXPECT_LE(tries, 101);
    EXPECT_EQ(downloader->LoadBars(CHisDownloader::kDayBars, &contract, 20180903, &bars), -1);
    EXPECT_EQ(store->Gets(kDayObject), tries);

    // A later load, once the pause is over, tries again.
    store->failures.clear();
    ticks.Advance(CHisDownloader::kFailedRetryAfterMs);
    EXPECT_EQ(LoadBars(CHisDownloader::kDayBars, 20180903, &bars), 0);
    EXPECT_EQ(bars.size(), 2u);
}

TEST_F(HisDownloaderTest, AnObjectThatKeepsFailingIsAskedAgainAfterPausesThatDouble)
{
    TickShift ticks;
    ASSERT_EQ(downloader->Start(), CHisDownloader::StartResult::Started);
    store->failures[kDayObject] = {503, {}};
    std::vector<DC_KData> bars;
    ASSERT_EQ(LoadBars(CHisDownloader::kDayBars, 20180903, &bars), -1);
    // 2, 4, 8, ... seconds (up to a minute).
    for (DWORD pause : {2000u, 4000u, 8000u}) {
        const int tries = store->Gets(kDayObject);
        // The clock runs (the downloader's own retries within a request read
        // it too): half a second short of the pause stays short of it however
        // slowly this machine gets here.
        ticks.Advance(pause - 500);
        EXPECT_EQ(LoadBars(CHisDownloader::kDayBars, 20180903, &bars), -1);
        EXPECT_EQ(store->Gets(kDayObject), tries) << "asked again before " << pause << " ms";
        ticks.Advance(500);
        EXPECT_EQ(LoadBars(CHisDownloader::kDayBars, 20180903, &bars), -1);
        EXPECT_GT(store->Gets(kDayObject), tries) << "not asked again after " << pause << " ms";
    }
    store->failures.clear();
    ticks.Advance(16000);
    EXPECT_EQ(LoadBars(CHisDownloader::kDayBars, 20180903, &bars), 0);
}

TEST_F(HisDownloaderTest, CredentialsAreReusedThenRenewedWhenOldOrExpired)
{
    TickShift ticks;
    credentials.expiration = "2018-09-03T03:00:00Z";  // 11:00 in Shanghai
    ASSERT_EQ(downloader->Start(), CHisDownloader::StartResult::Started);
    EXPECT_EQ(credentials.Fetches(CloudGrant::History), 1);
    EXPECT_TRUE(downloader->Authorize());
    EXPECT_EQ(credentials.Fetches(CloudGrant::History), 1);

    now = At(2018, 9, 3, 11, 0);  // the expiration has passed
    EXPECT_TRUE(downloader->Authorize());
    EXPECT_EQ(credentials.Fetches(CloudGrant::History), 2);

    credentials.expiration = "2099-01-01T00:00:00Z";
    EXPECT_TRUE(downloader->Authorize());
    EXPECT_EQ(credentials.Fetches(CloudGrant::History), 3);
    ticks.Advance(CHisDownloader::kCredentialLifetimeMs - 1000);
    EXPECT_TRUE(downloader->Authorize());
    EXPECT_EQ(credentials.Fetches(CloudGrant::History), 3);
    ticks.Advance(1000);
    credentials.answer = false;
    EXPECT_FALSE(downloader->Authorize());
    std::vector<DC_KData> bars;
    EXPECT_EQ(downloader->LoadBars(CHisDownloader::kDayBars, &contract, 20180903, &bars), -1);
}

TEST_F(HisDownloaderTest, CredentialsTheStoreRejectsAreRenewed)
{
    ASSERT_EQ(downloader->Start(), CHisDownloader::StartResult::Started);
    store->rejectedKeys = {"STS.key1"};
    std::vector<DC_KData> bars;
    EXPECT_EQ(LoadBars(CHisDownloader::kDayBars, 20180903, &bars), 0);
    EXPECT_EQ(credentials.Fetches(CloudGrant::History), 2);
    EXPECT_EQ(store->keyIdsSeen.back(), "STS.key2");
}

// The login lapsed while the program ran (the web service came back without
// it): the store rejects the credentials held and the service refuses new
// ones. From the first refusal on, the charts' loads meanwhile ask the store
// for no object twice and the service not at all until a pause has passed,
// which doubles while the refusals go on; a new login asks again at once.
TEST_F(HisDownloaderTest, AfterARefusedRenewalTheStoreAndTheServiceAreLeftAlone)
{
    struct FrozenTicks {
        FrozenTicks() { SetTickCountSource([this] { return tick.load(); }); }
        ~FrozenTicks() { ResetTickCountSource(); }
        std::atomic<DWORD> tick{1000000};
    } ticks;
    ASSERT_EQ(downloader->Start(), CHisDownloader::StartResult::Started);
    store->rejectedKeys = {"STS.key1"};
    credentials.answer = false;
    std::vector<DC_KData> bars;
    auto loadAll = [&] {
        int answer = downloader->LoadBars(CHisDownloader::kDayBars, &contract, 20180903, &bars);
        for (int date : {20180810, 20180903, 20180710})
            answer = std::max(answer, downloader->LoadBars(CHisDownloader::kMinuteBars, &contract, date, &bars));
        return answer;
    };
    EXPECT_EQ(loadAll(), 1);
    ASSERT_TRUE(WaitUntil([&] { return downloader->PendingJobs() == 0; }, 20000)) << "the downloads never ended";
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ(loadAll(), -1);
    EXPECT_EQ(credentials.Fetches(CloudGrant::History), 2);
    for (const char* object : {kDayObject, kAugustObject, kSeptemberObject, "dig/SHFE/cu/201807/SHFE_cu_09.1m"})
        EXPECT_LE(store->Gets(object), 1) << object;
    const int gets = store->AllGets();

    struct Pause {
        DWORD ms;
        int fetches;
    } pauses[] = {{CHisDownloader::kAuthorizeRetryFirstMs - 1, 2}, {1, 3},
                  {2 * CHisDownloader::kAuthorizeRetryFirstMs - 1, 3}, {1, 4},
                  {4 * CHisDownloader::kAuthorizeRetryFirstMs - 1, 4}, {1, 5}};
    for (const Pause& p : pauses) {
        ticks.tick += p.ms;
        EXPECT_EQ(loadAll(), -1);
        EXPECT_EQ(credentials.Fetches(CloudGrant::History), p.fetches) << "after another " << p.ms << " ms";
    }
    EXPECT_EQ(store->AllGets(), gets) << "the store was asked while no credentials could be had";

    downloader->LoginRenewed();
    credentials.answer = true;
    EXPECT_EQ(LoadBars(CHisDownloader::kDayBars, 20180903, &bars), 0);
    EXPECT_EQ(credentials.Fetches(CloudGrant::History), 6);
    EXPECT_EQ(bars.size(), 2u);
    EXPECT_EQ(store->keyIdsSeen.back(), "STS.key2");
}

TEST_F(HisDownloaderTest, StartFailsWithoutCredentialsAndCanBeTriedAgain)
{
    credentials.answer = false;
    EXPECT_EQ(downloader->Start(), CHisDownloader::StartResult::AuthorizeFailed);
    std::vector<DC_KData> bars;
    EXPECT_EQ(downloader->LoadBars(CHisDownloader::kDayBars, &contract, 20180903, &bars), -1);
    credentials.answer = true;
    EXPECT_EQ(downloader->Start(), CHisDownloader::StartResult::Started);
}

TEST_F(HisDownloaderTest, StopWaitsForEveryWorker)
{
    ASSERT_EQ(downloader->Start(), CHisDownloader::StartResult::Started);
    store->blockUntilCancelled = true;
    std::vector<DC_KData> bars;
    for (int day = 1; day <= CHisDownloader::kWorkerCount; ++day)
        EXPECT_EQ(downloader->LoadBars(CHisDownloader::kMinuteBars, &contract, 20170000 + day * 100 + 1, &bars), 1);
    WaitUntil([&] { return store->active >= CHisDownloader::kWorkerCount; }, 60000);
    ASSERT_EQ(store->active.load(), CHisDownloader::kWorkerCount);
    downloader->Stop();
    EXPECT_EQ(store->active.load(), 0);
    EXPECT_FALSE(downloader->IsStarted());
    EXPECT_EQ(downloader->LoadBars(CHisDownloader::kDayBars, &contract, 20180903, &bars), -1);
}

TEST_F(HisDownloaderTest, ConfigurationObjectsComeBackAsText)
{
    ASSERT_EQ(downloader->Start(), CHisDownloader::StartResult::Started);
    store->objects["dig/MI.config"] = GzipText("{\"SHFE_cu\":{\"mi\":\"09\",\"value\":1}}");
    EXPECT_EQ(downloader->DownloadText("dig/MI.config"), "{\"SHFE_cu\":{\"mi\":\"09\",\"value\":1}}");
    EXPECT_EQ(downloader->DownloadText("dig/Contract/2018/20180903.main"), "");
}
