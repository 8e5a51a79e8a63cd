// The centre's bar requests: each finds or creates the contract's store and
// the series of the normalised period, and the history task's results are
// merged into every series of the contract that takes them.
#include "marketdata/Tickvault.h"

#include "include/DC_Period.h"
#include "marketdata/BarSeries.h"
#include "marketdata/ContractStoreMap.h"
#include "marketdata/StoreSeriesLink.h"

CBarSeries* CTickvault::FindOrCreateSeries(CContractStore& store, int periodType, int periodCount, int keyTag)
{
    auto make = [&store, keyTag](int type, int count) {
        return [&store, type, count, keyTag] { return MakeStoreSeries(store, type, count, keyTag); };
    };
    // The whole step holds the store's data lock, so two requests for one new
    // period build one series and one base.
    CScopeLock lock(store.DataLock());
    auto* series = static_cast<CBarSeries*>(store.FindOrAddSeries(
        CBarSeries::MakeKey(periodType, periodCount, keyTag), make(periodType, periodCount)));
    if (!series || series->IsOwnBase() || series->BaseSeries() != series)
        return series;
    const int baseType = series->BaseType();
    const int baseCount = series->BaseCount();
    auto* base = static_cast<CBarSeries*>(
        store.FindOrAddSeries(CBarSeries::MakeKey(baseType, baseCount, keyTag), make(baseType, baseCount)));
    if (base) {
        series->SetBaseSeries(base);
        series->MergeFrom(*base);
    }
    return series;
}

int CTickvault::PrepareBarRequest(IDataCenterNotify* listener, const DC_Contract* contract, int& periodType,
                                  int& periodCount, DC_BarRequest* io, CContractStore*& store)
{
    if (!contract || !contract->Breed || m_stopping || !io || periodType < 0 || periodType > DC_MAX_PERIOD_TYPE)
        return DC_FAILED;
    NormalizePeriod(periodType, periodCount);
    if (listener)
        AddListener(listener);
    io->Contract = *contract;
    store = FindStore(*contract);
    if (!store)
        return DC_FAILED;
    // Live bars need the contract's quotes.
    DC_ContractQuote scratch;
    SubscribeQuote(listener, contract, &scratch, 1);
    return DC_OK;
}

int CTickvault::RequestBars(IDataCenterNotify* listener, const DC_Contract* contract, int periodType, int periodCount,
                            DC_BarRequest* io, int wanted)
{
    CContractStore* store = nullptr;
    if (PrepareBarRequest(listener, contract, periodType, periodCount, io, store) != DC_OK)
        return DC_FAILED;
    CBarSeries* series = FindOrCreateSeries(*store, periodType, periodCount, contract->KeyTag);
    if (!series)
        return DC_FAILED;
    NoteHeldDay(*store);
    if (listener)
        series->AddListener(listener);
    const int answer = series->CopyNewest(io, wanted);
    // A chart opened while the day is missing from the series hears it as
    // the charts open before it did (with the bars it was given, so that a
    // chart that asks again on an empty answer is not asked to again).
    if (answer == DC_OK && listener && io->Count > 0 && series->DayMissing()) {
        CScopeLock lock(store->DataLock());
        series->NotifyListeners(DC_BARS_DAY_MISSING);
    }
    return answer;
}

int CTickvault::RequestBarsSince(IDataCenterNotify* listener, const DC_Contract* contract, int periodType,
                                 int periodCount, int since, DC_BarRequest* io)
{
    if (periodType == PERIOD_TICK || periodType == PERIOD_SECOND)
        return DC_FAILED;
    CContractStore* store = nullptr;
    if (PrepareBarRequest(listener, contract, periodType, periodCount, io, store) != DC_OK)
        return DC_FAILED;
    const bool existed =
        store->FindSeries(CBarSeries::MakeKey(periodType, periodCount, contract->KeyTag)) != nullptr;
    CBarSeries* series = FindOrCreateSeries(*store, periodType, periodCount, contract->KeyTag);
    if (!series)
        return DC_FAILED;
    // A new series waits for whoever asked, even without a listener: the
    // empty entry is skipped when the bars are announced.
    if (listener || !existed)
        series->AddListener(listener);
    return series->CopySince(since, io);
}

int CTickvault::RefreshBars(const DC_Contract* contract, int periodType, int periodCount, DC_BarRequest* io)
{
    if (!contract || !contract->Breed || !io || m_stopping)
        return DC_FAILED;
    NormalizePeriod(periodType, periodCount);
    CContractStore* store = FindStore(*contract);
    if (!store)
        return DC_FAILED;
    auto* series = static_cast<CBarSeries*>(store->FindSeries(CBarSeries::MakeKey(periodType, periodCount,
                                                                                  contract->KeyTag)));
    return series ? series->Refresh(io) : DC_FAILED;
}

void CTickvault::DeliverHistory(const DC_HistoryResult& result)
{
    if (m_stopping || !m_storeMap)
        return;
    CContractStore* store = m_storeMap->Find(result.Key);
    if (!store)
        return;
    const int count = static_cast<int>(result.Bars.size());
    // In a replay the quotes released meanwhile are fed in the same step as
    // the history, before any later quote: the store's data lock holds them back.
    CScopeLock lock(store->DataLock());
    for (IStoreSeries* entry : store->SeriesInKeyOrder()) {
        auto* series = static_cast<CBarSeries*>(entry);
        if (result.Error) {
            // Nothing stays pending, so the next request asks again, and whoever
            // waits hears of the failure instead of waiting for ever.
            if (series->OnHistoryFailed(result.BaseType, result.BaseCount, result.KeyTag))
                series->NotifyListeners(result.Refused ? DC_BARS_REFUSED : DC_BARS_FAILED);
            continue;
        }
        const bool fresh = series->BarCount() == 0;
        // Older bars for a series that holds none answer a series that a
        // reset (a replay's start or stop) has replaced: they are not its.
        // Whoever waits on it still hears that this answer ended its wait,
        // and asks again for the newest bars.
        if (fresh && !result.Newest) {
            if (series->OnHistoryFailed(result.BaseType, result.BaseCount, result.KeyTag))
                series->NotifyListeners(DC_BARS_FAILED);
            continue;
        }
        if (!series->MergeHistory(result.BaseType, result.BaseCount, result.KeyTag, result.Bars.data(), count))
            continue;
        if (result.DayToFollow)
            series->BeginRefill();
        // The quotes that reached the series before it had bars are fed to it
        // now: in a replay from the minute its history ends before, live
        // after the last of the day's quotes its bars were built from.
        // With the day's quotes to follow, the rows so far wait for the reload
        // that brings them.
        if (fresh && series->BarCount() > 0) {
            if (result.ReplayFrom > 0)
                store->FeedRowsLocked(*series, result.ReplayFrom);
            else if (result.DayToFollow)
                store->KeepRowsForReloadLocked(*series);
            else
                store->FeedRowsAfterLocked(*series, result.Covered);
        }
        if (result.NoMore || result.BaseType == PERIOD_DAY)
            series->SetComplete();
        series->NotifyListeners(0);
    }
}
