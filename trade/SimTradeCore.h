// The simulated exchange: works the limit orders of one batch against every
// live quote of their contracts with a queue-position model and books fills
// into the orders and the account's money. Prices are compared in whole
// price steps of the contract (TickGrid).
//
// An order never gets more than an exchange could have given it: at entry it
// takes what the shown levels of the opposite side offer up to its limit; after
// that it fills only from what later quotes traded, shared with the account's
// other orders of the contract, at its own limit and behind its queue.
//
// Locks: the core lock is taken before the batch lock and the account's money
// lock, and is never held while the market-data centre is called from the
// user-interface thread, so that the centre's dispatch thread (store lock,
// then core lock) and order entry never wait on each other.
#pragma once

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "common/QuoteDataClient.h"
#include "platform/base/Sync.h"
#include "trade/ITradeCoreListener.h"
#include "trade/SimRecords.h"

class TickGrid;

class CSimTradeCore : public CQuoteDataClient {
public:
    CSimTradeCore();
    ~CSimTradeCore() override;

    void AddListener(ITradeCoreListener* listener);
    void RemoveListener(ITradeCoreListener* listener);

    void Submit(SimOrder* order);
    void Cancel(SimOrder* order, bool report);
    int OnQuote(int reserved, const DC_ContractQuote* quote) override;

    // Stops every quote from reaching the core; used before its owner frees
    // the orders it works.
    void Detach();

    CRITICAL_SECTION& Lock() { return m_lock; }
    // The last price of the quote whose matching pass is running on this
    // thread, on the contract's step grid; 0 outside a pass. A fill is booked
    // with the market price that quote carries, the one the equity shows.
    static double PassLastPrice();
    bool IsWorking(const SimOrder* order);
    size_t WorkingCount();

private:
    // What a matching pass reads of a quote, prices in price steps.
    struct QuoteTicks {
        long long last = 0;
        int tickVolume = 0;
        int day = 0;
        int volume = 0;
    };
    // An order that may fill from a quote's trades: how many steps the last
    // price lies beyond its limit (0 at the limit).
    struct Candidate {
        long long through;
        SimOrder* order;
    };
    // Volume taken from the shown levels by entries since the contract's
    // last quote, by price in steps: that volume is gone from the book.
    struct TakenBook {
        std::map<long long, int> asks;
        std::map<long long, int> bids;
    };
    // Working orders by contract key, each list in the order of submission.
    using WorkingSet = std::map<std::string, std::vector<SimOrder*>, std::less<>>;

    void Match(const DC_ContractQuote* quote);
    void EntryPass(SimOrder* order, const DC_ContractQuote& snapshot);
    void Enter(SimOrder* order, const DC_Quote& book, const TickGrid& grid, const std::vector<SimOrder*>& working);
    void TakeBook(SimOrder* order, const DC_Quote& book, const TickGrid& grid);
    int QueueAt(const SimOrder* order, const DC_Quote& book, const TickGrid& grid,
                const std::vector<SimOrder*>& working) const;
    void ShareTrades(const std::vector<SimOrder*>& working, const QuoteTicks& q, const TickGrid& grid);
    void Fill(int volume, SimOrder* order, double price);
    void NotifyTrade(SimOrder* order, SimFill* fill);
    void NotifyOrderChanged(SimOrder* order);
    void NotifyQuote(const DC_ContractQuote* quote);
    void Reject(SimOrder* order);
    bool IsCovered(SimOrder* order);
    void RemoveWorking(SimOrder* order);
    void RemoveFilled(std::vector<SimOrder*>& working);

    CRITICAL_SECTION m_lock;
    std::set<ITradeCoreListener*> m_listeners;
    WorkingSet m_working;
    size_t m_workingCount = 0;
    std::map<std::string, TakenBook, std::less<>> m_taken;
    long long m_entries = 0;
    std::vector<Candidate> m_candidates;  // reused by every pass
};
