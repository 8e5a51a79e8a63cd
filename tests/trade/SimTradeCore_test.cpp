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
    // Levels 2 to 5 of that book: price, volume.
    std::vector<std::pair<double, int>> asks = {};
    std::vector<std::pair<double, int>> bids = {};
};

// A quote whose levels after the best are given too.
DC_ContractQuote WithLevels(DC_ContractQuote q, const std::vector<std::pair<double, int>>& asks,
                            const std::vector<std::pair<double, int>>& bids)
{
    for (size_t i = 0; i < asks.size() && i < 4; ++i) {
        q.Quote.AskPrice[i + 1] = static_cast<float>(asks[i].first);
        q.Quote.AskVolume[i + 1] = asks[i].second;
    }
    for (size_t i = 0; i < bids.size() && i < 4; ++i) {
        q.Quote.BidPrice[i + 1] = static_cast<float>(bids[i].first);
        q.Quote.BidVolume[i + 1] = bids[i].second;
    }
    return q;
}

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

// Rows marked "was" once filled more, or at better prices, than the market
// traded: a quote's trades fill at most what it traded, at the resting
// order's own limit, and the queue ahead is what the book showed at entry.
const MatchCase kCases[] = {
    // was 2 at 3499 and 3 at 3500: a resting order trades at its own price.
    {"RestingBuyTradedThroughFillsAtItsLimit", SIM_BUY, 3500, 5, {{3499, 3498, 5, 3499, 2, 5}}, {{5, 3500}},
     SIM_FILLED, 0},
    // was 100 filled by one lot traded below the price.
    {"OneLotTradedBelowABuyFillsOneLot", SIM_BUY, 3500, 100, {{3499, 3498, 5, 3500, 5, 1}}, {{1, 3500}},
     SIM_PARTLY_FILLED, 0},
    // was 10 at 3496 and 10 at 3497 when the market gapped down.
    {"GapBelowARestingBuyFillsAtItsLimit", SIM_BUY, 3500, 20, {{3495, 3494, 5, 3496, 10, 30}}, {{20, 3500}},
     SIM_FILLED, 0},
    {"BuyWaitsForQueueAhead", SIM_BUY, 3500, 10,
     {{3500, 3500, 30, 3501, 5, 10}, {3500, 3500, 30, 3501, 5, 10}, {3500, 3500, 30, 3501, 5, 15}},
     {{5, 3500}}, SIM_PARTLY_FILLED, 30, 1, QuoteRow{3501, 3500, 30, 3501, 5, 0}},
    {"BuyAboveLastByLessThanTheBandIgnored", SIM_BUY, 3500, 1, {{3500.5, 3499, 5, 3499, 5, 7}}, {}, SIM_QUEUED, 0},
    // was the whole remainder of 6 on one lot traded above the price.
    {"SellAtPriceThenThrough", SIM_SELL, 3500, 10, {{3500, 3499, 5, 3501, 5, 4}, {3501, 3500, 5, 3501, 5, 1}},
     {{4, 3500}, {1, 3500}}, SIM_PARTLY_FILLED, 0},
    {"SellBelowPriceNothing", SIM_SELL, 3500, 3, {{3499, 3498, 5, 3499, 5, 9}}, {}, SIM_QUEUED, 0},
    // was 3 at 3502 and 2 at 3501.
    {"RestingSellTradedThroughFillsAtItsLimit", SIM_SELL, 3500, 5, {{3502, 3502, 3, 3503, 5, 1}}, {{1, 3500}},
     SIM_PARTLY_FILLED, 0},
    {"SellQueueFromTheAskShownAtEntry", SIM_SELL, 3500, 4, {{3500, 3499, 5, 3500, 6, 8}}, {{2, 3500}},
     SIM_PARTLY_FILLED, 6, 1, QuoteRow{3499, 3499, 5, 3500, 6, 0}},
    // was behind the 6 that the ask showed after entry: a level that forms
    // later stands behind the order.
    {"AskThatFormsAfterEntryStandsBehind", SIM_SELL, 3500, 4,
     {{3499, 3499, 5, 3500, 6, 0}, {3500, 3499, 5, 3500, 6, 8}}, {{4, 3500}}, SIM_FILLED, 0},
    {"BuyWithEmptyOfferFillsAtOwnPrice", SIM_BUY, 3500, 2, {{3499, 3498, 5, 0, 0, 2}}, {{2, 3500}}, SIM_FILLED, 0},
    {"SellWithEmptyBidFillsAtOwnPrice", SIM_SELL, 3500, 2, {{3501, 0, 0, 3502, 5, 2}}, {{2, 3500}}, SIM_FILLED, 0},
    {"FloatPriceInsideTheAtPriceBand", SIM_BUY, 12.34, 1, {{12.34, 12.33, 5, 12.35, 5, 1}}, {{1, 12.34}},
     SIM_FILLED, 0, 0.01},
    // Steps of 0.2: a float of 5000.2 lies above the double 5000.2 and a
    // float of 4000.2 below 4000.2; neither decides a fill.
    {"SellAtFractionalStepWaitsForItsQueue", SIM_SELL, 5000.2, 5, {{5000.2, 5000.0, 9, 5000.2, 100, 10}}, {},
     SIM_QUEUED, 100, 0.2, QuoteRow{5000.0, 5000.0, 9, 5000.2, 100, 0}},
    {"BuyAtFractionalStepFillsAtItsPrice", SIM_BUY, 5000.2, 5, {{5000.2, 5000.2, 3, 5000.4, 9, 5}}, {{2, 5000.2}},
     SIM_PARTLY_FILLED, 3, 0.2, QuoteRow{5000.4, 5000.2, 3, 5000.4, 9, 0}},
    {"SellAtFractionalStepBelowItsFloat", SIM_SELL, 4000.2, 4, {{4000.2, 4000.0, 9, 4000.4, 9, 3}}, {{3, 4000.2}},
     SIM_PARTLY_FILLED, 0, 0.2},
    // was 1 at 12.30 and 2 at 12.32.
    {"RestingBuyOnStepsOfTwoHundredthsFillsAtItsLimit", SIM_BUY, 12.34, 3, {{12.32, 12.28, 5, 12.30, 1, 3}},
     {{3, 12.34}}, SIM_FILLED, 0, 0.02},
    // was 1 at 3502 and 2 at 3501.5.
    {"RestingSellOnHalfStepsFillsAtItsLimit", SIM_SELL, 3500.5, 3, {{3501, 3502, 1, 3502.5, 5, 3}}, {{3, 3500.5}},
     SIM_FILLED, 0, 0.5},
    // Typed off the grid: entry moves a buy down and a sell up to a step.
    {"BuyOffTheGridNeverFillsAboveItsLimit", SIM_BUY, 3500.3, 3, {{3499, 3498, 5, 3500, 1, 3}}, {{3, 3500}},
     SIM_FILLED, 0},
    {"SellOffTheGridNeverFillsBelowItsLimit", SIM_SELL, 3500.3, 3,
     {{3500, 3499, 5, 3501, 1, 9}, {3501, 3500, 5, 3502, 1, 2}}, {{2, 3501}}, SIM_PARTLY_FILLED, 0},
    // Each trade at the price counts once toward the order's fills.
    {"SellAtPriceFillsNoMoreThanTraded", SIM_SELL, 3500, 10,
     {{3500, 3499, 5, 3501, 5, 1}, {3500, 3499, 5, 3501, 5, 1}, {3500, 3499, 5, 3501, 5, 1},
      {3500, 3499, 5, 3501, 5, 1}, {3500, 3499, 5, 3501, 5, 1}},
     {{1, 3500}, {1, 3500}, {1, 3500}, {1, 3500}, {1, 3500}}, SIM_PARTLY_FILLED, 0},
    {"BuyBehindQueueFillsOnlyWhatTradedPastIt", SIM_BUY, 3500, 10,
     {{3500, 3500, 30, 3501, 5, 10}, {3500, 3500, 30, 3501, 5, 10}, {3500, 3500, 30, 3501, 5, 15},
      {3500, 3500, 30, 3501, 5, 1}},
     {{5, 3500}, {1, 3500}}, SIM_PARTLY_FILLED, 30, 1, QuoteRow{3501, 3500, 30, 3501, 5, 0}},
    // No new volume after entry, no fill: was 3 at 3500 on a quote without a trade.
    {"QuoteWithoutATradeFillsNothing", SIM_BUY, 3500, 3, {{3499, 3499, 5, 3501, 5, 0}}, {}, SIM_QUEUED, 0, 1,
     QuoteRow{3499, 3499, 5, 3501, 5, 1}},
    // was the other 99 on a quote without a trade.
    {"RestOfABuyBeyondTheOfferWaitsForATrade", SIM_BUY, 3501, 100, {{3500, 3500, 20, 3501, 1, 0}}, {{1, 3501}},
     SIM_PARTLY_FILLED, 0, 1, QuoteRow{3500, 3500, 20, 3501, 1, 1}},
    // Entry takes the book: a limit that reaches the opposite best fills there
    // at once, whatever the last trade; one that does not reach it waits.
    {"CounterBuyAtTheOfferFillsAtOnce", SIM_BUY, 3501, 3, {}, {{3, 3501}}, SIM_FILLED, 0, 1,
     QuoteRow{3501, 3500, 20, 3501, 50, 1}},
    {"BuyBeyondTheOfferedVolumeQueuesTheRest", SIM_BUY, 3501, 100, {}, {{1, 3501}}, SIM_PARTLY_FILLED, 0, 1,
     QuoteRow{3500, 3500, 20, 3501, 1, 1}},
    // was 2 at 3500 and 3 at 3501 with nothing shown at 3501.
    {"BuyAboveTheOfferTakesOnlyTheShownLevels", SIM_BUY, 3502, 5, {}, {{2, 3500}}, SIM_PARTLY_FILLED, 0, 1,
     QuoteRow{3500, 3499, 5, 3500, 2, 1}},
    // was 1 at 3501 and 99 at 3502: each level gives what it shows.
    {"BuyWalksTheShownLevelsUpToItsLimit", SIM_BUY, 3503, 100, {}, {{1, 3501}, {2, 3502}, {3, 3503}},
     SIM_PARTLY_FILLED, 0, 1, QuoteRow{3500, 3500, 7, 3501, 1, 1}, {{3502, 2}, {3503, 3}, {3504, 4}}},
    {"BidInsideTheSpreadLastAtTheBidWaits", SIM_BUY, 3500, 3, {}, {}, SIM_QUEUED, 0, 1,
     QuoteRow{3499, 3499, 5, 3501, 5, 1}},
    {"BidInsideTheSpreadLastAtTheAskWaits", SIM_BUY, 3500, 3, {}, {}, SIM_QUEUED, 0, 1,
     QuoteRow{3501, 3499, 5, 3501, 5, 1}},
    {"BidInsideTheSpreadLastInsideWaits", SIM_BUY, 3500, 3, {}, {}, SIM_QUEUED, 0, 1,
     QuoteRow{3500, 3499, 5, 3501, 5, 1}},
    {"BidAtTheBestBidJoinsItsQueue", SIM_BUY, 3499, 3, {{3499, 3499, 8, 3501, 5, 6}}, {}, SIM_QUEUED, 12, 1,
     QuoteRow{3501, 3499, 12, 3501, 5, 1}},
    {"BidBelowTheBestJoinsTheShownLevelAtItsPrice", SIM_BUY, 3497, 3, {}, {}, SIM_QUEUED, 9, 1,
     QuoteRow{3501, 3499, 12, 3501, 5, 1}, {}, {{3498, 4}, {3497, 9}}},
    {"BuyWithNoOfferWaits", SIM_BUY, 3500, 2, {}, {}, SIM_QUEUED, 0, 1, QuoteRow{3499, 3498, 5, 0, 0, 1}},
    {"CounterSellAtTheBidFillsAtOnce", SIM_SELL, 3499, 3, {}, {{3, 3499}}, SIM_FILLED, 0, 1,
     QuoteRow{3501, 3499, 40, 3501, 5, 1}},
    // was 1 at 3499 and 4 at 3498 with nothing shown at 3498.
    {"SellBelowTheBidTakesOnlyTheShownLevels", SIM_SELL, 3497, 5, {}, {{1, 3499}}, SIM_PARTLY_FILLED, 0, 1,
     QuoteRow{3500, 3499, 1, 3501, 5, 1}},
    {"SellWalksTheShownLevelsDownToItsLimit", SIM_SELL, 3497, 5, {}, {{1, 3499}, {3, 3498}, {1, 3497}}, SIM_FILLED,
     0, 1, QuoteRow{3500, 3499, 1, 3501, 5, 1}, {}, {{3498, 3}, {3497, 4}, {3496, 9}}},
    // A level with nothing shown is passed over; the walk goes on beyond it.
    {"SellPassesOverALevelShowingNothing", SIM_SELL, 3497, 5, {}, {{1, 3499}, {4, 3497}}, SIM_FILLED, 0, 1,
     QuoteRow{3500, 3499, 1, 3501, 5, 1}, {}, {{3498, 0}, {3497, 4}}},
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
            centre.SetSnapshot(WithLevels(
                TradeCentre::Quote(contract, b.last, b.bid, b.bidVolume, b.ask, b.askVolume, b.tickVolume), c.asks,
                c.bids));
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
    centre.SetSnapshot(WithLevels(TradeCentre::Quote(contract, 3499, 3498, 5, 3499, 2, 1), {{3500, 3}}, {}));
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
// order or for the orders already working. The account's earlier orders at the
// same price stand ahead of it.
TEST_F(MatchingTest, EntryAddsNoVolumeToWorkingOrders)
{
    centre.SetSnapshot(TradeCentre::Quote(contract, 3501, 3500, 30, 3501, 5, 0));
    SimOrder* first = Place(SIM_BUY, SIM_OPEN, 10, 3500);
    ASSERT_NE(first, nullptr);
    Feed(contract, {3500, 3500, 30, 3501, 5, 20});
    ASSERT_EQ(first->QueueAhead, 30);
    ASSERT_EQ(first->TradedAtPrice, 20);
    centre.SetSnapshot(TradeCentre::Quote(contract, 3500, 3500, 31, 3501, 5, 20));
    SimOrder* second = Place(SIM_BUY, SIM_OPEN, 1, 3500);
    SimOrder* third = Place(SIM_BUY, SIM_OPEN, 2, 3500);
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(first->TradedAtPrice, 20);
    EXPECT_TRUE(first->Fills.empty());
    EXPECT_EQ(second->QueueAhead, 31 + 10);
    EXPECT_EQ(third->QueueAhead, 31 + 10 + 1);
    EXPECT_EQ(second->TradedAtPrice, 0);
    EXPECT_TRUE(second->Fills.empty());

    // Traded through at entry: only the new order fills, from what the 13
    // of the others leave of the offer; they wait for the quote itself.
    centre.SetSnapshot(TradeCentre::Quote(contract, 3499, 3499, 5, 3500, 15, 4));
    SimOrder* fourth = Place(SIM_BUY, SIM_OPEN, 2, 3501);
    ASSERT_NE(fourth, nullptr);
    EXPECT_EQ(fourth->Status, SIM_FILLED);
    EXPECT_DOUBLE_EQ(fourth->AvgFillPrice, 3500);
    EXPECT_TRUE(first->Fills.empty());
    EXPECT_TRUE(third->Fills.empty());
    EXPECT_EQ(Core().WorkingCount(), 3u);
}

struct OrderSpec {
    int direction;
    double price;
    int volume;
};

struct ShareCase {
    const char* name;
    QuoteRow snapshot;  // the book every order meets at entry
    std::vector<OrderSpec> orders;
    std::vector<QuoteRow> quotes;
    std::vector<int> filled;  // per order, in placing order
};

// What one quote traded is all the account's orders of the contract get.
const ShareCase kShareCases[] = {
    // was 5 + 5 on 5 traded: the earlier order stands ahead of the later one.
    {"TwoSellsAtOnePriceShareWhatTraded", {3490, 3489, 5, 3491, 5, 0}, {{SIM_SELL, 3500, 10}, {SIM_SELL, 3500, 10}},
     {{3500, 3499, 5, 3501, 5, 5}}, {5, 0}},
    {"TheLaterSellFillsOnceTheEarlierIsThrough", {3490, 3489, 5, 3491, 5, 0},
     {{SIM_SELL, 3500, 10}, {SIM_SELL, 3500, 10}}, {{3500, 3499, 5, 3501, 5, 5}, {3500, 3499, 5, 3501, 5, 10}},
     {10, 5}},
    {"TheHigherBuyFillsFirst", {3510, 3509, 5, 3511, 5, 0}, {{SIM_BUY, 3500, 10}, {SIM_BUY, 3502, 10}},
     {{3499, 3498, 5, 3500, 5, 12}}, {2, 10}},
    {"TheLowerSellFillsFirst", {3490, 3489, 5, 3491, 5, 0}, {{SIM_SELL, 3502, 10}, {SIM_SELL, 3500, 10}},
     {{3503, 3502, 5, 3504, 5, 12}}, {2, 10}},
    // The better-priced order takes its share before the queue at the last
    // price counts what is left.
    {"AtPriceGetsWhatTheBetterOrderLeft", {3510, 3509, 5, 3511, 5, 0}, {{SIM_BUY, 3501, 5}, {SIM_BUY, 3500, 5}},
     {{3500, 3499, 5, 3501, 5, 6}}, {5, 1}},
    {"BothSidesShareOneQuote", {3500, 3499, 5, 3501, 5, 0}, {{SIM_BUY, 3500, 10}, {SIM_SELL, 3500, 10}},
     {{3500, 3499, 5, 3501, 5, 4}}, {4, 0}},
    // Two entries on one book: the second finds what the first took gone.
    {"EntriesOnOneBookShareItsLevels", {3501, 3500, 5, 3501, 3, 0}, {{SIM_BUY, 3501, 2}, {SIM_BUY, 3501, 2}},
     {{3501, 3500, 5, 3501, 3, 0}}, {2, 1}},
};

TEST_F(MatchingTest, OrdersOfTheAccountShareWhatTraded)
{
    for (const ShareCase& c : kShareCases) {
        SCOPED_TRACE(c.name);
        account.NewBatch();
        const QuoteRow& b = c.snapshot;
        centre.SetSnapshot(
            TradeCentre::Quote(contract, b.last, b.bid, b.bidVolume, b.ask, b.askVolume, b.tickVolume));
        std::vector<SimOrder*> orders;
        for (const OrderSpec& o : c.orders) {
            orders.push_back(Place(o.direction, SIM_OPEN, o.volume, o.price));
            ASSERT_NE(orders.back(), nullptr);
        }
        for (const QuoteRow& row : c.quotes)
            Feed(contract, row);
        std::vector<int> filled;
        for (const SimOrder* order : orders) {
            filled.push_back(order->Filled);
            for (const SimFill* fill : order->Fills)
                EXPECT_DOUBLE_EQ(fill->Price, order->Price);
        }
        EXPECT_EQ(filled, c.filled);
    }
}

// One step of a queue case: a book becomes the snapshot, an order is placed
// against it or cancelled, or a quote arrives; after each step every order's
// filled volume is checked, and its average fill price where one is given.
struct QueueStep {
    enum Kind { kSnapshot, kPlace, kCancel, kQuote } kind;
    QuoteRow book{};
    std::vector<std::pair<double, int>> bids{};  // levels 2 to 5
    std::vector<std::pair<double, int>> asks{};  // levels 2 to 5
    OrderSpec order{};
    int cancel = 0;                               // index of the order, in placing order
    std::vector<int> filled{};                    // per order after the step
    std::vector<double> paid{};                   // average fill price per order, 0 unfilled
};

using Levels = std::vector<std::pair<double, int>>;

QueueStep Snapshot(QuoteRow book, Levels bids = {}, Levels asks = {})
{
    return {QueueStep::kSnapshot, book, std::move(bids), std::move(asks)};
}
QueueStep Buy(double price, int volume, std::vector<int> filled, std::vector<double> paid = {})
{
    return {QueueStep::kPlace, {}, {}, {}, {SIM_BUY, price, volume}, 0, std::move(filled), std::move(paid)};
}
QueueStep Sell(double price, int volume, std::vector<int> filled, std::vector<double> paid = {})
{
    return {QueueStep::kPlace, {}, {}, {}, {SIM_SELL, price, volume}, 0, std::move(filled), std::move(paid)};
}
QueueStep CancelOrder(int index, std::vector<int> filled)
{
    return {QueueStep::kCancel, {}, {}, {}, {}, index, std::move(filled)};
}
QueueStep Trade(QuoteRow book, std::vector<int> filled, Levels bids = {}, Levels asks = {})
{
    return {QueueStep::kQuote, book, std::move(bids), std::move(asks), {}, 0, std::move(filled)};
}

struct QueueCase {
    const char* name;
    std::vector<QueueStep> steps;
};

// The account's orders keep their place in the queue of their price: behind
// the market volume that stood there first and behind each other in the order
// they came; a quote's trades take from the front.
const QueueCase kQueueCases[] = {
    // was B 2 of the 12: B's own book showed nothing at 3500, and it was put
    // behind A's remaining instead of behind A's place.
    {"ALaterOrderStandsBehindTheEarliersPlace",
     {Snapshot({3505, 3500, 30, 3506, 5, 0}), Buy(3500, 10, {0}),
      Trade({3506, 3506, 5, 3507, 5, 0}, {0}, {{3505, 5}, {3504, 5}, {3503, 5}, {3502, 5}}),
      Snapshot({3506, 3506, 5, 3507, 5, 0}, {{3505, 5}, {3504, 5}, {3503, 5}, {3502, 5}}), Buy(3500, 10, {0, 0}),
      Trade({3500, 3500, 18, 3501, 5, 12}, {0, 0}), Trade({3500, 3500, 10, 3501, 5, 20}, {2, 0}),
      Trade({3500, 3500, 10, 3501, 5, 10}, {10, 2})}},
    // was B nothing both times: the cancelled A still stood ahead.
    {"ACancelledOrderLeavesItsPlace",
     {Snapshot({3501, 3499, 5, 3501, 5, 0}), Buy(3500, 10, {0}), Buy(3500, 10, {0, 0}), CancelOrder(0, {0, 0}),
      Trade({3500, 3499, 5, 3501, 5, 5}, {0, 5}), Trade({3500, 3499, 5, 3501, 5, 5}, {0, 10})}},
    // was A 2 and B nothing: B kept A's remaining of entry ahead of it.
    {"AnOrderFilledThroughLeavesOnlyItsRestAhead",
     {Snapshot({3501, 3499, 5, 3501, 5, 0}), Buy(3500, 10, {0}), Buy(3500, 10, {0, 0}),
      Trade({3499, 3498, 5, 3501, 5, 8}, {8, 0}), Trade({3500, 3499, 5, 3501, 5, 5}, {10, 3})}},
    // was nothing of the 10: a trade below the price leaves no bid at it
    // ahead, though bids came back there afterwards.
    {"ATradeThroughThePriceClearsTheQueueAhead",
     {Snapshot({3501, 3500, 30, 3501, 5, 0}), Buy(3500, 10, {0}), Trade({3499, 3500, 30, 3501, 5, 4}, {4}),
      Trade({3500, 3500, 20, 3501, 5, 10}, {10})}},
    // was nothing of the 4: no more than the 2 shown stand ahead.
    {"TheShownLevelCapsTheQueueAhead",
     {Snapshot({3501, 3500, 30, 3501, 5, 0}), Buy(3500, 10, {0}), Trade({3501, 3500, 2, 3501, 5, 0}, {0}),
      Trade({3500, 3500, 1, 3501, 5, 4}, {2})}},
    // was 5 at 3501 again on the same book: 10 from the 5 offered. Of what
    // the entries took, the 3 traded at 3501 are gone from the book; the 7
    // shown then hold 2 still taken, and the second order, still wanting 4
    // at 3501, stands before the last one.
    {"EntriesNeverTakeMoreThanALevelShows",
     {Snapshot({3500, 3500, 5, 3501, 5, 0}), Buy(3501, 5, {5}), Trade({3500, 3500, 5, 3501, 5, 0}, {5}),
      Snapshot({3500, 3500, 5, 3501, 5, 0}), Buy(3501, 5, {5, 0}), Buy(3502, 2, {5, 0, 0}),
      Trade({3501, 3500, 5, 3501, 7, 3}, {5, 1, 2}), Snapshot({3501, 3500, 5, 3501, 7, 0}), Buy(3503, 6, {5, 1, 2, 1})}},
    // was B 5 at 3500 at once: A, earlier and bidding more, stands before it
    // for the offer that came to 3500; A fills on the next print there.
    {"AnEarlierHigherBuyStandsBeforeALaterOneForAnOffer",
     {Snapshot({3501, 3500, 5, 3502, 5, 0}), Buy(3501, 5, {0}), Trade({3500, 3499, 5, 3500, 5, 0}, {0}),
      Snapshot({3500, 3499, 5, 3500, 5, 0}), Buy(3500, 5, {0, 0}), Trade({3500, 3499, 5, 3500, 5, 5}, {5, 0}),
      Trade({3500, 3499, 5, 3500, 5, 2}, {5, 2})}},
    // was B 5 at 3505: A, earlier and asking less, takes the best bid first.
    {"AnEarlierLowerSellStandsBeforeALaterOneForABid",
     {Snapshot({3503, 3502, 5, 3504, 5, 0}), Sell(3503, 5, {0}), Trade({3505, 3505, 5, 3506, 5, 0}, {0}, {{3504, 10}}),
      Snapshot({3505, 3505, 5, 3506, 5, 0}, {{3504, 10}}), Sell(3501, 5, {0, 5}, {0, 3504})}},
    // was 6: the 5 that stood before the cancelled order at 3502 still stand
    // there while the book shows nothing of that price and nothing trades it.
    {"AMarketQueueOutlivesTheAccountsLastOrderAtItsPrice",
     {Snapshot({3501, 3501, 5, 3502, 5, 0}), Sell(3502, 10, {0}), CancelOrder(0, {0}),
      Trade({3497, 3496, 5, 3497, 5, 0}, {0}, {}, {{3498, 5}, {3499, 5}, {3500, 5}, {3501, 5}}),
      Snapshot({3497, 3496, 5, 3497, 5, 0}, {}, {{3498, 5}, {3499, 5}, {3500, 5}, {3501, 5}}), Sell(3502, 10, {0, 0}),
      Trade({3502, 3501, 5, 3502, 4, 6}, {0, 1})}},
    // A trade through the price, or a book showing less there, ends what the
    // level remembers.
    {"ARememberedQueueGoesWithATradeThroughItsPrice",
     {Snapshot({3501, 3501, 5, 3502, 5, 0}), Sell(3502, 10, {0}), CancelOrder(0, {0}),
      Trade({3503, 3496, 5, 3497, 5, 1}, {0}, {}, {{3498, 5}, {3499, 5}, {3500, 5}, {3501, 5}}),
      Snapshot({3497, 3496, 5, 3497, 5, 0}, {}, {{3498, 5}, {3499, 5}, {3500, 5}, {3501, 5}}), Sell(3502, 10, {0, 0}),
      Trade({3502, 3501, 5, 3502, 4, 6}, {0, 6})}},
    // 5 stood before the cancelled order; 3 of them traded while the price
    // lay beyond the shown offers, so 2 stand before B.
    {"ARememberedQueueShrinksWithTradesAtItsPriceBeyondTheShownLevels",
     {Snapshot({3501, 3501, 5, 3502, 5, 0}), Sell(3502, 10, {0}), CancelOrder(0, {0}),
      Trade({3497, 3496, 5, 3497, 5, 0}, {0}, {}, {{3498, 5}, {3499, 5}, {3500, 5}, {3501, 5}}),
      Trade({3502, 3496, 5, 3497, 5, 3}, {0}, {}, {{3498, 5}, {3499, 5}, {3500, 5}, {3501, 5}}),
      Snapshot({3497, 3496, 5, 3497, 5, 0}, {}, {{3498, 5}, {3499, 5}, {3500, 5}, {3501, 5}}), Sell(3502, 10, {0, 0}),
      Trade({3502, 3501, 5, 3502, 4, 4}, {0, 2})}},
    {"ARememberedQueueShrinksToWhatTheBookShows",
     {Snapshot({3501, 3501, 5, 3502, 5, 0}), Sell(3502, 10, {0}), CancelOrder(0, {0}),
      Trade({3501, 3501, 5, 3502, 2, 0}, {0}),
      Snapshot({3497, 3496, 5, 3497, 5, 0}, {}, {{3498, 5}, {3499, 5}, {3500, 5}, {3501, 5}}), Sell(3502, 10, {0, 0}),
      Trade({3502, 3501, 5, 3502, 4, 6}, {0, 4})}},
    // A second order at a price counts only the market volume that came after
    // the first: 5 stood before A, 3 more before B.
    {"ASecondOrderCountsOnlyTheVolumeThatCameAfterTheFirst",
     {Snapshot({3501, 3501, 5, 3502, 5, 0}), Sell(3502, 10, {0}), Snapshot({3501, 3501, 5, 3502, 8, 0}),
      Sell(3502, 10, {0, 0}), Trade({3502, 3501, 5, 3502, 8, 20}, {10, 2})}},
    // Fewer shown than stood in the queue: the last of the market volume
    // went, so what stood between A and B goes before what stood before A.
    {"TheBookTakesTheLastMarketVolumeFirst",
     {Snapshot({3501, 3500, 30, 3501, 5, 0}), Buy(3500, 10, {0}), Snapshot({3501, 3500, 40, 3501, 5, 0}),
      Buy(3500, 10, {0, 0}), Trade({3501, 3500, 15, 3501, 5, 0}, {0, 0}), Trade({3500, 3500, 10, 3501, 5, 16}, {1, 0}),
      Trade({3500, 3500, 10, 3501, 5, 9}, {10, 0})}},
};

TEST_F(MatchingTest, OrdersOfTheAccountKeepTheirPlaceInTheQueue)
{
    for (const QueueCase& c : kQueueCases) {
        SCOPED_TRACE(c.name);
        account.NewBatch();
        std::vector<SimOrder*> orders;
        for (size_t i = 0; i < c.steps.size(); ++i) {
            SCOPED_TRACE("step " + std::to_string(i));
            const QueueStep& step = c.steps[i];
            const QuoteRow& b = step.book;
            const DC_ContractQuote quote = WithLevels(
                TradeCentre::Quote(contract, b.last, b.bid, b.bidVolume, b.ask, b.askVolume, b.tickVolume),
                step.asks, step.bids);
            switch (step.kind) {
            case QueueStep::kSnapshot: centre.SetSnapshot(quote); continue;
            case QueueStep::kPlace:
                orders.push_back(Place(step.order.direction, SIM_OPEN, step.order.volume, step.order.price));
                ASSERT_NE(orders.back(), nullptr);
                break;
            case QueueStep::kCancel: Core().Cancel(orders[static_cast<size_t>(step.cancel)], true); break;
            case QueueStep::kQuote: Core().OnQuote(0, &quote); break;
            }
            std::vector<int> filled;
            std::vector<double> paid;
            for (const SimOrder* order : orders) {
                filled.push_back(order->Filled);
                paid.push_back(order->Filled ? order->AvgFillPrice : 0);
            }
            EXPECT_EQ(filled, step.filled);
            if (!step.paid.empty()) {
                EXPECT_EQ(paid, step.paid);
            }
        }
    }
}

// The exchange's book starts empty every trading day (a night session is the
// next day's): the market volume a price held the day before stands before
// no order of the new day, whether the account's order there was cancelled
// the day before or rests into the new day and is cancelled then (before or
// after the new day's order came), and whether the first book of the new day
// reaches the core as a quote or only as the snapshot the next order is
// entered against.
TEST_F(MatchingTest, AQueueRememberedFromTheDayBeforeStandsBeforeNoOrderOfTheNextDay)
{
    const int kDay = 20181203;
    const int kNextDay = 20181204;
    auto quote = [this](int day, int volume, QuoteRow b, const Levels& asks = {}) {
        DC_ContractQuote q = WithLevels(
            TradeCentre::Quote(contract, b.last, b.bid, b.bidVolume, b.ask, b.askVolume, b.tickVolume), asks, {});
        q.Quote.TradingDay = day;
        q.Quote.Volume = volume;
        return q;
    };
    const Levels away = {{3498, 5}, {3499, 5}, {3500, 5}, {3501, 5}};
    enum Cancelled { kDayBefore, kNewDay, kAfterTheNext };
    struct Way {
        const char* name;
        Cancelled cancelled;  // when the first order is cancelled
        bool dayQuoteFirst;   // a quote of the new day reaches the core before the next order
        int ahead;            // the queue the next order sees ahead at entry
    };
    const Way kWays[] = {
        {"cancelled the day before, a quote of the new day first", kDayBefore, true, 0},
        {"cancelled the day before, only the new day's snapshot", kDayBefore, false, 0},
        {"resting into the new day and cancelled then", kNewDay, true, 0},
        // While it rests, the first order and the 5 it stands behind are ahead.
        {"resting into the new day and cancelled after the next order came", kAfterTheNext, true, 15},
    };
    for (const Way& way : kWays) {
        SCOPED_TRACE(way.name);
        account.NewBatch();
        // 5 offered at 3502 before the order: they stay known after its cancel.
        centre.SetSnapshot(quote(kDay, 1000, {3501, 3501, 5, 3502, 5, 0}));
        SimOrder* first = Place(SIM_SELL, SIM_OPEN, 10, 3502);
        ASSERT_NE(first, nullptr);
        if (way.cancelled == kDayBefore)
            Core().Cancel(first, true);
        DC_ContractQuote lower = quote(kDay, 1000, {3497, 3496, 5, 3497, 5, 0}, away);
        Core().OnQuote(0, &lower);

        // The night session opens lower: 3502 is neither shown nor traded.
        DC_ContractQuote night = quote(kNextDay, 10, {3497, 3496, 5, 3497, 5, 10}, away);
        if (way.dayQuoteFirst)
            Core().OnQuote(0, &night);
        if (way.cancelled == kNewDay)
            Core().Cancel(first, true);
        night.Quote.TickVolume = 0;
        centre.SetSnapshot(night);
        SimOrder* second = Place(SIM_SELL, SIM_OPEN, 10, 3502);
        ASSERT_NE(second, nullptr);
        EXPECT_EQ(second->QueueAhead, way.ahead);
        if (way.cancelled == kAfterTheNext)
            Core().Cancel(first, true);
        DC_ContractQuote print = quote(kNextDay, 16, {3502, 3501, 5, 3502, 4, 6});
        Core().OnQuote(0, &print);
        EXPECT_EQ(second->Filled, 6) << "the day before's queue at 3502 still stood before the order";
        Core().Cancel(second, false);
    }
}

// An order of a new trading day has before it every lot the new day's book
// shows at its price: an order of the day before that rests there keeps its
// own place behind the day before's volume, and none of the new day's lots
// are taken for that. One line holds them all: the day before's lots, the
// resting order, the new day's shown lots, the new day's order; each lot
// traded at the price passes one place of it once, from its front. Past
// midnight in a night session the book is still the same day's, whose lots
// the resting order stood before. Both sides, the buy one mirrored.
TEST_F(MatchingTest, AnOrderOfANewDayHasTheNewDaysWholeShownVolumeBeforeIt)
{
    struct Book {
        double last;
        int tickVolume;
        int volume;  // the day's so far
        Levels bids;
        Levels asks;
    };
    struct Print {
        int last;  // each print shows 30 offered at 3502 after it
        int tickVolume;
        int volume;
        std::pair<int, int> filled;  // the day before's order, the new day's
    };
    struct Case {
        const char* name;
        int secondDay;
        Book entry;      // the book the new day's order meets
        bool dayQuote;   // it reaches the core as a quote too, after the entry
        bool cancelFirst;
        std::vector<Print> prints;
    };
    const int kDay = 20181203;
    const int kNextDay = 20181204;
    // The night session of the next trading day opens: 10 offered at 3502.
    const Book kNight = {3501, 0, 0, {{3500, 5}}, {{3501, 5}, {3502, 10}, {3503, 5}}};
    const Case kCases[] = {
        {"the resting order cancelled", kNextDay, kNight, false, true,
         {{3502, 6, 6, {0, 0}}, {3502, 5, 11, {0, 1}}}},
        // The book again as a quote: it caps each day's queue on its own.
        {"the new day's book seen again, the resting order cancelled", kNextDay, kNight, true, true,
         {{3502, 6, 6, {0, 0}}, {3502, 5, 11, {0, 1}}}},
        // was (10, 7) after 22 traded: 27 lots filled or passed.
        {"the resting order stays before", kNextDay, kNight, false, false,
         {{3502, 12, 12, {7, 0}}, {3502, 10, 22, {10, 0}}, {3502, 10, 32, {10, 7}}}},
        {"past midnight in the same night session", kDay, kNight, false, false,
         {{3502, 12, 1012, {7, 0}}, {3502, 10, 1022, {10, 2}}}},
        // The new day's first quote traded through 3502 before the order met
        // its book: the resting order fills from it, the new one stands behind
        // the 30 that book shows (was (10, 3): the 25 passed 2 of the resting
        // order and, again, 25 of the 30).
        {"a trade through the price that the entry book held", kNextDay,
         {3503, 8, 8, {{3501, 5}}, {{3502, 30}, {3503, 5}}}, true, false,
         {{3502, 25, 33, {10, 0}}, {3502, 8, 41, {10, 1}}}},
    };
    auto mirror = [](Levels levels) {
        for (auto& level : levels)
            level.first = 7002 - level.first;
        return levels;
    };
    for (const bool buy : {false, true}) {
        const int direction = buy ? SIM_BUY : SIM_SELL;
        auto price = [buy](double p) { return buy ? 7002 - p : p; };
        auto quote = [&](int day, const Book& b) {
            const Levels bids = buy ? mirror(b.asks) : b.bids;
            const Levels asks = buy ? mirror(b.bids) : b.asks;
            DC_ContractQuote q = TradeCentre::Quote(contract, price(b.last), bids[0].first, bids[0].second,
                                                    asks[0].first, asks[0].second, b.tickVolume);
            q = WithLevels(q, Levels(asks.begin() + 1, asks.end()), Levels(bids.begin() + 1, bids.end()));
            q.Quote.TradingDay = day;
            q.Quote.Volume = b.volume;
            return q;
        };
        for (const Case& c : kCases) {
            SCOPED_TRACE(std::string(buy ? "buy: " : "sell: ") + c.name);
            account.NewBatch();
            // 5 offered at 3502 before the first order.
            centre.SetSnapshot(quote(kDay, {3501, 0, 1000, {{3501, 5}}, {{3502, 5}}}));
            SimOrder* first = Place(direction, SIM_OPEN, 10, price(3502));
            ASSERT_NE(first, nullptr);
            ASSERT_EQ(first->QueueAhead, 5);

            Book entry = c.entry;
            if (c.secondDay == kDay)
                entry.volume += 1000;
            const DC_ContractQuote met = quote(c.secondDay, entry);
            centre.SetSnapshot(met);
            SimOrder* second = Place(direction, SIM_OPEN, 10, price(3502));
            ASSERT_NE(second, nullptr);
            EXPECT_EQ(second->Filled, 0);
            if (c.dayQuote)
                Core().OnQuote(0, &met);
            if (c.cancelFirst)
                Core().Cancel(first, true);
            for (const Print& p : c.prints) {
                const DC_ContractQuote print =
                    quote(c.secondDay, {static_cast<double>(p.last), p.tickVolume, p.volume, {{3501, 5}}, {{3502, 30}}});
                Core().OnQuote(0, &print);
                EXPECT_EQ(std::make_pair(first->Filled, second->Filled), p.filled)
                    << "after " << p.tickVolume << " traded at " << price(p.last);
            }
            Core().Cancel(second, false);
            Core().Cancel(first, false);
        }
    }
}

// What the entries took from the day before's book is not missing from the
// new day's: its shown levels are all there to take. The day is the trading
// day: past midnight in a night session the book is still the same day's,
// and what was taken there is still gone until the market trades it.
TEST_F(MatchingTest, WhatEntriesTookTheDayBeforeIsNotMissingFromTheNewDaysBook)
{
    // 2018-12-03 21:00 and 2018-12-04 00:30 in China.
    const std::int64_t kNightOpen = 1543842000;
    const std::int64_t kPastMidnight = 1543854600;
    auto quote = [this](int day, std::int64_t at, int volume, QuoteRow b) {
        DC_ContractQuote q =
            WithLevels(TradeCentre::Quote(contract, b.last, b.bid, b.bidVolume, b.ask, b.askVolume, b.tickVolume),
                       {{3502, 10}}, {});
        q.Quote.TradingDay = day;
        q.Quote.UpdateTime = at;
        q.Quote.Volume = volume;
        return q;
    };
    const struct {
        const char* name;
        int firstDay;
        std::int64_t firstAt;
        int secondDay;
        std::int64_t secondAt;
        bool quoteFirst;  // a quote of the second book reaches the core before the order
        int filled;       // of the 10 the second order wants at 3501
    } kCases[] = {
        {"a new trading day at the night open, a quote first", 20181203, 1543802400, 20181204, kNightOpen, true, 10},
        {"a new trading day at the night open, only its snapshot", 20181203, 1543802400, 20181204, kNightOpen, false,
         10},
        {"past midnight in the same night session", 20181204, kNightOpen, 20181204, kPastMidnight, true, 2},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        account.NewBatch();
        centre.SetSnapshot(quote(c.firstDay, c.firstAt, 1000, {3500, 3499, 5, 3501, 8, 0}));
        SimOrder* first = Place(SIM_BUY, SIM_OPEN, 8, 3501);
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(first->Filled, 8);

        // 10 offered at 3501 and nothing traded since.
        const int volume = c.secondDay == c.firstDay ? 1000 : 0;
        const DC_ContractQuote later = quote(c.secondDay, c.secondAt, volume, {3500, 3499, 5, 3501, 10, 0});
        if (c.quoteFirst)
            Core().OnQuote(0, &later);
        centre.SetSnapshot(later);
        SimOrder* second = Place(SIM_BUY, SIM_OPEN, 10, 3501);
        ASSERT_NE(second, nullptr);
        EXPECT_EQ(second->Filled, c.filled);
        Core().Cancel(second, false);
    }
}

// The centre may hand out a quote as the snapshot before its dispatch reaches
// the core: the orders that met that book do not fill from its trades again,
// neither those it traded through nor those at its last price.
TEST_F(MatchingTest, AQuoteAlreadyInTheEntryBookFillsNothingAgain)
{
    DC_ContractQuote seen = TradeCentre::Quote(contract, 3500, 3500, 5, 3502, 5, 20);
    seen.Quote.Volume = 1000;
    centre.SetSnapshot(seen);
    SimOrder* through = Place(SIM_BUY, SIM_OPEN, 5, 3501);
    SimOrder* atPrice = Place(SIM_BUY, SIM_OPEN, 5, 3500);
    ASSERT_NE(through, nullptr);
    ASSERT_NE(atPrice, nullptr);
    ASSERT_EQ(atPrice->QueueAhead, 5);
    Core().OnQuote(0, &seen);
    EXPECT_EQ(through->Filled, 0);
    EXPECT_EQ(atPrice->Filled, 0);

    DC_ContractQuote next = TradeCentre::Quote(contract, 3500, 3500, 5, 3502, 5, 12);
    next.Quote.Volume = 1012;
    Core().OnQuote(0, &next);
    EXPECT_EQ(through->Filled, 5);
    EXPECT_EQ(atPrice->Filled, 2);  // 7 left: 5 stood before it
}

// Without a snapshot at entry the first quote is the book the order meets:
// it walks that book, and that quote's trades, made before, fill it nothing.
TEST_F(MatchingTest, AnOrderWithoutASnapshotMeetsTheFirstQuoteAsItsBook)
{
    centre.ClearSnapshots();
    SimOrder order;
    order.Contract = contract;
    order.Direction = SIM_BUY;
    order.Offset = SIM_OPEN;
    order.Volume = 10;
    order.Price = 3500;
    Core().Submit(&order);
    ASSERT_TRUE(Core().IsWorking(&order));
    Feed(contract, {3499, 3499, 5, 3500, 2, 9});
    EXPECT_EQ(order.Filled, 2);
    Feed(contract, {3499, 3499, 5, 3501, 5, 3});
    EXPECT_EQ(order.Filled, 5);
    for (const SimFill* fill : order.Fills)
        EXPECT_DOUBLE_EQ(fill->Price, 3500);
    Core().Cancel(&order, false);
    EXPECT_FALSE(Core().IsWorking(&order));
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
    Feed(contract, {3499, 3498, 5, 3501, 5, 10});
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
