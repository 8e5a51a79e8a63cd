// The account's side of the exchange queues of one contract: where each
// resting order stands at its price, and what the account's entries took
// from the shown levels. Prices are in price steps (TickGrid).
//
// At one price and side there is one line in time order: the market lots
// that stood there when an order of the account came, then that order, then
// the lots that came after it, and so on. Each lot traded at the price passes
// one place of the line, once, from its front: a market lot goes, an order's
// lot may fill. A trade through the price leaves no market lot in the line.
// The volume a book shows at the price caps the market lots of each trading
// day in the line, the last of them going first (cancels are taken from the
// back, so that no order moves up for a cancel it cannot see). The market
// lots known at a price stay known when the account's orders there leave,
// until trades or a book take them away.
//
// A new trading day's book holds none of the day before's orders. The
// account's orders that rest into the new day keep their place behind the
// lots that stood before them on their day; the lots the new day's book shows
// stand behind the resting orders, and the new day's orders behind those.
// Market lots of an earlier day with no order of their day behind them are
// gone with that day.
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

// A book by its trading day and the day's volume so far: what a place in a
// line was learnt from, or when a quote traded.
struct SimStamp {
    int day = 0;
    int volume = 0;
    // This book already held the quote: its trades came before the book.
    bool Held(const SimStamp& quote) const
    {
        return quote.volume > 0 && quote.day == day && quote.volume <= volume;
    }
};

// The line of one price and side, front first.
class SimLine {
public:
    // An order the traded volume reached, with the lots that reached it.
    struct Reached {
        SimOrder* order;
        int lots;
    };

    // Puts the order at the back; `day` is the trading day, `book` the book
    // the order met. What that book shows at the price, when known, caps the
    // market lots of each day in the line, and what it shows beyond the lots
    // of `day` came after them and stands just before the order. Returns the
    // lots before the order: market lots and the account's orders' remaining.
    long long Join(SimOrder* order, int day, SimStamp book, std::optional<int> shown);
    // Takes the order out; the lots before it stand before the next place,
    // or go with it when they are of an earlier day than `day` and no order
    // of their day is left behind them.
    void Leave(SimOrder* order, int day);
    // The books are of trading day `day`: the market lots of any other day
    // stay only before an order of their own day.
    void Forget(int day);
    // No day's market lots above what is shown: the last of them go.
    void Cap(int shown);
    // A trade through the price: the market lots learnt before it are gone;
    // the orders that were in the line before it are added to `orders`,
    // front first.
    void Through(const SimStamp& quote, std::vector<SimOrder*>& orders);
    // `volume` traded at the price: it passes the places learnt before the
    // quote from the front, a lot each; the orders it reaches are added to
    // `reached` with the lots that reached them.
    void Reach(const SimStamp& quote, int volume, std::vector<Reached>& reached);
    bool Empty() const { return m_blocks.empty(); }

private:
    struct Block {
        SimOrder* order;  // null: market lots
        int lots;         // market lots; an order's are its remaining
        int day;          // the trading day it came on
        SimStamp book;    // the book it was learnt from
    };
    void DropEmpty();

    std::vector<Block> m_blocks;  // front first
};

// The lines of one side by price.
class SimQueues {
public:
    using Lines = std::map<long long, SimLine>;

    // Puts the order, of the queues' trading day, at the back of the line of
    // its price and sets its QueueAhead.
    void Join(SimOrder* order, SimStamp book, std::optional<int> shown);
    void Leave(SimOrder* order);
    // Caps every line by what the side shows at its price and forgets the
    // lines with nothing left.
    void Cap(const SimBookSide& side);
    // The books from now on are of this trading day.
    void NewDay(int day);
    Lines& All() { return m_lines; }
    SimLine* At(long long price);
    bool Empty() const { return m_lines.empty(); }

private:
    Lines m_lines;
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
    SimStamp taken;
    // The trading day of the books the lines were learnt from.
    int queueDay = 0;

    // A book of another trading day: what the lines knew of the market lots
    // of the day before behind the last order of that day, and what the
    // entries took from the shown levels, is gone with the day it stood in.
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
    // Takes a working order out of its side's line.
    void Leave(SimOrder* order) { (order->Direction == SIM_BUY ? bids : asks).Leave(order); }

    // Nothing of the contract is left to keep.
    bool Idle() const
    {
        return working.empty() && bids.Empty() && asks.Empty() && takenAsks.Empty() && takenBids.Empty();
    }
};
