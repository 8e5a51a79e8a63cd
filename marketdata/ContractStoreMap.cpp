/*
 * Keeps one contract store per contract key, creates it on the first subscription, and routes
 * quote lines, tick histories, resets and leave requests to it. Lookups go through an
 * open-addressing index with linear probing, kept beside an ordered key map; the index size is a
 * power of two and is kept at most half full. A housekeeping thread releases the server
 * subscriptions of stores left without listeners after a grace period, and keeps the server clock
 * offset current. Stores are deleted only by Shutdown, and only once that thread has ended.
 */
#include "marketdata/ContractStoreMap.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "common/ContractKey.h"
#include "common/Log.h"
#include "marketdata/RLTRoter.h"
#include "marketdata/ShortKey.h"
#include "platform/base/Clock.h"

namespace {

// The index starts with this many slots and doubles before it is half full.
constexpr std::size_t kFirstIndexSize = 64;

}  // namespace

// Without startThread no housekeeping runs, and Shutdown has no thread to wait for.
CContractStoreMap::CContractStoreMap(CRLTRoter* router, IStoreMapHost* host, bool startThread)
    : m_stopEvent(FALSE, FALSE), m_router(router), m_host(host)
{
    InitializeCriticalSection(&m_lock);
    if (startThread)
        m_thread = StartThread([this] { Housekeep(); });
}

CContractStoreMap::~CContractStoreMap()
{
    // When the housekeeping thread outlived its wait it may still take the map lock and use
    // stores, so the lock and the stores are left in place.
    if (Shutdown())
        DeleteCriticalSection(&m_lock);
}

CContractStore* CContractStoreMap::FindOrCreate(const DC_Contract* contract)
{
    // A contract without Breed gets no store, and callers get null.
    if (!contract || !contract->Breed)
        return nullptr;
    DC_Contract copy = *contract;
    std::string key = GetContractKey(copy);
    CScopeLock lock(m_lock);
    auto it = m_map.find(key);
    if (it != m_map.end())
        return it->second;
    // Lookup, creation and insertion happen under one lock, so two callers asking for the same key
    // get the same store.
    auto* store = new CContractStore(copy, key, m_router, m_host);
    m_map.emplace(key, store);
    // AddToIndex relies on the key map already counting the new store when it checks whether to
    // grow.
    AddToIndex(key, store);
    // Creation order: the release pass and CollectListenedContracts copy this list, which needs no
    // key order.
    m_stores.push_back(store);
    return store;
}

CContractStore* CContractStoreMap::Find(const std::string& key)
{
    CScopeLock lock(m_lock);
    // Looked up through the hashed index, not the ordered map.
    return FindIndexed(key);
}

// Under the map lock.
CContractStore* CContractStoreMap::FindIndexed(std::string_view key) const
{
    return FindIndexed(key, ShortKeyHash(key));
}

// Under the map lock; hash is the key's ShortKeyHash.
CContractStore* CContractStoreMap::FindIndexed(std::string_view key, std::size_t hash) const
{
    // With no slots there is no mask to take, and no store exists yet.
    if (m_index.empty())
        return nullptr;
    std::size_t mask = m_index.size() - 1;
    // Probing wraps at the end; the half-full rule guarantees an empty slot, so a missing key
    // always ends the loop. Comparing the hash first means SameShortKey runs only on slots whose
    // hash matches.
    for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
        const IndexSlot& slot = m_index[i];
        if (!slot.Store)
            return nullptr;
        if (slot.Hash == hash && SameShortKey(slot.Key, key))
            return slot.Store;
    }
}

// Under the map lock, for a key not yet indexed.
void CContractStoreMap::AddToIndex(const std::string& key, CContractStore* store)
{
    // Slots are never removed one at a time, so the first empty slot is free to use and no probe
    // chain is broken.
    auto place = [](std::vector<IndexSlot>& index, IndexSlot&& entry) {
        std::size_t mask = index.size() - 1;
        std::size_t i = entry.Hash & mask;
        while (index[i].Store)
            i = (i + 1) & mask;
        index[i] = std::move(entry);
    };
    // The key map already holds the new store.
    if (m_map.size() * 2 > m_index.size()) {
        std::vector<IndexSlot> bigger(m_index.empty() ? kFirstIndexSize : m_index.size() * 2);
        // Every entry is placed again, because the wider mask changes its home slot.
        for (IndexSlot& slot : m_index) {
            if (slot.Store)
                place(bigger, std::move(slot));
        }
        m_index.swap(bigger);
    }
    place(m_index, IndexSlot{ShortKeyHash(key), store, key});
}

std::vector<CContractStore*> CContractStoreMap::StoresInKeyOrder()
{
    std::vector<CContractStore*> stores;
    // Copied under the lock so callers can work on the stores without holding it. Stores live
    // until Shutdown, so the pointers stay valid.
    CScopeLock lock(m_lock);
    stores.reserve(m_map.size());
    for (auto& [key, store] : m_map)
        stores.push_back(store);
    return stores;
}

void CContractStoreMap::ResubscribeAll()
{
    if (!m_router)
        return;
    for (CContractStore* store : StoresInKeyOrder()) {
        // Only stores that still have quote listeners are subscribed again.
        if (store->HasQuoteListeners())
            m_router->Subscribe(&store->Contract());
    }
}

void CContractStoreMap::ForgetLastVolumes()
{
    for (CContractStore* store : StoresInKeyOrder())
        store->ForgetLastVolume();
}

void CContractStoreMap::CollectListenedContracts(std::vector<DC_Contract>* out)
{
    if (!out)
        return;
    std::vector<CContractStore*> stores;
    {
        CScopeLock lock(m_lock);
        // Taken in creation order under the lock; HasQuoteListeners is called after the lock is
        // released.
        stores = m_stores;
    }
    for (CContractStore* store : stores) {
        if (store->HasQuoteListeners())
            out->push_back(store->Contract());
    }
}

void CContractStoreMap::CollectTickLoadedContracts(std::vector<DC_Contract>* out)
{
    if (!out)
        return;
    for (CContractStore* store : StoresInKeyOrder()) {
        if (store->TicksLoaded.load())
            out->push_back(store->Contract());
    }
}

bool CContractStoreMap::StopHousekeeping()
{
    // The flag is set before the event, so a pass that is running and a wait that is pending both
    // see the stop.
    m_stop.store(true);
    m_stopEvent.SetEvent();
    if (m_thread) {
        const bool ended = m_thread->Join(kStopWaitMs);
        // The handle is reset even when the thread is still running; the thread is then detached.
        m_thread.reset();  // detaches a thread still running
        if (!ended) {
            // The flag is never cleared, so any later Shutdown also refuses to delete the stores.
            m_threadOutlived = true;
            WriteLog("store housekeeping did not end; its stores are kept");
        }
    }
    return !m_threadOutlived;
}

bool CContractStoreMap::Shutdown()
{
    if (!StopHousekeeping())
        return false;
    CScopeLock lock(m_lock);
    for (CContractStore* store : m_stores)
        delete store;
    m_stores.clear();
    m_map.clear();
    m_index.clear();
    return true;
}

int CContractStoreMap::SubscribeQuote(IDataCenterNotify* listener, const DC_Contract* contract, DC_ContractQuote* out,
                                      int subscribe)
{
    // -1 for a contract without Breed; the same rule FindOrCreate applies.
    if (!contract || !contract->Breed)
        return -1;
    if (subscribe == 0) {
        // Leaving needs no store of its own: one that does not exist holds
        // no listener.
        DC_Contract copy = *contract;
        if (listener) {
            // Find rather than FindOrCreate, so leaving never creates a store.
            if (CContractStore* store = Find(GetContractKey(copy)))
                store->RemoveListener(listener);
        }
        return 0;
    }
    // out is needed only for joining, which fills it in.
    if (!out)
        return -1;
    out->Contract = *contract;
    CContractStore* store = FindOrCreate(contract);
    if (!store)
        return -1;
    if (listener)
        store->AddListener(listener);
    // 0 when the store already holds a quote, 1 while its first quote is still to come.
    return store->Subscribe(&out->Quote);
}

int CContractStoreMap::GetTraces(IDataCenterNotify* listener, std::vector<DC_TraceData>* out,
                                 const DC_Contract* contract)
{
    if (!contract || !contract->Breed)
        return -1;
    DC_Contract copy = *contract;
    // Tick lists are served only by existing stores; an unknown contract gives -1.
    CContractStore* store = Find(GetContractKey(copy));
    return store ? store->GetTraces(listener, out) : -1;
}

void CContractStoreMap::ApplyQuoteFields(const std::string& key, char* const* fields)
{
    if (CContractStore* store = Find(key))
        store->ApplyLine(fields);
}

void CContractStoreMap::ApplyQuoteGroup(const std::string* keys, const QuoteLineText* lines, int count)
{
    // Lines go in groups of 64, so the per-group stores and hashes fit in fixed stack arrays.
    constexpr int kMaxGroup = 64;
    for (int from = 0; from < count; from += kMaxGroup) {
        const int n = std::min(count - from, kMaxGroup);
        CContractStore* stores[kMaxGroup];
        std::size_t hashes[kMaxGroup];
        // Hashes are computed before the lock is taken, which keeps the lock held for less time.
        for (int i = 0; i < n; ++i)
            hashes[i] = ShortKeyHash(keys[from + i]);
        {
            CScopeLock lock(m_lock);
            // An empty index means no store exists, so no line of any later group can apply
            // either.
            if (m_index.empty())
                return;
            std::size_t mask = m_index.size() - 1;
            for (int i = 0; i < n; ++i)
                __builtin_prefetch(&m_index[hashes[i] & mask]);
            for (int i = 0; i < n; ++i) {
                stores[i] = keys[from + i].empty() ? nullptr : FindIndexed(keys[from + i], hashes[i]);
                if (stores[i])
                    stores[i]->PrefetchQuoteParts();
            }
        }
        // The next-row prefetches and the ApplyLine calls run outside the map lock, and each
        // group's fetches are issued before any of its lines is applied.
        for (int i = 0; i < n; ++i) {
            if (stores[i])
                stores[i]->PrefetchNextRow();
        }
        for (int i = 0; i < n; ++i) {
            if (stores[i])
                stores[i]->ApplyLine(lines[from + i]);
        }
    }
}

void CContractStoreMap::DeliverTickHistory(const std::string& key, bool error, const std::vector<DC_Quote>& quotes)
{
    if (CContractStore* store = Find(key))
        store->DeliverTickHistory(error, quotes);
}

void CContractStoreMap::ResetStores(std::int64_t time)
{
    for (CContractStore* store : StoresInKeyOrder())
        store->Reset(time);
}

bool CContractStoreMap::ReleaseIdle()
{
    // A simulated router releases idle stores after a different grace period than a live one.
    DWORD grace = m_router && m_router->GetMode() == CRLTRoter::kModeSimulated ? kReplayGraceMs : kLiveGraceMs;
    DWORD now = GetTickCount();
    // A store's lock is never taken under the map lock: a store delivering a
    // quote holds its own lock while its listener looks up stores in the map.
    std::vector<CContractStore*> stores;
    {
        CScopeLock lock(m_lock);
        stores = m_stores;
    }
    std::vector<CContractStore*> candidates;
    for (CContractStore* store : stores) {
        if (store->IsReleaseDue(now, grace))
            candidates.push_back(store);
    }
    // Released outside the map lock: no router call is made under it.
    for (CContractStore* store : candidates) {
        // Stop is checked before each router call, so a long release list does not hold up
        // shutdown; false ends Housekeep.
        if (m_stop.load())
            return false;
        if (m_router)
            m_router->Unsubscribe(&store->Contract());
        store->ClearSubscription();
    }
    return !m_stop.load();
}

DWORD CContractStoreMap::ClockRetryDelay() const
{
    if (m_clockFailures <= 0)
        return 0;
    // Example: after 1 failure the delay is kPassMs, after 3 it is kPassMs*4. The doublings stop
    // at 8, and the result is capped at kClockRetryMaxMs.
    const int doublings = std::min(m_clockFailures - 1, 8);
    return std::min<DWORD>(kPassMs << doublings, kClockRetryMaxMs);
}

// The tick count stands still while the machine sleeps and does not follow
// a clock that is set; the offset taken before either no longer holds.
bool CContractStoreMap::LocalClockJumped(DWORD tick)
{
    const std::int64_t local = GetLocalTime64();
    // The first call only records a baseline and never reports a jump.
    const bool seen = m_passSeen;
    const std::int64_t localMs = (local - m_passLocal) * 1000;
    // Unsigned subtraction keeps the difference right across tick-count wraparound.
    const std::int64_t tickMs = static_cast<std::int64_t>(tick - m_passTick);
    m_passLocal = local;
    m_passTick = tick;
    m_passSeen = true;
    // Example: if the machine slept for 60 s, the local clock advances 60 s while the tick count
    // stands still, which gives a 60000 ms difference.
    return seen && std::llabs(localMs - tickMs) > kClockJumpMs;
}

// A time service that fails is asked again after 2, 4, 8, ... up to 60 s, and
// the log tells only when it goes down and when it is back.
void CContractStoreMap::RefreshServerClock()
{
    if (!m_host)
        return;
    const DWORD now = GetTickCount();
    // Only an offset that has already been taken becomes stale, and the log line is written once
    // per stale spell.
    if (LocalClockJumped(now) && m_clockRefreshed && !m_clockStale) {
        m_clockStale = true;
        WriteLog("the local clock moved other than the tick count; the clock offset is taken again");
    }
    if (m_clockRefreshed && !m_clockStale && now - m_lastClockRefresh <= kClockRefreshMs)
        return;
    // While failures last, retries wait for ClockRetryDelay instead of following the refresh
    // interval.
    if (m_clockFailures > 0 && now - m_lastClockTry < ClockRetryDelay())
        return;
    m_lastClockTry = now;
    // The stop flag is passed along, so a fetch can end early at shutdown; a stopped fetch is not
    // counted as a failure.
    const std::int64_t server = m_host->FetchServerTime(&m_stop);
    if (m_stop.load())
        return;
    if (server <= 0) {
        // Only the first failure in a run is logged.
        if (m_clockFailures++ == 0)
            WriteLog("time service unreachable; the clock offset is kept and asked again later");
        return;
    }
    if (m_clockFailures > 0)
        WriteLog("time service answers again");
    m_clockFailures = 0;
    // The offset is local time minus server time, stored as int.
    m_host->SetServerTimeOffset(static_cast<int>(GetLocalTime64() - server));
    m_clockRefreshed = true;
    m_clockStale = false;
    // The tick count is read again, because the fetch may have taken a long time.
    m_lastClockRefresh = GetTickCount();
}

// The clock is set right away: until then the server time is the local
// clock, which may be hours off the market's.
void CContractStoreMap::Housekeep()
{
    // The first refresh runs before the first wait, so the offset is set right away.
    RefreshServerClock();
    while (!m_stop.load()) {
        if (!ReleaseIdle())
            return;
        // Each pass waits kPassMs, or ends early when the stop event is set.
        if (m_stopEvent.Wait(kPassMs) == WAIT_OBJECT_0 || m_stop.load())
            return;
        RefreshServerClock();
        if (m_host && !m_stop.load())
            m_host->OnHousekeepingPass();
    }
}
