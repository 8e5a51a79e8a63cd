// The matching core over random quote sequences, checked against a small
// exchange written here as explicit queues, one per trading day and price:
//
// - At entry an order walks the five shown levels of the opposite side from
//   the best, up to its limit, at each level's price. What the account's
//   entries took from a level is gone from it until the market trades it away
//   (a trade at that price, or through it) or the book shows less there:
//   entries never take more than a level shows. The account's earlier
//   working orders of the same side stand before the new one, at every price
//   their limits reach: the best limit first, then the earliest, each takes
//   its remaining from the best level on, and the new order gets what they
//   leave (they themselves still fill only from trades).
// - The exchange's book of a trading day is, at each price and side, one list
//   front first of market lots and the account's orders of that day. The
//   remainder of an order joins the back of its day's list; every lot the
//   day's book shows at the price that is not already in that list stands
//   just before it. The account's orders are not in the shown volume, and
//   the lots stay in the list when the account's orders leave it.
// - A new trading day's book holds none of the day before's orders: its
//   lists start empty. The account's orders that rest into it keep the list
//   of the day they entered, with the lots of that day before them (lots with
//   no order of their day behind them are gone), and what entries took the
//   day before is gone.
// - A later quote's traded volume goes first to the orders the last price
//   traded through (the furthest through first, then the earliest), and that
//   leaves no market lot in their lists. What is left reaches the lists at
//   the last price (both sides: it is not known which one traded), every
//   day's list from its front: market lots go, and an order it reaches may
//   fill as far as its remaining. The account's orders of a price keep their
//   order: an order of a later day gets only what also went past the whole
//   list of every earlier day there and the orders reached since. The
//   reached orders fill, the earliest first, as long as the quote's volume
//   lasts.
// - The volume the book shows at a price caps the market lots of each day's
//   list there on its own: the lots that left are taken from the back (the
//   last ones first), so no order moves up for a cancel it cannot see. A
//   price better than the best shown level shows nothing; one beyond the
//   shown levels, or on an empty side, is not known.
//
// Beside the model's exact fills, every quote is checked for what any
// exchange would allow: no more fills than it traded, none without new
// volume, resting fills at the limit, entry fills within the shown levels and
// the limit, no later order filled while an earlier one of its price and side
// keeps volume; and money is conserved.
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <map>
#include <optional>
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
    int day = 20181203;  // the trading day
};

using Fills = std::vector<std::pair<int, int>>;  // volume, price

// One order as the model's exchange sees it.
struct ModelOrder {
    SimOrder* order = nullptr;  // only to find the core's fills of the same order
    bool buy = true;
    int price = 0;
    int volume = 0;
    int filled = 0;
    int entered = 0;  // entry order, from 1
    int day = 0;      // the trading day it entered on
    bool working = true;
    std::string since;  // what happened to its queue since it entered, for messages
    int Remaining() const { return volume - filled; }
};

// What a side of the book says about a price: its volume there, or nothing
// when the price lies beyond its shown levels (or the side is empty).
std::optional<int> Shows(const Level* side, bool bids, int price)
{
    std::vector<Level> shown;
    for (int i = 0; i < kLevels && side[i].price != 0; ++i)
        shown.push_back(side[i]);
    if (shown.empty())
        return std::nullopt;
    auto better = [bids](int a, int b) { return bids ? a > b : a < b; };
    if (better(price, shown.front().price))
        return 0;
    if (better(shown.back().price, price))
        return std::nullopt;
    int volume = 0;
    for (const Level& level : shown)
        if (level.price == price)
            volume += std::max(level.volume, 0);
    return volume;
}

class Model {
public:
    // The trading day of the books from now on.
    void SeeDay(int day)
    {
        if (day == m_day)
            return;
        m_day = day;
        m_takenAsks.clear();
        m_takenBids.clear();
        for (auto& [key, days] : m_queues)
            for (auto& [listDay, list] : days)
                DropPastLots(list, listDay);
    }

    // Entry against the book the order meets: the fills it gets there.
    Fills Enter(ModelOrder& o, const Book& book)
    {
        Fills fills;
        const Level* side = o.buy ? book.asks : book.bids;
        std::map<int, int>& taken = o.buy ? m_takenAsks : m_takenBids;
        auto reaches = [&](int limit, int price) { return o.buy ? price <= limit : price >= limit; };
        // What each shown level still offers, best first.
        std::vector<std::pair<int, int>> offer;  // price, lots
        for (int i = 0; i < kLevels && side[i].price != 0; ++i)
            offer.emplace_back(side[i].price, side[i].volume - taken[side[i].price]);
        std::vector<ModelOrder*> before;
        for (auto& [key, days] : m_queues)
            for (auto& [listDay, list] : days)
                for (const Slot& slot : list)
                    if (key.first == o.buy && slot.order)
                        before.push_back(slot.order);
        std::sort(before.begin(), before.end(), [&](const ModelOrder* a, const ModelOrder* b) {
            if (a->price != b->price)
                return reaches(a->price, b->price);  // a's limit goes further
            return a->entered < b->entered;
        });
        for (const ModelOrder* earlier : before) {
            int want = earlier->Remaining();
            for (auto& [price, lots] : offer) {
                if (!reaches(earlier->price, price))
                    break;
                const int n = std::clamp(lots, 0, want);
                lots -= n;
                want -= n;
            }
        }
        for (auto& [price, lots] : offer) {
            if (o.Remaining() == 0 || !reaches(o.price, price))
                break;
            const int n = std::min(o.Remaining(), lots);
            if (n <= 0)
                continue;
            taken[price] += n;
            o.filled += n;
            fills.emplace_back(n, price);
        }
        o.entered = ++m_entries;
        o.day = m_day;
        if (o.Remaining() == 0) {
            o.working = false;
            return fills;
        }
        Days& days = m_queues[{o.buy, o.price}];
        List& list = days[m_day];
        if (std::optional<int> shown = Shows(o.buy ? book.bids : book.asks, o.buy, o.price)) {
            for (auto& [listDay, other] : days)
                Trim(other, *shown);
            int market = 0;
            for (const Slot& slot : list)
                market += slot.order ? 0 : slot.lots;
            if (*shown > market)
                list.push_back({nullptr, *shown - market});
        }
        list.push_back({&o, 0});
        return fills;
    }

    void Cancel(ModelOrder& o)
    {
        o.working = false;
        Days& days = m_queues[{o.buy, o.price}];
        List& list = days[o.day];
        auto at = std::find_if(list.begin(), list.end(), [&](const Slot& s) { return s.order == &o; });
        for (auto& [listDay, other] : days)
            for (const Slot& slot : other)
                if (slot.order && slot.order->entered > o.entered)
                    slot.order->since += "#" + std::to_string(o.entered) + " left; ";
        if (at != list.end())
            list.erase(at);
        DropPastLots(list, o.day);
    }

    // A later quote: each working order's fill of its trades.
    std::map<const ModelOrder*, int> Trade(const Book& book)
    {
        std::map<const ModelOrder*, int> fills;
        auto fill = [&](ModelOrder* o, int n) {
            o->filled += n;
            fills[o] += n;
        };
        if (book.tickVolume > 0) {
            int left = book.tickVolume;
            // Through: every list the last price went past, best first.
            std::vector<std::pair<int, ModelOrder*>> through;
            for (auto& [key, days] : m_queues) {
                const int beyond = key.first ? key.second - book.last : book.last - key.second;
                if (beyond <= 0)
                    continue;
                for (auto& [listDay, list] : days) {
                    Note(list, "traded through");
                    list.erase(std::remove_if(list.begin(), list.end(), [](const Slot& s) { return !s.order; }),
                               list.end());
                    for (const Slot& slot : list)
                        through.emplace_back(beyond, slot.order);
                }
            }
            std::sort(through.begin(), through.end(), [](const auto& a, const auto& b) {
                return a.first != b.first ? a.first > b.first : a.second->entered < b.second->entered;
            });
            for (auto& [beyond, o] : through) {
                const int n = std::min(o->Remaining(), left);
                left -= n;
                fill(o, n);
            }
            // At the price: every day's list of both sides, from its front.
            std::vector<std::pair<ModelOrder*, int>> reached;
            for (bool buy : {true, false}) {
                int pastEarlier = left;  // past the earlier days' lists and the orders reached since
                for (auto& [listDay, list] : m_queues[{buy, book.last}]) {
                    int volume = left;
                    for (Slot& slot : list) {
                        if (!slot.order) {
                            const int gone = std::min(slot.lots, volume);
                            slot.lots -= gone;
                            volume -= gone;
                            continue;
                        }
                        const int n = std::min(slot.order->Remaining(), volume);
                        volume -= n;
                        const int got = std::min(n, pastEarlier);
                        pastEarlier -= got;
                        reached.emplace_back(slot.order, got);
                    }
                    pastEarlier = std::min(pastEarlier, volume);
                }
            }
            std::sort(reached.begin(), reached.end(),
                      [](const auto& a, const auto& b) { return a.first->entered < b.first->entered; });
            for (auto& [o, n] : reached) {
                const int got = std::min(n, left);
                left -= got;
                fill(o, got);
            }
            // The market traded what the entries took first.
            for (auto& [price, lots] : m_takenAsks)
                lots = book.last > price ? 0 : book.last == price ? std::max(0, lots - book.tickVolume) : lots;
            for (auto& [price, lots] : m_takenBids)
                lots = book.last < price ? 0 : book.last == price ? std::max(0, lots - book.tickVolume) : lots;
        }
        for (auto& [key, days] : m_queues)
            if (std::optional<int> shown = Shows(key.first ? book.bids : book.asks, key.first, key.second))
                for (auto& [listDay, list] : days)
                    Trim(list, *shown);
        for (auto& [price, lots] : m_takenAsks)
            if (std::optional<int> shown = Shows(book.asks, false, price))
                lots = std::min(lots, *shown);
        for (auto& [price, lots] : m_takenBids)
            if (std::optional<int> shown = Shows(book.bids, true, price))
                lots = std::min(lots, *shown);
        std::vector<ModelOrder*> done;
        for (auto& [key, days] : m_queues)
            for (auto& [listDay, list] : days)
                for (const Slot& slot : list)
                    if (slot.order && slot.order->Remaining() == 0)
                        done.push_back(slot.order);
        for (ModelOrder* o : done)
            Cancel(*o);
        return fills;
    }

    // The lists of the order's price and side, earliest day first, front
    // first, for messages.
    std::string QueueText(const ModelOrder& o)
    {
        std::ostringstream out;
        for (const auto& [listDay, list] : m_queues[{o.buy, o.price}]) {
            out << "day " << listDay << ":";
            for (const Slot& slot : list) {
                if (slot.order)
                    out << "[#" << slot.order->entered << " " << slot.order->Remaining() << "]";
                else if (slot.lots > 0)
                    out << "[" << slot.lots << " market]";
            }
            out << " ";
        }
        return out.str();
    }

private:
    struct Slot {
        ModelOrder* order;  // null: market lots
        int lots;
    };
    using List = std::vector<Slot>;   // one day's list at a price and side, front first
    using Days = std::map<int, List>;  // by trading day, earliest first

    static void Note(List& list, const std::string& what)
    {
        for (Slot& slot : list)
            if (slot.order)
                slot.order->since += what + "; ";
    }

    // The market lots of an earlier day's list behind its last order.
    void DropPastLots(List& list, int listDay) const
    {
        if (listDay == m_day)
            return;
        while (!list.empty() && !list.back().order) {
            if (list.back().lots > 0)
                Note(list, "day " + std::to_string(listDay) + "'s market lots gone");
            list.pop_back();
        }
    }

    // No more market lots than the book shows: the last ones go.
    static void Trim(List& list, int shown)
    {
        int excess = -shown;
        for (const Slot& slot : list)
            excess += slot.order ? 0 : slot.lots;
        if (excess > 0)
            Note(list, "book showed " + std::to_string(shown));
        for (auto it = list.rbegin(); it != list.rend() && excess > 0; ++it) {
            if (it->order)
                continue;
            const int gone = std::min(it->lots, excess);
            it->lots -= gone;
            excess -= gone;
        }
    }

    std::map<std::pair<bool, int>, Days> m_queues;  // by side (buy) and price
    std::map<int, int> m_takenAsks;                  // taken by entries and still shown
    std::map<int, int> m_takenBids;
    int m_entries = 0;
    int m_day = 0;
};

std::string Describe(const Fills& fills)
{
    std::ostringstream out;
    for (const auto& [volume, price] : fills)
        out << volume << "@" << price << " ";
    return out.str();
}

class MatchingPropertyTest : public ::testing::TestWithParam<unsigned>, public TradeFixture {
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
    // Across days, now and then the next book opens a new trading day, often
    // away from where the day before ended.
    Book NextBook(const Book& previous)
    {
        Book b;
        const bool newDay = acrossDays && previous.last != 0 && Pick(0, 5) == 0;
        int mid = previous.last == 0 ? 3500
                  : newDay || Pick(0, 7) == 0 ? previous.last + Pick(-6, 6)
                                              : previous.last + Pick(-1, 1);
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
        b.day = previous.day + (newDay ? 1 : 0);
        b.volume = (newDay ? 0 : previous.volume) + b.tickVolume;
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
        q.Quote.TradingDay = b.day;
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
    // then, so that orders of the account queue behind each other, or where
    // a cancelled one stood (now, or after the market moved).
    void PlaceRandomOrder(const Book& book, std::deque<ModelOrder>& orders, const ModelOrder* moved = nullptr)
    {
        ModelOrder o;
        o.buy = Pick(0, 1) == 1;
        o.price = book.last + Pick(-4, 4);
        for (const ModelOrder& other : orders)
            if (other.working && other.buy == o.buy && Pick(0, 2) == 0)
                o.price = other.price;
        if (!vacated.empty() && Pick(0, 3) == 0)
            moved = vacated[static_cast<size_t>(Pick(0, static_cast<int>(vacated.size()) - 1))];
        if (moved) {
            o.buy = moved->buy;
            o.price = moved->price;
        }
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
        model.SeeDay(book.day);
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

    // After a quote: a later order of a price and side that filled while an
    // earlier one there kept volume after the quote.
    void ExpectQueueOrderKept(const std::deque<ModelOrder>& orders, const std::vector<int>& gotNow)
    {
        for (size_t later = 0; later < orders.size(); ++later) {
            if (gotNow[later] == 0)
                continue;
            for (size_t earlier = 0; earlier < later; ++earlier) {
                const SimOrder* a = orders[earlier].order;
                const SimOrder* b = orders[later].order;
                if (a->IsWorking() && a->Remaining() > 0 && a->Direction == b->Direction &&
                    std::lround(a->Price) == std::lround(b->Price) && orders[earlier].entered < orders[later].entered)
                    ADD_FAILURE() << "order #" << orders[later].entered << " filled " << gotNow[later] << " while #"
                                  << orders[earlier].entered << " ahead of it at " << orders[later].price
                                  << " kept " << a->Remaining();
            }
        }
    }

    std::mt19937 random{GetParam()};
    std::vector<const ModelOrder*> vacated;  // cancelled orders of the trial
    Model model;
    CSimAccount account;
    // How often each way of filling was seen, so that none goes untested.
    int entryFills = 0;
    int atPriceFills = 0;
    int throughFills = 0;
    int sharedQuotes = 0;  // quotes whose volume ran out before every order had its share
    int queuedBehindOwn = 0;  // at-price fills of an order with another of the account ahead in its queue
    int newDayFills = 0;      // fills of orders entered on a trading day after the first of their trial
    int carriedOrders = 0;    // working orders that rested into a new trading day
    int joinedCarried = 0;    // orders of a new day placed at the price and side of a carried one
    bool acrossDays = false;  // the books open new trading days now and then

    void RunTrials();
};

// Each trial is a new batch; a trial that goes wrong ends at its first wrong
// quote and the next one starts, so that every seed shows each kind of fault.
void MatchingPropertyTest::RunTrials()
{
    constexpr int kTrials = 100;
    for (int trial = 0; trial < kTrials; ++trial) {
        SCOPED_TRACE("seed " + std::to_string(GetParam()) + " trial " + std::to_string(trial));
        account.NewBatch();
        model = Model();
        const double start = account.Available;
        std::deque<ModelOrder> orders;  // the model keeps pointers: a deque keeps them
        vacated.clear();
        Book book = NextBook(Book{});
        int dayBefore = book.day;
        const int failuresBefore = ::testing::UnitTest::GetInstance()->current_test_info()->result()->total_part_count();
        auto failedHere = [&] {
            return ::testing::UnitTest::GetInstance()->current_test_info()->result()->total_part_count() !=
                   failuresBefore;
        };
        for (int step = 0; step < 40 && !failedHere(); ++step) {
            SCOPED_TRACE("quote " + std::to_string(step));
            centre.SetSnapshot(ToQuote(book));
            for (int k = Pick(0, 5) < 2 ? Pick(1, 2) : 0; k > 0; --k)
                PlaceRandomOrder(book, orders);
            // The first book of a new day: now and then an order joins an
            // order resting from the day before at its price.
            if (acrossDays && step > 0 && book.day != dayBefore) {
                std::vector<const ModelOrder*> carried;
                for (const ModelOrder& o : orders)
                    if (o.working && o.day != book.day)
                        carried.push_back(&o);
                for (const ModelOrder* o : carried)
                    if (Pick(0, 1) == 0) {
                        PlaceRandomOrder(book, orders, o);
                        ++joinedCarried;
                    }
            }
            dayBefore = book.day;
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
                    vacated.push_back(o);
                    ExpectConserved(start);
                    if (Pick(0, 1) == 0)
                        PlaceRandomOrder(book, orders, o);  // moved: a new order at the same price
                }
            }

            book = NextBook(book);
            std::vector<size_t> before;
            std::vector<std::string> queues;
            for (ModelOrder& o : orders) {
                before.push_back(o.order->Fills.size());
                queues.push_back(o.working ? model.QueueText(o) + "; since entry: " + o.since : std::string());
            }
            for (const ModelOrder& o : orders)
                carriedOrders += o.working && o.day != book.day;
            DC_ContractQuote q = ToQuote(book);
            account.Batch->Core().OnQuote(0, &q);
            model.SeeDay(book.day);
            std::map<const ModelOrder*, int> expected = model.Trade(book);

            int total = 0;
            int expectedTotal = 0;
            std::vector<int> gotNow;
            for (size_t i = 0; i < orders.size(); ++i) {
                const ModelOrder& o = orders[i];
                const Fills got = FillsSince(o.order, before[i]);
                int volume = 0;
                for (const auto& [v, price] : got) {
                    volume += v;
                    EXPECT_EQ(price, o.price) << "a resting order filled away from its limit";
                }
                gotNow.push_back(volume);
                total += volume;
                auto it = expected.find(&o);
                const int want = it == expected.end() ? 0 : it->second;
                expectedTotal += want;
                EXPECT_EQ(volume, want) << (o.buy ? "buy #" : "sell #") << o.entered << " " << o.volume << " at "
                                        << o.price << " (last " << book.last << ", traded " << book.tickVolume
                                        << "); its queue before the quote: " << queues[i];
                if (volume > 0) {
                    ++(o.price == book.last ? atPriceFills : throughFills);
                    newDayFills += o.day != 20181203;
                    // Another order of the account stood first in its queue.
                    const bool behindOwn = queues[i].find("[#") != queues[i].find("[#" + std::to_string(o.entered) + " ");
                    queuedBehindOwn += o.price == book.last && behindOwn;
                }
            }
            ExpectQueueOrderKept(orders, gotNow);
            EXPECT_LE(total, book.tickVolume) << "filled more than the quote traded";
            if (book.tickVolume == 0) {
                EXPECT_EQ(total, 0) << "filled on a quote without a trade";
            }
            sharedQuotes += expectedTotal == book.tickVolume && expectedTotal > 0;
            ExpectConserved(start);
        }
    }
    EXPECT_GT(entryFills, 300);
    EXPECT_GT(atPriceFills, 100);
    EXPECT_GT(throughFills, 500);
    EXPECT_GT(sharedQuotes, 400);
    EXPECT_GT(queuedBehindOwn, 10);
}

TEST_P(MatchingPropertyTest, RandomQuoteSequences)
{
    RunTrials();
}

// The same with trading days that end while orders rest.
TEST_P(MatchingPropertyTest, RandomQuoteSequencesAcrossTradingDays)
{
    acrossDays = true;
    RunTrials();
    EXPECT_GT(newDayFills, 600);
    EXPECT_GT(carriedOrders, 3000);
    EXPECT_GT(joinedCarried, 2000);
}

// A core whose entries take offers that the account's earlier orders of the
// side stand before (holding the book back only behind an order at the same
// price) goes wrong at an entry in 45 to 57 of the 100 trials of every seed;
// one that forgets a price's market queue when the account's last order
// there leaves goes wrong in one trial of seeds 20261215, 0, 34 and 36; one
// that counts the queue of an order resting from the day before as part of
// what the new day's book shows goes wrong across days in one to three trials
// of seeds 20261215, 1, 3 and 0.
INSTANTIATE_TEST_SUITE_P(Seeds, MatchingPropertyTest, ::testing::Values(20261215u, 1u, 2u, 3u, 0u, 34u, 36u));

}  // namespace
