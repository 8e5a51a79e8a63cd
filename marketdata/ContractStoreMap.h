// The table of contract stores, found by contract key, and its housekeeping
// thread: every 2 seconds it releases the server subscription of contracts
// nobody has listened to for a grace period (60 s live, 3 s in replay), and
// every 5 minutes, and at once after the machine's clock jumped, it refreshes
// the centre's server-clock offset.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "include/DC_Records.h"
#include "include/ITickvault.h"
#include "marketdata/ContractStore.h"
#include "platform/base/Sync.h"
#include "platform/base/Thread.h"

class CRLTRoter;

// What the map asks of the centre that owns it.
class IStoreMapHost : public IStoreHost {
public:
    // The public time service's current time; 0 or less when it failed. The
    // request ends at once when *cancel becomes true.
    virtual std::int64_t FetchServerTime(const std::atomic<bool>* cancel) = 0;
    // Local clock minus server clock, in seconds.
    virtual void SetServerTimeOffset(int offset) = 0;
    // After every housekeeping pass, on the housekeeping thread.
    virtual void OnHousekeepingPass() {}

protected:
    ~IStoreMapHost() = default;
};

class CContractStoreMap {
public:
    static constexpr DWORD kPassMs = 2000;
    static constexpr DWORD kLiveGraceMs = 60000;
    static constexpr DWORD kReplayGraceMs = 3000;
    static constexpr DWORD kClockRefreshMs = 300000;
    // The machine's clock moving this much more or less than the tick count
    // between two passes jumped (set, or the machine slept): the offset is
    // taken again at once. Above a second's rounding of the clock.
    static constexpr std::int64_t kClockJumpMs = 3000;
    // While the time service fails, the pause before the next try doubles
    // from one pass up to this.
    static constexpr DWORD kClockRetryMaxMs = 60000;
    static constexpr DWORD kStopWaitMs = 5000;

    // router (usually CRLTRoter::Instance) and host are not owned; the
    // housekeeping thread starts here unless startThread is false (tests then
    // drive the passes themselves).
    CContractStoreMap(CRLTRoter* router, IStoreMapHost* host, bool startThread = true);
    CContractStoreMap(const CContractStoreMap&) = delete;
    CContractStoreMap& operator=(const CContractStoreMap&) = delete;
    ~CContractStoreMap();

    // Null for a null contract or one without breed; lookup and creation are
    // one step under the map lock.
    CContractStore* FindOrCreate(const DC_Contract* contract);
    CContractStore* Find(const std::string& key);
    // Subscribes every store that has quote listeners again at the router's
    // current source.
    void ResubscribeAll();
    // Every store's next quote follows a gap in the quotes (CContractStore::ForgetLastVolume).
    void ForgetLastVolumes();
    // Appends the contract of every store with quote listeners, in creation order.
    void CollectListenedContracts(std::vector<DC_Contract>* out);
    // Appends the contract of every store whose day's ticks are loaded, in key order.
    void CollectTickLoadedContracts(std::vector<DC_Contract>* out);
    // Stops the thread (waiting up to 5 s) and deletes every store. False when
    // the thread outlived the wait: it ends at its next look at the stop flag,
    // and the stores and this object must stay (they are its to use).
    bool Shutdown();
    // Only the thread's part of Shutdown: stops it and waits up to 5 s;
    // false when it outlived the wait. The stores stay.
    bool StopHousekeeping();

    // The store side of the centre's operations.
    // ITickvault::SubscribeQuote after the centre's own checks and listener
    // registration: -1 without store, else the store's answer (0 / 1); with
    // subscribe 0 the listener leaves the store and the answer is 0.
    int SubscribeQuote(IDataCenterNotify* listener, const DC_Contract* contract, DC_ContractQuote* out, int subscribe);
    // ITickvault::GetTraces: -1 when the contract has no store.
    int GetTraces(IDataCenterNotify* listener, std::vector<DC_TraceData>* out, const DC_Contract* contract);
    // ITickvault::ApplyQuoteFields: a key without store is dropped.
    void ApplyQuoteFields(const std::string& key, char* const* fields);
    // ApplyQuoteFields for a group of lines (an empty key is skipped): all
    // the group's index slots are fetched first, then the parts of its
    // stores a line touches and their next rows, so that the waits overlap.
    void ApplyQuoteGroup(const std::string* keys, const QuoteLineText* lines, int count);
    // The history task's tick history of one contract.
    void DeliverTickHistory(const std::string& key, bool error, const std::vector<DC_Quote>& quotes);
    // CContractStore::Reset on every store, in key order.
    void ResetStores(std::int64_t time);

    // One housekeeping pass (steps before the wait); false when stopped.
    bool ReleaseIdle();
    // The clock refresh that follows each wait.
    void RefreshServerClock();
    // How long the refresh waits before its next try; 0 while the service answers.
    DWORD ClockRetryDelay() const;

    // The stores, in key order; they live until Shutdown.
    std::vector<CContractStore*> StoresInKeyOrder();

private:
    void Housekeep();
    // True when the machine's clock moved other than the tick count since
    // the last clock refresh's look at them.
    bool LocalClockJumped(DWORD tick);

    std::unique_ptr<CThread> m_thread;
    std::atomic<bool> m_stop{false};
    CRITICAL_SECTION m_lock;
    std::map<std::string, CContractStore*> m_map;
    // The same stores by hash, for the lookup of every quote line: open
    // addressing in one array, so that a lookup reads a slot or two instead
    // of following nodes. A free slot has no store; stores never leave
    // before Shutdown, so no slot is ever freed in between.
    struct IndexSlot {
        std::size_t Hash = 0;
        CContractStore* Store = nullptr;
        std::string Key;
    };
    CContractStore* FindIndexed(std::string_view key) const;
    CContractStore* FindIndexed(std::string_view key, std::size_t hash) const;
    void AddToIndex(const std::string& key, CContractStore* store);
    std::vector<IndexSlot> m_index;
    std::vector<CContractStore*> m_stores;
    CEvent m_stopEvent;
    CRLTRoter* m_router;
    IStoreMapHost* m_host;
    bool m_clockRefreshed = false;
    DWORD m_lastClockRefresh = 0;
    // The offset no longer holds: the machine's clock jumped since it was taken.
    bool m_clockStale = false;
    // The machine's clock and the tick count at the last pass.
    std::int64_t m_passLocal = 0;
    DWORD m_passTick = 0;
    bool m_passSeen = false;
    int m_clockFailures = 0;  // tries in a row that the time service failed
    DWORD m_lastClockTry = 0;
    bool m_threadOutlived = false;
};
