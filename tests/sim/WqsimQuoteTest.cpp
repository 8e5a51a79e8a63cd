// The quote server as the client speaks to it, against a running wqsim.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <thread>

#include "CstTime.h"
#include "SimTestClient.h"
#include "WqsimFixture.h"
#include "tests/common/WaitUntil.h"

using simtest::Lines;
using simtest::Packet;
using simtest::QuoteClient;
using simtest::Split;

namespace {

// The quote lines of a pushed packet.
std::vector<std::vector<std::string>> QuoteLines(const Packet& p) {
    std::vector<std::vector<std::string>> out;
    for (const std::string& line : Lines(simtest::Gunzip(p.payload))) out.push_back(Split(line, '|'));
    return out;
}

long long Stamp(const std::vector<std::string>& f) { return std::stoll(f[4]) * 1000 + std::stoll(f[5]); }

std::string LineOf(const std::vector<std::string>& f) { return f.size() > 3 ? f[1] + "|" + f[2] + "|" + f[3] : ""; }

// Reads the pushes of a connection until those of `present` (subscribed)
// have covered more than three seconds of market time, in which wqsim quotes
// every subscribed contract at least once, and fails on any line of
// `absent`. Call it after a fence, so that everything that comes is a push.
void ExpectPushesWithout(QuoteClient& q, const std::string& present, const std::string& absent) {
    long long first = -1, last = -1;
    Packet p;
    while (first < 0 || last - first <= 3000) {
        ASSERT_TRUE(q.Next(&p, simtest::kQuoteHangMs, "HQDY")) << "no push of " << present;
        for (const auto& f : QuoteLines(p)) {
            ASSERT_NE(LineOf(f), absent) << "a push carries " << absent;
            if (LineOf(f) != present) continue;
            if (first < 0) first = Stamp(f);
            last = Stamp(f);
        }
    }
}

}  // namespace

class WqsimQuote : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        sim_ = std::make_unique<WqsimProcess>();
        ASSERT_TRUE(sim_->Start({"--seed", "7", "--clock", "2018-09-03 10:00:00"}));
    }
    static void TearDownTestSuite() { sim_.reset(); }
    void TearDown() override { simtest::HttpGet(sim_->Ports().web, "/_wqsim/fault?clear=1"); }
    static void Fault(const std::string& query) { simtest::HttpGet(sim_->Ports().web, "/_wqsim/fault?" + query); }

    static std::unique_ptr<WqsimProcess> sim_;
};

std::unique_ptr<WqsimProcess> WqsimQuote::sim_;

TEST_F(WqsimQuote, ContractListIsGbkJson) {
    QuoteClient q(sim_->Ports().quote);
    ASSERT_TRUE(q.Send("HYLB", ""));
    Packet p;
    ASSERT_TRUE(q.Next(&p, simtest::kQuoteHangMs, "HYLB"));
    EXPECT_EQ(p.type, "TXT");
    const Json::Value root = simtest::ParseJson(simtest::Iconv(p.payload, "UTF-8", "GBK"));
    ASSERT_EQ(root["exchange"].size(), 5u);
    bool sawSugar = false, sawCopper = false;
    for (const Json::Value& ex : root["exchange"]) {
        for (const Json::Value& c : ex["cmdt"]) {
            if (c["code"].asString() == "SR") {
                sawSugar = true;
                EXPECT_EQ(c["contract"][0].asString(), "809");  // three digits, as the exchange writes them
            }
            if (c["code"].asString() == "CU") {
                sawCopper = true;
                EXPECT_EQ(c["name"].asString(), "沪铜");
                EXPECT_EQ(c["contract"].size(), 12u);
            }
        }
    }
    EXPECT_TRUE(sawSugar && sawCopper);
}

TEST_F(WqsimQuote, SubscriptionGetsSnapshotThenHalfSecondPushes) {
    QuoteClient q(sim_->Ports().quote);
    ASSERT_TRUE(q.Send("HQDY", "SHFE|CU|09"));
    Packet p;
    ASSERT_TRUE(q.Next(&p, simtest::kQuoteHangMs, "HQDY"));
    ASSERT_EQ(p.type, "GZIP");
    auto lines = QuoteLines(p);
    ASSERT_EQ(lines.size(), 1u);
    ASSERT_EQ(lines[0].size(), 40u);
    EXPECT_EQ(lines[0][1] + "|" + lines[0][2] + "|" + lines[0][3], "SHFE|CU|09");
    EXPECT_EQ(lines[0][0], "20180903");

    long long lastStamp = Stamp(lines[0]);
    long long lastVolume = std::stoll(lines[0][15]);
    int pushes = 0;
    while (pushes < 3 && q.Next(&p, simtest::kQuoteHangMs, "HQDY")) {
        for (const auto& f : QuoteLines(p)) {
            ASSERT_EQ(f.size(), 40u);
            EXPECT_GT(Stamp(f), lastStamp);
            EXPECT_GE(std::stoll(f[15]), lastVolume);
            lastStamp = Stamp(f);
            lastVolume = std::stoll(f[15]);
        }
        ++pushes;
    }
    EXPECT_EQ(pushes, 3);

    // Released: pushes written before wqsim read the release may still come
    // before the fence's answer; after it, the pushes of another contract
    // carry no line of the released one.
    ASSERT_TRUE(q.Send("HQTD", "SHFE|CU|09\n"));
    ASSERT_TRUE(q.Send("HQDY", "SHFE|CU|10"));
    ASSERT_TRUE(q.Fence());
    ExpectPushesWithout(q, "SHFE|CU|10", "SHFE|CU|09");
}

TEST_F(WqsimQuote, ContinuousContractFollowsTheMainMonth) {
    QuoteClient q(sim_->Ports().quote);
    ASSERT_TRUE(q.Send("HQDY", "SHFE|CU|MI"));
    Packet p;
    ASSERT_TRUE(q.Next(&p, simtest::kQuoteHangMs, "HQDY"));
    const auto lines = QuoteLines(p);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0][3], "MI");
    // No quote line for a series the exchange does not list: neither as the
    // answer nor in the pushes of a contract subscribed beside it.
    QuoteClient none(sim_->Ports().quote);
    ASSERT_TRUE(none.Send("HQDY", "ZCE|SRX|01"));
    std::vector<Packet> answer;
    ASSERT_TRUE(none.Fence(&answer));
    EXPECT_TRUE(answer.empty());
    ASSERT_TRUE(none.Send("HQDY", "DCE|M|01"));
    ASSERT_TRUE(none.Fence());
    ExpectPushesWithout(none, "DCE|M|01", "ZCE|SRX|01");
}

TEST_F(WqsimQuote, DayQuotesStartAtTheNightSession) {
    QuoteClient q(sim_->Ports().quote);
    ASSERT_TRUE(q.Send("DRMX", "DCE|M|01\n"));
    Packet p;
    ASSERT_TRUE(q.Next(&p, simtest::kQuoteHangMs, "DRMX"));
    const auto lines = QuoteLines(p);
    ASSERT_GT(lines.size(), 1000u);
    EXPECT_EQ(lines.front()[4], "1535720400");  // Friday 2018-08-31 21:00:00
    for (const auto& f : lines) ASSERT_EQ(f.size(), 40u);
    // They end at the market clock: at most where it stood after the answer,
    // and no earlier than three seconds before it started.
    int64_t clock = 0;
    const std::string state = simtest::HttpGet(sim_->Ports().web, "/_wqsim/state").body;
    ASSERT_TRUE(wqsim::ParseCst(simtest::ParseJson(state)["data"]["clock"].asString(), &clock)) << state;
    EXPECT_LE(std::stoll(lines.back()[4]), clock);
    EXPECT_GE(std::stoll(lines.back()[4]), 1535940000 - 3);
}

TEST_F(WqsimQuote, TokenLoginAnswersInGbk) {
    const std::string cookie = simtest::HttpGet(sim_->Ports().web, "/kvo/data/sysLogin!login.action?type=1&account=demo&password=demo").setCookie;
    const Json::Value info = simtest::ParseJson(simtest::HttpGet(sim_->Ports().web, "/kvo/data/xuser!queryLogin.action", cookie).body);
    QuoteClient q(sim_->Ports().quote);
    ASSERT_TRUE(q.Send("YHDL", info["data"]["userinfo"]["data"]["nuvoratoken"].asString()));
    Packet p;
    ASSERT_TRUE(q.Next(&p, simtest::kQuoteHangMs, "YHDL"));
    EXPECT_EQ(simtest::Iconv(p.payload, "UTF-8", "GBK"), "0|登录成功");
    ASSERT_TRUE(q.Send("YHDL", "not-a-token"));
    ASSERT_TRUE(q.Next(&p, simtest::kQuoteHangMs, "YHDL"));
    EXPECT_EQ(p.payload[0], '1');
}

TEST_F(WqsimQuote, InjectedMalformedLineAndSplitPackets) {
    Fault("quote.bad-line=1&quote.split=5");
    QuoteClient q(sim_->Ports().quote);
    ASSERT_TRUE(q.Send("HQDY", "SHFE|RB|01"));
    ASSERT_TRUE(q.Send("HQDY", "DCE|M|01"));
    Packet p;
    ASSERT_TRUE(q.Next(&p, simtest::kQuoteHangMs, "HQDY"));  // the snapshot
    bool sawShortLine = false;
    for (int i = 0; i < 3 && !sawShortLine && q.Next(&p, simtest::kQuoteHangMs, "HQDY"); ++i) {
        for (const auto& f : QuoteLines(p)) sawShortLine = sawShortLine || f.size() == 39u;
    }
    EXPECT_TRUE(sawShortLine);
}

TEST_F(WqsimQuote, InjectedBadGzipAndClose) {
    Fault("quote.bad-gzip=1");
    {
        QuoteClient q(sim_->Ports().quote);
        ASSERT_TRUE(q.Send("HQDY", "SHFE|RB|01"));
        Packet p;
        ASSERT_TRUE(q.Next(&p, simtest::kQuoteHangMs, "HQDY"));
        ASSERT_TRUE(q.Next(&p, simtest::kQuoteHangMs, "HQDY"));
        EXPECT_TRUE(simtest::Gunzip(p.payload).empty());
    }
    Fault("clear=1&quote.close-after=2&quote.close-mid=1");
    QuoteClient q(sim_->Ports().quote);
    ASSERT_TRUE(q.Send("HQDY", "SHFE|RB|01"));
    Packet p;
    int packets = 0;
    // Two packets, then half of one and the close, which ends the wait.
    while (q.Next(&p, simtest::kQuoteHangMs)) ++packets;
    EXPECT_EQ(packets, 2);
    EXPECT_TRUE(q.PeerClosed());
    EXPECT_FALSE(q.Pending().empty());  // half a packet
}

// A held clock stands still, so that two connections can be compared on the
// same quotes: a connection whose thread was kept waiting between two push
// rounds while the clock moved on and was held (as a busy machine may) still
// gets the quote a new connection is answered with.
TEST(WqsimQuoteHeld, AConnectionKeptWaitingComesToTheHeldQuote) {
    WqsimProcess sim;
    ASSERT_TRUE(sim.Start({"--seed", "7", "--clock", "2018-09-03 10:00:00"}));
    auto get = [&](const std::string& path) {
        return simtest::ParseJson(simtest::HttpGet(sim.Ports().web, path).body);
    };
    const std::string line = "SHFE|CU|09";
    QuoteClient q(sim.Ports().quote);
    ASSERT_TRUE(q.Send("HQDY", line));
    ASSERT_TRUE(q.Fence());
    ASSERT_EQ(get("/_wqsim/fault?quote.pause=1")["status"].asInt(), 1);
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(simtest::kQuoteHangMs);
    while (get("/_wqsim/state")["data"]["quote"]["paused"].asInt() != 1)
        ASSERT_LT(std::chrono::steady_clock::now(), end) << "the connection never came to a push round";
    ASSERT_EQ(get("/_wqsim/clock?hold=1&set=2018-09-03+10:00:20")["status"].asInt(), 1);
    ASSERT_EQ(get("/_wqsim/fault?quote.pause=0")["status"].asInt(), 1);

    // Two fences: the first is read in the round the connection resumes
    // with, the second after it.
    std::vector<Packet> came;
    ASSERT_TRUE(q.Fence(&came));
    ASSERT_TRUE(q.Fence(&came));
    std::vector<std::string> last;
    for (const Packet& p : came)
        for (const auto& f : QuoteLines(p))
            if (LineOf(f) == line) last = f;
    QuoteClient fresh(sim.Ports().quote);
    ASSERT_TRUE(fresh.Send("HQDY", line));
    Packet snapshot;
    ASSERT_TRUE(fresh.Next(&snapshot, simtest::kQuoteHangMs, "HQDY"));
    const auto held = QuoteLines(snapshot);
    ASSERT_EQ(held.size(), 1u);
    // wqsim quotes a trading contract at least every three seconds.
    EXPECT_GT(Stamp(held[0]), 1535940017000LL);  // 10:00:17
    EXPECT_LE(Stamp(held[0]), 1535940020000LL);
    ASSERT_FALSE(last.empty()) << "no quote came after the clock was held";
    EXPECT_EQ(last, held[0]);
}

// A connection whose thread is kept waiting while the clock runs on (a busy
// machine, day answers that take long) gets every quote it missed once it
// goes on, as the day's quotes hold them: a chart built from the pushes
// holds every trade in its own minute. With setFirst the market clock is set
// once while the connection is open, before it falls behind: that set, long
// past, skips nothing then.
static void ExpectEveryMissedQuoteAfterAWait(bool setFirst) {
    WqsimProcess sim;
    ASSERT_TRUE(sim.Start({"--seed", "7", "--clock", "2018-09-03 10:00:00"}));
    auto get = [&](const std::string& path) {
        return simtest::ParseJson(simtest::HttpGet(sim.Ports().web, path).body);
    };
    auto clock = [&] {
        int64_t at = 0;
        wqsim::ParseCst(get("/_wqsim/state")["data"]["clock"].asString(), &at);
        return at;
    };
    const std::string line = "SHFE|CU|09";
    QuoteClient q(sim.Ports().quote);
    ASSERT_TRUE(q.Send("HQDY", line));
    std::vector<Packet> before;
    ASSERT_TRUE(q.Fence(&before));
    if (setFirst) {
        const long long setAt = 1535940060000LL;  // 10:01:00
        ASSERT_EQ(get("/_wqsim/clock?set=2018-09-03+10:01:00&hold=0")["status"].asInt(), 1);
        // The pushes from the set time on count: one of them came after it.
        before.clear();
        Packet p;
        bool after = false;
        while (!after) {
            ASSERT_TRUE(q.Next(&p, simtest::kQuoteHangMs, "HQDY")) << "no push after the clock was set";
            for (const auto& f : QuoteLines(p))
                after = after || (LineOf(f) == line && Stamp(f) >= setAt);
            if (after)
                before.push_back(p);
        }
    }
    ASSERT_EQ(get("/_wqsim/fault?quote.pause=1")["status"].asInt(), 1);
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(simtest::kQuoteHangMs);
    while (get("/_wqsim/state")["data"]["quote"]["paused"].asInt() != 1)
        ASSERT_LT(std::chrono::steady_clock::now(), end) << "the connection never came to a push round";
    // The clock runs on, unset, for more than twenty half-second slots.
    const int64_t paused = clock();
    ASSERT_TRUE(WaitUntil([&] { return clock() >= paused + 15; }, 120000)) << "the market clock does not run";
    ASSERT_EQ(get("/_wqsim/clock?hold=1")["status"].asInt(), 1);
    ASSERT_EQ(get("/_wqsim/fault?quote.pause=0")["status"].asInt(), 1);
    std::vector<Packet> came = before;
    ASSERT_TRUE(q.Fence(&came));
    ASSERT_TRUE(q.Fence(&came));
    std::vector<long long> pushed;
    for (const Packet& p : came)
        for (const auto& f : QuoteLines(p))
            if (LineOf(f) == line) pushed.push_back(Stamp(f));
    ASSERT_FALSE(pushed.empty());

    // The day's quotes of a fresh connection, up to the held clock.
    QuoteClient fresh(sim.Ports().quote);
    ASSERT_TRUE(fresh.Send("DRMX", line + "\n"));
    Packet day;
    ASSERT_TRUE(fresh.Next(&day, simtest::kQuoteHangMs, "DRMX"));
    std::vector<long long> missed;
    for (const auto& f : QuoteLines(day))
        if (Stamp(f) >= pushed.front() && std::find(pushed.begin(), pushed.end(), Stamp(f)) == pushed.end())
            missed.push_back(Stamp(f));
    EXPECT_TRUE(missed.empty()) << missed.size() << " quotes never pushed, the first at " << missed.front();
    EXPECT_GT(pushed.back(), paused * 1000 + 10000) << "no quote came after the pause";
}

TEST(WqsimQuoteHeld, AConnectionKeptWaitingLongGetsEveryQuoteItMissed) {
    ExpectEveryMissedQuoteAfterAWait(false);
}

TEST(WqsimQuoteHeld, AConnectionKeptWaitingLongAfterTheClockWasSetGetsEveryQuoteItMissed) {
    ExpectEveryMissedQuoteAfterAWait(true);
}

// Outside trading hours a subscription still gets the last quote, then silence.
TEST(WqsimQuoteClosed, SnapshotWithoutPushesOutsideSessions) {
    const struct {
        const char* clock;
        const char* line;
    } cases[] = {
        {"2018-09-03 10:20:00", "SHFE|CU|09"},   // the morning break
        {"2018-09-01 12:00:00", "SHFE|CU|09"},   // a Saturday
        {"2018-09-03 09:10:00", "CFFEX|IF|09"},  // before the index futures open
    };
    for (const auto& c : cases) {
        WqsimProcess sim;
        ASSERT_TRUE(sim.Start({"--seed", "7", "--clock", c.clock}));
        QuoteClient q(sim.Ports().quote);
        ASSERT_TRUE(q.Send("HQDY", c.line));
        Packet p;
        ASSERT_TRUE(q.Next(&p, simtest::kQuoteHangMs, "HQDY")) << c.clock;
        const auto lines = QuoteLines(p);
        ASSERT_EQ(lines.size(), 1u);
        int64_t clock = 0;
        ASSERT_TRUE(wqsim::ParseCst(c.clock, &clock));
        EXPECT_LT(std::stoll(lines[0][4]), clock) << c.clock;
        // Silence has no answer to wait for: a push within the window fails
        // the check, and a busy machine can only let a wrong push come later.
        EXPECT_FALSE(q.Next(&p, 1300, "HQDY")) << c.clock;
    }
}
