#include "replay/KLineCache.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <new>

#include "include/ITickvault.h"
#include "platform/base/CTime.h"
#include "platform/base/Process.h"
#include "platform/ui/UiApi.h"
#include "platform/ui/Messaging.h"
#include "replay/TickTimeNormalizer.h"

namespace {

constexpr int kFirstValidDay = 20000100;

std::int64_t ReplayEpoch()
{
    return CTime(2010, 1, 1, 0, 0, 0).GetTime();
}

DC_TraceData TraceRowOf(const DC_Quote& tick)
{
    DC_TraceData row;
    row.Time = static_cast<int>(tick.UpdateTime);
    row.TickVolume = tick.TickVolume;
    row.LastPrice = tick.LastPrice;
    row.BidPrice = tick.BidPrice[0];
    row.BidVolume = tick.BidVolume[0];
    row.AskPrice = tick.AskPrice[0];
    row.AskVolume = tick.AskVolume[0];
    row.OpenInterest = tick.OpenInterest;
    row.Volume = tick.Volume;
    row.TradingDay = tick.TradingDay;
    return row;
}

// The history before the replayed day: the list is in time order, so the
// copy stops at the first bar of that day or later (taken at once).
void CopyBefore(const std::vector<DC_KData>& from, int tradingDay, MappedVector<DC_KData>& to)
{
    const auto end =
        std::find_if(from.begin(), from.end(), [tradingDay](const DC_KData& bar) { return bar.TradingDay >= tradingDay; });
    to.assign(from.begin(), end);
}

// The workers that run: counted so that the program's end can wait for them.
struct WorkerCount {
    std::mutex lock;
    std::condition_variable ended;
    int running = 0;
};

// Never destroyed: a worker may end while static objects go.
WorkerCount& Workers()
{
    static auto* workers = new WorkerCount;
    return *workers;
}

}  // namespace

ITickvault* (*KLineCache::Centre)() = &GetTickvault;

KLineCache::KLineCache() : ReplayTime(ReplayEpoch()), StartTime(ReplayEpoch()) {}

void KLineCache::StartLoading()
{
    WorkerCount& workers = Workers();
    {
        std::lock_guard<std::mutex> guard(workers.lock);
        ++workers.running;
    }
    std::unique_ptr<CThread> worker = StartThread([this] {
        Work(this);
        WorkerCount& count = Workers();
        std::lock_guard<std::mutex> guard(count.lock);
        --count.running;
        count.ended.notify_all();
    });
    if (!worker) {
        {
            std::lock_guard<std::mutex> guard(workers.lock);
            --workers.running;
        }
        CScopeLock lock(Lock);
        LoadFailed = true;
        LoadState = 0;
        return;
    }
    // The worker frees the cache itself once the owner lets go.
    worker->Detach();
}

void KLineCache::Release()
{
    CScopeLock lock(Lock);
    Cancelled = true;
}

bool KLineCache::WaitForWorkers(DWORD timeoutMs)
{
    WorkerCount& workers = Workers();
    std::unique_lock<std::mutex> guard(workers.lock);
    return workers.ended.wait_for(guard, std::chrono::milliseconds(timeoutMs),
                                  [&] { return workers.running == 0; });
}

void KLineCache::Work(KLineCache* cache)
{
    if (!cache->Load()) {
        CScopeLock lock(cache->Lock);
        cache->LoadFailed = true;
        cache->LoadState = 0;
    }
    while (!cache->Cancelled)
        Sleep(kReleasePollMs);
    delete cache;
}

bool KLineCache::Load()
{
    const bool loaded = LoadHistoryAndTicks();
    // The history lists and the day's file were read into this worker's
    // heap and are freed by now: their room goes back to the system instead
    // of staying with the worker's arena while the replay is open.
    ReturnFreeMemory();
    return loaded;
}

bool KLineCache::LoadHistoryAndTicks()
{
    if (TradingDay <= kFirstValidDay || !Contract.Breed)
        return false;
    ITickvault* centre = Centre();
    std::vector<DC_KData> days, minutes;
    std::vector<DC_Quote> ticks;
    if (!centre->LoadHistoryBars(Contract, TradingDay, 5, 1, &days))
        return false;
    if (Cancelled)
        return true;
    if (!centre->LoadHistoryBars(Contract, TradingDay, 3, 1, &minutes))
        return false;
    if (Cancelled)
        return true;
    // A day without recorded ticks still replays its history.
    centre->LoadDayTicks(Contract, TradingDay, &ticks);
    if (Cancelled)
        return true;
    TakeHistory(days, minutes);
    TakeTicks(ticks);
    CScopeLock lock(Lock);
    LoadFailed = false;
    LoadState = 0;
    if (!Cancelled && NotifyWindow)
        ::PostMessage(NotifyWindow, UM_KLINE_CACHE_READY, 0, 0);
    return true;
}

void KLineCache::TakeHistory(std::vector<DC_KData>& days, std::vector<DC_KData>& minutes)
{
    CScopeLock lock(Lock);
    CopyBefore(minutes, TradingDay, MinuteBars);
    CopyBefore(days, TradingDay, DayBars);
    if (Cancelled) {
        MinuteBars.clear();
        DayBars.clear();
    }
}

void KLineCache::TakeTicks(std::vector<DC_Quote>& ticks)
{
    CScopeLock lock(Lock);
    TickBars.reserve(TickBars.size() + ticks.size());
    // The ticks kept, with their times made regular, move to the front of
    // the file's list and are packed from there.
    std::size_t kept = 0;
    for (DC_Quote& tick : ticks) {
        if (Cancelled)
            break;
        std::int64_t t = tick.UpdateTime;
        if (!NormalizeTickTime(*Contract.Breed, &t))
            continue;
        tick.UpdateTime = t;
        ticks[kept++] = tick;
        if (t >= ReplayTime)
            continue;
        DC_KData bar;
        bar.Time = t;
        bar.Open = bar.High = bar.Low = bar.Close = tick.LastPrice;
        bar.Volume = tick.TickVolume;
        bar.OpenInterest = tick.OpenInterest;
        bar.TradingDay = tick.TradingDay;
        TickBars.push_back(bar);
    }
    Ticks = CPackedQuotes(std::span<const DC_Quote>(ticks.data(), kept));
    TickBarsUntil = ReplayTime;
    m_tickPieceFirst = kNoPiece;
}

const DC_Quote& KLineCache::TickAt(std::size_t index)
{
    if (m_tickPieceFirst != kNoPiece && index >= m_tickPieceFirst && index - m_tickPieceFirst < m_tickPiece.size())
        return m_tickPiece[index - m_tickPieceFirst];
    const std::size_t piece = index / CPackedQuotes::kPieceQuotes;
    m_tickPieceFirst = kNoPiece;
    m_tickPiece.reserve(CPackedQuotes::kPieceQuotes);
    // Our own bytes fail to inflate only without memory for the inflater.
    if (!Ticks.Unpack(piece, &m_tickPiece))
        throw std::bad_alloc();
    m_tickPieceFirst = piece * CPackedQuotes::kPieceQuotes;
    return m_tickPiece[index - m_tickPieceFirst];
}

bool KLineCache::TickDue(const DC_Quote& tick, std::int64_t time, int millis) const
{
    return tick.UpdateTime < time || (tick.UpdateTime == time && tick.Milliseconds <= millis);
}

void KLineCache::AdvanceTo(std::int64_t time, int millis)
{
    CScopeLock lock(Lock);
    ReplayTime = time;
    ReplayMillis = millis;
    std::size_t i = TraceRows.empty() ? 0 : static_cast<std::size_t>(TickIndex) + 1;
    for (; i < Ticks.Count() && TickDue(TickAt(i), time, millis); ++i) {
        const DC_Quote& tick = TickAt(i);
        TickIndex = static_cast<int>(i);
        CurrentQuote = tick;
        ClassifyTrade(tick);
        if (TraceRows.empty() || TraceRows.back().Volume != tick.Volume)
            TraceRows.push_back(TraceRowOf(tick));
    }
    CurrentQuote.InnerVolume = InnerVolume;
    CurrentQuote.OuterVolume = OuterVolume;
}

// A recorded day has no book history to compare middles with: the volume
// traded since the last quote with a book counts as buy-initiated (outer)
// when it printed at the offer, as sell-initiated (inner) at the bid.
void KLineCache::ClassifyTrade(const DC_Quote& tick)
{
    if (tick.BidPrice[0] < 1.0 && tick.AskPrice[0] < 1.0)
        return;
    if (tick.Volume <= ClassifiedVolume)
        return;
    const int traded = tick.Volume - ClassifiedVolume;
    ClassifiedVolume = tick.Volume;
    if (tick.LastPrice > tick.AskPrice[0] - 1e-4)
        OuterVolume += traded;
    else if (tick.LastPrice < tick.BidPrice[0] + 1e-4)
        InnerVolume += traded;
}

void KLineCache::Reset()
{
    CScopeLock lock(Lock);
    Periods.clear();
    TickIndex = 0;
    TraceRows.clear();
    CurrentQuote = DC_Quote{};
    InnerVolume = OuterVolume = ClassifiedVolume = 0;
}

KLinePeriodSeries& KLineCache::FindSeries(int kind, int count)
{
    if (kind == 0) {
        kind = 3;
        count = 1;
    }
    for (auto& series : Periods)
        if (series->Kind == kind && series->Count == count)
            return *series;
    Periods.push_back(std::make_unique<KLinePeriodSeries>(Contract, kind, count));
    return *Periods.back();
}

void KLineCache::GetBars(std::vector<DC_KData>* out, int kind, int count)
{
    CScopeLock lock(Lock);
    KLinePeriodSeries& series = SeriesUpToNow(kind, count);
    if (out)
        *out = series.Bars;
}

void KLineCache::UseBars(int kind, int count, const std::function<void(std::span<const DC_KData>)>& use)
{
    CScopeLock lock(Lock);
    use(SeriesUpToNow(kind, count).Bars);
}

KLinePeriodSeries& KLineCache::SeriesUpToNow(int kind, int count)
{
    KLinePeriodSeries& series = FindSeries(kind, count);
    if (series.Bars.empty()) {
        if (series.Kind <= 2)
            series.BuildFrom(TickBars, 1, 1);
        else if (series.Kind <= 4)
            series.BuildFrom(MinuteBars, 3, 1);
        else
            series.BuildFrom(DayBars, 5, 1);
    }
    if (!series.Bars.empty()) {
        for (std::size_t i = static_cast<std::size_t>(series.MergedIndex + 1);
             i < Ticks.Count() && TickDue(TickAt(i), ReplayTime, ReplayMillis); ++i) {
            // A series built from the one-tick bars holds the ticks before the
            // load already: they count only for the next tick's volume change.
            const DC_Quote& tick = TickAt(i);
            if (series.Kind <= 2 && tick.UpdateTime < TickBarsUntil)
                series.PassTick(tick);
            else
                series.MergeTick(tick);
            series.MergedIndex = static_cast<int>(i);
        }
    }
    return series;
}

DC_Quote KLineCache::GetCurrentQuote()
{
    CScopeLock lock(Lock);
    return CurrentQuote;
}

std::vector<DC_TraceData> KLineCache::GetTraceRows()
{
    CScopeLock lock(Lock);
    return TraceRows;
}

std::vector<DC_TraceData> KLineCache::GetTraceRows(std::size_t last)
{
    CScopeLock lock(Lock);
    const std::size_t skip = TraceRows.size() > last ? TraceRows.size() - last : 0;
    return std::vector<DC_TraceData>(TraceRows.begin() + static_cast<std::ptrdiff_t>(skip), TraceRows.end());
}

bool KLineCache::IsLoaded()
{
    CScopeLock lock(Lock);
    return LoadState == 0 && !LoadFailed;
}

bool KLineCache::HasFailed()
{
    CScopeLock lock(Lock);
    return LoadFailed;
}
