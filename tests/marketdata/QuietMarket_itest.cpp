// A quote link that brings nothing for a minute while a subscribed contract
// is in session, against wqsim: a market that stands still (wqsim's clock
// held: no quote of any contract moves) keeps its link minute after minute;
// a feed that stops while the market moves on (wqsim's quote.hold: its
// pushes stop, its quotes do not) is still told as a lost link after a minute.
#include "marketdata/Tickvault.h"

#include <chrono>
#include <string>

#include <gtest/gtest.h>

#include "marketdata/ContractStore.h"
#include "tests/app/WqsimQuoteProbe.h"
#include "tests/marketdata/DemoCentre.h"
#include "tests/marketdata/SessionFixtures.h"
#include "tests/marketdata/TickShift.h"

namespace {

using namespace std::chrono_literals;

class QuietMarket : public DemoCentreSuite<BarNoticeListener> {
protected:
    static void SetUpTestSuite() { StartWqsim(68, "2026-12-14 10:40:00"); }
    const char* LoginClock() const override { return "2026-12-14 10:40:00"; }
    // One contract subscribed as the info panel does, until its quotes come.
    void Subscribe(const char* exchange, const char* breed)
    {
        contract = ChartedMainContract(*centre, exchange, breed);
        ASSERT_TRUE(contract.Breed);
        DC_ContractQuote quote{};
        centre->SubscribeQuote(&listener, &contract, &quote, 1);
        store = centre->FindStore(contract);
        ASSERT_NE(store, nullptr);
        const std::int64_t first = store->QuoteCopy().Quote.UpdateTime;
        ASSERT_TRUE(PollFor([&] { return store->QuoteCopy().Quote.UpdateTime > first; }, kUnanswered))
            << "no quote came";
    }
    // The store holds wqsim's newest quote of the contract.
    void HoldsWqsimsLastQuote()
    {
        const std::string line = WqsimLineOf(contract);
        const WqsimQuotes last = ReadWqsimQuotes(sim->Ports().quote, {line});
        ASSERT_EQ(last.count(line), 1u);
        const int volume = std::stoi(last.at(line)[15]);
        ASSERT_TRUE(PollFor([&] { return store->QuoteCopy().Quote.Volume == volume; }, kUnanswered))
            << "the last pushes did not come";
    }

    TickShift ticks;
    DC_Contract contract{};
    CContractStore* store = nullptr;
};

}  // namespace

TEST_F(QuietMarket, AMarketThatStandsStillKeepsItsLinkMinuteAfterMinute)
{
    ASSERT_NO_FATAL_FAILURE(Subscribe("SHFE", "CU"));
    Control("/_wqsim/clock?hold=1");
    ASSERT_NO_FATAL_FAILURE(HoldsWqsimsLastQuote());
    const std::size_t lost = listener.Lost();
    for (int minute = 1; minute <= 3; ++minute) {
        SCOPED_TRACE(minute);
        ticks.Advance(61000);
        ASSERT_TRUE(PollFor([&] { return centre->QuietMarketsKept() >= minute || listener.Lost() > lost; }, 2min))
            << "the silence was never looked into";
        EXPECT_EQ(listener.Lost(), lost) << "a quiet market was told as a lost link";
        EXPECT_TRUE(centre->IsConnected());
    }
}

TEST_F(QuietMarket, AFeedThatStopsWhileTheMarketMovesIsToldAsALostLinkAfterAMinute)
{
    ASSERT_NO_FATAL_FAILURE(Subscribe("SHFE", "CU"));
    Control("/_wqsim/fault?quote.hold=1");
    // The market moves past the last quote pushed.
    const std::int64_t held = WqsimClock();
    ASSERT_TRUE(PollFor([&] { return WqsimClock() >= held + 4; }, kUnanswered));
    const std::size_t lost = listener.Lost();
    ticks.Advance(61000);
    ASSERT_TRUE(PollFor([&] { return listener.Lost() > lost; }, 2min)) << "the stall was never told";
    EXPECT_EQ(centre->QuietMarketsKept(), 0);
}
