// Fakes around the contract stores: a router that records, a centre host, a
// recording listener and a recording bar series.
#pragma once

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "marketdata/ContractStore.h"
#include "marketdata/ContractStoreMap.h"
#include "marketdata/RLTRoter.h"

// Fakes that stand in for a contract store map's collaborators and record what reaches them. The
// router logs each subscribe or unsubscribe, and the host logs tick-history requests and hands
// back a server time the test sets. The listener and the series keep each call's data, or a count
// of calls, in public fields that a test reads afterwards.
class RecordingRouter : public CRLTRoter {
public:
    void Subscribe(const DC_Contract* contract) override { Record("+", contract); }
    void Unsubscribe(const DC_Contract* contract) override { Record("-", contract); }
    // Returns a copy taken under the lock, so a test can read the calls while other threads are
    // still recording.
    std::vector<std::string> Calls()
    {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_calls;
    }
    void Clear()
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_calls.clear();
    }

private:
    void Record(const char* sign, const DC_Contract* contract)
    {
        std::lock_guard<std::mutex> guard(m_lock);
        // Each entry is the sign followed by the contract's Month, e.g. "+1809" for a subscribe to
        // month 1809; a repeated call adds another entry.
        m_calls.push_back(sign + std::string(contract->Month));
    }
    std::mutex m_lock;
    std::vector<std::string> m_calls;
};

class FakeMapHost : public IStoreMapHost {
public:
    void RequestTickHistory(const DC_Contract& contract) override { tickRequests.push_back(contract.Month); }
    // Counts each call and returns whatever serverTime the test set; the stop flag is ignored, so
    // the fetch never returns early.
    std::int64_t FetchServerTime(const std::atomic<bool>*) override
    {
        ++fetches;
        return serverTime;
    }
    void SetServerTimeOffset(int value) override { offset = value; }
    std::vector<std::string> tickRequests;
    std::atomic<int> fetches{0};
    std::int64_t serverTime = 0;
    std::atomic<int> offset{0};
};

class RecordingListener : public IDataCenterNotify {
public:
    int OnQuote(int, const DC_ContractQuote* quote) override
    {
        std::lock_guard<std::mutex> guard(m_lock);
        quotes.push_back(*quote);
        return 0;
    }
    int OnBars(int, const DC_BarsNotice*) override { return 0; }
    void OnStatus(int, const char*) override {}
    void OnConnectionLost(const char*) override {}
    void OnTraces(const DC_ContractQuote*) override { ++traces; }
    void OnDataReset(int, std::int64_t) override {}
    void OnHistoryBars(const DC_Contract*, int, const DC_KData*, int, bool) override {}
    bool IsAlive() override { return true; }
    // Returns the early field, which a test sets to choose the answer the store gets from this
    // listener.
    bool WantsEarlyQuotes() override { return early; }
    // Reads the size under the same lock that OnQuote holds while appending.
    std::size_t QuoteCount()
    {
        std::lock_guard<std::mutex> guard(m_lock);
        return quotes.size();
    }

    std::vector<DC_ContractQuote> quotes;
    int traces = 0;
    bool early = false;

private:
    std::mutex m_lock;
};

class RecordingSeries : public IStoreSeries {
public:
    explicit RecordingSeries(bool tickBased = false) : tickBased(tickBased) {}
    // Keeps every quote time in arrival order and drops the quote itself.
    void OnQuote(const DC_Quote&, std::int64_t time) override { quoteTimes.push_back(time); }
    void TrimFromDay(int day) override { trimmedFrom = day; }
    void ContinueFrom(const DC_Quote&) override {}
    void ResumeAfterGap(const DC_Quote&) override {}
    void CountFrom(std::int64_t) override {}
    void KeepForReload(const DC_Quote&, std::int64_t) override {}
    void RemoveListener(IDataCenterNotify*) override { ++removed; }
    void AddListener(IDataCenterNotify*) override {}
    bool IsTickBased() const override { return tickBased; }
    // Keeps only the latest batch, replacing any earlier one.
    void MergeTickHistory(const std::vector<DC_KData>& bars) override { merged = bars; }
    void MarkComplete() override { complete = true; }
    void NotifyListeners(int) override { ++notified; }
    void OnTickHistoryFailed() override { ++failed; }

    bool tickBased;
    std::vector<std::int64_t> quoteTimes;
    int trimmedFrom = 0;
    int removed = 0;
    std::vector<DC_KData> merged;
    bool complete = false;
    int notified = 0;
    int failed = 0;
};
