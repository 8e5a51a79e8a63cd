// A quote link that brings nothing for a minute while a subscribed contract
// is in session, against wqsim: a market that stands still (wqsim's clock
// held: no quote of any contract moves) keeps its link minute after minute;
// a feed that stops while the market moves on (wqsim's quote.hold: its
// pushes stop, its quotes do not) is still told as a lost link after a minute.
#include "marketdata/Tickvault.h"

#include <chrono>
#include <sstream>
#include <string>

#include <gtest/gtest.h>
#include <json/json.h>

#include "marketdata/ContractStore.h"
#include "tests/app/WqsimQuoteProbe.h"
#include "tests/marketdata/DemoCentre.h"
#include "tests/marketdata/SessionFixtures.h"
#include "tests/marketdata/TickShift.h"

namespace {

using namespace std::chrono_literals;

constexpr auto kUnanswered = 5min;

class QuietMarket : public DemoCentreSuite<BarNoticeListener> {
protected:
    static void SetUpTestSuite() { StartWqsim(68, "2026-12-14 10:40:00"); }
    void SetUp() override
    {
        ASSERT_TRUE(started) << "wqsim did not start: " << WqsimBinary();
        SetClock("2026-12-14 10:40:00", false);
        DemoCentreSuite::SetUp();
    }
    void TearDown() override
    {
        DemoCentreSuite::TearDown();
        Control("/_wqsim/fault?clear=1");
        Control("/_wqsim/clock?hold=0");
    }
    std::int64_t WqsimClock()
    {
        Json::Value state;
        std::istringstream text(Control("/_wqsim/state"));
        text >> state;
        int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
        std::sscanf(state["data"]["clock"].asCString(), "%d-%d-%d %d:%d:%d", &y, &mo, &d, &h, &mi, &s);
        return At(y, mo, d, h, mi, s);
    }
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
        const std::string month(contract.Month);
        const std::string line = std::string(contract.Breed->Exchange->Code) + "|" + contract.SeriesCode + "|" +
                                 month.substr(month.size() - 2);
        const WqsimQuotes last = ReadWqsimQuotes(sim->Ports().quote, {line});
        ASSERT_EQ(last.count(line), 1u);
        const int volume = std::stoi(last.at(line)[15]);
        ASSERT_TRUE(PollFor([&] { return store->QuoteCopy().Quote.Volume == volume; }, kUnanswered))
            << "the last pushes did not come";
    }

    // Asks pred again every 50 ms until it holds; false when bound passed first.
    template <class Pred>
    bool PollFor(Pred pred, std::chrono::steady_clock::duration bound)
    {
        const auto end = std::chrono::steady_clock::now() + bound;
        while (!pred()) {
            if (std::chrono::steady_clock::now() >= end)
                return false;
            listener.Wait([] { return false; }, 50ms);
        }
        return true;
    }
    std::size_t Lost()
    {
        std::lock_guard<std::mutex> guard(listener.lock);
        return listener.lost.size();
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
    const std::size_t lost = Lost();
    for (int minute = 1; minute <= 3; ++minute) {
        SCOPED_TRACE(minute);
        ticks.Advance(61000);
        ASSERT_TRUE(PollFor([&] { return centre->QuietMarketsKept() >= minute || Lost() > lost; }, 2min))
            << "the silence was never looked into";
        EXPECT_EQ(Lost(), lost) << "a quiet market was told as a lost link";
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
    const std::size_t lost = Lost();
    ticks.Advance(61000);
    ASSERT_TRUE(PollFor([&] { return Lost() > lost; }, 2min)) << "the stall was never told";
    EXPECT_EQ(centre->QuietMarketsKept(), 0);
}
