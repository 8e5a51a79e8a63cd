// Worked examples of the line the account's orders stand in at one price and
// side: the lots that stood before an order resting from the day before, the
// resting orders, the new day's shown lots, the new day's orders. Every lot
// traded there passes one place of the line once, from its front, so the
// account's fills and the market lots passed add up to the lots traded.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "tests/trade/TradeCentre.h"
#include "trade/OrderBatch.h"

namespace {

// 2018-12-07 is a Friday; its night session belongs to Monday 2018-12-10.
constexpr int kFriday = 20181207;
constexpr int kMonday = 20181210;
constexpr std::int64_t kFridayAfternoon = 1544158800;  // 13:00 in China
constexpr std::int64_t kFridayNight = 1544187600;      // 21:00 in China

class LineExampleTest : public ::testing::Test, public TradeFixture {
protected:
    LineExampleTest() { account.NewBatch(); }

    // A book: last, best bid and offer, tick volume, the day's volume so far.
    DC_ContractQuote DayBook(int day, std::int64_t at, double last, std::pair<double, int> bid,
                          std::pair<double, int> ask, int tickVolume, int volume)
    {
        DC_ContractQuote q =
            TradeCentre::Quote(contract, last, bid.first, bid.second, ask.first, ask.second, tickVolume);
        q.Quote.TradingDay = day;
        q.Quote.UpdateTime = at;
        q.Quote.Volume = volume;
        return q;
    }
    SimOrder* Place(int direction, int volume, double price)
    {
        const std::string id = account.PlaceOrder(direction, SIM_OPEN, volume, SIM_LIMIT, contract, price);
        std::vector<SimOrder*> orders;
        account.Batch->GetOrders(orders);
        for (SimOrder* order : orders)
            if (!id.empty() && order->Id == id)
                return order;
        return nullptr;
    }
    void Feed(const DC_ContractQuote& q) { account.Batch->Core().OnQuote(0, &q); }

    CSimAccount account;
};

// Friday: A sells 10 at 3502 with 5 offered there before it. Friday night
// opens Monday's trading day with 10 offered at 3502; B sells 10 there. Of 16
// traded at 3502, 5 pass the lots before A, A fills 10, 1 passes the first of
// Monday's 10: B fills nothing. Of the next 10, 9 pass the rest: B fills 1.
TEST_F(LineExampleTest, ANewDaysOrderWaitsForTheCarriedOrderAndTheNewDaysShownLots)
{
    centre.SetSnapshot(DayBook(kFriday, kFridayAfternoon, 3501, {3501, 5}, {3502, 5}, 0, 1000));
    SimOrder* a = Place(SIM_SELL, 10, 3502);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->QueueAhead, 5);

    centre.SetSnapshot(DayBook(kMonday, kFridayNight, 3501, {3500, 5}, {3502, 10}, 0, 0));
    SimOrder* b = Place(SIM_SELL, 10, 3502);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->QueueAhead, 5 + 10 + 10);

    Feed(DayBook(kMonday, kFridayNight + 60, 3502, {3501, 5}, {3502, 30}, 16, 16));
    EXPECT_EQ(std::make_pair(a->Filled, b->Filled), std::make_pair(10, 0));
    Feed(DayBook(kMonday, kFridayNight + 120, 3502, {3501, 5}, {3502, 30}, 10, 26));
    EXPECT_EQ(std::make_pair(a->Filled, b->Filled), std::make_pair(10, 1));
}

// Two buys of 12 and 4 rest at 3498 into the new day with nothing before
// them; the new day shows 4 bid there and B buys 33. Of 49 traded at 3498 the
// resting orders fill 16, 4 pass the shown lots and B fills 29.
TEST_F(LineExampleTest, EveryLotTradedPassesOnePlaceOfTheLineOnce)
{
    centre.SetSnapshot(DayBook(kFriday, kFridayAfternoon, 3500, {3497, 5}, {3500, 5}, 0, 1000));
    SimOrder* first = Place(SIM_BUY, 12, 3498);
    SimOrder* second = Place(SIM_BUY, 4, 3498);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(first->QueueAhead, 0);
    EXPECT_EQ(second->QueueAhead, 12);

    centre.SetSnapshot(DayBook(kMonday, kFridayNight, 3499, {3498, 4}, {3500, 5}, 0, 0));
    SimOrder* b = Place(SIM_BUY, 33, 3498);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->QueueAhead, 12 + 4 + 4);

    Feed(DayBook(kMonday, kFridayNight + 60, 3498, {3497, 8}, {3498, 3}, 49, 49));
    EXPECT_EQ(first->Filled, 12);
    EXPECT_EQ(second->Filled, 4);
    EXPECT_EQ(b->Filled, 29);
    EXPECT_EQ(first->Filled + second->Filled + 4 + b->Filled, 49);
}

}  // namespace
