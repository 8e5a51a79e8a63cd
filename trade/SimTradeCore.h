// The simulated exchange: works the limit orders of one batch against every
// live quote of their contracts with a queue-position model and books fills
// into the orders and the account's money.
//
// Locks: the core lock is taken before the batch lock and the account's money
// lock, and is never held while the market-data centre is called from the
// user-interface thread, so that the centre's dispatch thread (store lock,
// then core lock) and order entry never wait on each other.
#pragma once

#include <set>

#include "common/QuoteDataClient.h"
#include "platform/base/Sync.h"
#include "trade/ITradeCoreListener.h"
#include "trade/SimRecords.h"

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
    bool IsWorking(const SimOrder* order);
    size_t WorkingCount();

private:
    void Match(const DC_ContractQuote* quote);
    void MatchBuy(SimOrder* order, double bid1, double ask1, double last, const DC_ContractQuote* quote);
    void MatchSell(SimOrder* order, double bid1, double ask1, double last, const DC_ContractQuote* quote);
    void FillAtBest(SimOrder* order, int n, double best, int bestVolume, double nextPrice);
    void Fill(int volume, SimOrder* order, double price);
    void NotifyTrade(SimOrder* order, SimFill* fill);
    void NotifyOrderChanged(SimOrder* order);
    void NotifyQuote(const DC_ContractQuote* quote);
    void Reject(SimOrder* order);
    bool IsCovered(SimOrder* order);

    CRITICAL_SECTION m_lock;
    std::set<ITradeCoreListener*> m_listeners;
    std::set<SimOrder*> m_working;
};
