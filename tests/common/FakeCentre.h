// A centre that records what the listener bases ask of it and answers as the
// test scripts.
#pragma once

#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

#include "common/ContractKey.h"
#include "tests/common/StubTickvault.h"

// Stands in for the data centre by deriving from StubTickvault and overriding the calls a listener
// makes; each call is logged as a short text line under a mutex, so a test can compare Calls()
// against an expected list.
class FakeCentre : public StubTickvault {
public:
    // Registering itself as CurrentTestCentre lets the code under test reach this instance; the
    // destructor empties that slot, so a second live FakeCentre would replace the first, and the
    // first one's destruction would clear the slot for both.
    FakeCentre() { CurrentTestCentre() = this; }
    ~FakeCentre() override { CurrentTestCentre() = nullptr; }

    int AddListener(IDataCenterNotify*) override { return Log("add"); }
    int RemoveListener(IDataCenterNotify*) override { return Log("remove"); }
    int SubscribeQuote(IDataCenterNotify* listener, const DC_Contract* contract, DC_ContractQuote* out,
                       int subscribe) override
    {
        // The line is logged before any check, so refused calls still show up, for example "unsub
        // null SHFE cu 1901" for an unsubscribe with no listener.
        Log(std::string(subscribe ? "sub " : "unsub ") + (listener ? "self " : "null ") + KeyOf(contract));
        // With no contract or breed, or a subscribe with nowhere to write, it answers -1 and
        // leaves out untouched.
        if (!contract || !contract->Breed || (subscribe && !out))
            return -1;
        if (!subscribe)
            return 0;
        out->Contract = *contract;
        out->Quote = snapshot;
        // The snapshot is copied into out whatever subscribeResult is; the tests set it to 1 to
        // mean "accepted, no data yet".
        return subscribeResult;
    }
    int RequestBars(IDataCenterNotify*, const DC_Contract* contract, int type, int count, DC_BarRequest* io,
                    int wanted) override
    {
        Log("bars " + KeyOf(contract) + " " + std::to_string(type) + "," + std::to_string(count) + " x" +
            std::to_string(wanted));
        // Only a zero result fills io with three default bars; any other result leaves io as the
        // caller gave it.
        if (barsResult == 0) {
            io->Bars.assign(3, DC_KData{});
            io->Count = 3;
        }
        return barsResult;
    }
    int RequestBarsByDate(IDataCenterNotify*, const DC_Contract* contract, int date, int, int, int) override
    {
        Log("bydate " + KeyOf(contract) + " " + std::to_string(date));
        // Always answers 1 and sends no bars; a test delivers the by-date result itself.
        return 1;
    }

    // Returns a copy, so the test can look at it while other threads keep logging.
    std::vector<std::string> Calls()
    {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_calls;
    }
    void ClearCalls()
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_calls.clear();
    }

    // Copied into the reply of each subscribe that passes the checks.
    DC_Quote snapshot;
    int subscribeResult = 0;
    int barsResult = 0;

private:
    static std::string KeyOf(const DC_Contract* contract)
    {
        if (!contract)
            return "-";
        // GetContractKey is handed a non-const record, so the key is taken from a copy; an empty
        // key logs as "-".
        DC_Contract copy = *contract;
        std::string key = GetContractKey(copy);
        return key.empty() ? "-" : key;
    }
    int Log(const std::string& call)
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_calls.push_back(call);
        return 0;
    }
    std::mutex m_lock;
    std::vector<std::string> m_calls;
};

// One exchange and breed for the contracts of a test; must outlive them.
struct ListenerMarket {
    ListenerMarket()
    {
        std::snprintf(exchange.Code, sizeof(exchange.Code), "SHFE");
        std::snprintf(breed.Code, sizeof(breed.Code), "cu");
        breed.Exchange = &exchange;
    }
    DC_Contract Contract(const char* month) const
    {
        DC_Contract c;
        c.Breed = &breed;
        std::snprintf(c.Month, sizeof(c.Month), "%s", month);
        return c;
    }
    DC_Exchange exchange;
    DC_Breed breed;
};
