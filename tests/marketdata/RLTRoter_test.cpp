/*
 * Checks that CRLTRoter sends subscriptions to the live session or the simulated server according
 * to its mode, and passes quote lines on to its sink only when they come from the current mode's
 * source. The fakes record each call as a string, so each test compares one ordered log or list of
 * keys with what it expects.
 */
#include "marketdata/RLTRoter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "marketdata/RAQutoData.h"
#include "tests/marketdata/QuoteFixtures.h"

namespace {

class FakeLiveSession : public CRAQutoData {
public:
    void Subscribe(const DC_Contract* contract, const int* requester) override
    {
        calls.push_back("live+" + std::string(contract->Month) + "/" + std::to_string(*requester));
    }
    void Unsubscribe(const DC_Contract* contract, const int* requester) override
    {
        calls.push_back("live-" + std::string(contract->Month) + "/" + std::to_string(*requester));
    }
    std::vector<std::string> calls;
};

class FakeSimulated : public ISimRLTServer {
public:
    bool IsSimulated() override { return true; }
    void Subscribe(const DC_Contract* contract) override { calls->push_back("sim+" + std::string(contract->Month)); }
    void Unsubscribe(const DC_Contract* contract) override { calls->push_back("sim-" + std::string(contract->Month)); }
    // Points at a log owned elsewhere, so both fakes can write one ordered log; it is left null
    // where nothing subscribes through this fake.
    std::vector<std::string>* calls = nullptr;
};

class CountingSink : public IQuoteFieldsSink {
public:
    void ApplyQuoteFields(const std::string& key, char**) override { keys.push_back(key); }
    std::vector<std::string> keys;
};

TEST(RLTRoterTest, SubscriptionsGoToTheSourceOfTheCurrentMode)
{
    QuoteMarket market;
    DC_Contract contract = market.Contract("1901");
    FakeLiveSession live;
    FakeSimulated simulated;
    // Shared log: the expected list then also checks the order of calls across both sources.
    simulated.calls = &live.calls;
    CRLTRoter router;
    router.SetLiveSession(&live);
    router.SetSimulatedServer(&simulated);

    router.Subscribe(&contract);
    router.SetMode(CRLTRoter::kModeSimulated);
    router.Subscribe(&contract);
    router.Unsubscribe(&contract);
    router.SetMode(CRLTRoter::kModeLive);
    router.Unsubscribe(&contract);
    // A live subscribe, then the two simulated calls, then the live unsubscribe; only four entries
    // means the mode changes themselves add nothing. The live entries carry the requester 1001
    // that the router passes.
    EXPECT_EQ(live.calls, (std::vector<std::string>{"live+1901/1001", "sim+1901", "sim-1901", "live-1901/1001"}));
}

TEST(RLTRoterTest, LinesAreAcceptedOnlyFromTheCurrentSource)
{
    FakeLiveSession live;
    FakeSimulated simulated;
    CountingSink sink;
    CRLTRoter router;
    router.SetQuoteSink(&sink);
    char* fields[40] = {};
    struct Case {
        int mode;
        IRLTServer* source;
        bool accepted;
    } cases[] = {
        {CRLTRoter::kModeLive, &live, true},
        {CRLTRoter::kModeLive, &simulated, false},
        {CRLTRoter::kModeSimulated, &live, false},
        {CRLTRoter::kModeSimulated, &simulated, true},
    };
    // The empty middle key is expected never to reach the sink: an accepted group yields only 1902
    // and 1903.
    const std::string groupKeys[] = {"SHFE cu 1902", "", "SHFE cu 1903"};
    std::string text = QuoteText(LineValues{}) + "\n" + QuoteText(LineValues{}) + "\n" + QuoteText(LineValues{});
    QuoteLineText groupLines[3];
    CQuoteLineScanner scanner(text.data());
    // The group's three lines come from the scanner over three quote texts joined by newlines.
    ASSERT_EQ(scanner.Next(groupLines, 3), 3);
    for (const Case& c : cases) {
        sink.keys.clear();
        router.SetMode(c.mode);
        router.OnQuoteLine("SHFE cu 1901", c.source, fields);
        router.OnQuoteGroup(groupKeys, groupLines, 3, c.source);
        std::vector<std::string> want;
        if (c.accepted)
            want = {"SHFE cu 1901", "SHFE cu 1902", "SHFE cu 1903"};
        EXPECT_EQ(sink.keys, want) << "mode " << c.mode << " simulated " << c.source->IsSimulated();
    }
}

}  // namespace
