// The matching core over random quote sequences, checked against a small
// exchange written here from the exchange's rule, with nothing of the core:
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
// - At each price and side there is one line in time order, kept here lot by
//   lot: the market lots that stood there when an order of the account came
//   (what the book showed at its price less the lots of that day already in
//   the line), then the order, and so on. A new trading day's book holds none
//   of the day before's orders: the day before's lots stay only in front of
//   an order of that day that rests into the new one, the new day's shown
//   lots stand behind the resting orders, and the new day's orders behind
//   those. Market lots with no order of their day behind them are gone with
//   their day, at its end or when that order leaves.
// - Each lot traded at a price passes one place of the line there, once, from
//   its front: a market lot goes, an order's lot may fill. It is not known
//   which side traded, so both sides' lines at the last price are passed; the
//   orders reached fill, the earliest first, as long as the quote's volume
//   lasts. The orders whose limit the last price went through come first (the
//   furthest through first, then the earliest), and their lines lose every
//   market lot ahead. A quote that the book a place was learnt from already
//   held traded before it: it passes nothing from that place back.
// - The volume the book shows at a price caps each trading day's market lots
//   in the line there, the last ones first. A price better than the best
//   shown level shows nothing; one beyond the shown levels, or on an empty
//   side, is not known.
//
// The books run on a market's clock: a day session and a night session that
// belongs to the next trading day (Friday's to Monday's) and runs past
// midnight. Beside the model's exact fills and queue places, every quote is
// checked for what any exchange allows: at each price and side the lots the
// account filled plus the market lots passed never exceed the lots traded
// there; no fills without a trade; resting fills at the limit; entry fills
// within the shown levels and the limit; no later order filled while an
// earlier one of its price and side keeps volume; and money is conserved.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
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
    int volume = 0;      // the trading day's volume so far
    int day = 20181203;  // the trading day
    long long time = 1543802400;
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
    int ahead = 0;    // lots before it in its line when it came
    bool working = true;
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

// A market's clock from Monday 2018-12-03 10:00 in China: the day session
// 09:00 to 15:00 is its own date's trading day; the night session from 21:00
// to 02:30 past midnight belongs to the next working day's.
class MarketClock {
public:
    int TradingDay() const { return Ymd(m_night ? NextWorkingDay(m_date) : m_date); }
    long long Time() const
    {
        return std::chrono::sys_seconds(m_date).time_since_epoch().count() + m_seconds - 8 * 3600;
    }
    // In Friday's night session, which belongs to Monday's trading day.
    bool FridayNight() const { return m_night && std::chrono::weekday(m_date) == std::chrono::Friday; }
    // The calendar date of the clock in China.
    int Date() const { return Ymd(m_date + std::chrono::days(m_seconds / 86400)); }
    // On by some seconds; past the session's end, the next session opens.
    void Advance(int seconds)
    {
        m_seconds += seconds;
        if (m_seconds > (m_night ? kNightEnd : kDayEnd))
            NextSession();
    }
    void NextSession()
    {
        if (m_night)
            m_date = NextWorkingDay(m_date);
        m_night = !m_night;
        m_seconds = m_night ? kNightStart : kDayStart;
    }

private:
    static constexpr int kDayStart = 9 * 3600;
    static constexpr int kDayEnd = 15 * 3600;
    static constexpr int kNightStart = 21 * 3600;
    static constexpr int kNightEnd = 26 * 3600 + 1800;

    static std::chrono::sys_days NextWorkingDay(std::chrono::sys_days d)
    {
        do
            d += std::chrono::days(1);
        while (std::chrono::weekday(d) == std::chrono::Saturday || std::chrono::weekday(d) == std::chrono::Sunday);
        return d;
    }
    static int Ymd(std::chrono::sys_days d)
    {
        const std::chrono::year_month_day ymd(d);
        return static_cast<int>(ymd.year()) * 10000 + static_cast<int>(static_cast<unsigned>(ymd.month())) * 100 +
               static_cast<int>(static_cast<unsigned>(ymd.day()));
    }

    std::chrono::sys_days m_date = std::chrono::year(2018) / std::chrono::December / 3;
    bool m_night = false;
    int m_seconds = 10 * 3600;
};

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
        for (auto& [key, line] : m_lines)
            DropLotsOfPastDays(line);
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
        for (auto& [key, line] : m_lines)
            for (const Place& place : line)
                if (key.first == o.buy && place.order)
                    before.push_back(place.order);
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
        Line& line = m_lines[{o.buy, o.price}];
        const Seen seen{book.day, book.volume};
        if (std::optional<int> shown = Shows(o.buy ? book.bids : book.asks, o.buy, o.price)) {
            Cap(line, *shown);
            const int today = static_cast<int>(std::count_if(line.begin(), line.end(), [&](const Place& p) {
                return !p.order && p.day == m_day;
            }));
            for (int i = today; i < *shown; ++i)
                line.push_back({nullptr, m_day, seen});
        }
        o.ahead = 0;
        for (const Place& place : line)
            o.ahead += place.order ? place.order->Remaining() : 1;
        line.push_back({&o, m_day, seen});
        return fills;
    }

    void Cancel(ModelOrder& o)
    {
        o.working = false;
        auto it = m_lines.find({o.buy, o.price});
        if (it == m_lines.end())
            return;
        Line& line = it->second;
        line.erase(std::remove_if(line.begin(), line.end(), [&](const Place& p) { return p.order == &o; }),
                   line.end());
        DropLotsOfPastDays(line);
    }

    struct Traded {
        std::map<const ModelOrder*, int> fills;  // of each order
        int passedBids = 0;                      // market lots passed at the last price
        int passedAsks = 0;
    };

    // A later quote: each working order's fill of its trades, and the market
    // lots its trades passed at the last price.
    Traded Trade(const Book& book)
    {
        Traded out;
        auto fill = [&](ModelOrder* o, int n) {
            o->filled += n;
            out.fills[o] += n;
        };
        if (book.tickVolume > 0) {
            const Seen quote{book.day, book.volume};
            int left = book.tickVolume;
            // Through: every line the last price went past, best first.
            std::vector<std::pair<int, ModelOrder*>> through;
            for (auto& [key, line] : m_lines) {
                const int beyond = key.first ? key.second - book.last : book.last - key.second;
                if (beyond <= 0)
                    continue;
                Line kept;
                bool later = false;
                for (const Place& place : line) {
                    later = later || place.seen.Held(quote);
                    if (place.order && !later)
                        through.emplace_back(beyond, place.order);
                    if (place.order || later)
                        kept.push_back(place);
                }
                line = kept;
            }
            std::sort(through.begin(), through.end(), [](const auto& a, const auto& b) {
                return a.first != b.first ? a.first > b.first : a.second->entered < b.second->entered;
            });
            for (auto& [beyond, o] : through) {
                const int n = std::min(o->Remaining(), left);
                left -= n;
                fill(o, n);
            }
            // At the price: both sides' lines, each from its front, lot by lot.
            std::vector<std::pair<ModelOrder*, int>> reached;
            for (bool buy : {true, false}) {
                auto it = m_lines.find({buy, book.last});
                if (it == m_lines.end())
                    continue;
                Line& line = it->second;
                int lots = left;
                Line kept;
                for (const Place& place : line) {
                    if (lots == 0 || place.seen.Held(quote)) {
                        lots = 0;
                        kept.push_back(place);
                    } else if (place.order) {
                        const int n = std::min(place.order->Remaining(), lots);
                        lots -= n;
                        reached.emplace_back(place.order, n);
                        kept.push_back(place);
                    } else {
                        --lots;
                        ++(buy ? out.passedBids : out.passedAsks);
                    }
                }
                line = kept;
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
        for (auto& [key, line] : m_lines)
            if (std::optional<int> shown = Shows(key.first ? book.bids : book.asks, key.first, key.second))
                Cap(line, *shown);
        for (auto& [price, lots] : m_takenAsks)
            if (std::optional<int> shown = Shows(book.asks, false, price))
                lots = std::min(lots, *shown);
        for (auto& [price, lots] : m_takenBids)
            if (std::optional<int> shown = Shows(book.bids, true, price))
                lots = std::min(lots, *shown);
        std::vector<ModelOrder*> done;
        for (auto& [key, line] : m_lines)
            for (const Place& place : line)
                if (place.order && place.order->Remaining() == 0)
                    done.push_back(place.order);
        for (ModelOrder* o : done)
            Cancel(*o);
        return out;
    }

    int Day() const { return m_day; }

    // An order of an earlier trading day stands before the order in its line.
    bool BehindEarlierDay(const ModelOrder& o) const
    {
        auto it = m_lines.find({o.buy, o.price});
        if (it != m_lines.end())
            for (const Place& place : it->second) {
                if (place.order == &o)
                    break;
                if (place.order && place.day != o.day)
                    return true;
            }
        return false;
    }

    // The market lots of the order's own day before it in its line.
    int LotsOfItsDayBefore(const ModelOrder& o) const
    {
        auto it = m_lines.find({o.buy, o.price});
        int lots = 0;
        if (it != m_lines.end())
            for (const Place& place : it->second) {
                if (place.order == &o)
                    break;
                lots += !place.order && place.day == o.day;
            }
        return lots;
    }

    // The line of the order's price and side, front first, for messages:
    // market lots by trading day, orders by their entry number.
    std::string LineText(const ModelOrder& o) const
    {
        std::ostringstream out;
        auto it = m_lines.find({o.buy, o.price});
        if (it == m_lines.end())
            return out.str();
        const Line& line = it->second;
        for (size_t i = 0; i < line.size();) {
            if (line[i].order) {
                out << "[#" << line[i].order->entered << " " << line[i].order->Remaining() << "]";
                ++i;
                continue;
            }
            size_t j = i;
            while (j < line.size() && !line[j].order && line[j].day == line[i].day)
                ++j;
            out << "[" << j - i << " of " << line[i].day << "]";
            i = j;
        }
        return out.str();
    }

private:
    // The book a place was learnt from.
    struct Seen {
        int day;
        int volume;
        // That book already held the quote: its trades came before.
        bool Held(const Seen& quote) const { return quote.volume > 0 && quote.day == day && quote.volume <= volume; }
    };
    struct Place {
        ModelOrder* order;  // null: one market lot
        int day;            // the trading day it came on
        Seen seen;
    };
    using Line = std::deque<Place>;  // front first

    // Market lots of another day stay only before an order of their day.
    void DropLotsOfPastDays(Line& line) const
    {
        Line kept;
        for (size_t i = 0; i < line.size(); ++i) {
            const Place& place = line[i];
            bool keep = place.order || place.day == m_day;
            for (size_t j = i + 1; j < line.size() && !keep; ++j)
                keep = line[j].order && line[j].day == place.day;
            if (keep)
                kept.push_back(place);
        }
        line = kept;
    }

    // No more market lots of any one day than the book shows: the last go.
    static void Cap(Line& line, int shown)
    {
        std::map<int, int> lots;  // by day
        for (const Place& place : line)
            lots[place.day] += place.order ? 0 : 1;
        for (auto it = line.rbegin(); it != line.rend();) {
            if (!it->order && lots[it->day] > shown) {
                --lots[it->day];
                it = Line::reverse_iterator(line.erase(std::next(it).base()));
            } else {
                ++it;
            }
        }
    }

    std::map<std::pair<bool, int>, Line> m_lines;  // by side (buy) and price
    std::map<int, int> m_takenAsks;                // taken by entries and still shown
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
    // levels skip steps, run out early, or one side is empty. Across days the
    // clock runs through sessions; a new trading day often opens away from
    // where the day before ended.
    Book NextBook(const Book& previous)
    {
        Book b;
        bool newDay = false;
        if (acrossDays && previous.last != 0) {
            if (Pick(0, 4) == 0)
                clock.NextSession();
            else
                clock.Advance(Pick(1, 1800));
            newDay = clock.TradingDay() != previous.day;
        }
        int mid = previous.last == 0  ? 3500
                  : Pick(0, 7) == 0 ? previous.last + Pick(-6, 6)
                  : newDay          ? previous.last + Pick(-3, 3)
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
        b.day = acrossDays ? clock.TradingDay() : previous.day;
        b.time = acrossDays ? clock.Time() : previous.time;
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
        q.Quote.UpdateTime = b.time;
        return q;
    }

    // The first book of a new trading day, made to try the orders resting
    // from the day before: now and then it shows fewer lots at a resting
    // order's price than stood before it, or its first trade goes through
    // a resting order's price.
    void TryCarried(Book& book, const std::deque<ModelOrder>& orders)
    {
        std::vector<const ModelOrder*> carried;
        for (const ModelOrder& o : orders)
            if (o.working && o.day != book.day)
                carried.push_back(&o);
        if (carried.empty())
            return;
        for (const ModelOrder* o : carried) {
            Level* side = o->buy ? book.bids : book.asks;
            for (int i = 0; i < kLevels; ++i)
                if (side[i].price == o->price && Pick(0, 3) != 0)
                    side[i].volume = Pick(0, 2);
        }
        if (Pick(0, 2) == 0) {
            const ModelOrder* o = carried[static_cast<size_t>(Pick(0, static_cast<int>(carried.size()) - 1))];
            book.last = o->price + (o->buy ? -Pick(1, 2) : Pick(1, 2));
            book.volume += std::max(book.tickVolume, 1) - book.tickVolume;
            book.tickVolume = std::max(book.tickVolume, 1);
            ++throughCarriedAtOpen;
        }
    }

    // Now and then a book trades much at the price of an order of the day
    // that stands behind one resting from an earlier day.
    void TryBehindCarried(Book& book, const std::deque<ModelOrder>& orders)
    {
        std::vector<const ModelOrder*> behind;
        for (const ModelOrder& o : orders)
            if (o.working && model.BehindEarlierDay(o))
                behind.push_back(&o);
        if (behind.empty() || Pick(0, 2) != 0)
            return;
        book.last = behind[static_cast<size_t>(Pick(0, static_cast<int>(behind.size()) - 1))]->price;
        const int traded = Pick(5, 40);
        book.volume += traded - book.tickVolume;
        book.tickVolume = traded;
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
    static bool Reaches(const Book& book, bool buy, int price)
    {
        const Level& best = buy ? book.asks[0] : book.bids[0];
        return best.price != 0 && (buy ? best.price <= price : best.price >= price);
    }

    // A new order against the book: an open, or a close of what is held and
    // not yet being closed; at the price of a working order now and then, so
    // that orders of the account queue behind each other, or where a
    // cancelled one stood (now, or after the market moved). `passive`: one
    // that takes nothing from the book.
    void PlaceRandomOrder(const Book& book, std::deque<ModelOrder>& orders, const ModelOrder* moved = nullptr,
                          bool passive = false)
    {
        ModelOrder o;
        o.buy = Pick(0, 1) == 1;
        o.price = book.last + Pick(-4, 4);
        for (const ModelOrder& other : orders)
            if (other.working && other.buy == o.buy && Pick(0, 2) == 0)
                o.price = other.price;
        if (!moved && !vacated.empty() && Pick(0, 3) == 0)
            moved = vacated[static_cast<size_t>(Pick(0, static_cast<int>(vacated.size()) - 1))];
        if (moved) {
            o.buy = moved->buy;
            o.price = moved->price;
        }
        if (passive && Reaches(book, o.buy, o.price))
            return;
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
        if (m.working) {
            EXPECT_EQ(m.order->QueueAhead, m.ahead) << "#" << m.entered << " " << (m.buy ? "buy " : "sell ")
                                                    << m.volume << " at " << m.price << ": lots before it; its line "
                                                    << model.LineText(m);
            for (const ModelOrder& other : orders)
                carriedJoined += other.working && other.day != m.day && other.buy == m.buy && other.price == m.price;
        }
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

    void CancelOrder(ModelOrder& o)
    {
        carriedCancelled += o.day != model.Day();
        account.Batch->Core().Cancel(o.order, false);
        model.Cancel(o);
        vacated.push_back(&o);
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
    MarketClock clock;
    CSimAccount account;
    bool acrossDays = false;  // the books run through sessions and trading days
    // How often each way of filling was seen, so that none goes untested.
    int entryFills = 0;
    int atPriceFills = 0;
    int throughFills = 0;
    int sharedQuotes = 0;     // quotes whose volume ran out before every order had its share
    int queuedBehindOwn = 0;  // at-price fills of an order with another of the account ahead in its line
    int newDayFills = 0;      // fills of orders entered on a trading day after the first of their trial
    int carriedOrders = 0;    // working orders that rested into a new trading day
    int carriedJoined = 0;    // orders that joined a line with an order of an earlier day in it
    int carriedCancelled = 0;        // cancels of orders of an earlier day
    int behindCarriedFills = 0;      // at-price fills of an order of the day behind a resting one
    int carriedPartlyFilled = 0;     // orders resting into a new day with some filled
    int shownBelowCarried = 0;       // a new day's book showing fewer lots than stood before a resting order
    int throughCarriedAtOpen = 0;    // first quotes of a day through a resting order's price
    int pastMidnight = 0;            // quotes past midnight in a night session with orders working
    int fridayNight = 0;             // quotes of Friday's night session with orders working
    int snapshotAhead = 0;           // orders entered on a book before its quote came

    void RunTrials();
    void QuoteStep(const Book& book, std::deque<ModelOrder>& orders, double start);
};

// One quote: the core's fills against the model's, and conservation at the
// last price.
void MatchingPropertyTest::QuoteStep(const Book& book, std::deque<ModelOrder>& orders, double start)
{
    std::vector<size_t> before;
    std::vector<std::string> lines;
    std::vector<bool> behindCarried;
    for (ModelOrder& o : orders) {
        before.push_back(o.order->Fills.size());
        lines.push_back(o.working ? model.LineText(o) : std::string());
        behindCarried.push_back(o.working && model.BehindEarlierDay(o));
    }
    DC_ContractQuote q = ToQuote(book);
    account.Batch->Core().OnQuote(0, &q);
    model.SeeDay(book.day);
    const Model::Traded expected = model.Trade(book);

    int total = 0;
    int expectedTotal = 0;
    int throughTotal = 0;
    int atBids = 0;
    int atAsks = 0;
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
        (o.price != book.last ? throughTotal : o.buy ? atBids : atAsks) += volume;
        auto it = expected.fills.find(&o);
        const int want = it == expected.fills.end() ? 0 : it->second;
        expectedTotal += want;
        EXPECT_EQ(volume, want) << (o.buy ? "buy #" : "sell #") << o.entered << " " << o.volume << " at " << o.price
                                << " (last " << book.last << ", traded " << book.tickVolume << ", day " << book.day
                                << "); its line before the quote: " << lines[i];
        if (volume > 0) {
            ++(o.price == book.last ? atPriceFills : throughFills);
            newDayFills += o.day != 20181203;
            const bool behindOwn = lines[i].find("[#") != lines[i].find("[#" + std::to_string(o.entered) + " ");
            queuedBehindOwn += o.price == book.last && behindOwn;
            behindCarriedFills += o.price == book.last && behindCarried[i];
        }
    }
    ExpectQueueOrderKept(orders, gotNow);
    // Every lot traded at the last price passes one place of a line there
    // once: the account's fills there and the market lots passed.
    EXPECT_LE(throughTotal + atBids + expected.passedBids, book.tickVolume)
        << "bids at " << book.last << ": " << atBids << " filled and " << expected.passedBids
        << " market lots passed, " << throughTotal << " filled through";
    EXPECT_LE(throughTotal + atAsks + expected.passedAsks, book.tickVolume)
        << "offers at " << book.last << ": " << atAsks << " filled and " << expected.passedAsks
        << " market lots passed, " << throughTotal << " filled through";
    EXPECT_LE(total, book.tickVolume) << "filled more than the quote traded";
    if (book.tickVolume == 0) {
        EXPECT_EQ(total, 0) << "filled on a quote without a trade";
    }
    sharedQuotes += expectedTotal == book.tickVolume && expectedTotal > 0;
    ExpectConserved(start);
}

// Each trial is a new batch; a trial that goes wrong ends at its first wrong
// quote and the next one starts, so that every seed shows each kind of fault.
void MatchingPropertyTest::RunTrials()
{
    constexpr int kTrials = 100;
    for (int trial = 0; trial < kTrials; ++trial) {
        SCOPED_TRACE("seed " + std::to_string(GetParam()) + " trial " + std::to_string(trial));
        account.NewBatch();
        model = Model();
        clock = MarketClock();
        const double start = account.Available;
        std::deque<ModelOrder> orders;  // the model keeps pointers: a deque keeps them
        vacated.clear();
        Book book = NextBook(Book{});
        const int failuresBefore = ::testing::UnitTest::GetInstance()->current_test_info()->result()->total_part_count();
        auto failedHere = [&] {
            return ::testing::UnitTest::GetInstance()->current_test_info()->result()->total_part_count() !=
                   failuresBefore;
        };
        bool newDay = false;
        for (int step = 0; step < 40 && !failedHere(); ++step) {
            SCOPED_TRACE("quote " + std::to_string(step));
            centre.SetSnapshot(ToQuote(book));
            for (int k = Pick(0, 5) < 2 ? Pick(1, 2) : 0; k > 0; --k)
                PlaceRandomOrder(book, orders);
            // The first book of a new day: orders resting from the day before
            // are cancelled and placed again, or joined by new ones.
            if (newDay) {
                std::vector<ModelOrder*> carried;
                for (ModelOrder& o : orders)
                    if (o.working && o.day != book.day)
                        carried.push_back(&o);
                for (ModelOrder* o : carried) {
                    const int way = Pick(0, 3);
                    if (way == 0)
                        CancelOrder(*o);
                    if (way <= 2)
                        PlaceRandomOrder(book, orders, o);
                }
            }
            ExpectConserved(start);
            if (Pick(0, 9) == 0) {
                std::vector<ModelOrder*> cancellable;
                for (ModelOrder& o : orders)
                    if (o.working)
                        cancellable.push_back(&o);
                if (!cancellable.empty()) {
                    ModelOrder* o = cancellable[static_cast<size_t>(Pick(0, static_cast<int>(cancellable.size()) - 1))];
                    CancelOrder(*o);
                    ExpectConserved(start);
                    if (Pick(0, 1) == 0)
                        PlaceRandomOrder(book, orders, o);  // moved: a new order at the same price
                }
            }

            const Book previous = book;
            const int date = clock.Date();
            book = NextBook(book);
            newDay = book.day != previous.day;
            if (newDay) {
                for (const ModelOrder& o : orders)
                    if (o.working) {
                        ++carriedOrders;
                        carriedPartlyFilled += o.filled > 0;
                    }
                TryCarried(book, orders);
            } else {
                TryBehindCarried(book, orders);
            }
            // The centre may hand out a book as the snapshot before its quote
            // reaches the core: an order placed then meets that book first.
            if (Pick(0, 7) == 0) {
                centre.SetSnapshot(ToQuote(book));
                const size_t placed = orders.size();
                PlaceRandomOrder(book, orders, nullptr, true);
                snapshotAhead += orders.size() > placed;
            }
            for (const ModelOrder& o : orders)
                if (o.working && o.day != book.day) {
                    const Level* side = o.buy ? book.bids : book.asks;
                    std::optional<int> shown = Shows(side, o.buy, o.price);
                    shownBelowCarried += newDay && shown && *shown < model.LotsOfItsDayBefore(o);
                }
            bool working = false;
            for (const ModelOrder& o : orders)
                working = working || o.working;
            pastMidnight += acrossDays && !newDay && clock.Date() != date && working;
            fridayNight += acrossDays && clock.FridayNight() && working;
            QuoteStep(book, orders, start);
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

// The same on a market's clock, with trading days that turn while orders
// rest: at the night open, not at midnight inside a night, and from Friday's
// night to Monday.
TEST_P(MatchingPropertyTest, RandomQuoteSequencesAcrossTradingDays)
{
    acrossDays = true;
    RunTrials();
    std::ostringstream seen;
    seen << "new-day fills " << newDayFills << ", carried " << carriedOrders << ", partly filled "
         << carriedPartlyFilled << ", joined " << carriedJoined << ", cancelled " << carriedCancelled
         << ", fills behind a carried order " << behindCarriedFills << ", shown below the carried queue "
         << shownBelowCarried << ", first print through a carried price " << throughCarriedAtOpen
         << ", past midnight " << pastMidnight << ", Friday night " << fridayNight << ", snapshot ahead "
         << snapshotAhead;
    EXPECT_GT(newDayFills, 1200) << seen.str();
    EXPECT_GT(carriedOrders, 1000) << seen.str();
    EXPECT_GT(carriedPartlyFilled, 150) << seen.str();
    EXPECT_GT(carriedJoined, 2500) << seen.str();
    EXPECT_GT(carriedCancelled, 250) << seen.str();
    EXPECT_GT(behindCarriedFills, 150) << seen.str();
    EXPECT_GT(shownBelowCarried, 40) << seen.str();
    EXPECT_GT(throughCarriedAtOpen, 60) << seen.str();
    EXPECT_GT(pastMidnight, 150) << seen.str();
    EXPECT_GT(fridayNight, 40) << seen.str();
    EXPECT_GT(snapshotAhead, 150) << seen.str();
}

INSTANTIATE_TEST_SUITE_P(Seeds, MatchingPropertyTest, ::testing::Values(20261215u, 1u, 2u, 3u, 0u, 34u, 36u));

}  // namespace
