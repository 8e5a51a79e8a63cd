// The keep-alive timing of the status bar's watch, on an injected tick clock.
#include "shell/ConnectionWatch.h"

#include "platform/base/Clock.h"
#include "tests/common/TestProgramDir.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace {

class ConnectionWatchTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetTickCountSource([this] { return now; });
        CConnectionWatch::Hooks hooks;
        hooks.isConnected = [this] { return connected; };
        hooks.reconnect = [this] { reconnects.push_back(now); };
        hooks.checkWebSession = [this](bool keepAlive) {
            checks.push_back(keepAlive);
            return keepAlive ? sessionAnswer : tokenAnswer;
        };
        hooks.webLoginRequest = [this](bool byToken) {
            relogins.push_back(byToken);
            return std::string(byToken ? "http://web/login?token=abc" : "http://web/hello");
        };
        hooks.loadRelogin = [this](const CString& address) { loaded.push_back(address.ToStdString()); };
        hooks.showDisconnected = [this] { ++tips; };
        hooks.forcedLogout = [this] { ++logouts; };
        hooks.sessionExpired = [this] {
            expiries.push_back(now);
            return loginAgain;
        };
        baseHooks = hooks;
        watch = std::make_unique<CConnectionWatch>(hooks);
    }
    void TearDown() override { ResetTickCountSource(); }
    // The watch anew, with its own answer to the expiry.
    void hooksFor(std::function<bool()> expired)
    {
        CConnectionWatch::Hooks hooks = baseHooks;
        hooks.sessionExpired = std::move(expired);
        watch = std::make_unique<CConnectionWatch>(hooks);
    }
    // Ticks every 500 ms up to (and including) the time; tick counts wrap.
    void RunUntil(DWORD end)
    {
        for (DWORD left = end - now; left >= 500; left -= 500) {
            now += 500;
            watch->OnTick();
        }
    }

    TestProgramDir dir;   // the log lands in its own folder
    DWORD now = 1000000;
    bool connected = true;
    int sessionAnswer = 0;
    int tokenAnswer = 0;
    bool loginAgain = false;
    std::vector<DWORD> expiries;
    std::vector<DWORD> reconnects;
    std::vector<bool> checks, relogins;
    std::vector<std::string> loaded;
    int tips = 0, logouts = 0;
    std::unique_ptr<CConnectionWatch> watch;
    CConnectionWatch::Hooks baseHooks;
};

TEST_F(ConnectionWatchTest, ReloginByTokenFirstThenKeepAliveEveryFiveMinutes)
{
    const DWORD start = now;
    RunUntil(start + 601500);
    ASSERT_EQ(relogins.size(), 3u);
    EXPECT_EQ(relogins, (std::vector<bool>{true, false, false}));
    EXPECT_EQ(loaded.front(), "http://web/login?token=abc");
    EXPECT_EQ(loaded.back(), "http://web/hello");
    EXPECT_EQ(checks.size(), 9u) << "one session check a minute after the clock started";
    EXPECT_EQ(tips, 0);
    EXPECT_TRUE(reconnects.empty());
}

TEST_F(ConnectionWatchTest, BrokenConnectionShowsTipEveryTickAndReconnectsEveryTenSeconds)
{
    connected = false;
    const DWORD start = now;
    RunUntil(start + 25000);
    EXPECT_EQ(tips, 50);
    // The reconnection clock starts on the first tick: attempts 10 s and 20 s later.
    ASSERT_EQ(reconnects.size(), 2u);
    EXPECT_EQ(reconnects[0], start + 500 + 10000);
    EXPECT_EQ(reconnects[1], start + 500 + 20000);
    connected = true;
    RunUntil(start + 60000);
    EXPECT_EQ(reconnects.size(), 2u);
    EXPECT_EQ(tips, 50);
}

TEST_F(ConnectionWatchTest, FailedSessionCheckReloginsByTokenAfterThirtySeconds)
{
    sessionAnswer = 2;
    const DWORD start = now;
    RunUntil(start + 60000);
    EXPECT_TRUE(checks.empty());
    RunUntil(start + 60500);
    // The check failed: a check by token follows at once, and the relogin is
    // by token because more than 30 s passed since the first one.
    EXPECT_EQ(checks, (std::vector<bool>{true, false}));
    ASSERT_EQ(relogins.size(), 2u);
    EXPECT_TRUE(relogins[1]);
}

TEST_F(ConnectionWatchTest, ProblemWithinThirtySecondsOfTheLastReloginWaitsForTheNormalInterval)
{
    sessionAnswer = 2;
    now = 1000000;
    watch->m_lastSessionCheck = now - 59800;   // the check is due on the first tick
    RunUntil(now + 500);
    // The first relogin is due anyway (never done): by token.
    EXPECT_EQ(relogins, (std::vector<bool>{true}));
    RunUntil(now + 20000);
    EXPECT_EQ(relogins.size(), 1u);
}

// The service forgot the session: the keep-alive fails and the token is
// refused. The user is told once, not on every later check; only a refusal
// in order counts, not a token relogin that got no answer.
TEST_F(ConnectionWatchTest, RefusedTokenReloginTellsTheUserOnceUntilTheyLogInAgain)
{
    sessionAnswer = 2;
    const DWORD start = now;
    RunUntil(start + 60500);
    EXPECT_TRUE(expiries.empty()) << "a token relogin without answer is no expired login";

    tokenAnswer = 3;
    RunUntil(start + 121000);
    ASSERT_EQ(expiries.size(), 1u);
    EXPECT_EQ(expiries[0], start + 121000);
    RunUntil(start + 400000);
    EXPECT_EQ(expiries.size(), 1u) << "told again after the user declined to log in";

    // A check that succeeds (the user logged in elsewhere in the program)
    // ends the silence; a login again from the message ends it too.
    sessionAnswer = 0;
    RunUntil(start + 461000);
    sessionAnswer = 2;
    loginAgain = true;
    RunUntil(start + 484000);
    ASSERT_EQ(expiries.size(), 2u);
    EXPECT_EQ(expiries[1], start + 484000);
    RunUntil(start + 545000);
    EXPECT_EQ(expiries.size(), 3u) << "a refusal after logging in again was not told anew";
}

// Declined once, the lapsed login is not the end: every request the user
// makes that is refused offers the login again, while the minute's check
// stays silent; once logged in, the login is no longer lapsed.
TEST_F(ConnectionWatchTest, ALapsedLoginIsOfferedAgainWheneverARequestOfTheUserIsRefused)
{
    sessionAnswer = 2;
    tokenAnswer = 3;
    const DWORD start = now;
    RunUntil(start + 60500);
    ASSERT_EQ(expiries.size(), 1u);
    EXPECT_TRUE(watch->LoginLapsed()) << "the declined login is not known to have lapsed";

    RunUntil(start + 200000);
    watch->OfferLogin(watch->Logins());
    EXPECT_EQ(expiries.size(), 2u) << "the user's refused request offered no login";
    watch->OfferLogin(watch->Logins());
    EXPECT_EQ(expiries.size(), 3u) << "the next refused request offered no login";
    RunUntil(start + 300000);
    EXPECT_EQ(expiries.size(), 3u) << "the check told the declined expiry again";
    EXPECT_TRUE(watch->LoginLapsed());

    loginAgain = true;
    const unsigned before = watch->Logins();
    watch->OfferLogin(before);
    EXPECT_EQ(expiries.size(), 4u);
    EXPECT_FALSE(watch->LoginLapsed()) << "still lapsed after logging in again";
    // A refusal of a request made before that login offers nothing.
    watch->OfferLogin(before);
    EXPECT_EQ(expiries.size(), 4u) << "offered again right after logging in";
}

// The web pages hold their own cookies: they have the new login's session
// only once the relogin by token that follows the login finished loading,
// and not from a keep-alive that was loading before it.
TEST_F(ConnectionWatchTest, TheWebPagesTakeANewLoginOnceItsReloginByTokenLoaded)
{
    RunUntil(now + 500);
    watch->OnReloginLoaded();
    EXPECT_EQ(watch->WebLogins(), 0u) << "counted without a login";
    loginAgain = true;
    watch->OfferLogin(watch->Logins());
    ASSERT_EQ(watch->Logins(), 1u);
    watch->OnReloginLoaded();  // the page that was loading before the login
    EXPECT_EQ(watch->WebLogins(), 0u) << "counted before the login's relogin was asked";
    relogins.clear();
    RunUntil(now + 500);
    EXPECT_EQ(relogins, (std::vector<bool>{true})) << "the login was not followed by a relogin by token";
    EXPECT_EQ(watch->WebLogins(), 0u) << "counted before the relogin loaded";
    watch->OnReloginLoaded();
    EXPECT_EQ(watch->WebLogins(), 1u);
}

// Two requests made at once and refused: the user answers the first offer,
// and the refusal of the other, coming after that answer, offers nothing;
// a request made after the answer offers again.
TEST_F(ConnectionWatchTest, ARefusalOfARequestMadeBeforeTheUserAnsweredIsNotOfferedAgain)
{
    const unsigned atRequests = watch->Answers();
    watch->OfferLogin(watch->Logins(), atRequests);
    ASSERT_EQ(expiries.size(), 1u);
    watch->OfferLogin(watch->Logins(), atRequests);
    EXPECT_EQ(expiries.size(), 1u) << "the declined offer was made again for a request made before it";
    watch->OfferLogin(watch->Logins(), watch->Answers());
    EXPECT_EQ(expiries.size(), 2u) << "a request made after the decline offered nothing";
}

// While the message or the dialog is open, nothing offers it a second time.
TEST_F(ConnectionWatchTest, AnOfferStillOpenIsNotMadeTwice)
{
    int nested = 0;
    hooksFor([&] {
        expiries.push_back(now);
        if (expiries.size() == 1) {
            watch->OfferLogin(watch->Logins());   // a chart refused while the dialog is open
            tokenAnswer = 3;
            sessionAnswer = 2;
            RunUntil(now + 61000);  // and the minute's check finds the token refused
            nested = static_cast<int>(expiries.size());
        }
        return false;
    });
    watch->OfferLogin(watch->Logins());
    EXPECT_EQ(nested, 1) << "a second offer opened inside the first";
    EXPECT_EQ(expiries.size(), 1u);
}

TEST_F(ConnectionWatchTest, LoggedInElsewhereLogsOutOnceAndStopsWatching)
{
    sessionAnswer = 1;
    connected = false;
    const DWORD start = now;
    RunUntil(start + 60500);
    EXPECT_EQ(logouts, 1);
    const size_t reconnectsBefore = reconnects.size();
    RunUntil(start + 200000);
    EXPECT_EQ(logouts, 1);
    EXPECT_EQ(checks.size(), 1u);
    EXPECT_EQ(reconnects.size(), reconnectsBefore) << "the watchdog does nothing once logged out";
    EXPECT_TRUE(watch->m_loggedOut);
}

TEST_F(ConnectionWatchTest, TickCountWrapKeepsTheIntervals)
{
    now = 0xFFFFFFFFu - 2000;
    watch->m_lastSessionCheck = now;
    connected = false;
    RunUntil(now + 12000);   // wraps past zero
    EXPECT_EQ(reconnects.size(), 1u);
}


// With a runner, the check and the reconnection leave the caller's thread:
// nothing of them runs inside a tick, none starts again while one is on its
// way, and their answers act when they come back.
class ConnectionWatchOffThread : public ConnectionWatchTest {
protected:
    void SetUp() override
    {
        ConnectionWatchTest::SetUp();
        CConnectionWatch::Hooks hooks;
        hooks.isConnected = [this] { return connected; };
        hooks.reconnect = [this] { reconnects.push_back(now); };
        hooks.checkWebSession = [this](bool keepAlive) {
            checks.push_back(keepAlive);
            return keepAlive ? sessionAnswer : tokenAnswer;
        };
        hooks.webLoginRequest = [](bool) { return std::string("http://web/hello"); };
        hooks.loadRelogin = [](const CString&) {};
        hooks.showDisconnected = [] {};
        hooks.forcedLogout = [this] { ++logouts; };
        hooks.runOffUiThread = [this](std::function<int()> work, std::function<void(int)> done) {
            pending.emplace_back(std::move(work), std::move(done));
        };
        watch = std::make_unique<CConnectionWatch>(hooks);
    }
    // The worker ends: its work runs, then its answer comes back.
    void FinishOldest()
    {
        auto [work, done] = std::move(pending.front());
        pending.erase(pending.begin());
        done(work());
    }
    std::vector<std::pair<std::function<int()>, std::function<void(int)>>> pending;
};

TEST_F(ConnectionWatchOffThread, ReconnectionRunsOnceAtATimeOutsideTheTick)
{
    connected = false;
    const DWORD start = now;
    RunUntil(start + 25000);
    EXPECT_TRUE(reconnects.empty()) << "the attempt ran inside the tick";
    ASSERT_EQ(pending.size(), 1u) << "a second attempt started while the first hung";
    FinishOldest();
    EXPECT_EQ(reconnects.size(), 1u);
    RunUntil(start + 36000);
    EXPECT_EQ(pending.size(), 1u) << "one new attempt once the first has ended";
}

TEST_F(ConnectionWatchOffThread, AnswersOfTheSessionCheckActWhenTheyComeBack)
{
    sessionAnswer = 2;
    RunUntil(now + 61000);
    ASSERT_EQ(pending.size(), 1u);
    FinishOldest();
    ASSERT_EQ(pending.size(), 1u) << "the check by token follows a check without a valid answer";
    FinishOldest();
    EXPECT_EQ(checks, (std::vector<bool>{true, false}));
    EXPECT_TRUE(watch->SessionWatchdog()) << "the problem is reported on the next tick";
    EXPECT_FALSE(watch->SessionWatchdog());

    sessionAnswer = 1;
    RunUntil(now + 61000);
    ASSERT_EQ(pending.size(), 1u);
    EXPECT_EQ(logouts, 0);
    FinishOldest();
    EXPECT_EQ(logouts, 1);
}

}  // namespace
