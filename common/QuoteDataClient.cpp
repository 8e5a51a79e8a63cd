/*
 * Keeps a set of quote subscriptions keyed by contract key and delivers their quotes through
 * OnQuote. The client adds itself to the centre on the first Subscribe. A contract is subscribed
 * with the centre only when it is not yet known, and a repeat only reads its current quote. The
 * map is guarded by a lock that is released before the centre is called, and destruction
 * unsubscribes everything and leaves the centre.
 */
#include "common/QuoteDataClient.h"

#include "common/ContractKey.h"

CQuoteDataClient::CQuoteDataClient()
{
    InitializeCriticalSection(&m_lock);
}

CQuoteDataClient::~CQuoteDataClient()
{
    UnsubscribeAll();
    GetTickvault()->RemoveListener(this);
    DeleteCriticalSection(&m_lock);
}

// The record's key as the centre built it; a record whose key was never built
// gets it here, so that two such contracts do not share one empty key.
std::string CQuoteDataClient::KeyOf(const DC_Contract& contract)
{
    DC_Contract copy = contract;
    return GetContractKey(copy);
}

int CQuoteDataClient::Subscribe(const DC_Contract* contract)
{
    ITickvault* centre = GetTickvault();
    // The atomic exchange adds the listener only once, even when two threads subscribe at the same
    // time; a null contract only registers.
    if (m_registered.exchange(1) == 0)
        centre->AddListener(this);
    if (!contract)
        return 0;
    std::string key = KeyOf(*contract);
    bool known;
    {
        CScopeLock lock(m_lock);
        known = m_contracts.count(key) != 0;
    }
    DC_ContractQuote buffer{};
    if (known) {
        // A known contract is not subscribed again; this call with no listener only delivers its
        // current quote when it returns 0.
        if (centre->SubscribeQuote(nullptr, contract, &buffer, 1) == 0)
            OnQuote(0, &buffer);
        return 1;
    }
    int result = centre->SubscribeQuote(this, contract, &buffer, 1);
    // A negative result leaves the contract unrecorded and returns 0; a result of 0 means the
    // buffer holds a quote, which is delivered at once.
    if (result < 0)
        return 0;
    if (result == 0)
        OnQuote(0, &buffer);
    CScopeLock lock(m_lock);
    m_contracts[key] = *contract;
    return 1;
}

void CQuoteDataClient::Unsubscribe(const DC_Contract* contract)
{
    if (!contract)
        return;
    std::string key = KeyOf(*contract);
    DC_Contract stored;
    {
        CScopeLock lock(m_lock);
        auto it = m_contracts.find(key);
        if (it == m_contracts.end())
            return;
        // The stored copy, the one that was subscribed, is the one used to unsubscribe.
        stored = it->second;
        m_contracts.erase(it);
    }
    GetTickvault()->SubscribeQuote(this, &stored, nullptr, 0);
}

void CQuoteDataClient::UnsubscribeAll()
{
    std::map<std::string, DC_Contract> contracts;
    {
        CScopeLock lock(m_lock);
        // Swapping empties the map under the lock, and the unsubscribes then run after the lock is
        // released.
        contracts.swap(m_contracts);
    }
    ITickvault* centre = GetTickvault();
    for (auto& [key, contract] : contracts)
        centre->SubscribeQuote(this, &contract, nullptr, 0);
}

void CQuoteDataClient::OnDataReset(int, std::int64_t time)
{
    std::vector<DC_Contract> contracts = SubscribedContracts();
    for (const DC_Contract& contract : contracts) {
        DC_ContractQuote record{};
        record.Contract = contract;
        // With a positive time the current quote is read again; otherwise a blank record holding
        // only the contract is delivered.
        if (time > 0)
            GetTickvault()->SubscribeQuote(nullptr, &contract, &record, 1);
        OnQuote(0, &record);
    }
}

bool CQuoteDataClient::WantsEarlyQuotes()
{
    return m_earlyQuotes.load();
}

std::vector<DC_Contract> CQuoteDataClient::SubscribedContracts() const
{
    std::vector<DC_Contract> contracts;
    CScopeLock lock(m_lock);
    contracts.reserve(m_contracts.size());
    for (const auto& [key, contract] : m_contracts)
        contracts.push_back(contract);
    return contracts;
}

bool CQuoteDataClient::IsSubscribed(const DC_Contract* contract) const
{
    if (!contract)
        return false;
    // KeyOf builds the key on a copy, so a const contract can be looked up.
    std::string key = KeyOf(*contract);
    CScopeLock lock(m_lock);
    return m_contracts.count(key) != 0;
}
