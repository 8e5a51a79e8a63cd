// The account's side of the exchange queues of one contract: where each
// resting order stands at its price, and what the account's entries took
// from the shown levels. Prices are in price steps (TickGrid).
//
// The exchange's book of a trading day is a queue per price: the market
// volume there before an order, then the orders in the order they came. The
// account's orders of one day stand in that day's queue, each with the
// market volume between it and the order before it (MarketAhead). Trades
// take from the front; a trade through the price leaves no market volume in
// it; the volume a book shows at the price caps the market volume in it, the
// last of it going first (cancels are taken from the back, so that no order
// moves up for a cancel it cannot see). The market volume known at a price
// stays known when the account's orders there leave, until trades or a book
// take it away.
//
// A new trading day's book holds none of the day before's orders: an order
// of the new day has before it all the volume the new day's book shows at
// its price. The account's orders that rest into the new day keep their
// place in their own day's queue, behind that day's volume; the account's
// orders of a price keep their order, so a later day's order also waits
// until trades have gone past the earlier days' queues there.
#pragma once

#include <map>
#include <optional>
#include <vector>

#include "trade/SimRecords.h"

class TickGrid;

// One side of a quote's book: its shown levels from the best, up to the
// first without a price.
class SimBookSide {
public:
    SimBookSide(const float* prices, const int* volumes, bool bids, const TickGrid& grid);
    // The volume shown at the price: 0 at a price better than the best or
    // between shown levels; nothing when the price lies beyond the shown
    // levels or the side shows none.
    std::optional<int> Shows(long long price) const;

private:
    static constexpr int kLevels = 5;
    long long m_prices[kLevels] = {};
    int m_volumes[kLevels] = {};
    int m_count = 0;
    bool m_bids;
};

// The resting orders of one side by price, each queue front first.
class SimQueues {
public:
    struct Level {
        std::vector<SimOrder*> orders;  // front first
        // Market volume known to stand behind the last order; all the known
        // market volume of the price when no order of the account is there.
        int marketBehind = 0;
        bool Empty() const { return orders.empty() && marketBehind == 0; }
    };
    using Levels = std::map<long long, Level>;

    // Puts the order, of the queues' trading day (its EntryDay), at the back
    // of the queue of its price. The volume the book shows there (when
    // known) caps the market volume already queued that day; what it shows
    // beyond that came after the day's orders there and stands before the
    // new one.
    void Join(SimOrder* order, std::optional<int> shown);
    // Takes the order out; the market volume before it now stands before the
    // next one when that one is of the same day (a later day's order stands
    // behind none of it), or stays at the back of the price when the order
    // is of the queues' trading day.
    void Leave(SimOrder* order);
    // Caps every day's queue by what the side shows at its price and forgets
    // the prices where neither an order nor market volume is left.
    void Cap(const SimBookSide& side);
    // The books from now on are of this trading day. The exchange's book of
    // a new day holds none of the day before's orders: the market volume
    // known at the prices with no order of that day behind it goes (the
    // account's working orders keep their places).
    void NewDay(int day);
    int Day() const { return m_day; }
    Levels& All() { return m_levels; }
    bool Empty() const { return m_levels.empty(); }

private:
    void CapQueue(Level& level, int shown) const;
    Levels m_levels;
    int m_day = 0;
};

// Volume that the account's entries took from the shown levels of one side
// and that the market has not traded since, by price.
class SimTaken {
public:
    int Left(long long price, int shown) const;
    void Take(long long price, int volume) { m_lots[price] += volume; }
    // A trade at the last price took what was taken there first; one
    // through a price took all of it. `asks`: the side is the offers.
    void Traded(long long last, int volume, bool asks);
    // Never more taken than the side now shows.
    void Cap(const SimBookSide& side);
    // A new trading day's book holds nothing the entries took the day before.
    void Clear() { m_lots.clear(); }
    bool Empty() const { return m_lots.empty(); }

private:
    std::map<long long, int> m_lots;
};

// What the core keeps of one contract.
struct SimContractBook {
    double tick = 0;                 // the contract's price step
    std::vector<SimOrder*> working;  // in the order of submission
    SimQueues bids;
    SimQueues asks;
    SimTaken takenAsks;  // by buy entries
    SimTaken takenBids;  // by sell entries
    // The book of the latest entry that took: a quote it already held
    // traded before the take.
    int takenDay = 0;
    int takenVolume = 0;
    // The trading day of the books the queues' market volume was learnt from.
    int queueDay = 0;

    // A book of another trading day: what the queues knew of the market
    // volume at their prices, and what the entries took from the shown
    // levels, is gone with the day it stood in.
    void SeeTradingDay(int day)
    {
        if (day <= 0 || day == queueDay)
            return;
        if (queueDay != 0) {
            takenAsks.Clear();
            takenBids.Clear();
        }
        bids.NewDay(day);
        asks.NewDay(day);
        queueDay = day;
    }
    // Takes a working order out of its side's queue; the market volume that
    // stood before an order of an earlier trading day goes with it.
    void Leave(SimOrder* order) { (order->Direction == SIM_BUY ? bids : asks).Leave(order); }

    // Nothing of the contract is left to keep.
    bool Idle() const
    {
        return working.empty() && bids.Empty() && asks.Empty() && takenAsks.Empty() && takenBids.Empty();
    }
};
