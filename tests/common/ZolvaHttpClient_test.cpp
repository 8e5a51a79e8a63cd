/*
 * Drives the process-wide ZolvaHttpClient against a LoopbackHttpServer on the loopback address.
 * The tests cover a single shared instance, synchronous OpenUrl results and their log lines, and
 * asynchronous OpenUrlAsync replies caught by RecordingListener. They also cover ten requests
 * running at once, a cookie store shared across threads, timeouts, and withdrawing one listener or
 * cancelling every request. Each fixture test gets its own program folder through TestProgramDir,
 * so the client's log lands where TodayLog can read it. The fixture resets the timeouts in SetUp
 * and requires CancelAll to finish within 10 s in TearDown, so no worker outlives the test's
 * server or listeners.
 */
#include "common/ZolvaHttpClient.h"

#include <chrono>
#include <filesystem>
#include <mutex>
#include <set>
#include <thread>

#include <gtest/gtest.h>

#include "platform/net/HttpGet.h"
#include "tests/common/LoopbackHttpServer.h"
#include "tests/common/TestProgramDir.h"
#include "tests/common/WaitUntil.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// Joins every file in the folder's log subfolder, so a test can search the text without knowing
// the log file's name.
std::string TodayLog(const std::string& folder)
{
    std::string text;
    for (const auto& entry : fs::directory_iterator(fs::path(folder) / "log"))
        text += TestProgramDir::ReadFile(entry.path());
    return text;
}

// A port on which nothing listens.
int ClosedPort()
{
    // The address keeps port 0, so bind takes a free port chosen by the system; getsockname reads
    // that port back, and the socket is closed without ever listening.
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr));
    socklen_t len = sizeof(addr);
    getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    close(fd);
    return ntohs(addr.sin_port);
}

// OnUrlResponse runs on the client's worker threads, so replies is changed only under lock, and
// done is notified after each reply to wake WaitFor.
class RecordingListener : public IUrlListener {
public:
    void OnUrlResponse(CString url, CString reply) override
    {
        std::lock_guard<std::mutex> guard(lock);
        replies.emplace_back(url.ToStdString(), reply.ToStdString());
        done.notify_all();
    }
    bool WaitFor(std::size_t count, std::chrono::milliseconds bound)
    {
        std::unique_lock<std::mutex> guard(lock);
        // The predicate is checked under the lock before waiting, so replies that arrived before
        // the call still count; the result is false if the bound passes first.
        return done.wait_for(guard, bound, [&] { return replies.size() >= count; });
    }
    std::size_t Count()
    {
        std::lock_guard<std::mutex> guard(lock);
        return replies.size();
    }

    std::mutex lock;
    std::condition_variable done;
    std::vector<std::pair<std::string, std::string>> replies;
};

class ZolvaHttpClientTest : public ::testing::Test {
protected:
    // The client is shared by every test, and some tests shorten or lengthen its timeouts, so each
    // test starts again from these values.
    void SetUp() override { client->SetTimeouts(2000, 5000); }
    void TearDown() override { ASSERT_TRUE(client->CancelAll(10000)); }

    TestProgramDir dir;
    // The fixture fetches the instance first, so the threads in the next test must all return this
    // same pointer.
    ZolvaHttpClient* client = ZolvaHttpClient::Instance();
};

}  // namespace

TEST_F(ZolvaHttpClientTest, InstanceIsOnePerProcessEvenFromManyThreads)
{
    std::vector<std::thread> threads;
    std::set<ZolvaHttpClient*> seen;
    std::mutex lock;
    for (int i = 0; i < 8; ++i)
        threads.emplace_back([&] {
            ZolvaHttpClient* c = ZolvaHttpClient::Instance();
            std::lock_guard<std::mutex> guard(lock);
            seen.insert(c);
        });
    for (auto& t : threads)
        t.join();
    // The set holds a single element only if all eight threads got the fixture's pointer.
    EXPECT_EQ(seen, std::set<ZolvaHttpClient*>{client});
}

TEST_F(ZolvaHttpClientTest, EmptyBodyIsLoggedAndReturnedEmpty)
{
    // A response with nothing set has an empty body, which OpenUrl returns as empty text.
    LoopbackHttpServer server([](const LoopbackRequest&) { return LoopbackResponse{}; });
    std::string url = server.base() + "/empty?x=1";
    EXPECT_EQ(client->OpenUrl(url.c_str()), "");
    std::string log = TodayLog(dir.path());
    // The log line carries the whole URL, query included.
    EXPECT_NE(log.find("OpenUrl:" + url), std::string::npos);
    EXPECT_NE(log.find("Response text empty"), std::string::npos);
}

TEST_F(ZolvaHttpClientTest, Utf8ReplyArrivesAsGbkWhateverTheStatus)
{
    LoopbackHttpServer server([](const LoopbackRequest&) {
        LoopbackResponse r;
        r.status = 404;
        r.body = "\xE8\x9E\xBA\xE7\xBA\xB9\xE9\x92\xA2";  // UTF-8 of the text below
        return r;
    });
    // The body is returned even with status 404.
    EXPECT_EQ(client->OpenUrl((server.base() + "/name").c_str()), "螺纹钢");
}

TEST_F(ZolvaHttpClientTest, UnreachableServerGivesEmptyTextAndOneAsyncCall)
{
    std::string url = "http://127.0.0.1:" + std::to_string(ClosedPort()) + "/x";
    // Nothing listens on the port, so the connection fails: the synchronous call gives empty text
    // and writes an error line to the log.
    EXPECT_EQ(client->OpenUrl(url.c_str()), "");
    EXPECT_NE(TodayLog(dir.path()).find("Open Url Error"), std::string::npos);

    RecordingListener listener;
    client->OpenUrlAsync(url.c_str(), &listener);
    ASSERT_TRUE(listener.WaitFor(1, 10s));
    // Cancelling and waiting for the workers first makes the count final, so a second reply
    // arriving late would show up in it.
    ASSERT_TRUE(client->CancelAll(10000));
    ASSERT_EQ(listener.Count(), 1u);
    EXPECT_EQ(listener.replies[0].first, url);
    EXPECT_EQ(listener.replies[0].second, "");
}

TEST_F(ZolvaHttpClientTest, TenAsyncRequestsRunAtOnce)
{
    // Every request is held until all ten have arrived: only ten threads at once get past it.
    std::mutex lock;
    std::condition_variable all;
    int arrived = 0;
    // Each request blocks here until ten have arrived, or for 10 s. If the client ran fewer than
    // ten at once, the first requests would time out and reply "alone", so the set of bodies would
    // not be 0 to 9.
    LoopbackHttpServer server([&](const LoopbackRequest& req) {
        std::unique_lock<std::mutex> guard(lock);
        ++arrived;
        all.notify_all();
        bool together = all.wait_for(guard, 10s, [&] { return arrived >= 10; });
        LoopbackResponse r;
        r.body = together ? req.params.at("n") : "alone";
        return r;
    });
    RecordingListener listener;
    for (int i = 0; i < 10; ++i)
        client->OpenUrlAsync((server.base() + "/n?n=" + std::to_string(i)).c_str(), &listener);
    // The 20 s bound is longer than the handler's 10 s wait, so the replies from a too-small
    // worker count still arrive and fail the comparison.
    ASSERT_TRUE(listener.WaitFor(10, 20s));
    std::set<std::string> bodies;
    for (const auto& [url, reply] : listener.replies)
        bodies.insert(reply);
    EXPECT_EQ(bodies, (std::set<std::string>{"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"}));
}

TEST_F(ZolvaHttpClientTest, OneCookieStoreForEveryThread)
{
    // Clearing first keeps cookies from earlier tests out of the "none" reply.
    ClearHttpCookies();
    LoopbackHttpServer server([](const LoopbackRequest& req) {
        LoopbackResponse r;
        if (req.path == "/login")
            r.headers.push_back("Set-Cookie: SESSION=abc123; Path=/");
        auto cookie = req.headers.find("cookie");
        r.body = cookie == req.headers.end() ? "none" : cookie->second;
        return r;
    });
    // The login request carries no cookie, so it sees "none"; the cookie it sets must then be sent
    // back by the asynchronous request on a worker thread.
    EXPECT_EQ(client->OpenUrl((server.base() + "/login").c_str()), "none");
    RecordingListener listener;
    client->OpenUrlAsync((server.base() + "/after").c_str(), &listener);
    ASSERT_TRUE(listener.WaitFor(1, 10s));
    EXPECT_EQ(listener.replies[0].second, "SESSION=abc123");
    ClearHttpCookies();
    EXPECT_EQ(client->OpenUrl((server.base() + "/cleared").c_str()), "none");
}

TEST_F(ZolvaHttpClientTest, SilentServerEndsAtTheTimeout)
{
    LoopbackHttpServer server([](const LoopbackRequest&) {
        LoopbackResponse r;
        r.silent = true;
        return r;
    });
    // Short timeouts let a server that never answers end the call well inside the 5 s check below.
    client->SetTimeouts(300, 600);
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(client->OpenUrl((server.base() + "/hang").c_str()), "");
    EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);  // bounded, not hanging
}

TEST_F(ZolvaHttpClientTest, WithdrawnListenerIsNeverCalled)
{
    LoopbackHttpServer server([](const LoopbackRequest&) {
        LoopbackResponse r;
        r.body = "late";
        r.delayMs = 300;
        return r;
    });
    RecordingListener gone;
    RecordingListener stays;
    // The 300 ms server delay leaves time to withdraw gone before either reply is ready.
    client->OpenUrlAsync((server.base() + "/a").c_str(), &gone);
    client->OpenUrlAsync((server.base() + "/b").c_str(), &stays);
    client->CancelRequests(&gone);
    ASSERT_TRUE(stays.WaitFor(1, 10s));
    // Waiting for every worker makes the zero count for gone final rather than early.
    ASSERT_TRUE(client->CancelAll(10000));
    EXPECT_EQ(gone.Count(), 0u);
    EXPECT_EQ(stays.replies[0].second, "late");
}

TEST_F(ZolvaHttpClientTest, CancelAllEndsHangingRequestsAndWaitsForTheirWorkers)
{
    LoopbackHttpServer server([](const LoopbackRequest&) {
        LoopbackResponse r;
        r.silent = true;
        return r;
    });
    // The 60 s second timeout is far longer than the test, so only CancelAll can end these
    // requests.
    client->SetTimeouts(2000, 60000);
    RecordingListener listener;
    for (int i = 0; i < 3; ++i)
        client->OpenUrlAsync((server.base() + "/hang").c_str(), &listener);
    // Every request hangs at the server before it is cancelled.
    ASSERT_TRUE(WaitUntil([&] { return server.requests().size() == 3; }, 30000));
    EXPECT_TRUE(client->CancelAll(10000));
    // Each cancelled request still reports once to its listener, with an empty reply.
    EXPECT_EQ(listener.Count(), 3u);  // each heard once, with an empty reply
    for (const auto& [url, reply] : listener.replies)
        EXPECT_EQ(reply, "");
}

TEST(ZolvaHttpClientMask, SecretsNeverReachTheLogText)
{
    // The cases show which values are replaced by *** in the log text. In URLs these are password,
    // random, code and token, while the empty phone value is kept. In JSON they are nuvoratoken,
    // accesskeysecret and securitytoken, with an escaped quote treated as part of the value and
    // accesskeyid kept. Names that only contain password, such as mypassword and passwords, are
    // left as they are.
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"http://h/kvo/data/sysLogin!login.action?type=1&account=demo&password=p%26w&phone=&random=123456&code=77",
         "http://h/kvo/data/sysLogin!login.action?type=1&account=demo&password=***&phone=&random=***&code=***"},
        {"http://h/login?type=7&token=abcDEF", "http://h/login?type=7&token=***"},
        {"{\"status\":1,\"data\":{\"nuvoratoken\":\"t0k\\\"en\",\"account\":\"demo\"}}",
         "{\"status\":1,\"data\":{\"nuvoratoken\":\"***\",\"account\":\"demo\"}}"},
        {"{\"accesskeysecret\" : \"sec\", \"securitytoken\":\"tok\", \"accesskeyid\":\"id\"}",
         "{\"accesskeysecret\" : \"***\", \"securitytoken\":\"***\", \"accesskeyid\":\"id\"}"},
        {"http://h/x?mypassword=1&passwords=2", "http://h/x?mypassword=1&passwords=2"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ZolvaHttpClient::MaskSecrets(c.in), c.out) << c.in;
}

TEST_F(ZolvaHttpClientTest, LoggedUrlCarriesNoPassword)
{
    LoopbackHttpServer server([](const LoopbackRequest&) { return LoopbackResponse{}; });
    // The log must keep the account but not the password or random values from the query.
    client->OpenUrl((server.base() + "/l?account=demo&password=hunter2&random=654321").c_str());
    std::string log = TodayLog(dir.path());
    EXPECT_EQ(log.find("hunter2"), std::string::npos);
    EXPECT_EQ(log.find("654321"), std::string::npos);
    EXPECT_NE(log.find("account=demo"), std::string::npos);
}
