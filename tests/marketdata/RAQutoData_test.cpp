/*
 * Unit tests for the quote session's wire protocol and dispatch, with a fake host and sink
 * standing in for the window side and a loopback peer standing in for the server. Each test wires
 * the session and router to each other in SetUp, then either reads the exact frames the session
 * writes to the peer or feeds gzip packages straight into OnPackage and checks what reached the
 * host and sink. The session keeps its subscription lines per requester id, so the tests drive it
 * with both the router's id and the history-data id.
 */
#include "marketdata/RAQutoData.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/base/Clock.h"
#include "tests/marketdata/LoopbackPeer.h"
#include "tests/marketdata/QuoteFixtures.h"

namespace {

// Records each callback under a lock as text, so tests can compare whole call histories with
// vector equality.
class FakeHost : public IQuoteSessionHost {
public:
    void ReportLoginResult(int code, CString text) override
    {
        std::lock_guard<std::mutex> guard(lock);
        logins.push_back(std::to_string(code) + " " + text.GetString());
    }
    void NotifyConnectionLost(const char* reason) override
    {
        std::lock_guard<std::mutex> guard(lock);
        losses.push_back(reason);
    }
    void ApplyLiveLine(const char* lineKey, char** fields) override
    {
        std::lock_guard<std::mutex> guard(lock);
        // Field 10 is the value the tests vary through LineValues.last, so it tells the lines
        // apart.
        liveLines.push_back(std::string(lineKey) + " " + fields[10]);
    }
    void ApplyDayLines(const QuoteLineRec* lines, int count, const std::string& contractKey) override
    {
        std::lock_guard<std::mutex> guard(lock);
        // Only the key and count are kept; the tests never look at the line records themselves.
        dayKey = contractKey;
        dayCount = count;
        (void)lines;
    }
    std::mutex lock;
    std::vector<std::string> logins;
    std::vector<std::string> losses;
    std::vector<std::string> liveLines;
    std::string dayKey;
    int dayCount = 0;
};

class FakeSink : public IQuoteFieldsSink {
public:
    void ApplyQuoteFields(const std::string& key, char** fields) override { applied.push_back(key + " " + fields[10]); }
    // Records each group's size and then hands the group to the base interface, so a test can see
    // that a large batch was split.
    void ApplyQuoteGroup(const std::string* keys, const QuoteLineText* lines, int count) override
    {
        groups.push_back(count);
        IQuoteFieldsSink::ApplyQuoteGroup(keys, lines, count);
    }
    std::vector<std::string> applied;
    std::vector<int> groups;  // the size of each group of lines
};

class RAQutoDataTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_session.SetHost(&m_host);
        m_session.SetRouter(&m_router);
        m_router.SetLiveSession(&m_session);
        m_router.SetQuoteSink(&m_sink);
    }
    // The connection is closed before the tick source is reset because the connection's thread may
    // still read m_now until it stops.
    void TearDown() override
    {
        m_session.Connection().Close();
        ResetTickCountSource();
    }
    void ConnectToPeer()
    {
        ASSERT_EQ(m_session.Connect("127.0.0.1", m_peer.Port()), 0);
        ASSERT_TRUE(m_peer.Accept());
    }
    // Feeds a package as if the server had sent it, compressed the way the session expects for the
    // "GZIP" format.
    void Push(const char* command, const std::string& text)
    {
        std::string gz = GzipText(text);
        m_session.OnPackage(new WQ_Pacakge(gz.data(), static_cast<int>(gz.size()), command, "GZIP"));
    }

    // The two requester identities the session keeps separate line lists for.
    const int m_routerId = CRLTRoter::kRequesterId;
    const int m_historyId = CRAQutoData::kHisDataRequesterId;
    QuoteMarket m_market;
    QuoteMarket m_sugar{"ZCE", "SR"};
    FakeHost m_host;
    FakeSink m_sink;
    CRLTRoter m_router;
    CRAQutoData m_session;
    LoopbackPeer m_peer;
    // A tick count a test sets; the connection's thread reads it until
    // TearDown has closed the connection, after the test's body has returned.
    std::atomic<DWORD> m_now{0};
};

TEST_F(RAQutoDataTest, CommandsGoOutWithTheirExactBytes)
{
    ConnectToPeer();
    DC_Contract cu = m_market.Contract("1901");
    DC_Contract sugar = m_sugar.Contract("909");
    m_session.Subscribe(&cu, &m_routerId);
    m_session.Unsubscribe(&cu, &m_routerId);
    m_session.RequestDayQuotes(&cu);
    m_session.Subscribe(&sugar, &m_historyId);
    // Each frame is the four-byte command, four zero bytes, the "TXT" format with its terminator,
    // the payload and a four-byte trailer; a subscribe payload has no newline but the release and
    // day requests do, so the frames are 26 and 27 bytes. Sugar month "909" goes out as
    // "ZCE|SRY|09": only the last two digits of the month appear.
    std::string expected = std::string("HQDY\0\0\0\0TXT\0SHFE|cu|01\x40\x25\x26\x29", 26) +
                           std::string("HQTD\0\0\0\0TXT\0SHFE|cu|01\n\x40\x25\x26\x29", 27) +
                           std::string("DRMX\0\0\0\0TXT\0SHFE|cu|01\n\x40\x25\x26\x29", 27) +
                           std::string("HQDY\0\0\0\0TXT\0ZCE|SRY|09\x40\x25\x26\x29", 26);
    EXPECT_EQ(m_peer.Read(3000, expected.size()), expected);
}

TEST_F(RAQutoDataTest, SubscriptionBookkeepingPerRequester)
{
    ConnectToPeer();
    DC_Contract cu = m_market.Contract("1901");
    m_session.Subscribe(&cu, &m_routerId);
    m_session.Subscribe(&cu, &m_routerId);
    EXPECT_EQ(m_session.RouterLines(), std::vector<std::string>{"SHFE|cu|01"});
    // The line list holds one entry, yet both subscribe frames reach the peer.
    std::string twice = Frame("HQDY", "TXT", "SHFE|cu|01") + Frame("HQDY", "TXT", "SHFE|cu|01");
    EXPECT_EQ(m_peer.Read(3000, twice.size()), twice) << "a repeated subscription is sent again";

    // The history-data centre holds the line too: joining a streamed line asks
    // for nothing (a new subscription would skip the quotes pushed since the
    // last batch), and the router's release stays local.
    m_session.Subscribe(&cu, &m_historyId);
    EXPECT_EQ(m_peer.Read(300), "") << "a line the server streams is not subscribed again";
    // No release frame goes out here because the history requester still holds the line.
    m_session.Unsubscribe(&cu, &m_routerId);
    EXPECT_TRUE(m_session.RouterLines().empty());
    EXPECT_EQ(m_peer.Read(300), "");
    // A release by the other requester never removes its line.
    m_session.Unsubscribe(&cu, &m_historyId);
    EXPECT_EQ(m_session.OtherLines(), std::vector<std::string>{"SHFE|cu|01"});
}

// Routing stops at the first line without 40 fields: first and second reach the sink, the stranger
// reaches only the host's cache, and fourth is never handled because it follows the 39-field line.
TEST_F(RAQutoDataTest, PushedLinesAreRoutedUntilALineWithout40Fields)
{
    DC_Contract cu = m_market.Contract("1901");
    m_session.Subscribe(&cu, &m_routerId);
    LineValues v;
    v.last = 1;
    std::string first = QuoteText(v);
    v.last = 2;
    std::string second = QuoteText(v);
    v.last = 3;
    std::string third = QuoteText(v);
    third = third.substr(0, third.rfind('|'));  // 39 fields
    v.last = 4;
    std::string fourth = QuoteText(v);
    v.last = 5;
    v.series = "al";  // a contract nobody subscribed
    std::string stranger = QuoteText(v);
    Push("HQDY", first + "\n" + second + "\n" + stranger + "\n" + third + "\n" + fourth + "\n");

    ASSERT_EQ(m_sink.applied.size(), 2u);
    EXPECT_EQ(m_sink.applied[0].substr(0, 13), "SHFE cu 1901 ");
    EXPECT_EQ(m_host.liveLines.size(), 3u) << "every 40-field line reaches today's cache, routed or not";
    // The stranger is the third 40-field line, so it is the last one the cache took.
    EXPECT_EQ(m_host.liveLines[2].substr(0, 10), "SHFE|al|01");
}

TEST_F(RAQutoDataTest, ManySubscribedContractsAreAllRoutedToTheirOwnKeys)
{
    std::vector<std::unique_ptr<QuoteMarket>> markets;
    std::string batch;
    std::vector<std::string> expected;
    // Ten breeds of twelve months give 120 subscribed contracts and a 120-line batch.
    for (int b = 0; b < 10; ++b) {
        std::string breed = "b" + std::to_string(b);
        markets.push_back(std::make_unique<QuoteMarket>("SHFE", breed.c_str()));
        for (int m = 1; m <= 12; ++m) {
            char month[8];
            std::snprintf(month, sizeof(month), "19%02d", m);
            DC_Contract c = markets.back()->Contract(month);
            m_session.Subscribe(&c, &m_routerId);
            LineValues v;
            v.series = breed;
            // Skipping the century leaves the two-digit month, e.g. "1907" becomes "07", as the
            // line format uses.
            v.month = month + 2;
            v.last = b * 100 + m;
            batch += QuoteText(v) + "\n";
            expected.push_back("SHFE " + breed + " " + month + " " + std::to_string(v.last));
        }
    }
    Push("HQDY", batch);
    EXPECT_EQ(m_sink.applied, expected);
    EXPECT_GT(m_sink.groups.size(), 1u) << "a large batch is routed in groups";

    // A line that is not a quote line far into a batch ends the routing
    // there, also past the first lines routed.
    m_sink.applied.clear();
    m_host.liveLines.clear();
    // Three copies make 360 lines; the bad line is inserted after the 300th newline, so exactly
    // 300 lines precede it.
    std::string longBatch;
    for (int i = 0; i < 3; ++i)
        longBatch += batch;
    std::size_t cut = 0;
    for (int line = 0; line < 300; ++line)
        cut = longBatch.find('\n', cut) + 1;
    longBatch.insert(cut, "not a quote line\n");
    Push("HQDY", longBatch);
    EXPECT_EQ(m_sink.applied.size(), 300u);
    EXPECT_EQ(m_host.liveLines.size(), 300u);
}

// In simulated mode the router drops the quote while the host's cache still takes it, which leaves
// liveLines at 1 for the rest of the test.
TEST_F(RAQutoDataTest, QuotesFromTheWrongModeOrBrokenBatchesAreDropped)
{
    DC_Contract cu = m_market.Contract("1901");
    m_session.Subscribe(&cu, &m_routerId);
    m_router.SetMode(CRLTRoter::kModeSimulated);
    Push("HQDY", QuoteText(LineValues{}) + "\n");
    EXPECT_TRUE(m_sink.applied.empty());
    EXPECT_EQ(m_host.liveLines.size(), 1u) << "today's cache takes live lines in any mode";
    m_router.SetMode(CRLTRoter::kModeLive);

    std::string gz = GzipText(QuoteText(LineValues{}) + "\n");
    // A half stream, non-gzip bytes, an empty package and an unknown command and format must each
    // be dropped without reaching the sink or the cache.
    std::string half = gz.substr(0, gz.size() / 2);  // a batch cut at a stray terminator
    m_session.OnPackage(new WQ_Pacakge(half.data(), static_cast<int>(half.size()), "HQDY", "GZIP"));
    m_session.OnPackage(new WQ_Pacakge("not gzip", 8, "HQDY", "GZIP"));
    m_session.OnPackage(new WQ_Pacakge(nullptr, 0, "HQDY", "GZIP"));
    m_session.OnPackage(new WQ_Pacakge(gz.data(), static_cast<int>(gz.size()), "\x9f\x01", "\x02"));
    EXPECT_TRUE(m_sink.applied.empty());
    EXPECT_EQ(m_host.liveLines.size(), 1u);
}

TEST_F(RAQutoDataTest, DayQuotesAreKeyedByTheSubscribedContract)
{
    DC_Contract sugar = m_sugar.Contract("1909");
    m_session.Subscribe(&sugar, &m_historyId);
    LineValues v;
    v.exchange = "ZCE";
    v.series = "SRY";
    v.month = "09";
    // The day count is 3, so the malformed first line is counted with the two quote lines.
    Push("DRMX", "bad line\n" + QuoteText(v) + "\n" + QuoteText(v) + "\n");
    // The key comes from the subscribed contract ("SR", month "1909"), not from the line's
    // "SRY|09".
    EXPECT_EQ(m_host.dayKey, "ZCE SR 1909");
    EXPECT_EQ(m_host.dayCount, 3);

    // A series no requester subscribed has no contract to map to, so the key is built from the
    // line's own fields.
    v.series = "ZZ";
    Push("DRMX", QuoteText(v) + "\n");
    EXPECT_EQ(m_host.dayKey, "ZCE ZZ 09") << "an unknown line names no contract";
}

TEST_F(RAQutoDataTest, LoginAnswersAndLoss)
{
    m_session.OnPackage(new WQ_Pacakge("0|登录成功", 10, "YHDL", "TXT"));
    m_session.OnPackage(new WQ_Pacakge("1|令牌无效", 10, "YHDL", "TXT"));
    m_session.OnBroken("服务器主动断开");
    // A non-zero login code is reported as -1 with the session's own text, not the server's text.
    EXPECT_EQ(m_host.logins, (std::vector<std::string>{"0 登录成功", "-1 用户名密码错误"}));
    EXPECT_EQ(m_host.losses, std::vector<std::string>{"服务器主动断开"});
}

TEST_F(RAQutoDataTest, EachContractListRequestWaitsForItsOwnAnswer)
{
    ConnectToPeer();
    std::thread server([&] {
        // Sixteen bytes is the contract-list request frame with an empty payload: header, format
        // and trailer.
        m_peer.Read(3000, 16);
        m_peer.Write(Frame("HYLB", "TXT", "{\"first\":1}"));
    });
    EXPECT_EQ(m_session.RequestContractList(), "{\"first\":1}");
    server.join();

    // The second request does not return the first answer again: a list that
    // failed to load is asked for afresh. Without an answer it gives up.
    m_now = 0;
    // Every read of the tick count moves it on by 500 ms, so the wait for an answer runs out after
    // a few reads instead of in real time.
    SetTickCountSource([this] { return m_now += 500; });
    EXPECT_EQ(m_session.RequestContractList(), "");
}

TEST_F(RAQutoDataTest, ReconnectionSubscribesEveryLineAgain)
{
    ConnectToPeer();
    DC_Contract cu = m_market.Contract("1901");
    DC_Contract sugar = m_sugar.Contract("909");
    m_session.Subscribe(&cu, &m_routerId);
    m_session.Subscribe(&sugar, &m_historyId);
    // Drains the two 26-byte subscribe frames sent to the first peer.
    m_peer.Read(1000, 52);

    LoopbackPeer second;
    ASSERT_EQ(m_session.Connect("127.0.0.1", second.Port()), 0);
    ASSERT_TRUE(second.Accept());
    // Connecting again resends the lines of both requesters, the router's first and then the
    // history requester's.
    std::string expected = Frame("HQDY", "TXT", "SHFE|cu|01") + Frame("HQDY", "TXT", "ZCE|SRY|09");
    EXPECT_EQ(second.Read(3000, expected.size()), expected);
}

}  // namespace
