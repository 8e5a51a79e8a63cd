// The history task: one worker thread that fills the history requests of the
// bar series, the contract stores (a day's ticks) and the by-date requests of
// listeners from the history files and today's quotes, and delivers them back
// into the centre. It also holds the replay clock that market replay sets.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "include/ITickvault.h"
#include "marketdata/HisDataCenter.h"
#include "platform/base/Sync.h"
#include "platform/base/Thread.h"

// What the history task needs from the centre.
class IHisTaskHost {
public:
    virtual bool IsStopping() = 0;
    // Local time minus the server-clock offset.
    virtual std::int64_t ServerTime() = 0;
    // The contract's current quote (a snapshot read with no listener); false
    // when the contract has none.
    virtual bool ReadSnapshot(const DC_Contract& contract, DC_Quote* out) = 0;
    // To the bar series of the contract (ITickvault::DeliverHistory).
    virtual void DeliverHistory(const DC_HistoryResult& result) = 0;
    // A reload of series that missed quotes: the bars replace what the
    // series of the contract held over their span.
    virtual void RefillHistory(const DC_HistoryResult& result) = 0;
    // To the contract store's tick list; with error the store is only marked ready.
    virtual void DeliverTickHistory(bool error, const std::vector<DC_Quote>& quotes, const std::string& key) = 0;
    // The series of a contract's base period were given their history
    // without today's quotes, which came too late: their charts are told.
    virtual void ReportDayMissing(const std::string& key, int baseType, int baseCount, int keyTag) = 0;
    // A reload or a tick list that failed (today's quotes did not come): the
    // centre asks for the contract's day again on its next housekeeping pass.
    virtual void RetryOnHousekeeping(const DC_Contract& contract) = 0;
    // To a listener still registered, under the listener lock.
    virtual void DeliverHistoryBars(IDataCenterNotify* listener, const DC_Contract* contract, int date,
                                    const DC_KData* bars, int count, bool more) = 0;
    virtual void AddListener(IDataCenterNotify* listener) = 0;
    virtual void RemoveListener(IDataCenterNotify* listener) = 0;
    // The object store's HTTP I/O could not start: "初始化网络端口失败" in the
    // system message box, then the process ends.
    virtual void ReportNetworkStartFailure() = 0;

protected:
    ~IHisTaskHost() = default;
};

class CHisDataTask {
public:
    enum Kind { kDayBars = 0, kMinuteBars = 1, kTicks = 2 };
    // How long a request waits for its answer once the worker took it up.
    static constexpr DWORD kRequestLifetimeMs = 15000;
    static constexpr DWORD kIdleWaitMs = 5000;
    static constexpr DWORD kPollMs = 5;
    static constexpr DWORD kStopWaitMs = 5000;

    struct Request {
        bool ByDate = false;
        int Type = 0;
        int PeriodCount = 0;
        int Id = 0;
        DC_Contract Contract;
        int Kind = kDayBars;
        int Count = 0;
        int BaseType = 0;
        int BaseCount = 0;
        DWORD CreationTick = 0;
        // When the worker first took the request up: its lifetime counts the
        // wait for its own answer, not the time it queued behind others.
        DWORD StartTick = 0;
        bool Started = false;
        int Date = 0;
        bool NoBars = false;
        bool Refill = false;
        IDataCenterNotify* Listener = nullptr;
    };

    // The process-wide task, created on first use.
    static CHisDataTask* Instance();

    // Run on the worker just before a request's answer is handed to the
    // centre (a day's ticks, or the bars of a series or a reload), with the
    // request's kind, the contract key and the newest of today's quotes the
    // answer was built from. For tests that hold the worker there, as a busy
    // machine may; none by default.
    using DeliveryHook = std::function<void(int kind, const std::string& key, const DC_Quote& newest)>;
    static void SetDeliveryHook(DeliveryHook hook);
    // Run on the worker each time it takes a request up, before it reads
    // anything for it, with the request's kind and contract key. For tests
    // that hold a request in the middle of a pass; none by default.
    using TakeUpHook = std::function<void(int kind, const std::string& key)>;
    static void SetTakeUpHook(TakeUpHook hook);

    CHisDataTask() = default;
    ~CHisDataTask();
    CHisDataTask(const CHisDataTask&) = delete;
    CHisDataTask& operator=(const CHisDataTask&) = delete;

    // Wires the centre in, before Start; requests queued before are dropped.
    void Attach(IHisTaskHost* host, CHisDataCenter* data);

    // Starts the downloader once, then the worker. False when the first
    // authorisation failed (or the network could not start); true at once
    // when already started.
    bool Start();
    // Ends the worker, drops the requests still queued, stops the downloader
    // and empties today's quote cache.
    void Stop();

    // Loads a contract's tick list of the day. With refill, for a store that
    // missed quotes: the list it holds stays until the answer replaces it.
    // A try that fails or runs out of time (the day's quotes late) leaves the
    // list as it is and is asked for again on the centre's next housekeeping
    // pass, as a reload of bars is.
    void QueueTicks(const DC_Contract& contract, bool refill = false);
    void QueueBars(const DC_Contract& contract, int baseType, int baseCount, int count, int beforeDate, bool noBars);
    // Loads the newest count bars of a base period again, as a series without
    // bars would, for series that missed quotes; the answer replaces what they
    // hold (IHisTaskHost::RefillHistory). A failed reload leaves them as they
    // are and is asked for again on the centre's next housekeeping pass.
    void QueueRefill(const DC_Contract& contract, int baseType, int baseCount, int count);
    // Always 1; the answer comes through IDataCenterNotify::OnHistoryBars.
    int RequestBarsByDate(IDataCenterNotify* listener, const DC_Contract* contract, int date, int count, int type,
                          int periodCount);

    // Market replay's clock: while set, "now" is the clock instead of the server time.
    void SetReplayClock(std::int64_t clock);
    void ClearReplayClock();
    bool IsLive() const { return m_live.load(); }
    // Stop was called and its worker has not ended yet.
    bool IsStopRequested() const { return m_stop.load(); }
    std::int64_t ReplayClock() const { return m_replayClock.load(); }
    std::int64_t Now();

    // Fills one request: 0 delivered, 1 still loading, -1 failed or expired.
    int Execute(const Request& request);
    // The trading day of the contract's last quote when that day has
    // closed, else 0; false while the first quote is awaited outside its sessions.
    bool ClosedDay(const DC_Contract& contract, int* day);

private:
    void Queue(Request request);
    void QueueAgain(Request request);
    void DropQueued();
    void WorkerLoop();
    void RunQueue();
    void RemoveRequest(int id);
    void MarkStarted(Request& r);
    void Fail(const Request& request);
    int ExecuteBars(const Request& request, int day, bool today);
    // closed: the day has closed and its tick file must hold it; an empty
    // one answers -1 like a missing one.
    int ExecuteTicks(const Request& request, int day, bool today, bool closed = false);
    // The quotes of a closed day from its tick file: 1 still loading, else 0
    // (none when the file is missing, damaged or empty).
    int ClosedDayQuotes(const DC_Contract& contract, int day, std::vector<DC_Quote>* quotes);
    int LoadFiltered(const Request& request, int date, int day, std::vector<DC_KData>* bars);
    // The replay day's day bar before the minute from, from that day's minutes:
    // 0 (bar set, or no minute yet: volume 0), 1 still loading.
    int ReplayDayBar(const Request& request, int day, std::int64_t from, DC_KData* bar);
    // replayFrom: the minute a replay's quotes take over from, 0 when live.
    // covered: the last of today's quotes the bars were built from.
    // dayToFollow: built without the day's quotes, which are late; a reload follows.
    void Deliver(const Request& request, std::vector<DC_KData>& bars, std::int64_t replayFrom,
                 const DC_Quote& covered, bool dayToFollow);
    static void RunDeliveryHook(int kind, const DC_Contract& contract, const DC_Quote& newest);
    static void RunTakeUpHook(const Request& request);

    IHisTaskHost* m_host = nullptr;
    CHisDataCenter* m_data = nullptr;
    std::atomic<bool> m_stop{false};
    std::unique_ptr<CEvent> m_wake = std::make_unique<CEvent>(FALSE, FALSE, "HisDataTask");
    std::unique_ptr<CThread> m_worker;
    std::atomic<bool> m_started{false};
    CRITICAL_SECTION m_lock;  // the request queue
    std::vector<Request> m_queue;
    std::atomic<std::int64_t> m_replayClock{0};
    std::atomic<bool> m_live{true};
    std::atomic<int> m_nextBarId{1};
    std::atomic<int> m_nextByDateId{20000};
    std::atomic<int> m_nextTickId{1000000};
};
