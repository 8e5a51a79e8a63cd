#include "trade/SimTradeCore.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tests/trade/TradeCentre.h"
#include "trade/OrderBatch.h"

namespace {

struct QuoteRow {
    double last;
    double bid;
    int bidVolume;
    double ask;
    int askVolume;
    int tickVolume;
};

struct MatchCase {
    const char* name;
    int direction;
    double price;
    int volume;
    std::vector<QuoteRow> quotes;
    std::vector<std::pair<int, double>> fills;  // volume, price
    int status;
    int queueAhead;
    double tick = 1;  // price step of the contract
    // The book at entry; without one the order enters far from the market.
    std::optional<QuoteRow> snapshot = std::nullopt;
};

class MatchingTest : public ::testing::Test, public TradeFixture {
protected:
    MatchingTest()
    {
        account.AddListener(&listener);
        account.NewBatch();
    }
    ~MatchingTest() override { account.RemoveListener(&listener); }

    // A snapshot far from the order, so that entry itself matches nothing.
    void NeutralSnapshot(int direction, double price)
    {
        double away = direction == SIM_BUY ? price + 10 : price - 10;
        centre.SetSnapshot(TradeCentre::Quote(contract, away, away - 1, 10, away + 1, 10, 1));
    }
    SimOrder* Place(int direction, int offset, int volume, double price, int type = SIM_LIMIT)
    {
        std::string id = account.PlaceOrder(direction, offset, volume, type, contract, price);
        std::vector<SimOrder*> orders;
        account.Batch->GetOrders(orders);
        for (SimOrder* order : orders)
            if (!id.empty() && order->Id == id)
                return order;
        return nullptr;
    }
    void Feed(const DC_Contract& c, const QuoteRow& row)
    {
        DC_ContractQuote q = TradeCentre::Quote(c, row.last, row.bid, row.bidVolume, row.ask, row.askVolume,
                                                row.tickVolume);
        account.Batch->Core().OnQuote(0, &q);
    }
    CSimTradeCore& Core() { return account.Batch->Core(); }

    CSimAccount account;
    RecordingListener listener;
};

const MatchCase kCases[] = {
    {"BuyThroughTakesBetterOfferThenOneStepUp", SIM_BUY, 3500, 5, {{3499, 3498, 5, 3499, 2, 1}},
     {{2, 3499}, {3, 3500}}, SIM_FILLED, 0},
    {"BuyWaitsForQueueAhead", SIM_BUY, 3500, 10,
     {{3501, 3500, 30, 3501, 5, 0}, {3500, 3500, 30, 3501, 5, 10}, {3500, 3500, 30, 3501, 5, 10},
      {3500, 3500, 30, 3501, 5, 15}},
     {{5, 3500}}, SIM_PARTLY_FILLED, 30},
    {"BuyAboveLastByLessThanTheBandIgnored", SIM_BUY, 3500, 1, {{3500.5, 3499, 5, 3499, 5, 7}}, {}, SIM_QUEUED, 0},
    {"SellAtPriceThenThrough", SIM_SELL, 3500, 10, {{3500, 3499, 5, 3501, 5, 4}, {3501, 3500, 5, 3501, 5, 1}},
     {{4, 3500}, {6, 3500}}, SIM_FILLED, 0},
    {"SellBelowPriceNothing", SIM_SELL, 3500, 3, {{3499, 3498, 5, 3499, 5, 9}}, {}, SIM_QUEUED, 0},
    {"SellThroughTakesBetterBidThenOneStepDown", SIM_SELL, 3500, 5, {{3502, 3502, 3, 3503, 5, 1}},
     {{3, 3502}, {2, 3501}}, SIM_FILLED, 0},
    {"SellQueueFromBestAsk", SIM_SELL, 3500, 4, {{3499, 3499, 5, 3500, 6, 0}, {3500, 3499, 5, 3500, 6, 8}},
     {{2, 3500}}, SIM_PARTLY_FILLED, 6},
    {"BuyWithEmptyOfferFillsAtOwnPrice", SIM_BUY, 3500, 2, {{3499, 3498, 5, 0, 0, 1}}, {{2, 3500}}, SIM_FILLED, 0},
    {"SellWithEmptyBidFillsAtOwnPrice", SIM_SELL, 3500, 2, {{3501, 0, 0, 3502, 5, 1}}, {{2, 3500}}, SIM_FILLED, 0},
    {"FloatPriceInsideTheAtPriceBand", SIM_BUY, 12.34, 1, {{12.34, 12.33, 5, 12.35, 5, 1}}, {{1, 12.34}},
     SIM_FILLED, 0, 0.01},
    // Steps of 0.2: a float of 5000.2 lies above the double 5000.2 and a
    // float of 4000.2 below 4000.2; neither decides a fill.
    {"SellAtFractionalStepWaitsForItsQueue", SIM_SELL, 5000.2, 5,
     {{5000.0, 5000.0, 9, 5000.2, 100, 0}, {5000.2, 5000.0, 9, 5000.2, 100, 10}}, {}, SIM_QUEUED, 100, 0.2},
    {"BuyAtFractionalStepFillsAtItsPrice", SIM_BUY, 5000.2, 5,
     {{5000.4, 5000.2, 3, 5000.4, 9, 0}, {5000.2, 5000.2, 3, 5000.4, 9, 5}}, {{2, 5000.2}}, SIM_PARTLY_FILLED, 3,
     0.2},
    {"SellAtFractionalStepBelowItsFloat", SIM_SELL, 4000.2, 4, {{4000.2, 4000.0, 9, 4000.4, 9, 3}}, {{3, 4000.2}},
     SIM_PARTLY_FILLED, 0, 0.2},
    {"BuyThroughAtStepsOfTwoHundredths", SIM_BUY, 12.34, 3, {{12.32, 12.28, 5, 12.30, 1, 1}},
     {{1, 12.30}, {2, 12.32}}, SIM_FILLED, 0, 0.02},
    {"SellThroughAtHalfSteps", SIM_SELL, 3500.5, 3, {{3501, 3502, 1, 3502.5, 5, 1}}, {{1, 3502}, {2, 3501.5}},
     SIM_FILLED, 0, 0.5},
    // Typed off the grid: entry moves a buy down and a sell up to a step.
    {"BuyOffTheGridNeverFillsAboveItsLimit", SIM_BUY, 3500.3, 3, {{3499, 3498, 5, 3500, 1, 1}}, {{3, 3500}},
     SIM_FILLED, 0},
    {"SellOffTheGridNeverFillsBelowItsLimit", SIM_SELL, 3500.3, 3,
     {{3500, 3499, 5, 3501, 1, 9}, {3501, 3500, 5, 3502, 1, 2}}, {{1, 3501}}, SIM_PARTLY_FILLED, 1},
    // Each trade at the price counts once toward the order's fills.
    {"SellAtPriceFillsNoMoreThanTraded", SIM_SELL, 3500, 10,
     {{3500, 3499, 5, 3501, 5, 1}, {3500, 3499, 5, 3501, 5, 1}, {3500, 3499, 5, 3501, 5, 1},
      {3500, 3499, 5, 3501, 5, 1}, {3500, 3499, 5, 3501, 5, 1}},
     {{1, 3500}, {1, 3500}, {1, 3500}, {1, 3500}, {1, 3500}}, SIM_PARTLY_FILLED, 0},
    {"BuyBehindQueueFillsOnlyWhatTradedPastIt", SIM_BUY, 3500, 10,
     {{3501, 3500, 30, 3501, 5, 0}, {3500, 3500, 30, 3501, 5, 10}, {3500, 3500, 30, 3501, 5, 10},
      {3500, 3500, 30, 3501, 5, 15}, {3500, 3500, 30, 3501, 5, 1}},
     {{5, 3500}, {1, 3500}}, SIM_PARTLY_FILLED, 30},
    // Entry takes the book: a limit that reaches the opposite best fills there
    // at once, whatever the last trade; one that does not reach it waits.
    {"CounterBuyAtTheOfferFillsAtOnce", SIM_BUY, 3501, 3, {}, {{3, 3501}}, SIM_FILLED, 0, 1,
     QuoteRow{3501, 3500, 20, 3501, 50, 1}},
    {"BuyBeyondTheOfferedVolumeQueuesTheRest", SIM_BUY, 3501, 100, {}, {{1, 3501}}, SIM_PARTLY_FILLED, 0, 1,
     QuoteRow{3500, 3500, 20, 3501, 1, 1}},
    {"BuyAboveTheOfferTakesItThenTheNextStep", SIM_BUY, 3502, 5, {}, {{2, 3500}, {3, 3501}}, SIM_FILLED, 0, 1,
     QuoteRow{3500, 3499, 5, 3500, 2, 1}},
    {"BidInsideTheSpreadLastAtTheBidWaits", SIM_BUY, 3500, 3, {}, {}, SIM_QUEUED, 0, 1,
     QuoteRow{3499, 3499, 5, 3501, 5, 1}},
    {"BidInsideTheSpreadLastAtTheAskWaits", SIM_BUY, 3500, 3, {}, {}, SIM_QUEUED, 0, 1,
     QuoteRow{3501, 3499, 5, 3501, 5, 1}},
    {"BidInsideTheSpreadLastInsideWaits", SIM_BUY, 3500, 3, {}, {}, SIM_QUEUED, 0, 1,
     QuoteRow{3500, 3499, 5, 3501, 5, 1}},
    {"BidAtTheBestBidJoinsItsQueue", SIM_BUY, 3499, 3, {{3499, 3499, 8, 3501, 5, 6}}, {}, SIM_QUEUED, 12, 1,
     QuoteRow{3501, 3499, 12, 3501, 5, 1}},
    {"BuyWithNoOfferWaits", SIM_BUY, 3500, 2, {}, {}, SIM_QUEUED, 0, 1, QuoteRow{3499, 3498, 5, 0, 0, 1}},
    {"CounterSellAtTheBidFillsAtOnce", SIM_SELL, 3499, 3, {}, {{3, 3499}}, SIM_FILLED, 0, 1,
     QuoteRow{3501, 3499, 40, 3501, 5, 1}},
    {"SellBelowTheBidTakesItThenTheNextStep", SIM_SELL, 3497, 5, {}, {{1, 3499}, {4, 3498}}, SIM_FILLED, 0, 1,
     QuoteRow{3500, 3499, 1, 3501, 5, 1}},
    {"OfferInsideTheSpreadLastAtTheAskWaits", SIM_SELL, 3500, 3, {}, {}, SIM_QUEUED, 0, 1,
     QuoteRow{3501, 3499, 5, 3501, 5, 1}},
    {"OfferInsideTheSpreadLastAtTheBidWaits", SIM_SELL, 3500, 3, {}, {}, SIM_QUEUED, 0, 1,
     QuoteRow{3499, 3499, 5, 3501, 5, 1}},
};

TEST_F(MatchingTest, QuoteTable)
{
    for (const MatchCase& c : kCases) {
        SCOPED_TRACE(c.name);
        centre.breed.Tick = c.tick;
        account.NewBatch();
        if (c.snapshot) {
            const QuoteRow& b = *c.snapshot;
            centre.SetSnapshot(TradeCentre::Quote(contract, b.last, b.bid, b.bidVolume, b.ask, b.askVolume,
                                                  b.tickVolume));
        } else {
            NeutralSnapshot(c.direction, c.price);
        }
        SimOrder* order = Place(c.direction, SIM_OPEN, c.volume, c.price);
        ASSERT_NE(order, nullptr);
        for (const QuoteRow& row : c.quotes)
            Feed(contract, row);
        EXPECT_EQ(order->Fills.size(), c.fills.size());
        if (order->Fills.size() != c.fills.size())
            continue;
        int filled = 0;
        double value = 0;
        for (size_t i = 0; i < c.fills.size(); ++i) {
            EXPECT_EQ(order->Fills[i]->Volume, c.fills[i].first);
            EXPECT_DOUBLE_EQ(order->Fills[i]->Price, c.fills[i].second) << "fill " << i;
            EXPECT_EQ(order->Fills[i]->Time, centre.serverTime);
            EXPECT_EQ(order->Fills[i]->Id.size(), 36u);
            filled += c.fills[i].first;
            value += c.fills[i].first * c.fills[i].second;
        }
        EXPECT_EQ(order->Filled, filled);
        if (filled) {
            EXPECT_NEAR(order->AvgFillPrice, value / filled, 1e-9);
        }
        EXPECT_EQ(order->Status, c.status);
        EXPECT_EQ(order->QueueAhead, c.queueAhead);
        EXPECT_EQ(Core().IsWorking(order), c.status != SIM_FILLED);
    }
}

TEST_F(MatchingTest, MarketableOrderFillsAgainstTheSnapshotAtEntry)
{
    centre.SetSnapshot(TradeCentre::Quote(contract, 3499, 3498, 5, 3499, 2, 1));
    SimOrder* order = Place(SIM_BUY, SIM_OPEN, 5, 3500);
    ASSERT_NE(order, nullptr);
    EXPECT_EQ(order->Status, SIM_FILLED);
    EXPECT_EQ(order->Fills.size(), 2u);
    EXPECT_FALSE(Core().IsWorking(order));
    EXPECT_EQ(order->TradingDay, 20181203);
    EXPECT_EQ(order->QuoteTime, 1543802400);
}

TEST_F(MatchingTest, OffGridPriceIsMovedToTheSafeStepWithAMessage)
{
    centre.breed.Tick = 0.2;
    centre.breed.Decimals = 1;
    NeutralSnapshot(SIM_BUY, 5000.3);
    SimOrder* buy = Place(SIM_BUY, SIM_OPEN, 1, 5000.3);
    ASSERT_NE(buy, nullptr);
    EXPECT_DOUBLE_EQ(buy->Price, 5000.2);
    NeutralSnapshot(SIM_SELL, 5000.3);
    SimOrder* sell = Place(SIM_SELL, SIM_OPEN, 1, 5000.3);
    ASSERT_NE(sell, nullptr);
    EXPECT_DOUBLE_EQ(sell->Price, 5000.4);
    EXPECT_EQ(listener.messages, (std::vector<std::string>{
                                     "报单价格不在最小变动价位上,已调整为5000.2", "报单成功:rb1901 价格:5000.2  数量:1 买入开仓",
                                     "报单价格不在最小变动价位上,已调整为5000.4", "报单成功:rb1901 价格:5000.4  数量:1 卖出开仓"}));
}

// A new order is placed in its queue against the snapshot; the volume of that
// quote was counted when it arrived and is not counted again, for the new
// order or for the orders already working.
TEST_F(MatchingTest, EntryAddsNoVolumeToWorkingOrders)
{
    NeutralSnapshot(SIM_BUY, 3500);
    SimOrder* first = Place(SIM_BUY, SIM_OPEN, 10, 3500);
    ASSERT_NE(first, nullptr);
    Feed(contract, {3501, 3500, 30, 3501, 5, 0});
    Feed(contract, {3500, 3500, 30, 3501, 5, 20});
    ASSERT_EQ(first->QueueAhead, 30);
    ASSERT_EQ(first->TradedAtPrice, 20);
    centre.SetSnapshot(TradeCentre::Quote(contract, 3500, 3500, 31, 3501, 5, 20));
    SimOrder* second = Place(SIM_BUY, SIM_OPEN, 1, 3500);
    SimOrder* third = Place(SIM_BUY, SIM_OPEN, 2, 3500);
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(first->TradedAtPrice, 20);
    EXPECT_TRUE(first->Fills.empty());
    EXPECT_EQ(second->QueueAhead, 31);
    EXPECT_EQ(second->TradedAtPrice, 0);
    EXPECT_TRUE(second->Fills.empty());

    // Traded through at entry: only the new order fills, the others wait for
    // the quote itself.
    centre.SetSnapshot(TradeCentre::Quote(contract, 3499, 3499, 5, 3500, 7, 4));
    SimOrder* fourth = Place(SIM_BUY, SIM_OPEN, 2, 3501);
    ASSERT_NE(fourth, nullptr);
    EXPECT_EQ(fourth->Status, SIM_FILLED);
    EXPECT_DOUBLE_EQ(fourth->AvgFillPrice, 3500);
    EXPECT_TRUE(first->Fills.empty());
    EXPECT_TRUE(third->Fills.empty());
    EXPECT_EQ(Core().WorkingCount(), 3u);
}

TEST_F(MatchingTest, QuoteBelowOnePriceChangesNothingAndReachesNoListener)
{
    NeutralSnapshot(SIM_BUY, 3500);
    SimOrder* order = Place(SIM_BUY, SIM_OPEN, 2, 3500);
    int changes = listener.accountChanges;
    Feed(contract, {0.5, 3500, 30, 3500, 30, 100});
    EXPECT_EQ(listener.accountChanges, changes);
    EXPECT_EQ(order->QueueAhead, 0);
    EXPECT_EQ(order->TradedAtPrice, 0);
    EXPECT_TRUE(order->Fills.empty());
}

TEST_F(MatchingTest, QuoteOfAnotherContractLeavesTheOrderAlone)
{
    NeutralSnapshot(SIM_BUY, 3500);
    SimOrder* order = Place(SIM_BUY, SIM_OPEN, 2, 3500);
    Feed(centre.Contract("1905"), {3490, 3500, 30, 3490, 30, 100});
    EXPECT_EQ(order->QueueAhead, 0);
    EXPECT_EQ(order->TradedAtPrice, 0);
    EXPECT_TRUE(order->Fills.empty());
    EXPECT_TRUE(Core().IsWorking(order));
}

TEST_F(MatchingTest, ImmediateOrderFillsInsideSubmitWithoutSubscribing)
{
    int subscribes = centre.subscribes;
    SimOrder* order = Place(SIM_BUY, SIM_OPEN, 3, 3510, SIM_IMMEDIATE);
    ASSERT_NE(order, nullptr);
    EXPECT_EQ(order->Status, SIM_FILLED);
    ASSERT_EQ(order->Fills.size(), 1u);
    EXPECT_EQ(order->Fills[0]->Volume, 3);
    EXPECT_DOUBLE_EQ(order->Fills[0]->Price, 3510);
    EXPECT_FALSE(Core().IsWorking(order));
    EXPECT_EQ(centre.subscribes, subscribes);
}

TEST_F(MatchingTest, CancelReturnsTheFrozenMoneyOfTheRemainder)
{
    NeutralSnapshot(SIM_BUY, 3500);  // last 3510: margin 3510 and fee 3.51 per unit
    SimOrder* order = Place(SIM_BUY, SIM_OPEN, 10, 3500);
    ASSERT_NE(order, nullptr);
    EXPECT_NEAR(account.FrozenMargin, 35100, 1e-6);
    EXPECT_NEAR(account.FrozenFee, 35.1, 1e-6);
    Feed(contract, {3499, 3498, 5, 3501, 5, 1});
    ASSERT_EQ(order->Filled, 10);
    account.NewBatch();

    NeutralSnapshot(SIM_BUY, 3500);
    order = Place(SIM_BUY, SIM_OPEN, 10, 3500);
    Feed(contract, {3500, 3499, 5, 3501, 5, 4});
    ASSERT_EQ(order->Filled, 4);
    double before = account.Available;
    Core().Cancel(order, true);
    EXPECT_EQ(order->Status, SIM_REMAINDER_CANCELLED);
    EXPECT_NEAR(account.Available - before, 6 * (3510 + 3.51), 1e-6);
    EXPECT_NEAR(account.FrozenMargin, 0, 1e-6);
    EXPECT_NEAR(account.FrozenFee, 0, 1e-6);
    EXPECT_NEAR(account.Margin, 4 * 3510, 1e-6);
    EXPECT_NEAR(account.Fees, 4 * 3.51, 1e-6);
    EXPECT_FALSE(Core().IsWorking(order));

    listener.messages.clear();
    Core().Cancel(order, true);
    EXPECT_EQ(listener.messages, std::vector<std::string>{"错误:撤单失败"});
    EXPECT_EQ(order->Status, SIM_REMAINDER_CANCELLED);
    EXPECT_NEAR(account.Available - before, 6 * (3510 + 3.51), 1e-6);

    listener.messages.clear();
    Core().Cancel(order, false);
    EXPECT_TRUE(listener.messages.empty());
}

TEST_F(MatchingTest, UnfilledCancelIsStatusThree)
{
    NeutralSnapshot(SIM_SELL, 3500);
    SimOrder* order = Place(SIM_SELL, SIM_OPEN, 2, 3500);
    Core().Cancel(order, true);
    EXPECT_EQ(order->Status, SIM_CANCELLED);
    EXPECT_NEAR(account.Available, 1000000, 1e-6);
}

}  // namespace
