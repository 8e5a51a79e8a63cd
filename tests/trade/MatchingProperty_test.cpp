// The matching core over random quote sequences, checked against a small
// exchange queue written here from the rules of the simulated exchange alone:
//
// - At entry an order walks the five shown levels of the opposite side from
//   the best, up to its limit, taking no more than a level shows (less what
//   orders entered on the same book took there), at that level's price.
// - The remainder rests at the limit behind the volume the own side shows at
//   that price and behind the account's earlier orders resting there; that
//   queue never grows later.
// - After entry an order fills only from what a later quote traded (its tick
//   volume): the account's working orders of the contract share it, the order
//   furthest through the last price first (highest buy, lowest sell), then the
//   one that entered first. An order the last price traded through takes what
//   is left; one at the last price takes it only once its queue has traded
//   away, the volume left after the better-priced orders counting toward its
//   queue. A resting order fills at its own limit.
//
// Beside the model's exact fills (bounded both ways), every quote is checked
// for what any exchange would allow: no more fills than it traded, none
// without new volume, resting fills at the limit, entry fills within the shown
// levels and the limit; and money is conserved.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "tests/trade/TradeCentre.h"
#include "trade/OrderBatch.h"

namespace {

constexpr int kLevels = 5;

struct Level {
    int price = 0;  // 0: not shown
    int volume = 0;
};

struct Book {
    int last = 0;
    Level bids[kLevels];
    Level asks[kLevels];
    int tickVolume = 0;
    int volume = 0;  // the day's volume so far
};

using Fills = std::vector<std::pair<int, int>>;  // volume, price

// One order as the model's exchange queue sees it.
struct ModelOrder {
    SimOrder* order = nullptr;  // only to find the core's fills of the same order
    bool buy = true;
    int price = 0;
    int volume = 0;
    int filled = 0;
    int ahead = 0;    // volume still queued ahead at the price
    int credit = 0;   // traded at the price past the queue, not yet filled
    int entered = 0;  // entry order, from 1
    bool working = true;
    int Remaining() const { return volume - filled; }
};

class Model {
public:
    // Entry against the book the order meets: the fills it gets there.
    Fills Enter(ModelOrder& o, const Book& book)
    {
        Fills fills;
        const Level* side = o.buy ? book.asks : book.bids;
        std::map<int, int>& taken = o.buy ? m_takenAsks : m_takenBids;
        for (int i = 0; i < kLevels && o.Remaining() > 0; ++i) {
            const Level& level = side[i];
            if (level.price == 0 || (o.buy ? level.price > o.price : level.price < o.price))
                break;
            int n = std::min(o.Remaining(), level.volume - taken[level.price]);
            if (n <= 0)
                continue;
            taken[level.price] += n;
            o.filled += n;
            fills.emplace_back(n, level.price);
        }
        if (o.Remaining() > 0) {
            const Level* own = o.buy ? book.bids : book.asks;
            for (int i = 0; i < kLevels; ++i)
                if (own[i].price == o.price)
                    o.ahead += own[i].volume;
            for (const ModelOrder* other : m_orders)
                if (other->working && other->buy == o.buy && other->price == o.price)
                    o.ahead += other->Remaining();
        }
        o.entered = ++m_entries;
        if (o.Remaining() > 0)
            m_orders.push_back(&o);
        else
            o.working = false;
        return fills;
    }

    void Cancel(ModelOrder& o)
    {
        o.working = false;
        m_orders.erase(std::remove(m_orders.begin(), m_orders.end(), &o), m_orders.end());
    }

    // A later quote: each working order's fill of its trades (0 for none).
    std::map<const ModelOrder*, int> Trade(const Book& book)
    {
        m_takenAsks.clear();
        m_takenBids.clear();
        std::vector<ModelOrder*> line = m_orders;
        auto through = [&](const ModelOrder* o) { return o->buy ? o->price - book.last : book.last - o->price; };
        std::sort(line.begin(), line.end(), [&](const ModelOrder* a, const ModelOrder* b) {
            return through(a) != through(b) ? through(a) > through(b) : a->entered < b->entered;
        });
        std::map<const ModelOrder*, int> fills;
        int left = book.tickVolume;
        int atPrice = -1;  // what reached the last price past the better orders
        for (ModelOrder* o : line) {
            if (through(o) < 0)
                break;
            int n = 0;
            if (through(o) > 0) {
                n = std::min(o->Remaining(), left);
            } else {
                if (atPrice < 0)
                    atPrice = left;
                int queued = std::min(o->ahead, atPrice);
                o->ahead -= queued;
                o->credit += atPrice - queued;
                n = std::min({o->Remaining(), o->credit, left});
                o->credit -= n;
            }
            left -= n;
            o->filled += n;
            fills[o] = n;
        }
        for (ModelOrder* o : line)
            if (o->Remaining() == 0)
                Cancel(*o);
        return fills;
    }

private:
    std::vector<ModelOrder*> m_orders;  // working, in entry order
    std::map<int, int> m_takenAsks;     // taken by entries since the last quote
    std::map<int, int> m_takenBids;
    int m_entries = 0;
};

std::string Describe(const Fills& fills)
{
    std::ostringstream out;
    for (const auto& [volume, price] : fills)
        out << volume << "@" << price << " ";
    return out.str();
}

class MatchingPropertyTest : public ::testing::Test, public TradeFixture {
protected:
    MatchingPropertyTest()
    {
        centre.breed.FeeType = 0;
        centre.breed.Fee = 2.5;
        // Matching alone is under test: fills are not written.
        account.Database().Close();
    }

    int Pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); }

    // A five-level book around a market that now and then gaps several steps;
    // levels skip steps, run out early, or one side is empty.
    Book NextBook(const Book& previous)
    {
        Book b;
        int mid = previous.last == 0 ? 3500 : previous.last + (Pick(0, 7) == 0 ? Pick(-6, 6) : Pick(-1, 1));
        mid = std::clamp(mid, 3480, 3520);
        int bid = mid - Pick(0, 1);
        int ask = bid + Pick(1, 2);
        auto fill = [&](Level* side, int best, int step) {
            if (Pick(0, 11) == 0)
                return;  // an empty side
            int shown = Pick(0, 5) == 0 ? Pick(1, kLevels) : kLevels;
            int price = best;
            for (int i = 0; i < shown; ++i) {
                side[i] = {price, Pick(0, 8) == 0 ? 0 : Pick(1, 20)};
                price += step * Pick(1, 2);
            }
        };
        fill(b.bids, bid, -1);
        fill(b.asks, ask, 1);
        b.last = Pick(bid - 2, ask + 2);
        b.tickVolume = Pick(0, 3) == 0 ? 0 : Pick(1, 15);
        b.volume = previous.volume + b.tickVolume;
        return b;
    }
    DC_ContractQuote ToQuote(const Book& b)
    {
        DC_ContractQuote q = TradeCentre::Quote(contract, b.last, 0, 0, 0, 0, b.tickVolume);
        for (int i = 0; i < kLevels; ++i) {
            q.Quote.BidPrice[i] = static_cast<float>(b.bids[i].price);
            q.Quote.BidVolume[i] = b.bids[i].volume;
            q.Quote.AskPrice[i] = static_cast<float>(b.asks[i].price);
            q.Quote.AskVolume[i] = b.asks[i].volume;
        }
        q.Quote.Volume = b.volume;
        return q;
    }

    void ExpectConserved(double start)
    {
        double total = account.Available + account.Margin + account.FrozenMargin + account.FrozenFee + account.Fees -
                       account.CloseProfit;
        EXPECT_NEAR(total, start, 1e-6) << "money is not conserved";
    }
    static Fills FillsSince(const SimOrder* order, size_t from)
    {
        Fills fills;
        for (size_t i = from; i < order->Fills.size(); ++i)
            fills.emplace_back(order->Fills[i]->Volume, static_cast<int>(std::lround(order->Fills[i]->Price)));
        return fills;
    }

    // A new order against the current book: an open, or a close of what is
    // held and not yet being closed; at the price of a working order now and
    // then, so that orders of the account queue behind each other.
    void PlaceRandomOrder(const Book& book, std::vector<ModelOrder>& orders)
    {
        ModelOrder o;
        o.buy = Pick(0, 1) == 1;
        o.price = book.last + Pick(-4, 4);
        for (const ModelOrder& other : orders)
            if (other.working && other.buy == o.buy && Pick(0, 2) == 0)
                o.price = other.price;
        int offset = SIM_OPEN;
        o.volume = Pick(1, 25);
        std::vector<SimOrder*> closing;
        int held = 0;
        int working = 0;
        account.GetClosable(closing, held, working, o.buy ? SIM_BUY : SIM_SELL, contract);
        if (held - working > 0 && Pick(0, 1)) {
            offset = SIM_CLOSE;
            o.volume = Pick(1, held - working);
        }
        std::string id =
            account.PlaceOrder(o.buy ? SIM_BUY : SIM_SELL, offset, o.volume, SIM_LIMIT, contract, o.price);
        std::vector<SimOrder*> placed;
        account.Batch->GetOrders(placed);
        for (SimOrder* order : placed)
            if (!id.empty() && order->Id == id)
                o.order = order;
        if (!o.order || o.order->Status == SIM_REJECTED)
            return;
        orders.push_back(o);
        ModelOrder& m = orders.back();
        const Fills expected = model.Enter(m, book);
        const Fills got = FillsSince(m.order, 0);
        EXPECT_EQ(Describe(got), Describe(expected)) << (m.buy ? "buy " : "sell ") << m.volume << " at " << m.price
                                                     << ": fills at entry";
        // What any exchange allows at entry: within the limit, no more at a
        // level than it shows.
        const Level* side = m.buy ? book.asks : book.bids;
        for (const auto& [volume, price] : got) {
            EXPECT_TRUE(m.buy ? price <= m.price : price >= m.price) << "entry filled beyond the limit";
            int shown = 0;
            for (int i = 0; i < kLevels; ++i)
                if (side[i].price == price)
                    shown = side[i].volume;
            EXPECT_LE(volume, shown) << "entry took more at " << price << " than the book shows";
            ++entryFills;
        }
    }

    std::mt19937 random{20261215};
    Model model;
    CSimAccount account;
    // How often each way of filling was seen, so that none goes untested.
    int entryFills = 0;
    int atPriceFills = 0;
    int throughFills = 0;
    int sharedQuotes = 0;  // quotes whose volume ran out before every order had its share
};

TEST_F(MatchingPropertyTest, RandomQuoteSequences)
{
    for (int trial = 0; trial < 250; ++trial) {
        SCOPED_TRACE("trial " + std::to_string(trial));
        account.NewBatch();
        model = Model();
        const double start = account.Available;
        std::vector<ModelOrder> orders;
        orders.reserve(200);  // the model keeps pointers
        Book book = NextBook(Book{});
        for (int step = 0; step < 40; ++step) {
            SCOPED_TRACE("quote " + std::to_string(step));
            centre.SetSnapshot(ToQuote(book));
            for (int k = Pick(0, 5) < 2 ? Pick(1, 2) : 0; k > 0; --k)
                PlaceRandomOrder(book, orders);
            ExpectConserved(start);
            if (Pick(0, 9) == 0) {
                std::vector<ModelOrder*> cancellable;
                for (ModelOrder& o : orders)
                    if (o.working)
                        cancellable.push_back(&o);
                if (!cancellable.empty()) {
                    ModelOrder* o = cancellable[static_cast<size_t>(Pick(0, static_cast<int>(cancellable.size()) - 1))];
                    account.Batch->Core().Cancel(o->order, false);
                    model.Cancel(*o);
                    ExpectConserved(start);
                }
            }

            book = NextBook(book);
            std::vector<size_t> before;
            for (const ModelOrder& o : orders)
                before.push_back(o.order->Fills.size());
            DC_ContractQuote q = ToQuote(book);
            account.Batch->Core().OnQuote(0, &q);
            std::map<const ModelOrder*, int> expected = model.Trade(book);

            int total = 0;
            int expectedTotal = 0;
            for (size_t i = 0; i < orders.size(); ++i) {
                const ModelOrder& o = orders[i];
                const Fills got = FillsSince(o.order, before[i]);
                int volume = 0;
                for (const auto& [v, price] : got) {
                    volume += v;
                    EXPECT_EQ(price, o.price) << "a resting order filled away from its limit";
                }
                total += volume;
                auto it = expected.find(&o);
                const int want = it == expected.end() ? 0 : it->second;
                expectedTotal += want;
                EXPECT_EQ(volume, want) << (o.buy ? "buy " : "sell ") << o.volume << " at " << o.price << " (last "
                                        << book.last << ", traded " << book.tickVolume << ")";
                if (volume > 0)
                    ++(o.price == book.last ? atPriceFills : throughFills);
            }
            EXPECT_LE(total, book.tickVolume) << "filled more than the quote traded";
            if (book.tickVolume == 0)
                EXPECT_EQ(total, 0) << "filled on a quote without a trade";
            sharedQuotes += expectedTotal == book.tickVolume && expectedTotal > 0;
            ExpectConserved(start);
            if (HasFailure())
                return;
        }
    }
    EXPECT_GT(entryFills, 100);
    EXPECT_GT(atPriceFills, 100);
    EXPECT_GT(throughFills, 100);
    EXPECT_GT(sharedQuotes, 50);
}

}  // namespace
