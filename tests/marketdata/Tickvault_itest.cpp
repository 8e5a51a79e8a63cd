// The centre's web side against wqsim on free ports.
#include "marketdata/Tickvault.h"

#include <chrono>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <set>

#include <json/json.h>
#include <gtest/gtest.h>

#include "marketdata/ServerClock.h"
#include "platform/base/Clock.h"
#include "platform/net/HttpGet.h"
#include "tests/common/TestProgramDir.h"
#include "tests/marketdata/RecordingNotify.h"
#include "tests/marketdata/WqsimServices.h"

namespace fs = std::filesystem;
using Statuses = std::vector<RecordingNotify::Entry>;

namespace {

// The time wqsim's clock starts at; the time-service test rebuilds the same moment with mktime to
// measure the offset.
constexpr const char* kClock = "2026-12-14 09:30:00";

// One wqsim process serves the whole suite, while each test gets a fresh program directory,
// services file and centre.
class TickvaultWqsim : public WqsimSuite {
protected:
    // Runs once for the suite, so anything one test sets in wqsim stays for the next unless SetUp
    // clears it.
    static void SetUpTestSuite() { StartWqsim(7, kClock); }

    void SetUp() override
    {
        // If wqsim did not start, every test stops here, and the message names the binary that was
        // looked for.
        ASSERT_TRUE(started) << "wqsim did not start: " << WqsimBinary();
        // Faults set by an earlier test live on in the shared wqsim; clearing them gives each test
        // normal replies.
        Control("/_wqsim/fault?clear=1");
        // A session cookie from an earlier test would change what CheckWebSession answers.
        ClearHttpCookies();
        // Written before the centre is built; the slow-service test rewrites it with 500 ms and
        // builds a new centre to use the shorter time-out.
        WriteServices(*sim, dir.path(), requestTimeoutMs);
        centre = std::make_unique<CTickvault>();
        centre->AddListener(&listener);
    }
    void TearDown() override
    {
        // The centre is null when the ASSERT in SetUp stopped the test before it was built.
        if (centre)
            centre->Shutdown();
    }

    // A request to wqsim's control endpoint ("/_wqsim/fault?clear=1", "/_wqsim/state").

    Statuses Login(const char* type, const char* account, const char* password, const char* phone = "",
                   const char* random = "")
    {
        {
            // Cleared under the listener's lock, so the returned list holds only this login's
            // statuses, even when a test logs in several times.
            std::lock_guard<std::mutex> guard(listener.lock);
            listener.statuses.clear();
        }
        // Phone and Random matter only for type "3", the phone-and-code login; type "1" uses
        // account and password.
        DC_LoginInfo user;
        user.LoginType = type;
        user.Account = account;
        user.Password = password;
        user.Phone = phone;
        user.Random = random;
        // Login returns at once; WaitLoginEnd blocks until the login ended, and EXPECT lets the
        // caller still compare the statuses.
        centre->Login(user);
        EXPECT_TRUE(listener.WaitLoginEnd());
        return listener.Statuses();
    }

    // Written into the services file; 10000 ms leaves room for a real round trip to wqsim.
    int requestTimeoutMs = 10000;
    TestProgramDir dir;
    RecordingNotify listener;
    std::unique_ptr<CTickvault> centre;
};

// Returns false for text that is not JSON, without keeping the error text.
bool Parse(const std::string& text, Json::Value& root)
{
    std::unique_ptr<Json::CharReader> reader(Json::CharReaderBuilder().newCharReader());
    return reader->parse(text.data(), text.data() + text.size(), &root, nullptr);
}

// No quote server is given to these logins: the web login is done and the
// login ends with the failed connection.
const Statuses kWebLoginDone = {{0, "开始登录"}, {0, "登录行情服务器"}, {-1, CTickvault::kQuoteConnectFailedText}};

// A login that failed before reaching the quote server: the start status, then the failure text
// with status -1.
Statuses Failed(const char* text)
{
    return {{0, "开始登录"}, {-1, text}};
}

}  // namespace

TEST_F(TickvaultWqsim, PasswordLoginBringsUserInformationAndAvatar)
{
    ASSERT_EQ(Login("1", "demo", "demo"), kWebLoginDone);
    DC_LoginInfo user;
    centre->GetUserInfo(&user);
    EXPECT_FALSE(user.Token.empty());
    EXPECT_FALSE(user.UserId.empty());
    EXPECT_EQ(user.ServerAccount, "demo");
    // rfind with position 0 only matches at the start, so the avatar address must begin with
    // wqsim's web address.
    EXPECT_EQ(user.HeaderPicPath.rfind("http://" + sim->WebAddress() + "/", 0), 0u);
    // The avatar is saved under user/logo as the account's name with .png, and its first four
    // bytes are the PNG signature.
    std::string png = TestProgramDir::ReadFile(fs::path(dir.path()) / "user" / "logo" / "demo.png");
    EXPECT_EQ(png.substr(0, 4), "\x89PNG");

    // The log holds the login address but neither the password nor the token.
    std::string log;
    for (const auto& entry : fs::directory_iterator(fs::path(dir.path()) / "log"))
        log += TestProgramDir::ReadFile(entry.path());
    // The logged login address shows the password as ***, and the token appears nowhere in the
    // log.
    EXPECT_NE(log.find("sysLogin!login.action?type=1&account=demo&password=***"), std::string::npos);
    EXPECT_EQ(log.find(user.Token), std::string::npos);
}

TEST_F(TickvaultWqsim, LoginFailuresCarryTheServiceTextOrOurs)
{
    // Both texts are passed through from the service's reply; the phone login fails because wqsim
    // does not accept code 000000.
    EXPECT_EQ(Login("1", "demo", "wrong"), Failed("用户名或密码错误"));
    EXPECT_EQ(Login("3", "13800000000", "", "13800000000", "000000"), Failed("手机号或验证码错误"));

    // Each fault makes one step fail in its own way; clear=1 in the same request drops the
    // previous fault first, so only one is active at a time.
    Control("/_wqsim/fault?web.non-json=sysLogin");
    EXPECT_EQ(Login("1", "demo", "demo"), Failed("登录失败"));
    Control("/_wqsim/fault?clear=1&web.drop=sysLogin");
    EXPECT_EQ(Login("1", "demo", "demo"), Failed("连接服务器失败"));
    Control("/_wqsim/fault?clear=1&web.status-false=queryLogin");
    EXPECT_EQ(Login("1", "demo", "demo"), Failed("服务器繁忙，请稍后再试"));
    Control("/_wqsim/fault?clear=1&web.status-false=serviceAddress");
    EXPECT_EQ(Login("1", "demo", "demo"), Failed("获取域名失败"));
}

TEST_F(TickvaultWqsim, SignedSmsRequestIsAcceptedAndItsCodeLogsIn)
{
    centre->RequestSmsCode("13800000000");
    Json::Value state;
    // wqsim's state lists the SMS requests it received; the last one is checked because earlier
    // tests may have asked too.
    ASSERT_TRUE(Parse(Control("/_wqsim/state"), state));
    const Json::Value& sms = state["data"]["sms"];
    ASSERT_GE(sms.size(), 1u);
    EXPECT_EQ(sms[sms.size() - 1]["mobile"].asString(), "13800000000");
    EXPECT_TRUE(sms[sms.size() - 1]["signatureValid"].asBool());
    // wqsim accepts code 123456 for this number, so the phone login completes the web side.
    EXPECT_EQ(Login("3", "13800000000", "", "13800000000", "123456"), kWebLoginDone);
}

TEST_F(TickvaultWqsim, SessionCheckGivesZeroOneAndTwo)
{
    // Without a token no check is made and the answer is 0.
    EXPECT_EQ(centre->CheckWebSession(true), 0);  // no token yet
    ASSERT_EQ(Login("1", "demo", "demo"), kWebLoginDone);
    EXPECT_EQ(centre->CheckWebSession(true), 0);
    Control("/_wqsim/fault?session.elsewhere=1");
    EXPECT_EQ(centre->CheckWebSession(true), 1);
    Control("/_wqsim/fault?clear=1");
    ClearHttpCookies();  // the session cookie is gone: not logged in, and not elsewhere
    EXPECT_EQ(centre->CheckWebSession(true), 2);
    // A check with false logs in again by token, which starts a new session and restores the
    // cookie.
    EXPECT_EQ(centre->CheckWebSession(false), 0);  // login by token opens a new session
    EXPECT_EQ(centre->CheckWebSession(true), 0);

    // The service forgot every login (its restart): the keep-alive fails as
    // before, and the token relogin says that only a new login helps.
    Control("/_wqsim/forget-sessions");
    // With every session forgotten, the keep-alive gets no usable answer, and the token login is
    // refused as expired.
    EXPECT_EQ(centre->CheckWebSession(true), DC_SESSION_NO_ANSWER);
    EXPECT_EQ(centre->CheckWebSession(false), DC_SESSION_EXPIRED);
    ASSERT_EQ(Login("1", "demo", "demo"), kWebLoginDone);
    EXPECT_EQ(centre->CheckWebSession(false), DC_SESSION_OK);
    EXPECT_EQ(centre->CheckWebSession(true), DC_SESSION_OK);
}

TEST_F(TickvaultWqsim, StorageCredentialsAreIssuedToTheLoggedInUser)
{
    CloudCredentials c;
    // Before any login no credentials are issued.
    EXPECT_FALSE(centre->Web().FetchCredentials(CloudGrant::UserWrite, &c));
    ASSERT_EQ(Login("1", "demo", "demo"), kWebLoginDone);
    for (CloudGrant grant : {CloudGrant::UserWrite, CloudGrant::UserRead, CloudGrant::History}) {
        ASSERT_TRUE(centre->Web().FetchCredentials(grant, &c));
        EXPECT_FALSE(c.AccessKeyId.IsEmpty());
        EXPECT_FALSE(c.AccessKeySecret.IsEmpty());
        EXPECT_FALSE(c.SecurityToken.IsEmpty());
        EXPECT_FALSE(c.Expiration.IsEmpty());
    }
}

TEST_F(TickvaultWqsim, CommodityListAndContractListBuildTheModel)
{
    ASSERT_TRUE(centre->LoadBreeds(centre->Web().FetchBreedList()));
    DC_Exchange exchanges[8];
    // Eight slots are offered and five are filled; the loop below skips the empty ones by their
    // blank Code.
    ASSERT_EQ(centre->GetExchanges(exchanges, 8), 5);
    std::set<std::string> codes;
    int breeds = 0;
    for (const DC_Exchange& e : exchanges) {
        if (!*e.Code)
            continue;
        codes.insert(e.Code);
        EXPECT_NE(e.Name[0], 0);
        // Called first with no buffer to get the count, then again to fill a list of that size.
        int n = centre->GetBreeds(nullptr, 0, e.Code);
        std::vector<DC_Breed> list(n);
        ASSERT_EQ(centre->GetBreeds(list.data(), n, e.Code), n);
        for (const DC_Breed& b : list) {
            EXPECT_GT(b.Unit, 0) << b.Code;
            EXPECT_GT(b.Tick, 0) << b.Code;
            EXPECT_FALSE(b.Sessions.empty()) << b.Code;
        }
        breeds += n;
    }
    EXPECT_EQ(codes, (std::set<std::string>{"CFFEX", "DCE", "INE", "SHFE", "ZCE"}));
    EXPECT_GE(breeds, 40);

    // The months wqsim lists for today, in the form the quote server sends its contract list.
    CString listed = centre->Web().Get("http://" + CString(sim->WebAddress().c_str()) + "/kvo/data/market!contractList.action");
    // The contractList reply is regrouped by exchange into
    // {"exchange":[{"code","cmdt":[{"code","contract"}]}]}.
    Json::Value reply, list(Json::objectValue);
    ASSERT_TRUE(Parse(listed.ToStdString(), reply));
    std::map<std::string, Json::Value> byExchange;
    for (const Json::Value& b : reply["data"]) {
        Json::Value breed;
        breed["code"] = b["code"];
        breed["contract"] = b["contract"];
        byExchange[b["exchange"].asString()].append(breed);
    }
    for (auto& [code, cmdt] : byExchange) {
        Json::Value e;
        e["code"] = code;
        e["cmdt"] = cmdt;
        list["exchange"].append(e);
    }
    Json::StreamWriterBuilder writer;
    // An empty indentation makes the writer produce compact, one-line JSON.
    writer["indentation"] = "";
    ASSERT_TRUE(centre->LoadContracts(Json::writeString(writer, list).c_str()));
    // The MI block holds one entry for each breed.
    EXPECT_EQ(centre->GetBlockContracts(nullptr, 0, "MI"), breeds);
    DC_Breed first;
    ASSERT_EQ(centre->GetBreeds(&first, 1, "SHFE"), 1);
    DC_Contract cu[32];
    int n = centre->GetContracts(cu, 32, "SHFE", first.Code);
    ASSERT_GE(n, 3);
    // The first contract of a breed is its MI entry, named after the breed; the listed months
    // follow it.
    EXPECT_EQ(cu[0].Key, "SHFE " + std::string(first.Code) + " MI");
    EXPECT_EQ(cu[0].Name, std::string(first.Name) + "主连");
    EXPECT_EQ(cu[1].Listed, 'Y');

    // Main contracts: the second listed month of the breed carries the larger value.
    std::string main = "{\"SHFE_" + std::string(cu[2].SeriesCode) + "\":{\"mi\":\"" +
                       (cu[2].Month + std::strlen(cu[2].Month) - 2) + "\",\"value\":5}}";
    // The mi value is the last two characters of the third entry's month, so the HOT block should
    // hold exactly that contract.
    centre->LoadMainContracts(main.c_str());
    DC_Contract hot;
    ASSERT_EQ(centre->GetBlockContracts(&hot, 1, "HOT"), 1);
    EXPECT_STREQ(hot.Key, cu[2].Key);
}

TEST_F(TickvaultWqsim, TimeServiceSetsTheServerClockOffset)
{
    // 2026-12-14 09:30 local time, the same moment as kClock; tm_year counts from 1900 and tm_mon
    // from 0.
    std::tm tm{};
    tm.tm_year = 126;
    tm.tm_mon = 11;
    tm.tm_mday = 14;
    tm.tm_hour = 9;
    tm.tm_min = 30;
    tm.tm_isdst = -1;
    const std::int64_t simStart = std::mktime(&tm);
    const std::int64_t now = GetLocalTime64();
    // Local time is held at now during the refresh, so the offset is measured against a known
    // value.
    SetLocalTimeSource([now] { return now; });
    ASSERT_TRUE(RefreshServerClock());
    ResetLocalTimeSource();
    // wqsim's clock started at kClock a moment ago and runs on in real time.
    EXPECT_NEAR(GetServerClockOffset(), static_cast<double>(now - simStart), 30.0);
    // The offset is global; setting it back to 0 keeps it from leaking into later tests.
    SetServerClockOffset(0);
}

TEST_F(TickvaultWqsim, SlowServiceEndsAtTheRequestTimeOut)
{
    // Only 500 ms is allowed per request, and the new centre is built to read that setting.
    WriteServices(*sim, dir.path(), 500);
    centre = std::make_unique<CTickvault>();
    centre->AddListener(&listener);
    // Each reply is delayed 3000 ms, longer than the time-out, so the first step, fetching the
    // service address, times out.
    Control("/_wqsim/fault?web.delay=3000");
    EXPECT_EQ(Login("1", "demo", "demo"), Failed("获取域名失败"));
    Control("/_wqsim/fault?clear=1");
}
