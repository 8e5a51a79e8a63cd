// The matching core over random quote sequences, checked against a model of
// the market that knows nothing of the core's bookkeeping: what each quote
// traded at, through or away from an order's price, and what the book showed
// when the order arrived.
//
// - An order fills at entry only when its limit reaches the opposite best, and
//   no more at that best than the volume shown there.
// - What an order fills on quotes that trade at its price never exceeds the
//   volume traded at that price since it arrived, beyond the queue ahead of it.
// - A quote that trades through the price fills the rest; one that trades
//   away from it fills nothing.
// - No fill crosses the limit.
// - Money is conserved: available + margin + frozen margin + frozen fee +
//   fees - closed profit stays what the batch started with.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "tests/trade/TradeCentre.h"
#include "trade/OrderBatch.h"

namespace {

struct Book {
    int last = 0;
    int bid = 0;  // 0: no bid
    int bidVolume = 0;
    int ask = 0;  // 0: no offer
    int askVolume = 0;
    int tickVolume = 0;
};

// What the model knows of one order.
struct Watched {
    SimOrder* order = nullptr;
    int price = 0;
    bool buy = true;
    int queue = 0;        // own side's best volume, the first time it stood at the price
    int tradedAt = 0;     // volume traded at the price since entry
    int filledAt = 0;     // filled on quotes that traded at the price
};

class MatchingPropertyTest : public ::testing::Test, public TradeFixture {
protected:
    MatchingPropertyTest()
    {
        centre.breed.FeeType = 0;
        centre.breed.Fee = 2.5;
        // Matching alone is under test: fills are not written.
        account.Database().Close();
    }

    Book RandomBook()
    {
        Book b;
        b.last = Pick(3496, 3504);
        int mid = b.last + Pick(-1, 1);
        b.bid = Pick(0, 9) == 0 ? 0 : mid - Pick(0, 1);
        b.ask = Pick(0, 9) == 0 ? 0 : std::max(b.bid, mid - 1) + Pick(1, 2);
        b.bidVolume = b.bid ? Pick(0, 30) : 0;
        b.askVolume = b.ask ? Pick(0, 30) : 0;
        b.tickVolume = Pick(0, 12);
        return b;
    }
    DC_ContractQuote ToQuote(const Book& b)
    {
        return TradeCentre::Quote(contract, b.last, b.bid, b.bidVolume, b.ask, b.askVolume, b.tickVolume);
    }
    int Pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); }

    void ExpectConserved(double start)
    {
        double total = account.Available + account.Margin + account.FrozenMargin + account.FrozenFee + account.Fees -
                       account.CloseProfit;
        EXPECT_NEAR(total, start, 1e-6);
    }
    static int OwnBestVolume(const Watched& w, const Book& b)
    {
        if (w.buy)
            return b.bid == w.price ? b.bidVolume : -1;
        return b.ask == w.price ? b.askVolume : -1;
    }
    void Enter(Watched& w, const Book& b, int volume)
    {
        SimOrder* order = w.order;
        const int opposite = w.buy ? b.ask : b.bid;
        const int oppositeVolume = w.buy ? b.askVolume : b.bidVolume;
        const bool reaches = opposite != 0 && oppositeVolume > 0 && (w.buy ? opposite <= w.price : opposite >= w.price);
        if (!reaches) {
            EXPECT_EQ(order->Filled, 0) << "filled at entry without reaching the opposite best";
        } else {
            ++entryFills;
            int atBest = 0;
            for (const SimFill* fill : order->Fills)
                if (std::lround(fill->Price) == opposite)
                    atBest += fill->Volume;
            EXPECT_EQ(atBest, std::min(volume, oppositeVolume)) << "entry takes what the best level shows";
        }
        int own = OwnBestVolume(w, b);
        if (own > 0)
            w.queue = own;
    }
    void Observe(Watched& w, const Book& b, int before)
    {
        SimOrder* order = w.order;
        const int delta = order->Filled - before;
        // The queue is known the first time the own side's best stands at the
        // price; once the market traded there, later arrivals stand behind.
        if (w.queue == 0 && w.tradedAt == 0) {
            int own = OwnBestVolume(w, b);
            if (own > 0)
                w.queue = own;
        }
        const bool through = w.buy ? b.last < w.price : b.last > w.price;
        if (through) {
            throughFills += delta > 0;
            EXPECT_EQ(order->Filled, order->Volume) << "a trade through the price fills the rest";
        } else if (b.last == w.price) {
            w.tradedAt += b.tickVolume;
            w.filledAt += delta;
            atPriceFills += delta > 0;
            EXPECT_LE(w.filledAt, std::max(0, w.tradedAt - w.queue))
                << "filled more at its price than traded there beyond its queue (" << w.tradedAt << " traded, "
                << w.queue << " ahead)";
        } else {
            EXPECT_EQ(delta, 0) << "filled though the market traded away from the price";
        }
    }

    std::mt19937 random{20261215};
    // How often each way of filling was seen, so that none goes untested.
    int entryFills = 0;
    int atPriceFills = 0;
    int throughFills = 0;
    CSimAccount account;
};

TEST_F(MatchingPropertyTest, RandomQuoteSequences)
{
    for (int trial = 0; trial < 250; ++trial) {
        SCOPED_TRACE("trial " + std::to_string(trial));
        account.NewBatch();
        const double start = account.Available;
        std::vector<Watched> watched;
        Book book = RandomBook();
        for (int step = 0; step < 40; ++step) {
            if (Pick(0, 3) == 0) {
                // A new order against the current book: an open, or a close of
                // what is held and not yet being closed.
                centre.SetSnapshot(ToQuote(book));
                Watched w;
                w.buy = Pick(0, 1) == 1;
                w.price = Pick(3496, 3504);
                int offset = SIM_OPEN;
                int volume = Pick(1, 25);
                std::vector<SimOrder*> closing;
                int held = 0;
                int working = 0;
                account.GetClosable(closing, held, working, w.buy ? SIM_BUY : SIM_SELL, contract);
                if (held - working > 0 && Pick(0, 1)) {
                    offset = SIM_CLOSE;
                    volume = Pick(1, held - working);
                }
                std::string id = account.PlaceOrder(w.buy ? SIM_BUY : SIM_SELL, offset, volume, SIM_LIMIT, contract,
                                                    w.price);
                std::vector<SimOrder*> orders;
                account.Batch->GetOrders(orders);
                for (SimOrder* order : orders)
                    if (!id.empty() && order->Id == id)
                        w.order = order;
                if (w.order && w.order->Status != SIM_REJECTED) {
                    Enter(w, book, volume);
                    watched.push_back(w);
                }
                ExpectConserved(start);
            }
            if (!watched.empty() && Pick(0, 9) == 0) {
                Watched& w = watched[static_cast<size_t>(Pick(0, static_cast<int>(watched.size()) - 1))];
                account.Batch->Core().Cancel(w.order, false);
                ExpectConserved(start);
            }
            book = RandomBook();
            std::vector<int> before;
            std::vector<bool> working;
            for (const Watched& w : watched) {
                before.push_back(w.order->Filled);
                working.push_back(w.order->IsWorking());
            }
            DC_ContractQuote q = ToQuote(book);
            account.Batch->Core().OnQuote(0, &q);
            for (size_t i = 0; i < watched.size(); ++i)
                if (working[i])
                    Observe(watched[i], book, before[i]);
            ExpectConserved(start);
        }
        for (const Watched& w : watched) {
            EXPECT_LE(w.order->Filled, w.order->Volume);
            for (const SimFill* fill : w.order->Fills) {
                if (w.buy)
                    EXPECT_LE(fill->Price, w.price + 1e-9) << "a buy filled above its limit";
                else
                    EXPECT_GE(fill->Price, w.price - 1e-9) << "a sell filled below its limit";
            }
        }
        if (HasFailure())
            return;
    }
    EXPECT_GT(entryFills, 100);
    EXPECT_GT(atPriceFills, 100);
    EXPECT_GT(throughFills, 100);
}

}  // namespace
