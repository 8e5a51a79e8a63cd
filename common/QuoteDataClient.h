// A listener that keeps the contracts it subscribed for real-time quotes,
// hands the owner each contract's snapshot at once, blanks or refreshes them
// after a data reset, and leaves the centre when it is destroyed. The owner
// overrides OnQuote.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "common/DataListener.h"
#include "platform/base/Sync.h"

class CQuoteDataClient : public CDataListener {
public:
    CQuoteDataClient();
    CQuoteDataClient(const CQuoteDataClient&) = delete;
    CQuoteDataClient& operator=(const CQuoteDataClient&) = delete;
    // Unsubscribes every contract and leaves the centre's listener set. An
    // owner whose OnQuote uses its own members should call UnsubscribeAll in
    // its own destructor, before those members go.
    ~CQuoteDataClient() override;

    // 1 when subscribed (a valid snapshot reaches OnQuote before the return),
    // 0 when the centre refuses the contract.
    int Subscribe(const DC_Contract* contract);
    void Unsubscribe(const DC_Contract* contract);
    void UnsubscribeAll();

    void OnDataReset(int kind, std::int64_t time) override;
    bool WantsEarlyQuotes() override;
    void SetWantsEarlyQuotes(bool wants) { m_earlyQuotes.store(wants); }

    std::vector<DC_Contract> SubscribedContracts() const;
    bool IsSubscribed(const DC_Contract* contract) const;

private:
    static std::string KeyOf(const DC_Contract& contract);

    std::atomic<bool> m_earlyQuotes{false};
    // The owner's thread changes the map while the centre's reset walks it on
    // another thread; the lock is never held while the centre is called.
    mutable CRITICAL_SECTION m_lock;
    std::map<std::string, DC_Contract> m_contracts;
    std::atomic<int> m_registered{0};
};
