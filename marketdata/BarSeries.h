// One bar series of a contract store: the bars of one period (and key tag),
// filled from history in the series' base period and extended by live quotes.
#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "include/DC_Period.h"
#include "include/ITickvault.h"
#include "marketdata/ContractStore.h"
#include "marketdata/SessionMinuteGrid.h"
#include "platform/base/Sync.h"

// What a series needs from the contract store that owns it.
class IBarSeriesOwner {
public:
    virtual ~IBarSeriesOwner() = default;
    // The store's contract (with its breed).
    virtual const DC_Contract& SeriesContract() const = 0;
    // Queues a bar-history request with the history task; beforeDate 0 asks
    // for the newest bars.
    virtual void QueueBarHistory(const DC_Contract& contract, int baseType, int baseCount, int count, int beforeDate,
                                 bool beforeDateIsZero) = 0;
    // Queues a tick-history request for the contract's current trading day.
    virtual void QueueTickHistory(const DC_Contract& contract) = 0;
};

class CBarSeries : public IStoreSeries {
public:
    // A history request older than this is taken as lost, so that a later
    // request asks again.
    static constexpr std::uint32_t kHistoryExpiryMs = 15000;

    CBarSeries(IBarSeriesOwner* store, int periodType, int periodCount, int keyTag);
    // The series owns its link to the store.
    CBarSeries(std::unique_ptr<IBarSeriesOwner> store, int periodType, int periodCount, int keyTag);
    CBarSeries(const CBarSeries&) = delete;
    CBarSeries& operator=(const CBarSeries&) = delete;

    // The base period a series of this (normalised) period takes history in.
    static void BasePeriodOf(int periodType, int& baseType, int& baseCount);
    // "type_count_keytag", the key under which a store keeps its series.
    static std::string MakeKey(int periodType, int periodCount, int keyTag);

    std::string Key() const;
    int PeriodType() const { return m_periodType; }
    int PeriodCount() const { return m_periodCount; }
    int KeyTag() const { return m_keyTag; }
    int BaseType() const { return m_baseType; }
    int BaseCount() const { return m_baseCount; }
    bool IsOwnBase() const { return m_baseType == m_periodType && m_baseCount == m_periodCount; }

    // The store's series of the base period (this series when it is its own base).
    void SetBaseSeries(CBarSeries* base);
    CBarSeries* BaseSeries() { return m_base; }

    int CopyNewest(DC_BarRequest* io, int wanted);
    int CopySince(std::int64_t since, DC_BarRequest* io);
    int Refresh(DC_BarRequest* io);
    void RequestMoreHistory(int wanted);

    // Takes history delivered in the base period; false when it is not for this series.
    bool MergeHistory(int baseType, int baseCount, int keyTag, const DC_KData* bars, int count);
    // Takes the bars an existing base series already holds.
    void MergeFrom(CBarSeries& base);
    // Takes history in the base period that was loaded again after the
    // series missed quotes (a broken link, a change of trading day): its span
    // replaces what the series held there, so the series ends as a fresh load
    // of it would. keepOlder keeps held bars before the history's first
    // (older history the chart scrolled back to); newer held bars stay.
    // False when it is not for this series.
    // covered, when given, is the last of the day's quotes the reload was built
    // from: the live quotes the series took since BeginRefill that came after
    // it are applied again over the reloaded bars, which take the place of the
    // newer bars held too.
    bool ReplaceHistory(int baseType, int baseCount, int keyTag, const DC_KData* bars, int count, bool keepOlder,
                        const DC_Quote* covered = nullptr);
    // A reload was asked for: until its answer (or CancelRefill) the series
    // keeps the live quotes it takes, so that the answer loses none of them.
    void BeginRefill();
    void CancelRefill();
    // How many base bars a reload asks for: what the series' first request
    // for the newest bars asked for, so that the reload reads the same files.
    int RefillCount();
    // A history request for this series' base failed: nothing is pending any more.
    bool OnHistoryFailed(int baseType, int baseCount, int keyTag);
    // Whether the series' charts were told that its day is missing and no
    // reload has brought the day since.
    bool DayMissing();

    void AddListener(IDataCenterNotify* listener) override;
    void RemoveListener(IDataCenterNotify* listener) override;
    void NotifyListeners(int flag) override;

    // A live quote inside a session; t is its (possibly snapped) time.
    void OnQuote(const DC_Quote& quote, std::int64_t t) override;
    void TrimFromDay(int tradingDay) override;
    void ContinueFrom(const DC_Quote& covered) override;
    void ResumeAfterGap(const DC_Quote& before) override;
    void CountFrom(std::int64_t minute) override;
    void KeepForReload(const DC_Quote& quote, std::int64_t time) override;

    bool IsTickBased() const override { return m_baseType == PERIOD_TICK; }
    void MergeTickHistory(const std::vector<DC_KData>& bars) override;
    void MarkComplete() override { SetComplete(); }
    void OnTickHistoryFailed() override;

    void SetComplete();
    bool IsComplete();
    bool IsHistoryPending();
    int BarCount();
    std::vector<DC_KData> Bars();

    std::int64_t BarStartTime(std::int64_t t, int tradingDay);
    int PeriodDate(int tradingDay);

private:
    bool PendingLocked() const;
    void CopyTail(DC_BarRequest* io, std::size_t count);
    std::vector<DC_KData> Convert(const DC_KData* bars, int count);
    void UpdateLast(DC_KData& bar, const DC_Quote& q, int volumeDelta, int turnoverDelta);
    int HistoryBeforeDate() const;

    mutable CCriticalSection m_lock;
    std::int64_t m_lastQuoteTime = 0;
    int m_baseType = 0;
    int m_baseCount = 0;
    bool m_complete = false;
    CBarSeries* m_base = this;
    CSessionMinuteGrid m_grid;
    std::set<IDataCenterNotify*> m_listeners;
    bool m_historyPending = false;
    int m_historyCount = 0;
    std::uint32_t m_pendingSince = 0;
    std::vector<DC_KData> m_bars;
    int m_periodType = 0;
    int m_periodCount = 0;
    int m_keyTag = 0;
    IBarSeriesOwner* m_store = nullptr;
    std::unique_ptr<IBarSeriesOwner> m_ownedStore;
    double m_prevVolume = 0;
    double m_prevTurnover = 0;
    int m_lastQuoteDay = 0;
    // The minute before which the history holds every trade (CountFrom); 0 when none.
    std::int64_t m_countFrom = 0;
    // Its listeners were told that the day is missing; cleared when a reload brings it.
    bool m_dayMissing = false;
    // The live quotes taken while reloads are on the way, with their bar times.
    static constexpr std::size_t kMaxLateQuotes = 50000;
    int m_refillsPending = 0;
    bool m_lateOverflow = false;
    struct LateQuote {
        DC_Quote Quote;
        std::int64_t Time;
        bool TurnoverKnown;
    };
    std::vector<LateQuote> m_lateQuotes;
    void KeepLateLocked(const DC_Quote& quote, std::int64_t time, bool turnoverKnown);
    void ApplyQuoteLocked(const DC_Quote& quote, std::int64_t t);
    void ContinueFromLocked(const DC_Quote& covered);
    void EndRefillLocked();
};

// Groups one-minute bars into N-minute bars, in time order: on clock multiples
// up to 15 minutes, on the trading minutes of the breed's day beyond (as the
// live bars of a series; without a breed, clock multiples).
void GroupMinuteBars(std::vector<DC_KData>& out, const DC_KData* bars, int count, int n,
                     const DC_Breed* breed = nullptr);
