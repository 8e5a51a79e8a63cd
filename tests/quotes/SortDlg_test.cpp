// The sort progress dialog: it subscribes every contract, closes by itself
// once each is accounted for, and ignores what arrives afterwards.
#include <gtest/gtest.h>

#include <chrono>

#include "quotes/SortDlg.h"
#include "tests/quotes/QuoteWindowFixture.h"

namespace {

class SortDlgTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        market.Hold("CU2501", MakeQuote(75000, 74000));
        // A contract the centre does not know: its subscription fails.
        stranger = market.Contract("CU2501");
        std::strcpy(stranger.Key, "SHFE ZZ 2512");
    }
    static DC_ContractQuote Record(const DC_Contract& contract)
    {
        DC_ContractQuote record;
        record.Contract = contract;
        record.Quote = MakeQuote(10, 9);
        return record;
    }

    QuoteMarket market;
    DC_Contract stranger;
};

TEST_F(SortDlgTest, KnownContractsCloseTheDialogAtItsFirstTickCountingEachKeyOnce)
{
    {
        CSortDlg dialog;
        // Held snapshot (also delivered during the subscription), pending
        // quote, and the same contract twice.
        dialog.AddContracts({market.Contract("CU2501"), market.Contract("M2505"), market.Contract("CU2501")});
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(dialog.DoModal(), IDOK);
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
        EXPECT_EQ(dialog.ReadyKeys, (std::set<std::string>{market.Contract("CU2501").Key, market.Contract("M2505").Key}));
        EXPECT_EQ(dialog.Done, 1);

        // Later quotes change nothing.
        const DC_ContractQuote late = Record(market.Contract("IF2503"));
        std::thread([&] { dialog.OnQuote(0, &late); }).join();
        EXPECT_EQ(dialog.ReadyKeys.size(), 2u);
        EXPECT_EQ(market.ListenerCount("M2505"), 1u);
    }
    // The subscriptions end with the object.
    EXPECT_EQ(market.ListenerCount("M2505"), 0u);
    EXPECT_EQ(market.ListenerCount("CU2501"), 0u);
}

TEST_F(SortDlgTest, AFailedSubscriptionEndsTheBarWithTheRowsAtHand)
{
    CSortDlg dialog;
    dialog.AddContracts({market.Contract("CU2501"), stranger});
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(dialog.DoModal(), IDOK) << "no quote can come for a refused contract";
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    EXPECT_EQ(dialog.ReadyKeys.size(), 2u);
}

TEST_F(SortDlgTest, AnEmptyListClosesAtOnce)
{
    CSortDlg dialog;
    EXPECT_EQ(dialog.DoModal(), IDOK);
}

}  // namespace
