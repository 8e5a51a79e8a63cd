// The simulated exchange: works the limit orders of one batch against every
// live quote of their contracts with a queue-position model and books fills
// into the orders and the account's money. Prices are compared in whole
// price steps of the contract (TickGrid).
//
// An order never gets more than an exchange could have given it: at entry it
// takes what the shown levels of the opposite side offer up to its limit,
// less what the account's entries took there and the market has not traded
// since, and less what the account's earlier working orders of its side,
// whose limits reach those levels, stand before it for; after that it fills
// only from what later quotes traded, at its own limit. The account's resting
// orders stand in the line of their price and side behind the market lots
// that were there before them and behind one another in the order they came
// (see SimTradeQueue.h).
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
#include "trade/SimTradeQueue.h"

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
    // An order that a quote's trades reach, with how far the last price went
    // through its limit, or with the volume that reached it at its price.
    struct Candidate {
        long long rank;
        SimOrder* order;
    };

    void Match(const DC_ContractQuote* quote);
    void EntryPass(SimOrder* order, const DC_ContractQuote& snapshot);
    void Enter(SimOrder* order, const DC_Quote& book, SimContractBook& contract);
    void TakeBook(SimOrder* order, const DC_Quote& book, SimContractBook& contract);
    void ShareTrades(SimContractBook& contract, const QuoteTicks& q, const TickGrid& grid);
    void Fill(int volume, SimOrder* order, double price);
    void NotifyTrade(SimOrder* order, SimFill* fill);
    void NotifyOrderChanged(SimOrder* order);
    void NotifyQuote(const DC_ContractQuote* quote);
    void Reject(SimOrder* order);
    bool IsCovered(SimOrder* order);
    void RemoveWorking(SimOrder* order);
    void RemoveFilled(SimContractBook& contract);

    CRITICAL_SECTION m_lock;
    std::set<ITradeCoreListener*> m_listeners;
    // By contract key: its working orders, their queues and what entries took.
    std::map<std::string, SimContractBook, std::less<>> m_contracts;
    size_t m_workingCount = 0;
    long long m_entries = 0;
    // Reused by every pass.
    std::vector<Candidate> m_candidates;
    std::vector<SimOrder*> m_through;
    std::vector<SimLine::Reached> m_reached;
};
