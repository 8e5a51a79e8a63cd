/*
 * Tests how the simulated account's order batch turns fills and quotes into positions, margin,
 * fees, profit and equity, and how it saves money to its database. Each test places orders through
 * a fresh CSimAccount and then reads the results back through the batch's orders and positions.
 * Helpers place orders, feed quotes to the batch core and query the stored money. Immediate orders
 * fill at their own price when no snapshot is held, and limit orders wait against the snapshot set
 * on the centre. The arithmetic below uses a margin rate of 0.1, a unit of 10 and a fee of 0.0001
 * of the traded value.
 */
#include "trade/OrderBatch.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/base/Clock.h"
#include "tests/trade/TradeCentre.h"

namespace {

class OrderBatchTest : public ::testing::Test, public TradeFixture {
protected:
    OrderBatchTest()
    {
        account.AddListener(&listener);
        account.NewBatch();
    }
    // Restores the real tick counter so a fake clock set by one test does not reach the next.
    ~OrderBatchTest() override
    {
        account.RemoveListener(&listener);
        ResetTickCountSource();
    }

    // Takes the last order from GetOrders, so it relies on that list keeping placement order.
    SimOrder* LastOrder()
    {
        std::vector<SimOrder*> orders;
        account.Batch->GetOrders(orders);
        return orders.empty() ? nullptr : orders.back();
    }
    // Immediate orders fill at once at their own price (no snapshot is held).
    SimOrder* Now(int direction, int offset, int volume, double price, const DC_Contract& c)
    {
        account.PlaceOrder(direction, offset, volume, SIM_IMMEDIATE, c, price);
        return LastOrder();
    }
    SimOrder* Now(int direction, int offset, int volume, double price) { return Now(direction, offset, volume, price, contract); }
    // PlaceOrder returns an empty id when it makes no order, and the helper then gives nullptr
    // instead of an unrelated earlier order.
    SimOrder* Limit(int direction, int offset, int volume, double price)
    {
        std::string id = account.PlaceOrder(direction, offset, volume, SIM_LIMIT, contract, price);
        return id.empty() ? nullptr : LastOrder();
    }
    std::vector<SimPosition> Positions()
    {
        std::vector<SimPosition> positions;
        account.Batch->GetPositions(positions);
        return positions;
    }
    // Builds a quote with bid and ask one tick either side of last, 5 lots each and a tick volume
    // of 1, and sends it straight to the core as a mark.
    void Mark(const DC_Contract& c, double last)
    {
        DC_ContractQuote q = TradeCentre::Quote(c, last, last - 1, 5, last + 1, 5, 1);
        account.Batch->Core().OnQuote(0, &q);
    }
    // Returns -1 when the account row is missing, so a save that never ran cannot pass as money of
    // zero.
    double StoredMoney()
    {
        QueryResult result;
        account.Database().Query("select money from account where id = 1", result);
        return result["money"].empty() ? -1 : std::atof(result["money"].front().c_str());
    }

    CSimAccount account;
    RecordingListener listener;
};

TEST_F(OrderBatchTest, OpeningFillsAverageThePrice)
{
    // The average long price is (2 x 3500 + 3510) / 3 = 3503.33. At 0.1 x 10 the margin equals the
    // price per unit, and the fee is 3.5 per unit at 3500.
    Now(SIM_BUY, SIM_OPEN, 2, 3500);
    Now(SIM_BUY, SIM_OPEN, 1, 3510);
    std::vector<SimPosition> positions = Positions();
    ASSERT_EQ(positions.size(), 1u);
    EXPECT_EQ(positions[0].LongVolume, 3);
    EXPECT_NEAR(positions[0].LongPrice, 3503.3333333, 1e-6);
    EXPECT_NEAR(positions[0].LongMargin, 2 * 3500 + 3510, 1e-6);  // rate 0.1 x unit 10
    EXPECT_DOUBLE_EQ(positions[0].LastPrice, 3500);
    EXPECT_NEAR(account.Margin, 10510, 1e-6);
    EXPECT_NEAR(account.FrozenMargin, 0, 1e-6);
    EXPECT_NEAR(account.Fees, 2 * 3.5 + 3.51, 1e-6);
}

TEST_F(OrderBatchTest, ClosingFillReleasesMarginAndRealisesProfit)
{
    SimPosition position;
    position.Contract = contract;
    position.LongVolume = 3;
    position.LongPrice = 3500;
    position.LongMargin = 3000;
    SimOrder order;
    order.Direction = SIM_SELL;
    order.Offset = SIM_CLOSE;
    order.Account = &account;
    SimFill fill;
    fill.Volume = 1;
    fill.Price = 3520;
    account.Available = 5000;
    account.Margin = 3000;
    // Closing 1 of 3 units releases 3000 / 3 = 1000 of margin. It realises (3520 - 3500) x 10 =
    // 200, and the open price stays at 3500.
    position.ApplyFill(&order, &fill);
    EXPECT_NEAR(account.Available, 5000 + 1000 + 200, 1e-9);
    EXPECT_NEAR(account.CloseProfit, 200, 1e-9);
    EXPECT_NEAR(account.Margin, 2000, 1e-9);
    EXPECT_EQ(position.LongVolume, 2);
    EXPECT_NEAR(position.LongMargin, 2000, 1e-9);
    EXPECT_DOUBLE_EQ(position.LongPrice, 3500);

    // The short side: profit when bought back below the open price.
    position.ShortVolume = 2;
    position.ShortPrice = 3600;
    position.ShortMargin = 1400;
    position.ShortProfit = 999;
    order.Direction = SIM_BUY;
    fill.Volume = 2;
    fill.Price = 3590;
    // Buying back 2 units opened at 3600 for 3590 realises 10 x 2 x 10 = 200. It also frees the
    // whole 1400 of margin and clears the floating profit.
    position.ApplyFill(&order, &fill);
    EXPECT_EQ(position.ShortVolume, 0);
    EXPECT_DOUBLE_EQ(position.ShortMargin, 0);
    EXPECT_DOUBLE_EQ(position.ShortProfit, 0) << "a closed side carries no floating profit";
    EXPECT_NEAR(account.CloseProfit, 200 + 200, 1e-9);
}

TEST_F(OrderBatchTest, PositionStaysWhileEitherSideHoldsUnits)
{
    Now(SIM_BUY, SIM_OPEN, 2, 3500);
    Now(SIM_SELL, SIM_OPEN, 1, 3500);
    std::vector<SimPosition> positions = Positions();
    ASSERT_EQ(positions.size(), 2u) << "long and short come out as two records";
    EXPECT_EQ(positions[0].LongVolume, 2);
    EXPECT_EQ(positions[0].ShortVolume, 0);
    EXPECT_EQ(positions[1].LongVolume, 0);
    EXPECT_EQ(positions[1].ShortVolume, 1);
    // The second record still holds the long side's 2 x 3500 margin, although its own long volume
    // is zero.
    EXPECT_NEAR(positions[1].LongMargin, 7000, 1e-6) << "margins stay in both copies";

    Mark(contract, 3550);
    Now(SIM_SELL, SIM_CLOSE, 2, 3550);
    positions = Positions();
    ASSERT_EQ(positions.size(), 1u);
    EXPECT_EQ(positions[0].LongVolume, 0);
    EXPECT_EQ(positions[0].ShortVolume, 1);
    EXPECT_DOUBLE_EQ(positions[0].LongProfit, 0);

    Now(SIM_BUY, SIM_CLOSE, 1, 3550);
    EXPECT_TRUE(Positions().empty());
    // The long side gains 50 x 10 on each of 2 units, which is 1000. The short side loses 50 x 10,
    // which is 500, leaving 500 in all.
    EXPECT_NEAR(account.CloseProfit, 2 * 50 * 10 - 50 * 10, 1e-6);
    EXPECT_NEAR(account.Margin, 0, 1e-6);
}

TEST_F(OrderBatchTest, CloseOrdersMayNotExceedTheHeldSide)
{
    Now(SIM_BUY, SIM_OPEN, 3, 3500);
    Now(SIM_SELL, SIM_OPEN, 2, 3500);
    centre.SetSnapshot(TradeCentre::Quote(contract, 3600, 3599, 5, 3601, 5, 1));

    // The position holds 3 long and 2 short, so at most 3 can be sold to close.
    SimOrder* first = Limit(SIM_SELL, SIM_CLOSE, 2, 3700);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->Status, SIM_QUEUED);
    SimOrder* shortCover = Limit(SIM_BUY, SIM_CLOSE, 2, 3400);
    ASSERT_NE(shortCover, nullptr);
    EXPECT_EQ(shortCover->Status, SIM_QUEUED) << "the other direction does not count";

    listener.messages.clear();
    double available = account.Available;
    // With 2 already working, 2 more would need 4 against the 3 held. The order is rejected and is
    // not left working. It also produces a second listener message and returns its frozen fee.
    SimOrder* second = Limit(SIM_SELL, SIM_CLOSE, 2, 3700);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->Status, SIM_REJECTED);
    ASSERT_EQ(listener.messages.size(), 2u);
    EXPECT_EQ(listener.messages[1], "错误:持仓不足平");
    EXPECT_FALSE(account.Batch->Core().IsWorking(second));
    EXPECT_NEAR(account.Available, available, 1e-6) << "the frozen fee came back";

    SimOrder* third = Limit(SIM_SELL, SIM_CLOSE, 1, 3700);
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(third->Status, SIM_QUEUED) << "2 + 1 fits the long 3";

    DC_Contract other = centre.Contract("1905");
    centre.SetSnapshot(TradeCentre::Quote(other, 3600, 3599, 5, 3601, 5, 1));
    std::string id = account.PlaceOrder(SIM_SELL, SIM_CLOSE, 1, SIM_LIMIT, other, 3700);
    EXPECT_EQ(LastOrder()->Status, SIM_REJECTED) << "no position in the other contract";

    std::vector<SimOrder*> orders;
    int held = -1, working = -1;
    // held is the long volume, 3. working is the sell-close volume still waiting, 2 + 1. The
    // rejected order is not in the list.
    account.GetClosable(orders, held, working, SIM_SELL, contract);
    EXPECT_EQ(held, 3);
    EXPECT_EQ(working, 3);
    EXPECT_EQ(orders, (std::vector<SimOrder*>{first, third}));
    orders.clear();
    account.GetClosable(orders, held, working, SIM_BUY, contract);
    EXPECT_EQ(held, 2);
    EXPECT_EQ(working, 2);
}

TEST_F(OrderBatchTest, MarkToMarketAndEquity)
{
    Now(SIM_BUY, SIM_OPEN, 3, 3500);
    Now(SIM_SELL, SIM_OPEN, 1, 3500);
    centre.serverTime = 1543802460;
    Mark(contract, 3520);
    Mark(centre.Contract("1905"), 9999);  // no position there
    std::vector<SimPosition> positions = Positions();
    ASSERT_EQ(positions.size(), 2u);
    // For 3 long units marked from 3500 to 3520, the gain is 20 x 10 x 3 = 600. For 1 short unit
    // it is -200, so the float is 400. Equity is the starting 1000000, less 4 fees of 3.5, plus
    // that float.
    EXPECT_NEAR(positions[0].LongProfit, 600, 1e-9);
    EXPECT_NEAR(positions[0].ShortProfit, -200, 1e-9);
    EXPECT_DOUBLE_EQ(positions[0].LastPrice, 3520);
    EXPECT_NEAR(account.FloatProfit, 400, 1e-9);
    EXPECT_NEAR(account.Equity, account.Available + 400 + account.Margin + account.FrozenMargin, 1e-9);
    EXPECT_NEAR(account.Equity, 1000000 - 4 * 3.5 + 400, 1e-6);
    EXPECT_EQ(account.UpdateTime, 1543802460);
    int changes = listener.accountChanges;
    // A last price of 0.5 changes neither the account, going by the listener's count, nor the
    // position's last price.
    Mark(contract, 0.5);
    EXPECT_EQ(listener.accountChanges, changes);
    EXPECT_DOUBLE_EQ(Positions()[0].LastPrice, 3520);
}

TEST_F(OrderBatchTest, AWaitingOpeningOrderKeepsItsMarginInTheEquity)
{
    centre.SetSnapshot(TradeCentre::Quote(contract, 3500, 3499, 5, 3501, 5, 1));
    ASSERT_NE(Limit(SIM_BUY, SIM_OPEN, 2, 3400), nullptr);
    Mark(contract, 3510);  // the order still waits below the market
    ASSERT_EQ(Positions().size(), 0u);
    // Frozen margin stays part of the equity, so only the reserved fee of 7 leaves it.
    EXPECT_NEAR(account.FrozenMargin, 2 * 3500, 1e-6);
    // Only the reserved fee has left the money: 2 units of 3500 x 10 at 0.0001.
    EXPECT_NEAR(account.Equity, 1000000 - 2 * 3.5, 1e-6);
}

// Closing a side hands back all of its margin: nothing stays behind in the
// account's margin once the side is flat, not even a rounding residue.
TEST_F(OrderBatchTest, ClosingASideLeavesNoMarginBehind)
{
    for (int open : {SIM_BUY, SIM_SELL}) {
        SCOPED_TRACE(open == SIM_BUY ? "long" : "short");
        const int close = open == SIM_BUY ? SIM_SELL : SIM_BUY;
        // Three fills whose margins sum to a figure a third of which, times 9, is not it.
        for (double price : {3501.9, 3500.6, 3500.1})
            Now(open, SIM_OPEN, 3, price);
        ASSERT_GT(account.Margin, 0);
        // The three fills give 10505.7 + 10501.8 + 10500.3 = 31507.8 of margin. Margin is compared
        // exactly with 0.0, so the close must return the stored total rather than recompute it per
        // unit.
        Now(close, SIM_CLOSE, 9, 3501);
        EXPECT_TRUE(Positions().empty());
        EXPECT_EQ(account.Margin, 0.0);
    }
}

TEST_F(OrderBatchTest, CloseAllCancelsWorkingOrdersAndClosesAtTheLastPrice)
{
    Now(SIM_BUY, SIM_OPEN, 2, 3500);
    Now(SIM_SELL, SIM_OPEN, 1, 3500);
    Mark(contract, 3530);
    centre.SetSnapshot(TradeCentre::Quote(contract, 3530, 3529, 5, 3531, 5, 1));
    SimOrder* working = Limit(SIM_BUY, SIM_OPEN, 1, 3000);
    ASSERT_NE(working, nullptr);
    // Without snapshots, the close orders below fill at once at the price they carry.
    centre.ClearSnapshots();

    account.Batch->CloseAll();
    EXPECT_EQ(working->Status, SIM_CANCELLED);
    std::vector<SimOrder*> orders;
    account.Batch->GetOrders(orders);
    // There are the three earlier orders, then one close order for each held side, each priced at
    // the marked 3530. Profit is 2 x 30 x 10 on the long side less 30 x 10 on the short side,
    // which is 300.
    ASSERT_EQ(orders.size(), 5u);
    EXPECT_EQ(orders[3]->Direction, SIM_SELL);
    EXPECT_EQ(orders[3]->Offset, SIM_CLOSE);
    EXPECT_EQ(orders[3]->Volume, 2);
    EXPECT_EQ(orders[3]->Type, SIM_IMMEDIATE);
    EXPECT_DOUBLE_EQ(orders[3]->Price, 3530);
    EXPECT_EQ(orders[4]->Direction, SIM_BUY);
    EXPECT_EQ(orders[4]->Volume, 1);
    EXPECT_DOUBLE_EQ(orders[4]->Price, 3530);
    EXPECT_TRUE(Positions().empty());
    EXPECT_NEAR(account.CloseProfit, 2 * 30 * 10 - 30 * 10, 1e-6);
}

TEST_F(OrderBatchTest, MoneyIsSavedOnEveryFillAndOtherwiseAtMostEveryFiveSeconds)
{
    // The counter is 2000 short of wrapping, so the +5001 step crosses zero. The pacing must
    // measure elapsed time with unsigned subtraction to still see 5001 ms.
    DWORD now = 0xFFFFFFFFu - 2000;  // the counter wraps on the way
    SetTickCountSource([&now] { return now; });
    Now(SIM_BUY, SIM_OPEN, 1, 3500);
    Mark(contract, 3500);  // starts (or restarts) the pacing clock at now
    now += 5001;
    Mark(contract, 3500);
    double saved = StoredMoney();
    EXPECT_NEAR(saved, account.Equity, 0.005);

    now += 5000;
    Mark(contract, 3600);
    EXPECT_NEAR(StoredMoney(), saved, 0.005) << "not yet: 5000 ms are not more than 5000";
    now += 1;
    Mark(contract, 3600);
    // Marking one long unit from 3500 to 3600 adds 100 x 10 = 1000 to the saved money.
    EXPECT_NEAR(StoredMoney(), saved + 1000, 0.005);

    now += 10;
    // Only 10 ms have passed since the last save, so the money still reads the 3600 mark.
    Mark(contract, 3700);
    EXPECT_NEAR(StoredMoney(), saved + 1000, 0.005);
    // A fill saves at once what closing everything would leave: two units
    // bought at 3500 and 3700, worth 3700 each, less the new fee of 3.7.
    Now(SIM_BUY, SIM_OPEN, 1, 3700);
    EXPECT_NEAR(StoredMoney(), saved + 2000 - 3.7, 0.005);
}

}  // namespace
