#include "marketdata/BarSeries.h"

#include <algorithm>
#include <cstdio>
#include <map>

#include "include/DC_Period.h"
#include "marketdata/LocalTime.h"
#include "marketdata/TradingSessions.h"
#include "platform/base/Clock.h"

namespace lt = localtime64;

namespace {

// Folds one more base bar into a bucket: open and trading day stay with the
// first bar, close, open interest and turnover come from the last.
void Fold(DC_KData& bucket, const DC_KData& bar)
{
    bucket.High = std::max(bucket.High, bar.High);
    bucket.Low = std::min(bucket.Low, bar.Low);
    bucket.Close = bar.Close;
    bucket.OpenInterest = bar.OpenInterest;
    bucket.Turnover = bar.Turnover;
    bucket.Volume += bar.Volume;
}

void AddToBucket(std::map<std::int64_t, DC_KData>& buckets, std::int64_t time, int day, const DC_KData& bar)
{
    auto [it, fresh] = buckets.try_emplace(time, bar);
    if (fresh) {
        it->second.Time = time;
        it->second.TradingDay = day;
    } else {
        Fold(it->second, bar);
    }
}

std::vector<DC_KData> Flatten(const std::map<std::int64_t, DC_KData>& buckets)
{
    std::vector<DC_KData> out;
    out.reserve(buckets.size());
    for (const auto& entry : buckets)
        out.push_back(entry.second);
    return out;
}

int MonthGroupStart(int month, int n)
{
    return n * ((month - 1) / n) + 1;
}

}  // namespace

CBarSeries::CBarSeries(IBarSeriesOwner* store, int periodType, int periodCount, int keyTag)
    : m_periodType(periodType), m_periodCount(periodCount), m_keyTag(keyTag), m_store(store)
{
    BasePeriodOf(periodType, m_baseType, m_baseCount);
}

CBarSeries::CBarSeries(std::unique_ptr<IBarSeriesOwner> store, int periodType, int periodCount, int keyTag)
    : CBarSeries(store.get(), periodType, periodCount, keyTag)
{
    m_ownedStore = std::move(store);
}

void CBarSeries::BasePeriodOf(int periodType, int& baseType, int& baseCount)
{
    baseCount = 1;
    if (periodType == PERIOD_TICK || periodType == PERIOD_SECOND)
        baseType = PERIOD_TICK;
    else if (periodType == PERIOD_MINUTE || periodType == PERIOD_INTRADAY)
        baseType = PERIOD_MINUTE;
    else
        baseType = PERIOD_DAY;
}

std::string CBarSeries::MakeKey(int periodType, int periodCount, int keyTag)
{
    char key[48];
    std::snprintf(key, sizeof(key), "%d_%d_%d", periodType, periodCount, keyTag);
    return key;
}

std::string CBarSeries::Key() const
{
    return MakeKey(m_periodType, m_periodCount, m_keyTag);
}

void CBarSeries::SetBaseSeries(CBarSeries* base)
{
    CScopeLock guard(m_lock);
    m_base = base ? base : this;
}

bool CBarSeries::PendingLocked() const
{
    if (!m_historyPending)
        return false;
    return GetTickCount() - m_pendingSince < kHistoryExpiryMs;
}

bool CBarSeries::IsHistoryPending()
{
    CScopeLock guard(m_lock);
    return PendingLocked();
}

void CBarSeries::SetComplete()
{
    CScopeLock guard(m_lock);
    m_complete = true;
}

bool CBarSeries::IsComplete()
{
    CScopeLock guard(m_lock);
    return m_complete;
}

int CBarSeries::BarCount()
{
    CScopeLock guard(m_lock);
    return static_cast<int>(m_bars.size());
}

std::vector<DC_KData> CBarSeries::Bars()
{
    CScopeLock guard(m_lock);
    return m_bars;
}

void CBarSeries::CopyTail(DC_BarRequest* io, std::size_t count)
{
    count = std::min(count, m_bars.size());
    io->Bars.assign(m_bars.end() - static_cast<std::ptrdiff_t>(count), m_bars.end());
    io->Count = static_cast<int>(count);
}

int CBarSeries::CopyNewest(DC_BarRequest* io, int wanted)
{
    CScopeLock guard(m_lock);
    if (wanted < 0)
        wanted = 0;
    if (static_cast<int>(m_bars.size()) < wanted) {
        // Base fields are read under the base's own lock; nothing takes a
        // dependent series' lock while holding its base's, so this order is safe.
        CBarSeries* base = m_base;
        bool baseComplete = base == this ? m_complete : base->IsComplete();
        if (!baseComplete) {
            bool basePending = base == this ? PendingLocked() : base->IsHistoryPending();
            if (basePending)
                return DC_ACCEPTED;
            int n = m_periodType == PERIOD_MINUTE ? wanted * m_periodCount : wanted;
            int baseBars = base == this ? static_cast<int>(m_bars.size()) : base->BarCount();
            if (baseBars <= n) {
                base->RequestMoreHistory(n);
                if (n >= 2) {
                    m_historyPending = true;
                    m_pendingSince = GetTickCount();
                    return DC_ACCEPTED;
                }
            }
        }
    }
    CopyTail(io, static_cast<std::size_t>(wanted));
    return DC_OK;
}

int CBarSeries::CopySince(std::int64_t since, DC_BarRequest* io)
{
    CScopeLock guard(m_lock);
    if (m_bars.empty())
        return DC_ACCEPTED;
    if (m_bars.front().Time <= since) {
        auto first = std::lower_bound(m_bars.begin(), m_bars.end(), since,
                                      [](const DC_KData& bar, std::int64_t t) { return bar.Time < t; });
        io->Bars.assign(first, m_bars.end());
        io->Count = static_cast<int>(io->Bars.size());
        return DC_OK;
    }
    return CopyNewest(io, static_cast<int>(m_bars.size()));
}

int CBarSeries::Refresh(DC_BarRequest* io)
{
    CScopeLock guard(m_lock);
    if (m_bars.empty() || io->Bars.empty())
        return DC_FAILED;
    const std::int64_t lastTime = io->Bars.back().Time;
    for (std::size_t i = m_bars.size(); i-- > 0;) {
        if (m_bars[i].Time != lastTime)
            continue;
        io->Bars.back() = m_bars[i];
        io->Bars.insert(io->Bars.end(), m_bars.begin() + static_cast<std::ptrdiff_t>(i) + 1, m_bars.end());
        io->Count = static_cast<int>(io->Bars.size());
        return DC_OK;
    }
    return DC_FAILED;
}

int CBarSeries::HistoryBeforeDate() const
{
    if (m_bars.empty())
        return 0;
    // History files are kept by trading day: a night session's first bar lies
    // in the calendar month before its file's month, so the clock time would
    // skip that month.
    const DC_KData& first = m_bars.front();
    int year, month;
    if (first.TradingDay > 19000101) {
        year = first.TradingDay / 10000;
        month = first.TradingDay / 100 % 100 - 1;
    } else {
        lt::Fields f = lt::Split(first.Time);
        year = f.year;
        month = f.month - 1;
    }
    if (month == 0) {
        month = 12;
        --year;
    }
    return year * 10000 + month * 100 + 10;
}

void CBarSeries::RequestMoreHistory(int wanted)
{
    CScopeLock guard(m_lock);
    int n = wanted - static_cast<int>(m_bars.size()) + 300;
    if (n <= 0 || !m_store)
        return;
    m_historyPending = true;
    m_pendingSince = GetTickCount();
    const DC_Contract& contract = m_store->SeriesContract();
    if (m_baseType == PERIOD_TICK) {
        m_store->QueueTickHistory(contract);
        return;
    }
    int before = HistoryBeforeDate();
    if (before == 0)
        m_historyCount = n;
    m_store->QueueBarHistory(contract, m_baseType, m_baseCount, n, before, before == 0);
}

std::vector<DC_KData> CBarSeries::Convert(const DC_KData* bars, int count)
{
    std::map<std::int64_t, DC_KData> buckets;
    for (int i = 0; i < count; ++i) {
        const DC_KData& bar = bars[i];
        switch (m_periodType) {
        case PERIOD_SECOND:
        case PERIOD_MINUTE:
            AddToBucket(buckets, BarStartTime(bar.Time, bar.TradingDay), bar.TradingDay, bar);
            break;
        case PERIOD_DAY:
        case PERIOD_WEEK:
        case PERIOD_MONTH:
        case PERIOD_YEAR: {
            std::int64_t start = BarStartTime(bar.Time, bar.TradingDay);
            AddToBucket(buckets, start, lt::Yyyymmdd(start), bar);
            break;
        }
        default:
            break;
        }
    }
    return Flatten(buckets);
}

bool CBarSeries::MergeHistory(int baseType, int baseCount, int keyTag, const DC_KData* bars, int count)
{
    CScopeLock guard(m_lock);
    if (baseType != m_baseType || baseCount != m_baseCount || keyTag != m_keyTag)
        return false;
    m_historyPending = false;
    if (!bars || count < 0)
        count = 0;
    if (!m_bars.empty()) {
        const std::int64_t last = m_bars.back().Time;
        while (count > 0 && bars[count - 1].Time > last)
            --count;
    }
    if (count == 0)
        return true;
    std::vector<DC_KData> merged = IsOwnBase() ? std::vector<DC_KData>(bars, bars + count) : Convert(bars, count);
    merged.insert(merged.end(), m_bars.begin(), m_bars.end());
    m_bars.swap(merged);
    return true;
}

void CBarSeries::BeginRefill()
{
    CScopeLock guard(m_lock);
    ++m_refillsPending;
}

void CBarSeries::CancelRefill()
{
    CScopeLock guard(m_lock);
    EndRefillLocked();
}

void CBarSeries::EndRefillLocked()
{
    if (m_refillsPending > 0 && --m_refillsPending > 0)
        return;
    m_refillsPending = 0;
    m_lateOverflow = false;
    decltype(m_lateQuotes)().swap(m_lateQuotes);
}

bool CBarSeries::ReplaceHistory(int baseType, int baseCount, int keyTag, const DC_KData* bars, int count,
                                bool keepOlder, const DC_Quote* covered)
{
    CScopeLock guard(m_lock);
    if (baseType != m_baseType || baseCount != m_baseCount || keyTag != m_keyTag)
        return false;
    m_historyPending = false;
    // The live quotes of the reload's time that came after what it covers.
    std::vector<LateQuote> late;
    const bool replayLate = covered && m_refillsPending > 0 && !m_lateOverflow;
    if (replayLate) {
        for (const LateQuote& entry : m_lateQuotes) {
            const DC_Quote& q = entry.Quote;
            if (q.TradingDay > covered->TradingDay ||
                (q.TradingDay == covered->TradingDay && q.Volume > covered->Volume))
                late.push_back(entry);
        }
    }
    if (covered)
        EndRefillLocked();
    if (!bars || count <= 0)
        return true;  // nothing to go by: what the series holds stays
    if (covered)
        m_dayMissing = false;
    std::vector<DC_KData> loaded = IsOwnBase() ? std::vector<DC_KData>(bars, bars + count) : Convert(bars, count);
    if (loaded.empty())
        return true;
    const std::int64_t first = loaded.front().Time;
    const std::int64_t last = loaded.back().Time;
    std::vector<DC_KData> merged;
    merged.reserve(m_bars.size() + loaded.size());
    if (keepOlder) {
        for (const DC_KData& bar : m_bars) {
            if (bar.Time >= first)
                break;
            merged.push_back(bar);
        }
    }
    merged.insert(merged.end(), loaded.begin(), loaded.end());
    if (replayLate) {
        // The held bars after the reload's were built by the late quotes alone:
        // those quotes build them again, after the reload's last quote.
        m_bars.swap(merged);
        ContinueFromLocked(*covered);
        for (LateQuote& entry : late) {
            // A kept row adds no turnover: the next quote with its own brings it.
            if (!entry.TurnoverKnown)
                entry.Quote.Turnover = m_prevTurnover;
            ApplyQuoteLocked(entry.Quote, entry.Time);
        }
        return true;
    }
    for (const DC_KData& bar : m_bars) {
        if (bar.Time > last)
            merged.push_back(bar);
    }
    m_bars.swap(merged);
    return true;
}

void CBarSeries::ContinueFrom(const DC_Quote& covered)
{
    CScopeLock guard(m_lock);
    if (!m_bars.empty() && covered.UpdateTime >= DC_MIN_QUOTE_TIME)
        ContinueFromLocked(covered);
}

// Never lowers the running volume of the day: a quote after a gap that the
// bars already count (a reload of the day landed before it) would otherwise
// have its own lots, or the whole gap's, counted again.
void CBarSeries::ResumeAfterGap(const DC_Quote& before)
{
    CScopeLock guard(m_lock);
    if (m_bars.empty() || before.UpdateTime < DC_MIN_QUOTE_TIME)
        return;
    if (before.TradingDay < m_lastQuoteDay)
        return;
    if (before.TradingDay == m_lastQuoteDay && before.Volume <= m_prevVolume)
        return;
    ContinueFromLocked(before);
}

void CBarSeries::ContinueFromLocked(const DC_Quote& covered)
{
    m_lastQuoteDay = covered.TradingDay;
    m_prevVolume = covered.Volume;
    m_prevTurnover = covered.Turnover;
    m_lastQuoteTime = covered.UpdateTime;
}

void CBarSeries::CountFrom(std::int64_t minute)
{
    CScopeLock guard(m_lock);
    m_countFrom = minute;
}

int CBarSeries::RefillCount()
{
    CScopeLock guard(m_lock);
    return m_historyCount > 0 ? m_historyCount : static_cast<int>(m_bars.size());
}

void CBarSeries::MergeFrom(CBarSeries& base)
{
    if (&base == this)
        return;
    std::vector<DC_KData> bars;
    int day, refills;
    std::int64_t time, countFrom;
    double volume, turnover;
    bool lateOverflow, dayMissing;
    std::vector<LateQuote> late;
    {
        CScopeLock guard(base.m_lock);
        bars = base.m_bars;
        countFrom = base.m_countFrom;
        day = base.m_lastQuoteDay;
        time = base.m_lastQuoteTime;
        volume = base.m_prevVolume;
        turnover = base.m_prevTurnover;
        refills = base.m_refillsPending;
        lateOverflow = base.m_lateOverflow;
        late = base.m_lateQuotes;
        dayMissing = base.m_dayMissing;
    }
    if (bars.empty())
        return;
    MergeHistory(base.PeriodType(), base.PeriodCount(), base.KeyTag(), bars.data(), static_cast<int>(bars.size()));
    // The base's bars hold every trade up to the last quote it took: this
    // series counts on from there, as the base does.
    CScopeLock guard(m_lock);
    m_countFrom = std::max(m_countFrom, countFrom);
    if (day > 0 && !m_bars.empty()) {
        m_lastQuoteDay = day;
        m_lastQuoteTime = time;
        m_prevVolume = volume;
        m_prevTurnover = turnover;
    }
    // A reload of the base on its way answers this series too: it keeps the
    // quotes the base kept for it, so that the answer rebuilds both alike,
    // and lacks the day as long as the base does.
    if (refills > 0 && m_refillsPending == 0 && !m_bars.empty()) {
        m_refillsPending = refills;
        m_lateOverflow = lateOverflow;
        m_lateQuotes = std::move(late);
    }
    m_dayMissing = m_dayMissing || dayMissing;
}

bool CBarSeries::DayMissing()
{
    CScopeLock guard(m_lock);
    return m_dayMissing;
}

bool CBarSeries::OnHistoryFailed(int baseType, int baseCount, int keyTag)
{
    CScopeLock guard(m_lock);
    if (baseType != m_baseType || baseCount != m_baseCount || keyTag != m_keyTag)
        return false;
    m_historyPending = false;
    return true;
}

void CBarSeries::OnTickHistoryFailed()
{
    CScopeLock guard(m_lock);
    if (!IsTickBased())
        return;
    m_historyPending = false;
    NotifyListeners(DC_BARS_FAILED);
}

void CBarSeries::AddListener(IDataCenterNotify* listener)
{
    CScopeLock guard(m_lock);
    m_listeners.insert(listener);
}

void CBarSeries::RemoveListener(IDataCenterNotify* listener)
{
    CScopeLock guard(m_lock);
    m_listeners.erase(listener);
}

void CBarSeries::NotifyListeners(int flag)
{
    CScopeLock guard(m_lock);
    if (flag == DC_BARS_DAY_MISSING)
        m_dayMissing = true;
    DC_BarsNotice notice;
    if (m_store)
        notice.Contract = m_store->SeriesContract();
    notice.PeriodType = static_cast<signed char>(m_periodType);
    notice.PeriodCount = m_periodCount;
    notice.KeyTag = m_keyTag;
    notice.Bars = m_bars.empty() ? nullptr : m_bars.data();
    notice.Count = static_cast<int>(m_bars.size());
    for (IDataCenterNotify* listener : m_listeners) {
        if (listener)
            listener->OnBars(flag, &notice);
    }
    m_listeners.clear();  // one notice answers one request
}

std::int64_t CBarSeries::BarStartTime(std::int64_t t, int tradingDay)
{
    const int n = std::max(1, m_periodCount);
    switch (m_periodType) {
    case PERIOD_TICK:
        return t;
    case PERIOD_SECOND:
        return t / n * n;
    case PERIOD_MINUTE:
        if (n <= 15 || !m_store || !m_store->SeriesContract().Breed)
            return t / (60 * n) * (60 * n);
        return m_grid.SessionMinuteBarStart(t, tradingDay, *m_store->SeriesContract().Breed, n);
    case PERIOD_DAY:
        return n == 1 ? lt::DateAt(tradingDay, 0) : NDayGroupStart(tradingDay, n);
    case PERIOD_WEEK:
        return WeekStart(tradingDay);
    case PERIOD_MONTH:
        return lt::Make(tradingDay / 10000, MonthGroupStart(tradingDay / 100 % 100, n), 1);
    case PERIOD_YEAR:
        return lt::Make(tradingDay / 10000, 1, 1);
    default:
        return t;
    }
}

int CBarSeries::PeriodDate(int tradingDay)
{
    if (m_periodType < PERIOD_DAY || m_periodType > PERIOD_YEAR)
        return tradingDay;
    return lt::Yyyymmdd(BarStartTime(0, tradingDay));
}

void CBarSeries::UpdateLast(DC_KData& bar, const DC_Quote& q, int volumeDelta, int turnoverDelta)
{
    bar.High = std::max(bar.High, q.LastPrice);
    bar.Low = std::min(bar.Low, q.LastPrice);
    bar.Close = q.LastPrice;
    bar.Volume += volumeDelta;
    bar.Turnover += turnoverDelta;
    bar.OpenInterest = q.OpenInterest;
}

void CBarSeries::OnQuote(const DC_Quote& q, std::int64_t t)
{
    CScopeLock guard(m_lock);
    KeepLateLocked(q, t, true);
    ApplyQuoteLocked(q, t);
}

void CBarSeries::KeepForReload(const DC_Quote& quote, std::int64_t time)
{
    CScopeLock guard(m_lock);
    KeepLateLocked(quote, time, false);
}

void CBarSeries::KeepLateLocked(const DC_Quote& quote, std::int64_t time, bool turnoverKnown)
{
    if (m_refillsPending <= 0 || m_lateOverflow)
        return;
    if (m_lateQuotes.size() < kMaxLateQuotes)
        m_lateQuotes.push_back({quote, time, turnoverKnown});
    else
        m_lateOverflow = true;
}

void CBarSeries::ApplyQuoteLocked(const DC_Quote& q, std::int64_t t)
{
    // A series without history takes nothing from a quote, not even its time
    // or volume: in a replay the quotes released before the history arrived
    // are fed again right after it, and each must count then.
    if (m_bars.empty() || m_keyTag == 2)
        return;
    if (m_lastQuoteTime > DC_MIN_QUOTE_TIME && q.UpdateTime < m_lastQuoteTime)
        return;
    m_lastQuoteTime = q.UpdateTime;

    const int day = q.TradingDay;
    if (day < m_lastQuoteDay && m_lastQuoteDay > 0)
        return;
    int volumeDelta, turnoverDelta;
    if (day == m_lastQuoteDay) {
        // The bars may count from a quote this one lags behind (the day's
        // quotes a load was built from, made by the server after it pushed
        // this one): its trades are in them already, and taken as the
        // running volume it would have the next quote count them again.
        if (q.Volume < m_prevVolume)
            return;
        volumeDelta = static_cast<int>(q.Volume - m_prevVolume);
        turnoverDelta = static_cast<int>(q.Turnover - m_prevTurnover);
    } else {
        m_lastQuoteDay = day;
        volumeDelta = q.TickVolume;
        turnoverDelta = static_cast<int>(q.DayOpenTurnover);
    }
    m_prevVolume = q.Volume;
    m_prevTurnover = q.Turnover;
    if (volumeDelta < 1)
        return;
    // The history holds this minute's trades already: the replay released
    // the quote after the history task had read a later clock.
    if (t - ((t % 60) + 60) % 60 < m_countFrom)
        return;

    const std::int64_t start = BarStartTime(t, day);
    DC_KData& last = m_bars.back();
    DC_KData bar;
    bar.Time = start;
    bar.High = bar.Low = bar.Close = q.LastPrice;
    bar.Volume = volumeDelta;
    bar.Turnover = turnoverDelta;
    bar.OpenInterest = q.OpenInterest;
    if (m_periodType < PERIOD_DAY) {
        if (start < last.Time)
            return;
        if (start == last.Time) {
            UpdateLast(last, q, volumeDelta, turnoverDelta);
            return;
        }
        bar.Open = q.LastPrice;
        bar.TradingDay = day;
    } else {
        const int periodDay = PeriodDate(day);
        if (periodDay < last.TradingDay)
            return;
        if (periodDay == last.TradingDay) {
            UpdateLast(last, q, volumeDelta, turnoverDelta);
            return;
        }
        bar.Open = q.Open;
        bar.TradingDay = periodDay;
    }
    m_bars.push_back(bar);
}

// A tick series holds one trading day, as a fresh load has it: the day's
// ticks take the place of every bar up to the last of them.
void CBarSeries::MergeTickHistory(const std::vector<DC_KData>& bars)
{
    ReplaceHistory(1, 1, 1, bars.data(), static_cast<int>(bars.size()), false);
}

void CBarSeries::TrimFromDay(int tradingDay)
{
    CScopeLock guard(m_lock);
    while (!m_bars.empty() && m_bars.back().TradingDay >= tradingDay)
        m_bars.pop_back();
    m_lastQuoteDay = m_bars.empty() ? 0 : m_bars.back().TradingDay;
    m_lastQuoteTime = 0;
    // The day's quotes come again from its first one and rebuild it.
    m_countFrom = 0;
    m_dayMissing = false;
}

void GroupMinuteBars(std::vector<DC_KData>& out, const DC_KData* bars, int count, int n, const DC_Breed* breed)
{
    std::map<std::int64_t, DC_KData> buckets;
    n = std::max(1, n);
    const std::int64_t span = 60LL * n;
    // Longer groups count trading minutes, as the live bars of a series do.
    CSessionMinuteGrid grid;
    for (int i = 0; i < count; ++i) {
        const DC_KData& bar = bars[i];
        const std::int64_t start = n > 15 && breed ? grid.SessionMinuteBarStart(bar.Time, bar.TradingDay, *breed, n)
                                                   : bar.Time / span * span;
        AddToBucket(buckets, start, bar.TradingDay, bar);
    }
    out = Flatten(buckets);
}
