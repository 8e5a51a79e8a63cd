// Quotes arrive on the centre's dispatch thread while the user places and
// cancels orders: neither side may wait on the other, and no money may be
// lost between the two threads.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "tests/trade/TradeCentre.h"
#include "trade/OrderBatch.h"

namespace {

TEST(TradeConcurrencyTest, DispatchAndOrderEntryShareTheMoney)
{
    TradeFixture fixture;
    TradeCentre& centre = fixture.centre;
    CSimAccount account;
    account.NewBatch();
    const DC_Contract contract = fixture.contract;
    centre.SetSnapshot(TradeCentre::Quote(contract, 3510, 3509, 10, 3511, 10, 1));
    const double total = account.Available;

    std::atomic<bool> stop{false};
    CSimTradeCore& core = account.Batch->Core();
    std::thread dispatch([&] {
        for (int i = 0; !stop.load(); ++i) {
            double last = 3495 + i % 10;
            DC_ContractQuote q = TradeCentre::Quote(contract, last, last - 1, 3, last + 1, 3, 2);
            std::lock_guard<std::recursive_mutex> store(centre.storeLock);
            core.OnQuote(0, &q);
        }
    });
    for (int i = 0; i < 300; ++i) {
        account.PlaceOrder(i % 2 ? SIM_SELL : SIM_BUY, SIM_OPEN, 1 + i % 4, SIM_LIMIT, contract, 3495 + i % 10);
        std::vector<SimOrder*> orders;
        account.Batch->GetOrders(orders);
        if (i % 3 == 0)
            core.Cancel(orders[orders.size() / 2], false);
    }
    stop = true;
    dispatch.join();

    CScopeLock money(account.MoneyLock());
    EXPECT_NEAR(account.Available + account.Margin + account.FrozenMargin + account.FrozenFee + account.Fees -
                    account.CloseProfit,
                total, 1e-3);
}

}  // namespace
