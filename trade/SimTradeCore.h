// The simulated exchange: works the limit orders of one batch against every
// live quote of their contracts with a queue-position model and books fills
// into the orders and the account's money. Prices are compared in whole
// price steps of the contract (TickGrid).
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
    // One quote in price steps; an empty side has no price.
    struct QuoteTicks {
        long long last = 0;
        long long bid = 0;
        long long ask = 0;
        int bidVolume = 0;
        int askVolume = 0;
        int tickVolume = 0;
        bool hasBid = false;
        bool hasAsk = false;
    };
    // Working orders by contract key, each set ordered by pointer value.
    using WorkingSet = std::map<std::string, std::set<SimOrder*>, std::less<>>;

    static QuoteTicks ToTicks(const DC_ContractQuote& quote, const TickGrid& grid);
    void Match(const DC_ContractQuote* quote);
    void EntryPass(SimOrder* order, const DC_ContractQuote& snapshot);
    void TakeQueuePlace(SimOrder* order, const QuoteTicks& q);
    void TakeBook(SimOrder* order, const QuoteTicks& q, const TickGrid& grid);
    void MatchOrder(SimOrder* order, const QuoteTicks& q, const TickGrid& grid);
    int MatchVolume(SimOrder* order, bool through, bool atPrice, int tickVolume);
    void FillAtBest(SimOrder* order, int n, long long best, int bestVolume, long long next, const TickGrid& grid);
    void Fill(int volume, SimOrder* order, double price);
    void NotifyTrade(SimOrder* order, SimFill* fill);
    void NotifyOrderChanged(SimOrder* order);
    void NotifyQuote(const DC_ContractQuote* quote);
    void Reject(SimOrder* order);
    bool IsCovered(SimOrder* order);
    void RemoveWorking(SimOrder* order);

    CRITICAL_SECTION m_lock;
    std::set<ITradeCoreListener*> m_listeners;
    WorkingSet m_working;
    size_t m_workingCount = 0;
};
