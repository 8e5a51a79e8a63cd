/*
 * Tests CQuoteDataClient and its base CDataListener against a FakeCentre. Subscribing registers
 * once and subscribes per contract, and a valid snapshot reaches OnQuote before Subscribe returns.
 * A data reset replays every subscribed row in key order, and destruction unsubscribes each
 * contract before removing the listener. The Owner subclass records each quote it is handed.
 */
#include "common/QuoteDataClient.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "tests/common/FakeCentre.h"

namespace {

// Copies each quote it is handed, so a test can inspect it after the call.
class Owner : public CQuoteDataClient {
public:
    int OnQuote(int, const DC_ContractQuote* quote) override
    {
        seen.push_back(*quote);
        return 0;
    }
    std::vector<DC_ContractQuote> seen;
};

class QuoteDataClientTest : public ::testing::Test {
protected:
    FakeCentre m_centre;
    ListenerMarket m_market;
};

TEST(DataListenerTest, DefaultsAndLivenessMarker)
{
    CDataListener listener;
    EXPECT_TRUE(listener.IsAlive());
    EXPECT_FALSE(listener.WantsEarlyQuotes());
    EXPECT_EQ(listener.OnQuote(0, nullptr), 0);
    EXPECT_EQ(listener.OnBars(0, nullptr), 0);
    int marker;
    // Reads the int just past the first pointer-sized word, the vtable pointer on common ABIs, and
    // expects 563041; this depends on the class layout.
    std::memcpy(&marker, reinterpret_cast<const char*>(&listener) + sizeof(void*), sizeof(marker));
    EXPECT_EQ(marker, 563041) << "the marker is the first data member";
}

TEST_F(QuoteDataClientTest, ValidSnapshotArrivesBeforeSubscribeReturns)
{
    Owner owner;
    DC_Contract contract = m_market.Contract("1901");
    // A non-zero update time and price make the snapshot count as data, so Subscribe hands it over
    // at once.
    m_centre.snapshot.UpdateTime = 1543802400;
    m_centre.snapshot.LastPrice = 50000;
    EXPECT_EQ(owner.Subscribe(&contract), 1);
    ASSERT_EQ(owner.seen.size(), 1u);
    EXPECT_FLOAT_EQ(owner.seen[0].Quote.LastPrice, 50000);

    // Again: the snapshot once more, without a second subscription.
    EXPECT_EQ(owner.Subscribe(&contract), 1);
    EXPECT_EQ(owner.seen.size(), 2u);
    // The repeat Subscribe asks the centre with a null listener, to fetch the snapshot again, and
    // makes no second add.
    EXPECT_EQ(m_centre.Calls(), (std::vector<std::string>{"add", "sub self SHFE cu 1901", "sub null SHFE cu 1901"}));
}

TEST_F(QuoteDataClientTest, AcceptedAndRefusedSubscriptions)
{
    Owner owner;
    DC_Contract contract = m_market.Contract("1901");
    m_centre.subscribeResult = 1;
    EXPECT_EQ(owner.Subscribe(&contract), 1);
    EXPECT_TRUE(owner.seen.empty()) << "no data yet: the first quote comes later";
    EXPECT_TRUE(owner.IsSubscribed(&contract));

    DC_Contract empty;
    // A contract without a breed returns 0 and is not added to the subscribed set.
    EXPECT_EQ(owner.Subscribe(&empty), 0);
    EXPECT_EQ(owner.SubscribedContracts().size(), 1u);
}

TEST_F(QuoteDataClientTest, DataResetBlanksOrRefreshesEveryRow)
{
    Owner owner;
    DC_Contract a = m_market.Contract("1901");
    DC_Contract b = m_market.Contract("1905");
    m_centre.subscribeResult = 1;
    owner.Subscribe(&b);
    owner.Subscribe(&a);

    // Kind 0 blanks each row: zeroed quotes arrive in contract-key order, so 1901 comes before
    // 1905 even though 1905 was subscribed first.
    owner.OnDataReset(0, 0);
    ASSERT_EQ(owner.seen.size(), 2u);
    EXPECT_STREQ(owner.seen[0].Contract.Month, "1901") << "key order";
    EXPECT_EQ(owner.seen[0].Quote.UpdateTime, 0);
    EXPECT_EQ(owner.seen[1].Quote.Volume, 0);

    m_centre.snapshot.Volume = 12;
    // Kind 1 asks the centre again, so each row carries the snapshot's volume of 12.
    owner.OnDataReset(1, 1543802400);
    ASSERT_EQ(owner.seen.size(), 4u);
    EXPECT_EQ(owner.seen[2].Quote.Volume, 12);
    EXPECT_STREQ(owner.seen[3].Contract.Month, "1905");
}

TEST_F(QuoteDataClientTest, DestructionUnsubscribesEverythingAndLeaves)
{
    auto owner = std::make_unique<Owner>();
    DC_Contract a = m_market.Contract("1901");
    DC_Contract b = m_market.Contract("1905");
    m_centre.subscribeResult = 1;  // the centre never answered with data
    owner->Subscribe(&a);
    owner->Subscribe(&b);
    m_centre.ClearCalls();
    owner.reset();
    // Each contract is unsubscribed, in key order, before the listener is removed.
    EXPECT_EQ(m_centre.Calls(),
              (std::vector<std::string>{"unsub self SHFE cu 1901", "unsub self SHFE cu 1905", "remove"}));
}

}  // namespace
