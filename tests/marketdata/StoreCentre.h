// The store side of a centre over a real contract-store map, for tests that
// run the listener bases against real stores without the whole centre.
#pragma once

#include <mutex>
#include <set>

#include "marketdata/ContractStoreMap.h"
#include "marketdata/RLTRoter.h"
#include "tests/common/StubTickvault.h"

class StoreCentre : public StubTickvault {
public:
    explicit StoreCentre(CContractStoreMap& map) : m_map(map) {}
    int AddListener(IDataCenterNotify* listener) override
    {
        std::lock_guard<std::recursive_mutex> guard(m_listenerLock);
        m_listeners.insert(listener);
        return 0;
    }
    int RemoveListener(IDataCenterNotify* listener) override
    {
        std::lock_guard<std::recursive_mutex> guard(m_listenerLock);
        m_listeners.erase(listener);
        return 0;
    }
    int SubscribeQuote(IDataCenterNotify* listener, const DC_Contract* contract, DC_ContractQuote* out,
                       int subscribe) override
    {
        if (subscribe && listener)
            AddListener(listener);
        return m_map.SubscribeQuote(listener, contract, out, subscribe);
    }
    // Bars are "delivered at once"; finding the series takes the store's data lock.
    int RequestBars(IDataCenterNotify*, const DC_Contract* contract, int, int, DC_BarRequest* io, int) override
    {
        CContractStore* store = m_map.FindOrCreate(contract);
        if (!store)
            return -1;
        CScopeLock lock(store->DataLock());
        io->Bars.assign(1, DC_KData{});
        io->Count = 1;
        return 0;
    }
    void ApplyQuoteFields(std::string key, char** fields) override { m_map.ApplyQuoteFields(key, fields); }

private:
    CContractStoreMap& m_map;
    std::recursive_mutex m_listenerLock;
    std::set<IDataCenterNotify*> m_listeners;
};

// The router's sink: quote lines go to the centre.
class CentreSink : public IQuoteFieldsSink {
public:
    explicit CentreSink(ITickvault& centre) : m_centre(centre) {}
    void ApplyQuoteFields(const std::string& key, char** fields) override { m_centre.ApplyQuoteFields(key, fields); }

private:
    ITickvault& m_centre;
};
