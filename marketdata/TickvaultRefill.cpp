// Series that missed quotes are loaded again. A broken quote link (the trades
// of the outage never reached them) and a change of trading day that found
// the program without quotes (a computer asleep) leave holes in the series a
// centre holds; after either, every held series, every tick list and the
// day's quotes kept for them are asked for as a fresh centre would ask, and
// what comes back takes the place of what they held.
#include "marketdata/Tickvault.h"

#include <algorithm>

#include "common/ContractKey.h"
#include "include/DC_Period.h"
#include "marketdata/BarSeries.h"
#include "marketdata/ContractStoreMap.h"
#include "marketdata/HisDataCenter.h"
#include "marketdata/HisDataTask.h"
#include "marketdata/TradingSessions.h"
#include "platform/base/Clock.h"

namespace {

// The series of a store that hold history of their own base period: the
// dependent series (five minutes, weeks, ...) follow their base.
std::vector<CBarSeries*> HistoryBases(CContractStore& store)
{
    std::vector<CBarSeries*> bases;
    for (IStoreSeries* entry : store.SeriesInKeyOrder()) {
        auto* series = static_cast<CBarSeries*>(entry);
        if (series->IsOwnBase() && !series->IsTickBased() && series->KeyTag() == 1 && series->BarCount() > 0)
            bases.push_back(series);
    }
    return bases;
}

}  // namespace

void CTickvault::RefillStore(CContractStore& store, bool dayLost)
{
    const DC_Contract contract = store.Contract();
    CHisDataCenter* data = CHisDataCenter::Instance();
    CHisDataTask* task = CHisDataTask::Instance();
    const std::vector<CBarSeries*> bases = HistoryBases(store);
    const bool ticks = store.TicksLoaded.load();
    if (bases.empty() && !ticks && !data->KeepsDayQuotes(contract))
        return;
    if (dayLost) {
        std::lock_guard<std::mutex> guard(m_heldDaysLock);
        for (CBarSeries* base : bases)
            m_dayLacking.emplace(store.Key(), base->BaseType(), base->BaseCount());
    }
    // The day's quotes kept so far miss the same trades: asked for anew, they
    // serve the reloads below and every chart opened later.
    data->RequestDayQuotes(contract);
    if (ticks)
        task->QueueTicks(contract, true);
    // Quotes keep coming while the reloads are on the way: every series keeps
    // them until its reload's answer, which they are applied over again.
    for (IStoreSeries* entry : store.SeriesInKeyOrder()) {
        auto* series = static_cast<CBarSeries*>(entry);
        for (CBarSeries* base : bases) {
            if (series->KeyTag() == 1 && series->BaseType() == base->BaseType() &&
                series->BaseCount() == base->BaseCount())
                series->BeginRefill();
        }
    }
    for (CBarSeries* base : bases)
        task->QueueRefill(contract, base->BaseType(), base->BaseCount(), base->RefillCount());
}

void CTickvault::RefillHeldSeries()
{
    if (m_stopping || !m_storeMap || !CHisDataTask::Instance()->IsLive())
        return;
    const std::int64_t now = GetServerTime(true);
    for (CContractStore* store : m_storeMap->StoresInKeyOrder()) {
        RefillStore(*store, true);
        if (const DC_Breed* breed = store->Contract().Breed) {
            std::lock_guard<std::mutex> guard(m_heldDaysLock);
            m_heldDays[store->Key()] = TradingDayOf(*breed, now);
        }
    }
}

void CTickvault::NoteHeldDay(CContractStore& store)
{
    const DC_Breed* breed = store.Contract().Breed;
    if (!breed || !CHisDataTask::Instance()->IsLive())
        return;
    const int day = TradingDayOf(*breed, GetServerTime(true));
    std::lock_guard<std::mutex> guard(m_heldDaysLock);
    m_heldDays.try_emplace(store.Key(), day);
}

// A change of trading day while the link is down is left to the
// reconnection, which loads everything again anyway.
void CTickvault::CheckTradingDays()
{
    if (m_stopping || !m_storeMap || !CHisDataTask::Instance()->IsLive())
        return;
    const std::int64_t now = GetServerTime(true);
    const bool connected = IsConnected();
    for (CContractStore* store : m_storeMap->StoresInKeyOrder()) {
        const DC_Breed* breed = store->Contract().Breed;
        if (!breed)
            continue;
        const int day = TradingDayOf(*breed, now);
        int before = 0;
        {
            std::lock_guard<std::mutex> guard(m_heldDaysLock);
            int& held = m_heldDays[store->Key()];
            before = held;
            held = day;
        }
        if (connected && before != 0 && day > before)
            RefillStore(*store, true);
    }
}

void CTickvault::ReportDayMissing(const std::string& key, int baseType, int baseCount, int keyTag)
{
    if (m_stopping || !m_storeMap)
        return;
    CContractStore* store = m_storeMap->Find(key);
    if (!store)
        return;
    if (keyTag == 1) {
        std::lock_guard<std::mutex> guard(m_heldDaysLock);
        m_dayLacking.emplace(key, baseType, baseCount);
    }
    CScopeLock lock(store->DataLock());
    for (IStoreSeries* entry : store->SeriesInKeyOrder()) {
        auto* series = static_cast<CBarSeries*>(entry);
        if (series->KeyTag() != keyTag || series->BaseType() != baseType || series->BaseCount() != baseCount)
            continue;
        store->AddQuoteListenersTo(*series);
        series->NotifyListeners(DC_BARS_DAY_MISSING);
    }
}

bool CTickvault::LacksDay(const std::string& key, int baseType, int baseCount)
{
    std::lock_guard<std::mutex> guard(m_heldDaysLock);
    return m_dayLacking.count({key, baseType, baseCount}) > 0;
}

void CTickvault::RetryOnHousekeeping(const DC_Contract& contract)
{
    DC_Contract copy = contract;
    const std::string key = GetContractKey(copy);
    if (key.empty())
        return;
    std::lock_guard<std::mutex> guard(m_heldDaysLock);
    DayRetry& retry = m_dayRetries[key];
    if (retry.Waiting)
        return;  // another reload of the store failed too: one retry asks for all
    // The first retry comes on the next pass; failures in a row double the pause.
    DWORD pause = 0;
    if (retry.Failures > 0)
        pause = std::min(kMaxRetryPauseMs, kFirstRetryPauseMs << std::min(retry.Failures - 1, 5));
    ++retry.Failures;
    retry.Due = GetTickCount() + pause;
    retry.Waiting = true;
}

// The retries wait for live quotes and a link: a replay, or the outage's own
// reload after the reconnection, asks for everything anyway.
void CTickvault::RetryMissingDays()
{
    if (m_stopping || !m_storeMap || !CHisDataTask::Instance()->IsLive() || !IsConnected())
        return;
    std::vector<std::string> due;
    {
        std::lock_guard<std::mutex> guard(m_heldDaysLock);
        const DWORD now = GetTickCount();
        for (auto& [key, retry] : m_dayRetries) {
            if (retry.Waiting && static_cast<int>(now - retry.Due) >= 0) {
                retry.Waiting = false;
                due.push_back(key);
            }
        }
    }
    for (const std::string& key : due) {
        if (CContractStore* store = m_storeMap->Find(key))
            RefillStore(*store, false);
    }
}

void CTickvault::RefillHistory(const DC_HistoryResult& result)
{
    if (m_stopping || !m_storeMap)
        return;
    CContractStore* store = m_storeMap->Find(result.Key);
    if (!store)
        return;
    const int count = static_cast<int>(result.Bars.size());
    // A series whose own bars hold the day whole (a day bar taken from the
    // snapshot) is told nothing when its reload, asked with another's, fails.
    const bool lacking = result.Error && LacksDay(result.Key, result.BaseType, result.BaseCount);
    // Under the store's data lock no quote is applied in between: the quotes
    // kept since the reload was asked for are all there is after its answer.
    CScopeLock lock(store->DataLock());
    for (IStoreSeries* entry : store->SeriesInKeyOrder()) {
        auto* series = static_cast<CBarSeries*>(entry);
        if (result.Error) {
            if (series->KeyTag() == result.KeyTag && series->BaseType() == result.BaseType &&
                series->BaseCount() == result.BaseCount) {
                // It keeps what it held; its charts learn that the day is
                // missing from it until a reload on a later pass brings it,
                // or that the service refused the reload.
                series->CancelRefill();
                if (!lacking)
                    continue;
                store->AddQuoteListenersTo(*series);
                series->NotifyListeners(result.Refused ? DC_BARS_REFUSED : DC_BARS_DAY_MISSING);
            }
            continue;
        }
        if (!series->ReplaceHistory(result.BaseType, result.BaseCount, result.KeyTag, result.Bars.data(), count,
                                    true, &result.Covered))
            continue;
        {
            // The day came: the pauses start afresh. A retry still waiting
            // (the tick list's reload failed meanwhile) still comes.
            std::lock_guard<std::mutex> guard(m_heldDaysLock);
            m_dayLacking.erase({result.Key, result.BaseType, result.BaseCount});
            auto retry = m_dayRetries.find(result.Key);
            if (retry != m_dayRetries.end() && !retry->second.Waiting)
                m_dayRetries.erase(retry);
            else if (retry != m_dayRetries.end())
                retry->second.Failures = 0;
        }
        // Open charts of the series read it whole again.
        store->AddQuoteListenersTo(*series);
        series->NotifyListeners(0);
    }
}
