// History files and user files against wqsim's object store, with the
// credentials its web service issues: signatures, parsing, the local caches,
// failures, retries and renewed credentials.
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>

#include <gtest/gtest.h>

#include "common/ZolvaHttpClient.h"
#include "marketdata/HisDownloader.h"
#include "marketdata/UserFileStore.h"
#include "marketdata/WebSession.h"
#include "platform/base/FileSystem.h"
#include "platform/net/HttpGet.h"
#include "tests/common/TestProgramDir.h"
#include "tests/marketdata/SessionFixtures.h"
#include "tests/marketdata/WqsimServices.h"

namespace fs = std::filesystem;

namespace {

// The moment wqsim starts at; the downloaders and file stores below are given their own fixed
// clock, At(2026, 12, 14, 9, 30), which is the same moment.
constexpr const char* kClock = "2026-12-14 09:30:00";

// The centre's web session as the source of storage credentials.
class WebCredentials : public ICloudCredentialSource {
public:
    // Copies whatever the web session filled in to out even when the fetch fails. Only a
    // successful fetch records its secret and token.
    bool FetchCloudCredentials(CloudGrant grant, CloudCredentials* out) override
    {
        CloudCredentials c;
        const bool fetched = web.FetchCredentials(grant, &c);
        *out = c;
        if (!fetched)
            return false;
        std::lock_guard<std::mutex> guard(lock);
        // Both strings are kept so the tests can search the log for each one and count the grants.
        secrets.push_back(c.AccessKeySecret.ToStdString());
        secrets.push_back(c.SecurityToken.ToStdString());
        return true;
    }
    std::size_t Issued()
    {
        std::lock_guard<std::mutex> guard(lock);
        // Each successful fetch pushes exactly two strings, so half the list is the number of
        // grants. For example, four entries after one renewal give 2.
        return secrets.size() / 2;
    }

    CWebSession web;
    std::mutex lock;
    std::vector<std::string> secrets;
};

// The real store client, counting its requests by object name.
class CountingStore : public CObjectStoreClient {
public:
    // The gets map belongs to the fixture. Every client made in a test writes into the same map,
    // so the counts add up across downloaders.
    explicit CountingStore(const std::string& endpoint, std::map<std::string, int>* gets)
        : CObjectStoreClient(endpoint.c_str()), m_gets(gets) {}
    ObjectStoreResult GetObject(const char* bucket, const CString& object, const CloudCredentials& credentials,
                                std::vector<unsigned char>* out) override
    {
        {
            std::lock_guard<std::mutex> guard(lock);
            // Counted before forwarding, so a refused or failing get still counts; the retry test
            // relies on this to see at least five attempts.
            ++(*m_gets)[object.ToStdString()];
        }
        return CObjectStoreClient::GetObject(bucket, object, credentials, out);
    }
    // Static so that the fixture's Gets can lock it without reaching the client, which the
    // downloader or file store holds.
    static std::mutex lock;

private:
    std::map<std::string, int>* m_gets;
};
std::mutex CountingStore::lock;

class CloudStorageWqsim : public WqsimSuite {
protected:
    static void SetUpTestSuite() { StartWqsim(7, kClock); }

    void SetUp() override
    {
        // Without wqsim every test could only time out, so fail at once and name the binary.
        ASSERT_TRUE(started) << "wqsim did not start: " << WqsimBinary();
        // wqsim runs once for the whole suite, so faults set by an earlier test would otherwise
        // carry over.
        Control("/_wqsim/fault?clear=1");
        ClearHttpCookies();
        // Points the program's login settings at wqsim's web service, where the web session
        // fetches its storage credentials.
        WriteIniFile(dir.path() + "/config/login.ini", {{"IP", {{"webip", sim->WebAddress()}}}});
        // Logs in the demo account through the shared HTTP client; cookies were cleared just
        // before, so no earlier test's session is reused.
        const CString reply = ZolvaHttpClient::Instance()->OpenUrl(
            ("http://" + sim->WebAddress() + "/kvo/data/sysLogin!login.action?type=1&account=demo&password=demo").c_str());
        ASSERT_NE(reply.Find("\"status\":1"), -1);
        std::strcpy(exchange.Code, "SHFE");
        cu.Exchange = &exchange;
        std::strcpy(cu.Code, "CU");
        // Sessions in order, the first running from 210000 across midnight to 10000.
        cu.Sessions = {{210000, 10000, 'P', 0}, {90000, 101500, 0, 0}, {103000, 113000, 0, 0}, {133000, 150000, 0, 0}};
        contract.Breed = &cu;
        std::strcpy(contract.Month, "2701");
    }
    void TearDown() override
    {
        Control("/_wqsim/fault?clear=1");
        ClearHttpCookies();
    }

    // Each downloader gets its own counting store but shares the fixture's credentials and gets
    // map.
    std::unique_ptr<CHisDownloader> Downloader()
    {
        auto d = std::make_unique<CHisDownloader>(
            &credentials, std::make_unique<CountingStore>("http://" + sim->StoreEndpoint(), &gets),
            [] { return At(2026, 12, 14, 9, 30); });
        EXPECT_EQ(d->Start(), CHisDownloader::StartResult::Started);
        return d;
    }
    int Gets(const std::string& object)
    {
        std::lock_guard<std::mutex> guard(CountingStore::lock);
        return gets[object];
    }
    template <class Records>
    int Settle(CHisDownloader& d, int kind, int date, Records* out)
    {
        // A generous bound: the download may crawl on a loaded machine.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        // An answer of 1 means the file is still on its way; any other answer ends the wait. After
        // 60 s a 1 is returned as it stands, which fails the callers' checks for 0.
        for (;;) {
            int answer;
            // Picks the tick loader at compile time from the record type, so one helper serves
            // ticks and bars. For ticks, kind is not passed on, so the tests give 0.
            if constexpr (std::is_same_v<Records, DC_DayTicks>)
                answer = d.LoadDayTicks(&contract, date, out);
            else
                answer = d.LoadBars(kind, &contract, date, out);
            if (answer != 1 || std::chrono::steady_clock::now() > end)
                return answer;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    std::string LogText() const
    {
        std::string all;
        std::error_code ec;
        // With the error_code form, a log folder that does not exist yet gives no entries, so an
        // unwritten log reads as empty instead of throwing.
        for (const auto& f : fs::directory_iterator(fs::path(dir.path()) / "log", ec))
            all += TestProgramDir::ReadFile(f.path());
        return all;
    }

    TestProgramDir dir;
    WebCredentials credentials;
    std::map<std::string, int> gets;
    DC_Exchange exchange;
    DC_Breed cu;
    DC_Contract contract;
};


}  // namespace

TEST_F(CloudStorageWqsim, HistoryFilesDownloadParseAndComeFromTheCacheNextRun)
{
    const char* minute = "dig/SHFE/CU/202611/SHFE_CU_01.1m";
    const char* tick = "dig/SHFE/CU/01/20261211.tick";
    {
        auto d = Downloader();
        std::vector<DC_KData> bars;
        DC_DayTicks ticks;
        // 20261110 is answered from the month file under 202611, so the first bar's trading day
        // must fall in that month.
        ASSERT_EQ(Settle(*d, CHisDownloader::kMinuteBars, 20261110, &bars), 0);
        ASSERT_GT(bars.size(), 1000u);
        EXPECT_EQ(bars.front().TradingDay / 100, 202611);
        EXPECT_GT(bars.front().Close, 0);
        ASSERT_EQ(Settle(*d, CHisDownloader::kDayBars, 20261214, &bars), 0);
        ASSERT_FALSE(bars.empty());
        EXPECT_EQ(bars.back().TradingDay, 20261211);  // history ends where today begins
        ASSERT_EQ(Settle(*d, 0, 20261211, &ticks), 0);
        ASSERT_GT(ticks.size(), 100u);
        EXPECT_EQ(ticks.front().TradingDay, 20261211);
        EXPECT_EQ(Gets(minute), 1);
        EXPECT_EQ(Gets(tick), 1);
    }
    // The minute and tick files are cached under data by their object path; the day file is not
    // kept there.
    EXPECT_TRUE(fs::exists(fs::path(dir.path()) / "data" / minute));
    EXPECT_TRUE(fs::exists(fs::path(dir.path()) / "data" / tick));
    EXPECT_FALSE(fs::exists(fs::path(dir.path()) / "data/dig/SHFE/CU/SHFE_CU_01.day"));

    // A new downloader over the same folder. 20261120 lies in the same month file, so both
    // requests must come from the disk cache and the counts stay at 1.
    auto next = Downloader();  // the next run
    std::vector<DC_KData> bars;
    DC_DayTicks ticks;
    ASSERT_EQ(Settle(*next, CHisDownloader::kMinuteBars, 20261120, &bars), 0);
    ASSERT_EQ(Settle(*next, 0, 20261211, &ticks), 0);
    EXPECT_EQ(Gets(minute), 1);
    EXPECT_EQ(Gets(tick), 1);

    // The log tells of the authorisation but holds no secret or token.
    const std::string log = LogText();
    EXPECT_NE(log.find("OSS授权成功"), std::string::npos);
    // Each secret and token issued during the test, renewals included, must be absent from every
    // log file.
    for (const std::string& secret : credentials.secrets)
        EXPECT_EQ(log.find(secret), std::string::npos);
}

// A reply that cannot be read is logged as it came, a refusal in order is not.
TEST_F(CloudStorageWqsim, AnUnreadableAuthorisationReplyIsLoggedWithTheReply)
{
    // Each call builds a fresh downloader, so each fault gets its own Start; only the Start result
    // is checked.
    auto start = [&] {
        CHisDownloader d(&credentials, std::make_unique<CountingStore>("http://" + sim->StoreEndpoint(), &gets),
                         [] { return At(2026, 12, 14, 9, 30); });
        return d.Start();
    };
    // A well-formed refusal from the web service: Start fails but writes no failure line.
    Control("/_wqsim/fault?web.status-false=readAuthorize");
    EXPECT_EQ(start(), CHisDownloader::StartResult::AuthorizeFailed);
    EXPECT_EQ(LogText().find("OSS授权失败"), std::string::npos) << "a refusal is not logged";
    // clear=1 drops the earlier fault in the same call, then sets a reply that is not JSON. That
    // reply's body must follow the failure text verbatim.
    Control("/_wqsim/fault?clear=1&web.non-json=readAuthorize");
    EXPECT_EQ(start(), CHisDownloader::StartResult::AuthorizeFailed);
    EXPECT_NE(LogText().find("OSS授权失败:<html><body><h1>502 Bad Gateway</h1></body></html>"), std::string::npos);
}

TEST_F(CloudStorageWqsim, MissingIsNoHistoryOtherErrorsRetryExpiredCredentialsRenew)
{
    auto d = Downloader();
    std::vector<DC_KData> bars;
    // October's minute file is made missing (404) and September's forbidden (403).
    Control("/_wqsim/fault?store.404=202610/SHFE_CU_01&store.403=202609/SHFE_CU_01");
    // A missing file is answered with 0 and no bars, the same as a month without history.
    EXPECT_EQ(Settle(*d, CHisDownloader::kMinuteBars, 20261010, &bars), 0);
    EXPECT_TRUE(bars.empty());
    // Asked again, the month is answered without a second get, so the absence is remembered.
    EXPECT_EQ(Settle(*d, CHisDownloader::kMinuteBars, 20261010, &bars), 0);
    EXPECT_EQ(Gets("dig/SHFE/CU/202610/SHFE_CU_01.1m"), 1);

    const auto start = std::chrono::steady_clock::now();
    // A 403 is retried instead of being taken as no history. It takes at least five gets over at
    // least 950 ms before -1 is given.
    EXPECT_EQ(Settle(*d, CHisDownloader::kMinuteBars, 20260910, &bars), -1);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(950));
    EXPECT_GE(Gets("dig/SHFE/CU/202609/SHFE_CU_01.1m"), 5);

    // The store stops taking the credentials; they are renewed and the get succeeds.
    ASSERT_EQ(credentials.Issued(), 1u);
    // The store now refuses the single grant issued so far. The next get must fetch a second grant
    // and succeed with it.
    Control("/_wqsim/expire-credentials");
    EXPECT_EQ(Settle(*d, CHisDownloader::kMinuteBars, 20260810, &bars), 0);
    EXPECT_FALSE(bars.empty());
    EXPECT_EQ(credentials.Issued(), 2u);
}

namespace {

class Receiver : public IFileDownloadNotify {
public:
    // Only the result is kept; the tests expect 1 for each completed download.
    void OnFileDownloaded(int result, std::string, std::string) override
    {
        std::lock_guard<std::mutex> guard(lock);
        results.push_back(result);
    }
    std::vector<int> Results()
    {
        std::lock_guard<std::mutex> guard(lock);
        return results;
    }
    std::mutex lock;
    std::vector<int> results;
};

}  // namespace

TEST_F(CloudStorageWqsim, UserFileGoesUpAndComesBack)
{
    CUserFileStore files(&credentials, std::make_unique<CountingStore>("http://" + sim->StoreEndpoint(), &gets),
                         [] { return At(2026, 12, 14, 9, 30); });
    const fs::path source = fs::path(dir.path()) / "note.wav";
    // 20000 identical bytes, compared whole after the round trip.
    const std::string bytes(20000, '\x5a');
    std::ofstream(source, std::ios::binary) << bytes;
    std::string object;
    ASSERT_TRUE(files.UploadUserFile(source.string(), "voice", &object));
    ASSERT_TRUE(files.WaitForTransfers(10000));
    // Removes the copy the upload left locally, so the download has to go to the store.
    fs::remove_all(fs::path(dir.path()) / "user" / "oss");  // so that it must come from the store

    Receiver receiver;
    std::string local;
    ASSERT_TRUE(files.DownloadUserFile(object, &receiver, &local));
    ASSERT_TRUE(files.WaitForTransfers(10000));
    EXPECT_EQ(receiver.Results(), std::vector<int>{1});
    EXPECT_EQ(TestProgramDir::ReadFile(NativePath(local)), bytes);
    EXPECT_EQ(Gets(object), 1);

    // Cached now: answered at once, without a request.
    ASSERT_TRUE(files.DownloadUserFile(object, &receiver, &local));
    ASSERT_TRUE(files.WaitForTransfers(10000));
    EXPECT_EQ(receiver.Results(), (std::vector<int>{1, 1}));
    EXPECT_EQ(Gets(object), 1);
    // An empty object name withdraws the receiver from later notices.
    files.DownloadUserFile("", &receiver, nullptr);

    // A receiver that withdraws before its download ends is not called.
    fs::remove(NativePath(local));
    // Store replies are delayed by 400, so the next download is still running when its receiver
    // withdraws.
    Control("/_wqsim/fault?store.delay=400");
    Receiver gone;
    ASSERT_TRUE(files.DownloadUserFile(object, &gone, &local));
    // Withdrawing while that download is pending returns false here, yet the receiver must never
    // be called.
    EXPECT_FALSE(files.DownloadUserFile("", &gone, nullptr));
    ASSERT_TRUE(files.WaitForTransfers(10000));
    EXPECT_TRUE(gone.Results().empty());
    // The request still reached the store, making the second get, because the cached file was
    // removed just before.
    EXPECT_EQ(Gets(object), 2);
}

TEST_F(CloudStorageWqsim, AnUploadIsConfirmedOnlyOnceTheStoreHoldsIt)
{
    CUserFileStore files(&credentials, std::make_unique<CountingStore>("http://" + sim->StoreEndpoint(), &gets),
                         [] { return At(2026, 12, 14, 9, 30); });
    const fs::path source = fs::path(dir.path()) / "picture.png";
    std::ofstream(source, std::ios::binary) << std::string(3000, '\x11');
    std::string stored, refused;
    ASSERT_TRUE(files.UploadUserFile(source.string(), "pic", &stored));
    // Comes back true once the store holds the object. A second wait with no time allowed finds
    // the result already taken.
    EXPECT_TRUE(files.WaitForUpload(stored, 10000));
    EXPECT_FALSE(files.WaitForUpload(stored, 0)) << "each result is given out once";

    // The store refuses puts. UploadUserFile still returns true because it only starts the
    // transfer, so the failure shows only through WaitForUpload.
    Control("/_wqsim/fault?store.put-fail=refused");
    const fs::path other = fs::path(dir.path()) / "refused.png";
    std::ofstream(other, std::ios::binary) << "x";
    ASSERT_TRUE(files.UploadUserFile(other.string(), "refused", &refused)) << "the upload starts all the same";
    EXPECT_FALSE(files.WaitForUpload(refused, 10000));
    // An object never uploaded has no result to hand out and answers false at once.
    EXPECT_FALSE(files.WaitForUpload("pic/never-uploaded.png", 0));
    // Waits until the refused transfer has ended before the test finishes.
    ASSERT_TRUE(files.WaitForTransfers(10000));
}

TEST_F(CloudStorageWqsim, UploadAfterTheStoreRefusesTheCredentialsRenewsThemOrIsLogged)
{
    CUserFileStore files(&credentials, std::make_unique<CountingStore>("http://" + sim->StoreEndpoint(), &gets),
                         [] { return At(2026, 12, 14, 9, 30); });
    // Authorising first fixes the grant count before the credentials are revoked, so a renewal
    // shows up as a rise.
    ASSERT_TRUE(files.Authorize());
    const std::size_t issued = credentials.Issued();
    const fs::path source = fs::path(dir.path()) / "pic.png";
    const std::string bytes(5000, '\x33');
    std::ofstream(source, std::ios::binary) << bytes;

    // The credentials are revoked: the upload renews them and goes up.
    Control("/_wqsim/expire-credentials");
    std::string object;
    // This upload meets the revoked credentials and must renew them to go up.
    ASSERT_TRUE(files.UploadUserFile(source.string(), "picture", &object));
    ASSERT_TRUE(files.WaitForTransfers(20000));
    EXPECT_GT(credentials.Issued(), issued);
    // The download below must then fetch the object from the store, which proves the renewed
    // upload arrived.
    fs::remove_all(fs::path(dir.path()) / "user" / "oss");  // so that it must come from the store
    Receiver receiver;
    std::string local;
    ASSERT_TRUE(files.DownloadUserFile(object, &receiver, &local));
    ASSERT_TRUE(files.WaitForTransfers(20000));
    EXPECT_EQ(receiver.Results(), std::vector<int>{1});
    EXPECT_EQ(TestProgramDir::ReadFile(NativePath(local)), bytes);
    files.DownloadUserFile("", &receiver, nullptr);

    // Refused again after the renewal: the loss is logged.
    Control("/_wqsim/fault?store.403=picture/");
    // Every object under picture/ now gets a 403 even with fresh credentials. The upload therefore
    // ends in a logged failure that names the object.
    ASSERT_TRUE(files.UploadUserFile(source.string(), "picture", &object));
    ASSERT_TRUE(files.WaitForTransfers(20000));
    EXPECT_NE(LogText().find("user file upload failed: " + object), std::string::npos);
}
