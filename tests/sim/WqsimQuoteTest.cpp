// The quote server as the client speaks to it, against a running wqsim.
#include <gtest/gtest.h>

#include <memory>

#include "CstTime.h"
#include "SimTestClient.h"
#include "WqsimFixture.h"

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
    ASSERT_TRUE(q.Next(&p, 3000, "HYLB"));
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
    ASSERT_TRUE(q.Next(&p, 3000, "HQDY"));
    ASSERT_EQ(p.type, "GZIP");
    auto lines = QuoteLines(p);
    ASSERT_EQ(lines.size(), 1u);
    ASSERT_EQ(lines[0].size(), 40u);
    EXPECT_EQ(lines[0][1] + "|" + lines[0][2] + "|" + lines[0][3], "SHFE|CU|09");
    EXPECT_EQ(lines[0][0], "20180903");

    long long lastStamp = Stamp(lines[0]);
    long long lastVolume = std::stoll(lines[0][15]);
    int pushes = 0;
    // Pushes come every half second; a loaded machine may delay one.
    while (pushes < 3 && q.Next(&p, 10000, "HQDY")) {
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

    // Released: nothing more for this contract.
    ASSERT_TRUE(q.Send("HQTD", "SHFE|CU|09\n"));
    // Pushes already on their way may still arrive; then nothing more.
    int late = 0;
    while (late < 5 && q.Next(&p, 700, "HQDY")) ++late;
    EXPECT_LT(late, 5);
    EXPECT_FALSE(q.Next(&p, 1500, "HQDY"));
}

TEST_F(WqsimQuote, ContinuousContractFollowsTheMainMonth) {
    QuoteClient q(sim_->Ports().quote);
    ASSERT_TRUE(q.Send("HQDY", "SHFE|CU|MI"));
    Packet p;
    ASSERT_TRUE(q.Next(&p, 3000, "HQDY"));
    const auto lines = QuoteLines(p);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0][3], "MI");
    // No quote line for a series the exchange does not list.
    QuoteClient none(sim_->Ports().quote);
    ASSERT_TRUE(none.Send("HQDY", "ZCE|SRX|01"));
    EXPECT_FALSE(none.Next(&p, 1200, "HQDY"));
}

TEST_F(WqsimQuote, DayQuotesStartAtTheNightSession) {
    QuoteClient q(sim_->Ports().quote);
    ASSERT_TRUE(q.Send("DRMX", "DCE|M|01\n"));
    Packet p;
    ASSERT_TRUE(q.Next(&p, 5000, "DRMX"));
    const auto lines = QuoteLines(p);
    ASSERT_GT(lines.size(), 1000u);
    EXPECT_EQ(lines.front()[4], "1535720400");  // Friday 2018-08-31 21:00:00
    for (const auto& f : lines) ASSERT_EQ(f.size(), 40u);
    EXPECT_LE(std::stoll(lines.back()[4]), 1535940000 + 60);
}

TEST_F(WqsimQuote, TokenLoginAnswersInGbk) {
    const std::string cookie = simtest::HttpGet(sim_->Ports().web, "/kvo/data/sysLogin!login.action?type=1&account=demo&password=demo").setCookie;
    const Json::Value info = simtest::ParseJson(simtest::HttpGet(sim_->Ports().web, "/kvo/data/xuser!queryLogin.action", cookie).body);
    QuoteClient q(sim_->Ports().quote);
    ASSERT_TRUE(q.Send("YHDL", info["data"]["userinfo"]["data"]["nuvoratoken"].asString()));
    Packet p;
    ASSERT_TRUE(q.Next(&p, 3000, "YHDL"));
    EXPECT_EQ(simtest::Iconv(p.payload, "UTF-8", "GBK"), "0|登录成功");
    ASSERT_TRUE(q.Send("YHDL", "not-a-token"));
    ASSERT_TRUE(q.Next(&p, 3000, "YHDL"));
    EXPECT_EQ(p.payload[0], '1');
}

TEST_F(WqsimQuote, InjectedMalformedLineAndSplitPackets) {
    Fault("quote.bad-line=1&quote.split=5");
    QuoteClient q(sim_->Ports().quote);
    ASSERT_TRUE(q.Send("HQDY", "SHFE|RB|01"));
    ASSERT_TRUE(q.Send("HQDY", "DCE|M|01"));
    Packet p;
    ASSERT_TRUE(q.Next(&p, 3000, "HQDY"));  // the snapshot
    bool sawShortLine = false;
    for (int i = 0; i < 3 && !sawShortLine && q.Next(&p, 2000, "HQDY"); ++i) {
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
        ASSERT_TRUE(q.Next(&p, 3000, "HQDY"));
        ASSERT_TRUE(q.Next(&p, 3000, "HQDY"));
        EXPECT_TRUE(simtest::Gunzip(p.payload).empty());
    }
    Fault("clear=1&quote.close-after=2&quote.close-mid=1");
    QuoteClient q(sim_->Ports().quote);
    ASSERT_TRUE(q.Send("HQDY", "SHFE|RB|01"));
    Packet p;
    int packets = 0;
    while (q.Next(&p, 3000)) ++packets;
    EXPECT_EQ(packets, 2);
    EXPECT_TRUE(q.PeerClosed());
    EXPECT_FALSE(q.Pending().empty());  // half a packet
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
        ASSERT_TRUE(q.Next(&p, 3000, "HQDY")) << c.clock;
        const auto lines = QuoteLines(p);
        ASSERT_EQ(lines.size(), 1u);
        int64_t clock = 0;
        ASSERT_TRUE(wqsim::ParseCst(c.clock, &clock));
        EXPECT_LT(std::stoll(lines[0][4]), clock) << c.clock;
        EXPECT_FALSE(q.Next(&p, 1300, "HQDY")) << c.clock;
    }
}
