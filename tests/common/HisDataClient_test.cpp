/*
 * Tests CHisDataClient against a FakeCentre, checking both the centre calls it makes and what it
 * passes on to a RecordingSink. A request registers the client, asks for bars and subscribes to
 * quotes. A bar notice must match the contract, key tag and period before the sink hears of it,
 * and quotes reach the sink only once history is complete. Each test builds a fresh client on the
 * fixture's centre, market and contract.
 */
#include "common/HisDataClient.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/common/FakeCentre.h"

namespace {

// Turns each callback into a text line so whole sequences can be compared; for example, OnHistory
// with complete set, bars given and count 2 becomes "complete bars 2".
class RecordingSink : public IHisDataNotify {
public:
    void OnHistory(const DC_Contract*, bool complete, const DC_KData* bars, int count) override
    {
        calls.push_back(std::string(complete ? "complete " : "partial ") + (bars ? "bars " : "quote ") +
                        std::to_string(count));
    }
    void OnReset(int kind, std::int64_t time) override
    {
        calls.push_back("reset " + std::to_string(kind) + " " + std::to_string(time));
    }
    void OnHistoryBars(const DC_Contract*, int date, const DC_KData*, int count, bool more) override
    {
        calls.push_back("bydate " + std::to_string(date) + " " + std::to_string(count) + (more ? " more" : ""));
    }
    std::vector<std::string> calls;
};

class HisDataClientTest : public ::testing::Test {
protected:
    DC_ContractQuote QuoteOf(int day, int volume)
    {
        DC_ContractQuote q;
        q.Contract = m_contract;
        q.Quote.TradingDay = day;
        q.Quote.Volume = volume;
        return q;
    }
    // Builds a notice for the fixture's contract that always carries the two fixture bars, so an
    // accepted notice reaches the sink with count 2.
    DC_BarsNotice Notice(int type, int count, int keyTag = 0)
    {
        DC_BarsNotice n;
        n.Contract = m_contract;
        n.PeriodType = static_cast<signed char>(type);
        n.PeriodCount = count;
        n.KeyTag = keyTag;
        n.Bars = m_bars;
        n.Count = 2;
        return n;
    }

    // Declared first, so the centre exists before the clients made in the tests and outlives them.
    FakeCentre m_centre;
    ListenerMarket m_market;
    // m_market is declared before m_contract, so its breed is already built when the contract
    // points at it.
    DC_Contract m_contract = m_market.Contract("1901");
    DC_KData m_bars[2];
    RecordingSink m_sink;
};

TEST_F(HisDataClientTest, RequestRegistersAsksAndSubscribes)
{
    CHisDataClient client;
    DC_Contract empty;
    // A contract with no breed returns -1, and no centre call is logged.
    EXPECT_EQ(client.RequestByCount(&empty, 100, &m_sink, 5, 1), -1);
    EXPECT_TRUE(m_centre.Calls().empty()) << "an empty record is refused before the centre is asked";

    EXPECT_EQ(client.RequestByCount(&m_contract, 300, &m_sink, 3, 5), 0);
    EXPECT_EQ(client.Request().Count, 3);
    std::vector<std::string> calls = m_centre.Calls();
    // Only the last three calls are compared, so calls logged before the request do not matter.
    ASSERT_GE(calls.size(), 3u);
    EXPECT_EQ(std::vector<std::string>(calls.end() - 3, calls.end()),
              (std::vector<std::string>{"add", "bars SHFE cu 1901 3,5 x300", "sub self SHFE cu 1901"}));
}

TEST_F(HisDataClientTest, QuotesNudgeTheSinkOnceHistoryIsComplete)
{
    CHisDataClient client;
    // A non-zero bars result leaves the request pending, so completion can only come from OnBars.
    m_centre.barsResult = 1;
    client.RequestByCount(&m_contract, 300, &m_sink, 5, 1);
    DC_ContractQuote q = QuoteOf(20181203, 100);
    EXPECT_EQ(client.OnQuote(0, &q), 1);
    EXPECT_TRUE(m_sink.calls.empty()) << "not ready before the bars are complete";

    DC_BarsNotice done = Notice(5, 1);
    EXPECT_EQ(client.OnBars(0, &done), 1);
    EXPECT_EQ(client.OnQuote(0, &q), 1);
    DC_ContractQuote older = QuoteOf(20181203, 90);
    // Same trading day 20181203 with volume 90, below the 100 already seen: it returns 0 and the
    // sink hears nothing.
    EXPECT_EQ(client.OnQuote(0, &older), 0) << "a lower volume on the same day is stale";
    EXPECT_EQ(client.OnQuote(0, &q), 1) << "an equal volume is passed on";
    DC_ContractQuote nextDay = QuoteOf(20181204, 5);
    // A later trading day passes even with a lower volume of 5.
    EXPECT_EQ(client.OnQuote(0, &nextDay), 1);
    EXPECT_EQ(m_sink.calls, (std::vector<std::string>{"complete bars 2", "complete quote 0", "complete quote 0",
                                                      "complete quote 0"}));
}

TEST_F(HisDataClientTest, FailedHistoryEndsTheWaitButTakesNoReadinessAway)
{
    CHisDataClient client;
    m_centre.barsResult = 1;
    client.RequestByCount(&m_contract, 300, &m_sink, 5, 1);
    DC_BarsNotice failed = Notice(5, 1);
    // The failed notice still reaches the sink, marked partial, with its two bars.
    EXPECT_EQ(client.OnBars(DC_BARS_FAILED, &failed), 1);
    DC_ContractQuote q = QuoteOf(20181203, 100);
    EXPECT_EQ(client.OnQuote(0, &q), 1);
    EXPECT_EQ(m_sink.calls, (std::vector<std::string>{"partial bars 2"})) << "no quote passes before bars came";

    // A client whose bars are complete hears a failure of another request of
    // the same series as a re-read, and stays live.
    DC_BarsNotice done = Notice(5, 1);
    client.OnBars(DC_BARS_READY, &done);
    client.OnBars(DC_BARS_FAILED, &failed);
    DC_ContractQuote later = QuoteOf(20181203, 120);
    client.OnQuote(0, &later);
    EXPECT_EQ(m_sink.calls, (std::vector<std::string>{"partial bars 2", "complete bars 2", "complete bars 2",
                                                      "complete quote 0"}));
}

TEST_F(HisDataClientTest, BarNoticesMustMatchContractTagAndPeriod)
{
    CHisDataClient client;
    m_centre.barsResult = 1;
    // Each case requests wantType and wantCount, then feeds a notice with gotType, gotCount and
    // gotTag; OnBars answers 1 only when the notice matches that request.
    struct Case {
        int wantType, wantCount;
        int gotType, gotCount, gotTag;
        bool accepted;
    } cases[] = {
        {0, 1, 3, 1, 0, true},    // the intraday chart reads one-minute bars
        {0, 1, 5, 1, 0, false},
        {3, 5, 3, 5, 0, true},
        {3, 5, 3, 15, 0, false},
        {3, 5, 3, 5, 1, false},   // another key tag
        {4, 2, 3, 120, 0, true},  // two hours are kept as 120 minutes
        {6, 1, 6, 1, 0, true},
    };
    for (const Case& c : cases) {
        client.RequestByCount(&m_contract, 10, &m_sink, c.wantType, c.wantCount);
        DC_BarsNotice notice = Notice(c.gotType, c.gotCount, c.gotTag);
        // Status 1 is passed in every case, so acceptance depends only on matching.
        EXPECT_EQ(client.OnBars(1, &notice), c.accepted ? 1 : 0)
            << c.wantType << "," << c.wantCount << " <- " << c.gotType << "," << c.gotCount;
    }
    DC_BarsNotice other = Notice(6, 1);
    // A notice for another month is refused even though its period 6,1 matches the last request.
    other.Contract = m_market.Contract("1905");
    EXPECT_EQ(client.OnBars(0, &other), 0);
}

TEST_F(HisDataClientTest, NewRequestDropsThePreviousSinkBeforeRegisteringAgain)
{
    CHisDataClient client;
    RecordingSink first;
    client.RequestByCount(&m_contract, 10, &first, 5, 1);
    m_centre.ClearCalls();
    DC_Contract next = m_market.Contract("1905");
    client.RequestByCount(&next, 10, &m_sink, 5, 1);
    std::vector<std::string> calls = m_centre.Calls();
    ASSERT_GE(calls.size(), 3u);
    // The old listener is removed and the old contract unsubscribed before the new registration.
    EXPECT_EQ(std::vector<std::string>(calls.begin(), calls.begin() + 3),
              (std::vector<std::string>{"remove", "unsub self SHFE cu 1901", "add"}));

    first.calls.clear();
    // The reset reaches only the newest sink.
    client.OnDataReset(0, 0);
    EXPECT_TRUE(first.calls.empty());
    EXPECT_EQ(m_sink.calls, std::vector<std::string>{"reset 0 0"});
}

TEST_F(HisDataClientTest, ByDateResultsAndReset)
{
    CHisDataClient client;
    // RequestByDate hands back the centre's answer, which the fake fixes at 1.
    EXPECT_EQ(client.RequestByDate(&m_contract, 20181203, 240, &m_sink, 3, 1), 1);
    EXPECT_EQ(m_centre.Calls().back(), "bydate SHFE cu 1901 20181203");
    client.OnHistoryBars(&m_contract, 20181203, m_bars, 2, true);
    DC_ContractQuote q = QuoteOf(20181203, 100);
    EXPECT_EQ(client.OnQuote(0, &q), 1);
    EXPECT_EQ(m_sink.calls, std::vector<std::string>{"bydate 20181203 2 more"}) << "by date: no quote nudges";

    // Reset also clears the contract, as the CurrentContract check below shows, so the later
    // by-date result goes nowhere.
    client.Reset();
    client.OnHistoryBars(&m_contract, 20181203, m_bars, 2, false);
    EXPECT_EQ(m_sink.calls.size(), 1u) << "no sink after the reset";
    EXPECT_EQ(client.CurrentContract().Breed, nullptr);
}

}  // namespace
