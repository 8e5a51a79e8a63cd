/*
 * Unit tests for CTickvault's web login, session checks, SMS signing, storage credentials,
 * listener bookkeeping, quote subscription, trading time, server time and shutdown, all run
 * against a loopback HTTP server whose reply for each path a test can change. Each test gets a
 * fresh program directory whose config/services.ini points both the address resolver and the web
 * address at that server, then a new centre with a RecordingNotify listener, and TearDown shuts
 * the centre down. Results are read from three places: the statuses the listener recorded, the
 * requests the server recorded, and the files the centre wrote below the program directory.
 */
#include "marketdata/Tickvault.h"

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>

#include <gtest/gtest.h>

#include "marketdata/HisDataTask.h"
#include "marketdata/RAQutoData.h"
#include "marketdata/ServerClock.h"
#include "marketdata/WebRequests.h"
#include "platform/base/Clock.h"
#include "platform/base/CodePage.h"
#include "platform/base/Profile.h"
#include "platform/net/HttpGet.h"
#include "tests/common/LoopbackHttpServer.h"
#include "tests/common/TestProgramDir.h"
#include "tests/common/WaitUntil.h"
#include "tests/marketdata/RecordingNotify.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// Written into services.ini as SmsSigningText, so the SMS test can recompute the expected
// signature from the same text.
constexpr const char* kSigningText = "test-signing-text-0022";

// A stand-in web service whose replies each test sets by path.
class FakeWeb {
public:
    // The handler reads the routes under the lock because tests change routes while the centre's
    // requests are being answered; a path with no route gets a 404 with an empty body, which
    // StorageCredentials relies on for the History grant.
    FakeWeb()
        : server([this](const LoopbackRequest& req) {
              std::lock_guard<std::mutex> guard(lock);
              auto it = routes.find(req.path);
              return it == routes.end() ? LoopbackResponse{404, "", {}, 0, false} : it->second;
          })
    {
        // These defaults make a whole web login succeed: the service address points back at this
        // same server, and the token "tok&en" later shows whether the token is percent-encoded
        // when sent.
        Set("/kvo/app/appVersionAction!serviceAddress.action", "{\"status\":1,\"data\":\"" + server.hostPort() + "\"}");
        Set("/kvo/data/xuser!hello.action", "{\"status\":1}");
        Set("/kvo/data/sysLogin!login.action", "{\"status\":1,\"msg\":\"ok\"}");
        Set("/kvo/data/xuser!queryLogin.action",
            "{\"status\":1,\"data\":{\"userinfo\":{\"data\":{\"nuvoratoken\":\"tok&en\",\"headerpicpath\":\"" +
                server.base() + "/pic/7.jpg\",\"account\":\"Demo\",\"id\":\"7\"}}}}");
        // Not a real picture; the login test expects these bytes to be saved unchanged as the
        // account's .png.
        Set("/pic/7.jpg", "JPEGBYTES");
    }
    // Bodies are written as GBK literals here and sent as the UTF-8 a web service sends.
    void Set(const std::string& path, const std::string& body)
    {
        // The reply comes from a default LoopbackResponse with only the body set.
        LoopbackResponse r;
        r.body = GbkToUtf8(body);
        Set(path, r);
    }
    // Used directly for replies that need more than a body, such as the silent reply in the
    // shutdown test.
    void Set(const std::string& path, const LoopbackResponse& r)
    {
        std::lock_guard<std::mutex> guard(lock);
        routes[path] = r;
    }
    // Picks this path's requests out of everything the server recorded, keeping their order.
    std::vector<LoopbackRequest> Requests(const std::string& path) const
    {
        std::vector<LoopbackRequest> out;
        for (const auto& r : server.requests())
            if (r.path == path)
                out.push_back(r);
        return out;
    }

    // Tests also take this lock themselves, to snapshot or restore the whole route map.
    std::mutex lock;
    std::map<std::string, LoopbackResponse> routes;
    // Declared last, so it is built after, and destroyed before, the lock and routes its handler
    // uses.
    LoopbackHttpServer server;
};

class TickvaultTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Clears cookies so that no web session from an earlier test carries into this one.
        ClearHttpCookies();
        fs::create_directories(fs::path(dir.path()) / "config");
        // ConnectTimeoutMs and RequestTimeoutMs set how long the centre waits on this server;
        // RequestTimeoutMs comes from the field below.
        std::ofstream(fs::path(dir.path()) / "config" / "services.ini")
            << "[Services]\nAddressResolver=" << web.server.hostPort() << "\nWebAddress=" << web.server.hostPort()
            << "\nSmsSigningText=" << kSigningText << "\nConnectTimeoutMs=1000\nRequestTimeoutMs=" << requestTimeoutMs
            << "\n";
        // Built only after services.ini exists, so it sees this server's address.
        centre = std::make_unique<CTickvault>();
        centre->AddListener(&listener);
    }
    void TearDown() override { centre->Shutdown(); }

    // The password holds '&' and '=', so the tests can check that it is sent percent-encoded as a
    // single value and kept out of the log.
    DC_LoginInfo DemoUser()
    {
        DC_LoginInfo user;
        user.LoginType = "1";
        user.Account = "Demo";
        user.Password = "pa&ss=word";
        return user;
    }
    // Login returns before the login ends; WaitLoginEnd blocks until the listener saw the end, and
    // EXPECT lets the statuses be compared even on a time-out.
    std::vector<RecordingNotify::Entry> LoginAndWait(DC_LoginInfo user)
    {
        centre->Login(std::move(user));
        EXPECT_TRUE(listener.WaitLoginEnd());
        return listener.Statuses();
    }
    // Joins every file in the log folder, so a search covers all that the centre logged.
    std::string Log()
    {
        std::string text;
        for (const auto& entry : fs::directory_iterator(fs::path(dir.path()) / "log"))
            text += TestProgramDir::ReadFile(entry.path());
        return text;
    }

    // The shutdown test checks that Shutdown finishes well inside this 5000 ms.
    int requestTimeoutMs = 5000;
    TestProgramDir dir;
    FakeWeb web;
    RecordingNotify listener;
    std::unique_ptr<CTickvault> centre;
};

using Statuses = std::vector<RecordingNotify::Entry>;

}  // namespace

TEST_F(TickvaultTest, WebLoginSucceedsAndFillsTheUser)
{
    // No quote server answers here: the web login is done, the login ends there.
    EXPECT_EQ(LoginAndWait(DemoUser()),
              (Statuses{{0, "开始登录"}, {0, "登录行情服务器"}, {-1, CTickvault::kQuoteConnectFailedText}}));
    DC_LoginInfo user;
    EXPECT_EQ(centre->GetUserInfo(&user), &user);
    EXPECT_EQ(user.Token, "tok&en");
    EXPECT_EQ(user.UserId, "7");
    EXPECT_EQ(user.ServerAccount, "Demo");
    EXPECT_EQ(user.HeaderPicPath, web.server.base() + "/pic/7.jpg");
    EXPECT_EQ(TestProgramDir::ReadFile(fs::path(dir.path()) / "user" / "logo" / "Demo.png"), "JPEGBYTES");
    EXPECT_EQ(GetWebBaseUrl(), "http://" + web.server.hostPort());
    // Only the web side has been done, so there is no quote connection.
    EXPECT_FALSE(centre->IsConnected());  // no quote session yet

    // The keep-alive went first, and the password arrived as one value.
    std::vector<LoopbackRequest> all = web.server.requests();
    // If hello was never sent it is all.end(), which is not below login, so the ASSERT fails
    // rather than passing by accident.
    auto hello = std::find_if(all.begin(), all.end(), [](auto& r) { return r.path == "/kvo/data/xuser!hello.action"; });
    auto login = std::find_if(all.begin(), all.end(), [](auto& r) { return r.path == "/kvo/data/sysLogin!login.action"; });
    ASSERT_TRUE(hello < login && login != all.end());
    // '&' becomes %26 and '=' becomes %3D, so the password cannot split into extra parameters.
    EXPECT_EQ(login->params.at("password"), "pa%26ss%3Dword");
    EXPECT_EQ(login->params.at("type"), "1");
    // The login sends exactly 8 parameters, with no extra one coming from the password.
    EXPECT_EQ(login->params.size(), 8u);
    // Not even the encoded form of the password reaches the log.
    EXPECT_EQ(Log().find("pa%26ss"), std::string::npos);
}

// Each case breaks one web step and checks which text ends the login: the service's own msg when
// it gives one, otherwise the centre's own text for that step.
TEST_F(TickvaultTest, WebLoginFailuresReportTheirTexts)
{
    struct Case {
        const char* path;
        std::string body;
        const char* text;
    } cases[] = {
        {"/kvo/app/appVersionAction!serviceAddress.action", "{\"status\":0,\"data\":\"h:1\"}", "获取域名失败"},
        {"/kvo/app/appVersionAction!serviceAddress.action", "{\"status\":1,\"data\":\"http://evil/x\"}", "获取域名失败"},
        {"/kvo/app/appVersionAction!serviceAddress.action", "not json", "获取域名失败"},
        {"/kvo/data/sysLogin!login.action", "", "连接服务器失败"},
        {"/kvo/data/sysLogin!login.action", "<html>500</html>", "登录失败"},
        {"/kvo/data/sysLogin!login.action", "{\"status\":0}", "登录失败"},
        {"/kvo/data/sysLogin!login.action", "{\"status\":0,\"msg\":\"用户名或密码错误\"}", "用户名或密码错误"},
        {"/kvo/data/xuser!queryLogin.action", "oops", "查询用户信息失败"},
        {"/kvo/data/xuser!queryLogin.action", "{\"status\":0,\"msg\":\"用户未登录\"}", "用户未登录"},
        {"/kvo/data/xuser!queryLogin.action", "{\"msg\":\"x\"}", "x"},
    };
    // Snapshot of the working routes, restored after each case so that each case breaks only its
    // own step.
    const auto defaults = [&] {
        std::lock_guard<std::mutex> guard(web.lock);
        return web.routes;
    }();
    for (const Case& c : cases) {
        web.Set(c.path, c.body);
        {
            // Cleared so LoginAndWait returns only this case's statuses.
            std::lock_guard<std::mutex> guard(listener.lock);
            listener.statuses.clear();
        }
        EXPECT_EQ(LoginAndWait(DemoUser()), (Statuses{{0, "开始登录"}, {-1, c.text}})) << c.path << " " << c.body;
        std::lock_guard<std::mutex> guard(web.lock);
        web.routes = defaults;
    }
    // One case gave a full URL as the service address, and that login failed; the check also
    // requires that login.ini, if written, does not hold that host.
    EXPECT_FALSE(fs::exists(fs::path(dir.path()) / "config" / "login.ini") &&
                 TestProgramDir::ReadFile(fs::path(dir.path()) / "config" / "login.ini").find("evil") != std::string::npos);
}

// A serviceAddress reply with no status still counts as success: the login reaches its second
// status, the quote-server step.
TEST_F(TickvaultTest, ServiceAddressWithoutStatusIsAccepted)
{
    web.Set("/kvo/app/appVersionAction!serviceAddress.action", "{\"data\":\"" + web.server.hostPort() + "\"}");
    const Statuses statuses = LoginAndWait(DemoUser());
    ASSERT_GE(statuses.size(), 2u);
    EXPECT_EQ(statuses[1], (RecordingNotify::Entry{0, "登录行情服务器"}));
}

// A picture is saved only when the address is on the web server and has an extension, and the
// account name cannot steer the file out of user/logo: "../../x" is saved as "_.._x.png" inside
// that folder.
TEST_F(TickvaultTest, AvatarOnlyFromAWebAddressAndIntoTheLogoFolder)
{
    struct Case {
        std::string picture;
        std::string account;
        const char* file;  // expected below user/logo, or null for none
    } cases[] = {
        {web.server.base() + "/pic/7.jpg", "../../x", "_.._x.png"},
        {web.server.base() + "/pic/noext", "a", nullptr},
        {"file:///etc/hostname.png", "b", nullptr},
        {"", "c", nullptr},
    };
    for (const Case& c : cases) {
        web.Set("/kvo/data/xuser!queryLogin.action",
                "{\"status\":1,\"data\":{\"userinfo\":{\"data\":{\"nuvoratoken\":\"t\",\"headerpicpath\":\"" + c.picture +
                    "\",\"account\":\"a\",\"id\":\"1\"}}}}");
        {
            std::lock_guard<std::mutex> guard(listener.lock);
            listener.statuses.clear();
        }
        DC_LoginInfo user = DemoUser();
        user.Account = c.account;
        LoginAndWait(user);
        fs::path logo = fs::path(dir.path()) / "user" / "logo";
        // A folder that was never created counts as zero files.
        std::size_t files = fs::exists(logo) ? std::distance(fs::directory_iterator(logo), fs::directory_iterator()) : 0;
        if (c.file) {
            EXPECT_TRUE(fs::exists(logo / c.file)) << c.picture;
            EXPECT_EQ(files, 1u);
            // Removed so the next case counts its files from zero.
            fs::remove_all(logo);
        } else {
            EXPECT_EQ(files, 0u) << c.picture;
        }
    }
    // The account's "../../" did not lead to an x.png beside the program directory either.
    EXPECT_FALSE(fs::exists(fs::path(dir.path()).parent_path() / "x.png"));
}

TEST_F(TickvaultTest, WebSessionCheckGivesZeroOneOrTwo)
{
    // Before any login GetWebLoginRequest leaves its output untouched as well.
    EXPECT_EQ(centre->CheckWebSession(true), 0);  // no token: no request at all
    EXPECT_TRUE(web.Requests("/kvo/data/xuser!hello.action").empty());
    std::string out = "unchanged";
    centre->GetWebLoginRequest(&out, true);
    EXPECT_EQ(out, "unchanged");

    LoginAndWait(DemoUser());
    // Status 1, or no status at all, gives 0; status 0 with code 9999 gives 1; any other code,
    // non-JSON text or an empty reply gives 2.
    struct Case {
        const char* reply;
        int result;
    } cases[] = {
        {"{\"status\":1}", 0},
        {"{\"msg\":\"no status\"}", 0},
        {"{\"status\":0,\"code\":\"9999\",\"nuvoratoken\":\"leak\"}", 1},
        {"{\"status\":0,\"code\":\"1001\"}", 2},
        {"<html>9999</html>", 2},
        {"", 2},
    };
    for (const Case& c : cases) {
        web.Set("/kvo/data/xuser!hello.action", c.reply);
        EXPECT_EQ(centre->CheckWebSession(true), c.result) << c.reply;
    }
    // The token-like field in the 9999 reply was not written to the log.
    EXPECT_EQ(Log().find("leak"), std::string::npos);

    // The token login refused in order says the login expired; no answer does not.
    web.Set("/kvo/data/sysLogin!login.action", "{\"status\":0,\"msg\":\"expired\"}");
    // A token login refused with status 0 means the session expired; an empty reply only means no
    // answer came.
    EXPECT_EQ(centre->CheckWebSession(false), DC_SESSION_EXPIRED);
    web.Set("/kvo/data/sysLogin!login.action", "");
    EXPECT_EQ(centre->CheckWebSession(false), DC_SESSION_NO_ANSWER);
    web.Set("/kvo/data/sysLogin!login.action", "{\"status\":1}");
    EXPECT_EQ(centre->CheckWebSession(false), 0);
    // The token login is type=7, and the token "tok&en" is percent-encoded.
    EXPECT_EQ(web.Requests("/kvo/data/sysLogin!login.action").back().target,
              "/kvo/data/sysLogin!login.action?type=7&token=tok%26en");
    // Now that a token exists, the output is filled with the keep-alive address.
    centre->GetWebLoginRequest(&out, false);
    EXPECT_EQ(out, web.server.base() + "/kvo/data/xuser!hello.action?device=pc");
}

TEST_F(TickvaultTest, SmsRequestIsSignedWithTheSharedText)
{
    // Local time is fixed at 1765000123 s; the t header is that value in milliseconds, 1765000123
    // × 1000 = 1765000123000.
    SetLocalTimeSource([] { return 1765000123LL; });
    centre->RequestSmsCode("138&00");
    ResetLocalTimeSource();
    std::vector<LoopbackRequest> sms = web.Requests("/kvo/data/market!sendSMS.action");
    ASSERT_EQ(sms.size(), 1u);
    // The mobile number is percent-encoded and is the only parameter; the time and the signature
    // travel as headers.
    EXPECT_EQ(sms[0].params.at("mobile"), "138%2600");
    EXPECT_EQ(sms[0].params.size(), 1u);
    EXPECT_EQ(sms[0].headers.at("t"), "1765000123000");
    EXPECT_EQ(sms[0].headers.at("s"), SmsSignature("1765000123000", kSigningText));
}

TEST_F(TickvaultTest, StorageCredentials)
{
    web.Set("/kvo/data/market!pcWriteAuthorize.action",
            "{\"status\":1,\"data\":{\"securitytoken\":\"st\",\"accesskeysecret\":\"sec\",\"expiration\":"
            "\"2026-12-14T10:00:00Z\",\"accesskeyid\":\"id\"}}");
    web.Set("/kvo/data/market!pcReadAuthorize.action", "{\"status\":0,\"msg\":\"用户未登录\"}");
    CloudCredentials c;
    ASSERT_TRUE(centre->Web().FetchCredentials(CloudGrant::UserWrite, &c));
    EXPECT_EQ(c.AccessKeyId, "id");
    EXPECT_EQ(c.AccessKeySecret, "sec");
    EXPECT_EQ(c.SecurityToken, "st");
    EXPECT_EQ(c.Expiration, "2026-12-14T10:00:00Z");
    // The read grant is refused because its reply has status 0, and the History grant because its
    // path has no route.
    EXPECT_FALSE(centre->Web().FetchCredentials(CloudGrant::UserRead, &c));
    EXPECT_FALSE(centre->Web().FetchCredentials(CloudGrant::History, &c));  // 404, empty body
}

// The listener added twice receives "a" once, and after one RemoveListener it receives nothing
// more, so adding the same listener twice registers it only once.
TEST_F(TickvaultTest, ListenerAddedTwiceIsRemovedOnce)
{
    RecordingNotify other;
    centre->AddListener(&other);
    centre->AddListener(&other);
    centre->BroadcastStatus(0, "a");
    centre->RemoveListener(&other);
    centre->BroadcastStatus(0, "b");
    centre->NotifyConnectionLost("gone");
    centre->BroadcastDataReset(0, 0);
    EXPECT_EQ(other.statuses, (Statuses{{0, "a"}}));
    EXPECT_TRUE(other.lost.empty());
    EXPECT_TRUE(other.resets.empty());
    // The lost-connection notice reaches the fixture's listener as status 0 with the given text.
    EXPECT_EQ(listener.lost, (Statuses{{0, "gone"}}));
    EXPECT_FALSE(centre->IsConnected());
}

TEST_F(TickvaultTest, HistoryBarsReachOnlyListenersStillRegistered)
{
    RecordingNotify left;
    DC_KData bars[2];
    bars[1].Volume = 42;
    // The recorded entry holds the day and "42", the Volume of the second bar; a listener that was
    // never added gets nothing.
    centre->DeliverHistoryBars(&listener, nullptr, 20261214, bars, 2, false);
    centre->DeliverHistoryBars(&left, nullptr, 20261214, bars, 2, false);
    EXPECT_EQ(listener.history, (Statuses{{20261214, "42"}}));
    EXPECT_TRUE(left.history.empty());
    // After Shutdown even the listener that had been registered is no longer served.
    centre->Shutdown();
    centre->DeliverHistoryBars(&listener, nullptr, 20261215, bars, 2, false);
    EXPECT_EQ(listener.history.size(), 1u);
}

TEST_F(TickvaultTest, SubscribeQuoteRefusesWhatCannotBeSubscribed)
{
    DC_Breed breed;
    DC_Contract contract;
    DC_ContractQuote out;
    // Refused: no contract, a contract with no breed, and a count of 1 with no output record; a
    // count of 0 with no output is accepted.
    EXPECT_EQ(centre->SubscribeQuote(nullptr, nullptr, &out, 1), DC_FAILED);
    EXPECT_EQ(centre->SubscribeQuote(nullptr, &contract, &out, 1), DC_FAILED);  // no breed
    contract.Breed = &breed;
    std::strcpy(contract.Key, "SHFE cu 1809");
    EXPECT_EQ(centre->SubscribeQuote(nullptr, &contract, nullptr, 1), DC_FAILED);
    EXPECT_EQ(centre->SubscribeQuote(nullptr, &contract, nullptr, 0), DC_OK);
    RecordingNotify viewer;
    // Subscribing copies the contract into the output and registers the viewer as a listener.
    centre->SubscribeQuote(&viewer, &contract, &out, 1);
    EXPECT_STREQ(out.Contract.Key, "SHFE cu 1809");
    centre->BroadcastStatus(0, "seen");
    EXPECT_EQ(viewer.statuses.size(), 1u);  // the subscriber became a listener
    centre->RemoveListener(&viewer);
    centre->Shutdown();
    // After Shutdown the same subscription is refused.
    EXPECT_EQ(centre->SubscribeQuote(nullptr, &contract, &out, 1), DC_FAILED);
}

TEST_F(TickvaultTest, TradingTimeFollowsTheBreedSessions)
{
    DC_Contract contract;
    // A contract with no breed counts as trading at any time.
    EXPECT_TRUE(centre->IsTradingTime(0, contract));  // a record without breed
    DC_Breed breed;
    // Sessions run from 09:00:00 to 10:15:00 and from 10:30:00 to 11:30:00, written as HHMMSS.
    breed.Sessions = {{90000, 101500, 0, 0}, {103000, 113000, 0, 0}};
    contract.Breed = &breed;
    // tm_year counts from 1900 and tm_mon from 0, so this is 2026-12-14 10:00 local time; tm_isdst
    // = -1 lets mktime decide on daylight time.
    std::tm tm{};
    tm.tm_year = 126;
    tm.tm_mon = 11;
    tm.tm_mday = 14;
    tm.tm_hour = 10;
    tm.tm_min = 0;
    tm.tm_isdst = -1;
    std::int64_t inside = std::mktime(&tm);
    EXPECT_TRUE(centre->IsTradingTime(inside, contract));
    EXPECT_FALSE(centre->IsTradingTime(inside + 20 * 60, contract));  // 10:20, the morning break
}

TEST_F(TickvaultTest, ServerTimeIsLocalTimeMinusTheOffset)
{
    SetLocalTimeSource([] { return 1000000LL; });
    SetServerClockOffset(30);
    // 1000000 − 30 = 999970.
    EXPECT_EQ(centre->GetServerTime(true), 1000000 - 30);
    SetServerClockOffset(0);
    ResetLocalTimeSource();
}

TEST_F(TickvaultTest, ShutdownEndsAHangingLoginAtOnceAndReleasesTheModel)
{
    LoopbackResponse hang;
    hang.silent = true;
    // A silent reply never answers, so the login hangs on its first web request.
    web.Set("/kvo/app/appVersionAction!serviceAddress.action", hang);
    centre->Model().LoadBreeds(
        "{\"status\":1,\"data\":[{\"code\":\"SHFE\",\"name\":\"x\",\"breedlist\":[{\"code\":\"cu\",\"name\":\"c\"}]}]}");
    centre->Login(DemoUser());
    // Waits for the first status, so Shutdown runs while the login is under way.
    ASSERT_TRUE(listener.WaitStatuses([](const Statuses& s) { return !s.empty(); }, 5s));
    auto start = std::chrono::steady_clock::now();
    centre->Shutdown();
    EXPECT_LT(std::chrono::steady_clock::now() - start, 4s);  // far below the 5 s request time-out
    // The hanging login ends without any failure status being reported.
    EXPECT_EQ(listener.Statuses(), (Statuses{{0, "开始登录"}}));  // nobody is told
    // Shutdown emptied the model: the breed loaded above is gone.
    EXPECT_EQ(centre->GetExchanges(nullptr, 0), 0);
    centre->AddListener(&listener);
    centre->BroadcastStatus(0, "after");
    // A listener added after Shutdown is not registered: "after" does not arrive and only the
    // start status remains.
    EXPECT_EQ(listener.Statuses().size(), 1u);
}

TEST_F(TickvaultTest, ShutdownForgetsTheQuoteLinesOnlyOnceARunningHistoryRequestEnded)
{
    // A tick list opened in a replay of today: the history task's run asks
    // the quote server for the contract's day itself, and so subscribes its
    // line with a contract of the centre's model. The run is under way as
    // the centre shuts down, and reaches that step only once the task is
    // being stopped.
    web.Set(webpath::kHistoryAuthorize, "{\"status\":true,\"data\":{\"accesskeyid\":\"id\",\"accesskeysecret\":"
                                        "\"secret\",\"securitytoken\":\"token\",\"expiration\":\"\"}}");
    // One contract in the model: SHFE cu 2701.
    ASSERT_TRUE(centre->Model().LoadBreeds(
        "{\"status\":1,\"data\":[{\"code\":\"SHFE\",\"name\":\"x\",\"breedlist\":[{\"code\":\"cu\",\"name\":\"c\"}]}]}"));
    ASSERT_TRUE(centre->Model().LoadContracts(R"({"exchange":[{"code":"SHFE","cmdt":[{"code":"cu","contract":["2701"]}]}]})"));
    DC_Contract contract;
    ASSERT_EQ(centre->Model().GetContracts(&contract, 1, "SHFE", "cu"), 1);
    CHisDataTask* task = CHisDataTask::Instance();
    ASSERT_TRUE(task->Start());

    std::atomic<bool> taken{false};
    // The hook holds the run at the step where it takes up the line, until the task is asked to
    // stop, so the line is subscribed only while Shutdown is running.
    CHisDataTask::SetTakeUpHook([&](int, const std::string&) {
        taken = true;
        WaitUntil([&] { return task->IsStopRequested(); }, 30000);
    });
    // The replay clock is set to the server's current time, which makes it a replay of today.
    task->SetReplayClock(centre->GetServerTime(true));
    task->QueueTicks(contract);
    const bool held = WaitUntil([&] { return taken.load(); }, 30000);
    // No line was subscribed before Shutdown.
    const std::vector<std::string> before = CRAQutoData::Instance()->OtherLines();
    centre->Shutdown();
    // The hook and replay clock are global, so they are reset before the checks, which could end
    // the test early.
    CHisDataTask::SetTakeUpHook(nullptr);
    task->ClearReplayClock();
    ASSERT_TRUE(held);
    EXPECT_TRUE(before.empty());
    // gtest builds this message only when the check fails, and then OtherLines has at least one
    // entry to show.
    EXPECT_TRUE(CRAQutoData::Instance()->OtherLines().empty())
        << "a subscription line outlived the centre's model: " << CRAQutoData::Instance()->OtherLines()[0];
}

// The parts are joined with single blanks; a null month leaves a trailing blank.
TEST(ComposeContractKey, ThreePartsWithBlanks)
{
    EXPECT_EQ(ComposeContractKey("SHFE", "cu", "1809"), "SHFE cu 1809");
    EXPECT_EQ(ComposeContractKey("SHFE", "cu", nullptr), "SHFE cu ");
}
