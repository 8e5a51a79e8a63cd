// The simulated real-time server of market replay: in place of the quote
// server it loads the recorded quotes of every subscribed contract, runs a
// clock at the chosen speed, applies each recorded quote the clock reaches to
// the contract's store as a live quote, and jumps the clock over nights,
// weekends and days without data. Its clock is what "now" means to the centre
// while a replay runs.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "include/DC_Records.h"
#include "marketdata/DayTicks.h"
#include "marketdata/RLTRoter.h"
#include "platform/base/Sync.h"
#include "platform/base/Thread.h"

class CContractStore;
class CReplayBuffer;

// What the simulated server needs from the centre.
class ISimServerHost {
public:
    // The contract's store, created when missing; null when the centre stops.
    virtual CContractStore* FindReplayStore(const DC_Contract& contract) = 0;
    // The contract of every store with quote listeners.
    virtual void CollectListenedContracts(std::vector<DC_Contract>* out) = 0;
    // CContractStore::Reset (time) on every store.
    virtual void ResetStores(std::int64_t time) = 0;
    // IDataCenterNotify::OnDataReset to every listener, then every store with
    // listeners subscribes again.
    virtual void BroadcastDataReset(int kind, std::int64_t time) = 0;
    // Today's quote cache: 0 copied, 1 try later (also while an answer that
    // came late is still awaited), -1 not there. A day whose ask went out
    // before answeredSince (server time) is asked for anew; askedAt is set to
    // when the ask of the quotes copied went out.
    virtual int GetDayQuotes(const DC_Contract& contract, DC_DayTicks* out, int day, std::int64_t answeredSince,
                             std::int64_t* askedAt) = 0;
    // A day's tick file (a past day's, or today's once it closed): 0 copied,
    // 1 try later, -1 failed.
    virtual int LoadDayTicks(const DC_Contract& contract, int day, DC_DayTicks* out) = 0;
    // The history task's replay clock.
    virtual void SetReplayClock(std::int64_t clock) = 0;
    virtual void ClearReplayClock() = 0;
    // "Now" of the history task: the replay clock, or the server time when live.
    virtual std::int64_t HistoryNow() = 0;
    // The market's present: the machine's clock corrected by the server's
    // offset. Today, and how far the clock may run, are the market's, so that
    // a machine whose clock is off by a day still replays the market's today.
    virtual std::int64_t ServerNow() = 0;
    // Whether the router takes quotes from the simulated source now.
    virtual bool IsSimulatedMode() = 0;

protected:
    ~ISimServerHost() = default;
};

class CSimRLTServer final : public ISimRLTServer {
public:
    static constexpr int kSpeedCount = 11;
    static constexpr int kSpeedFactors[kSpeedCount] = {0, 1, 5, 15, 30, 60, 120, 180, 300, 600, 900};
    static constexpr DWORD kPassMs = 100;
    static constexpr int kPassStepMs = 75;  // simulated milliseconds per pass at factor 1
    static constexpr DWORD kStopWaitMs = 3000;
    static constexpr DWORD kQueryWaitMs = 1000;
    static constexpr DWORD kRetryMs = 15;
    // Days the loader has asked the history store for and not taken yet.
    static constexpr std::size_t kLoadsAtOnce = 2;
    // No gap jump this soon after a backward step, so the rewound quotes come first.
    static constexpr DWORD kBackStepQuietMs = 5000;
    // A day's first quote further ahead than this is jumped to directly.
    static constexpr std::int64_t kFirstQuoteJumpSeconds = 1800;

    // host is not owned. Without startThreads the clock and query threads are
    // not started: tests run ClockPass and LoadRequestedDays themselves.
    explicit CSimRLTServer(ISimServerHost* host, bool startThreads = true);
    ~CSimRLTServer();
    CSimRLTServer(const CSimRLTServer&) = delete;
    CSimRLTServer& operator=(const CSimRLTServer&) = delete;

    bool IsSimulated() override { return true; }
    void Subscribe(const DC_Contract* contract) override;
    void Unsubscribe(const DC_Contract* contract) override;

    // Starts a replay at start (or only re-times the running one of that start).
    void Start(int speed, std::int64_t start, std::int64_t end);
    void Stop();
    // Moves the clock by seconds; a negative step rewinds the stores on the next pass.
    void Step(int seconds);
    // Set around a backward step, so that the clock does not run during it.
    void SetBackward(bool backward) { m_backward = backward; }

    bool IsBusy() const { return m_busy.load(); }
    int Position() const { return m_position.load(); }
    bool IsFinished() const { return m_finished.load(); }
    std::int64_t Clock() const { return m_clock.load(); }
    int Milliseconds() const { return m_milliseconds.load(); }
    int SpeedIndex() const { return m_speed.load(); }
    bool IsRunning() const { return m_running.load(); }
    std::size_t BufferCount();

    // One pass of the clock thread.
    void ClockPass();
    // One round of the query thread: loads the days the buffers wait for;
    // how many loads ended (with quotes or failed).
    std::size_t LoadRequestedDays();

private:
    struct LoadRequest {
        int Day = 0;
        DC_Contract Contract;
        int Today = 0;
        // The day is today and has closed.
        bool Closed = false;
        std::int64_t AnsweredSince = 0;
        CReplayBuffer* Buffer = nullptr;
    };

    int Factor() const { return kSpeedFactors[m_speed.load()]; }
    void ClockThread();
    void QueryThread();
    bool ThreadsRemain();
    // Whether a buffer asks for today's quotes once more: the clock waits.
    bool AnyToppingUp();
    void UpdateProgress();
    std::size_t LoadedCountLocked();
    void AdvanceClock();
    void RewindStores();
    void ReleaseQuotes();
    void ApplyRelease(CContractStore* store, std::span<DC_Quote> due);
    void JumpGap();
    std::vector<CReplayBuffer*> BuffersInKeyOrder();
    // -1 done, 0 try again later.
    int LoadOne(const LoadRequest& request);
    void Publish();
    void SetClock(std::int64_t clock, int milliseconds);
    void FreeBuffers();

    ISimServerHost* m_host;
    const bool m_startThreads;
    std::atomic<bool> m_stop{false};
    std::unique_ptr<CThread> m_clockThread;
    std::unique_ptr<CThread> m_queryThread;
    CEvent m_queryEvent;
    CEvent m_stopEvent;
    std::atomic<bool> m_finished{false};
    std::atomic<DWORD> m_backStepTick{0};
    std::atomic<bool> m_steppedBackOnce{false};
    std::atomic<bool> m_steppedBack{false};
    std::atomic<bool> m_backward{false};
    std::atomic<int> m_position{0};
    std::atomic<bool> m_busy{false};
    std::atomic<bool> m_running{false};  // between Start and the Stop that ends it
    std::atomic<std::int64_t> m_start{0};
    std::atomic<std::int64_t> m_end{0};
    // The end, no later than the market's present when the replay began: up
    // to it today's quotes are played whole (0: no end).
    std::atomic<std::int64_t> m_wholeEnd{0};
    std::atomic<std::int64_t> m_clock{0};
    std::atomic<int> m_milliseconds{0};
    std::atomic<int> m_speed{0};
    // The clock is moved by the clock thread and by Step: each move is one
    // step under this lock, and so is publishing, so that no pass publishes
    // after Stop cleared the replay clock.
    std::mutex m_clockLock;
    CRITICAL_SECTION m_lock;  // the buffer maps
    std::map<std::string, CReplayBuffer*> m_buffers;
    std::set<CReplayBuffer*> m_retired;
};
