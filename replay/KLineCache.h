// The bars of one contract on one replayed trading day, as they looked at
// the replay time: the history before the day and the day's recorded ticks
// are loaded once on a worker thread; the replay clock then replays ticks
// into a current quote, a list of trade rows and every period asked for.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <vector>

#include "include/DC_Records.h"
#include "marketdata/PackedQuotes.h"
#include "platform/base/MappedMemory.h"
#include "platform/base/Sync.h"
#include "platform/base/Thread.h"
#include "platform/ui/UiApi.h"
#include "replay/KLinePeriodSeries.h"

class CBackPlayChartManager;
class ITickvault;

// Posted to the owner's parent window when the cache has loaded.
constexpr UINT UM_KLINE_CACHE_READY = 992;

class KLineCache {
public:
    KLineCache();
    KLineCache(const KLineCache&) = delete;
    KLineCache& operator=(const KLineCache&) = delete;

    // The owner fills Owner, NotifyWindow, Contract, TradingDay and the times,
    // then starts the worker; the cache belongs to the worker from then on.
    void StartLoading();
    // The owner lets go: the worker frees the cache soon after.
    void Release();
    // Waits until every worker has ended (all owners let go), at most
    // timeoutMs; true when none runs any more. The program's end calls it
    // once its windows are gone, so that no worker outlives main().
    static bool WaitForWorkers(DWORD timeoutMs);
    // The centre the workers load from: the program's own; a test may put a
    // stand-in in its place while no worker runs.
    static ITickvault* (*Centre)();

    void AdvanceTo(std::int64_t time, int millis);
    void Reset();
    void GetBars(std::vector<DC_KData>* out, int kind, int count);
    // The period's bars up to the replay time handed to use in place, under
    // the cache's lock: no copy of a whole series for each replay step.
    void UseBars(int kind, int count, const std::function<void(std::span<const DC_KData>)>& use);

    // Snapshot reads for the owner, under the lock.
    DC_Quote GetCurrentQuote();
    std::vector<DC_TraceData> GetTraceRows();
    // The newest rows only, at most last of them.
    std::vector<DC_TraceData> GetTraceRows(std::size_t last);
    bool IsLoaded();
    bool HasFailed();

    std::atomic<bool> Cancelled{false};
    DC_Quote CurrentQuote{};
    std::vector<DC_TraceData> TraceRows;
    // The day's volume replayed so far, classified as sell- and
    // buy-initiated, and the cumulative volume classified up to.
    int InnerVolume = 0;
    int OuterVolume = 0;
    int ClassifiedVolume = 0;
    CBackPlayChartManager* Owner = nullptr;
    HWND NotifyWindow = nullptr;  // the owner's parent window
    std::vector<std::unique_ptr<KLinePeriodSeries>> Periods;
    CCriticalSection Lock;
    bool LoadFailed = false;
    int LoadState = 1;  // cleared once loading has ended
    DC_Contract Contract;
    int TradingDay = 0;
    std::int64_t ReplayTime = 0;
    int ReplayMillis = 0;
    std::int64_t StartTime = 0;  // the second time the owner gives at load
    int TickIndex = 0;
    // The history before the day, the day's ticks and their one-tick bars:
    // large, held while the replay is open and freed on another thread than
    // the loader's, so on pages of their own. The ticks are held packed; the
    // replay reads them in time order, a piece unpacked at a time.
    MappedVector<DC_KData> MinuteBars;
    MappedVector<DC_KData> DayBars;
    MappedVector<DC_KData> TickBars;
    CPackedQuotes Ticks;
    // TickBars holds the ticks earlier than this (the replay time at load).
    std::int64_t TickBarsUntil = 0;

    // How long the worker sleeps between looks at Cancelled.
    static constexpr DWORD kReleasePollMs = 30;

private:
    ~KLineCache() = default;
    static void Work(KLineCache* cache);
    bool Load();
    bool LoadHistoryAndTicks();
    void TakeHistory(std::vector<DC_KData>& days, std::vector<DC_KData>& minutes);
    void TakeTicks(std::vector<DC_Quote>& ticks);
    bool TickDue(const DC_Quote& tick, std::int64_t time, int millis) const;
    void ClassifyTrade(const DC_Quote& tick);
    // The tick at index (< Ticks.Count()), under the lock.
    const DC_Quote& TickAt(std::size_t index);
    KLinePeriodSeries& FindSeries(int kind, int count);
    // The series of the period, merged up to the replay time; under the lock.
    KLinePeriodSeries& SeriesUpToNow(int kind, int count);

    static constexpr std::size_t kNoPiece = static_cast<std::size_t>(-1);
    MappedVector<DC_Quote> m_tickPiece;  // the piece of Ticks last read, unpacked
    std::size_t m_tickPieceFirst = kNoPiece;
};
