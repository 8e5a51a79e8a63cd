// A market-data centre for the trade tests: one exchange with a steel breed,
// snapshots set per contract key, a settable server clock and trading hours.
#pragma once

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "common/ContractKey.h"
#include "tests/common/StubTickvault.h"
#include "tests/common/TestProgramDir.h"
#include "trade/SimAccount.h"

class TradeCentre : public StubTickvault {
public:
    TradeCentre()
    {
        std::snprintf(exchange.Code, sizeof(exchange.Code), "SHFE");
        std::snprintf(breed.Code, sizeof(breed.Code), "rb");
        std::snprintf(breed.Name, sizeof(breed.Name), "螺纹");
        breed.Exchange = &exchange;
        breed.Unit = 10;
        breed.Tick = 1;
        breed.Decimals = 0;
        breed.FeeType = 1;
        breed.Fee = 0.0001;
        breed.MarginRate = 0.1;
        CurrentTestCentre() = this;
    }
    ~TradeCentre() override { CurrentTestCentre() = nullptr; }

    DC_Contract Contract(const char* month)
    {
        DC_Contract c;
        c.Breed = &breed;
        std::snprintf(c.Month, sizeof(c.Month), "%s", month);
        std::snprintf(c.Code, sizeof(c.Code), "rb%s", month);
        std::snprintf(c.Name, sizeof(c.Name), "螺纹%s", month);
        GetContractKey(c);
        return c;
    }

    // A quote of the contract: last, best bid and ask with their volumes, tick volume.
    static DC_ContractQuote Quote(const DC_Contract& contract, double last, double bid, int bidVolume, double ask,
                                  int askVolume, int tickVolume)
    {
        DC_ContractQuote q{};
        q.Contract = contract;
        q.Quote.TradingDay = 20181203;
        q.Quote.UpdateTime = 1543802400;
        q.Quote.LastPrice = static_cast<float>(last);
        q.Quote.BidPrice[0] = static_cast<float>(bid);
        q.Quote.BidVolume[0] = bidVolume;
        q.Quote.AskPrice[0] = static_cast<float>(ask);
        q.Quote.AskVolume[0] = askVolume;
        q.Quote.TickVolume = tickVolume;
        return q;
    }

    void SetSnapshot(const DC_ContractQuote& quote)
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_snapshots[quote.Contract.Key] = quote.Quote;
    }
    void ClearSnapshots()
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_snapshots.clear();
    }

    int SubscribeQuote(IDataCenterNotify* listener, const DC_Contract* contract, DC_ContractQuote* out,
                       int subscribe) override
    {
        std::lock_guard<std::recursive_mutex> store(storeLock);
        std::lock_guard<std::mutex> guard(m_lock);
        if (!contract || !contract->Breed)
            return -1;
        if (!subscribe) {
            ++unsubscribes;
            return 0;
        }
        if (listener)
            ++subscribes;
        auto it = m_snapshots.find(contract->Key);
        if (it == m_snapshots.end())
            return 1;
        out->Contract = *contract;
        out->Quote = it->second;
        return 0;
    }
    int GetExchanges(DC_Exchange* out, int max) override
    {
        int total = static_cast<int>(exchanges.size());
        if (!out || max <= 0)
            return total;
        int n = std::min(max, total);
        std::copy(exchanges.begin(), exchanges.begin() + n, out);
        return n;
    }
    int GetContracts(DC_Contract* out, int max, const char* exchangeCode, const char*) override
    {
        const std::vector<DC_Contract>& list = contracts[exchangeCode];
        int total = static_cast<int>(list.size());
        if (!out)
            return total;
        int n = std::min(std::max(max, 0), total);
        std::copy(list.begin(), list.begin() + n, out);
        return n;
    }
    bool FindContract(DC_Contract* out, const char* key) override
    {
        for (auto& [exchangeCode, list] : contracts)
            for (const DC_Contract& c : list)
                if (key && std::strcmp(c.Key, key) == 0) {
                    *out = c;
                    return true;
                }
        return false;
    }
    int AddListener(IDataCenterNotify* listener) override
    {
        std::lock_guard<std::mutex> guard(m_lock);
        ++adds;
        m_listeners.insert(listener);
        return 0;
    }
    int RemoveListener(IDataCenterNotify* listener) override
    {
        std::lock_guard<std::mutex> guard(m_lock);
        ++removes;
        m_listeners.erase(listener);
        return 0;
    }
    // What the centre does when its quotes change source (a replay starts or
    // stops): every listener hears of the reset, on the calling thread.
    void BroadcastDataReset()
    {
        std::lock_guard<std::mutex> guard(m_lock);
        for (IDataCenterNotify* listener : m_listeners)
            listener->OnDataReset(0, 0);
    }
    bool IsTradingTime(std::int64_t, DC_Contract) override { return tradingTime; }
    // The replay's clock unless the real one is asked for and set.
    std::int64_t GetServerTime(bool realClock) override { return realClock && realTime ? realTime : serverTime; }

    // Held while a quote is delivered, as the real centre holds a contract's store lock.
    std::recursive_mutex storeLock;
    DC_Exchange exchange;
    DC_Breed breed;
    std::vector<DC_Exchange> exchanges;
    std::map<std::string, std::vector<DC_Contract>> contracts;  // by exchange code
    bool tradingTime = true;
    std::int64_t serverTime = 1543802400;  // 2018-12-03 10:00:00 in China
    std::int64_t realTime = 0;             // 0: the same as serverTime
    int subscribes = 0;
    int unsubscribes = 0;
    int adds = 0;
    int removes = 0;

private:
    std::mutex m_lock;
    std::map<std::string, DC_Quote> m_snapshots;
    std::set<IDataCenterNotify*> m_listeners;
};

// Records what the account tells the panel.
class RecordingListener : public IAccontListener {
public:
    void OnMessage(std::string text) override { messages.push_back(text); }
    void OnOrderChanged(SimOrder* order) override { orders.push_back(order); }
    void OnAccountChanged(CSimAccount*) override { ++accountChanges; }

    std::vector<std::string> messages;
    std::vector<SimOrder*> orders;
    int accountChanges = 0;
};

// A program folder, a centre and an account with its first batch.
class TradeFixture {
public:
    TradeFixture() : contract(centre.Contract("1901"))
    {
        CSimAccount::ErrorBox() = [this](const std::string& text) { errorBoxes.push_back(text); };
    }
    ~TradeFixture() { CSimAccount::ErrorBox() = nullptr; }

    TestProgramDir dir;
    TradeCentre centre;
    DC_Contract contract;
    std::vector<std::string> errorBoxes;
};
