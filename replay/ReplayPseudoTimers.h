// Fine-grained timers for the bill replay window: a worker checks a table
// every 15 ms and posts a tick message for each entry that is due, so the
// step rate can change between 500 ms and 30 ms without the coarse
// resolution of window timers.
#pragma once

#include <atomic>
#include <map>
#include <memory>

#include "platform/base/Sync.h"
#include "platform/base/Thread.h"
#include "platform/ui/UiApi.h"

// Word parameter: the timer id.
constexpr UINT UM_REPLAY_TIMER_TICK = 991;

class ReplayPseudoTimers {
public:
    static constexpr DWORD kRoundMs = 15;
    static constexpr DWORD kStopWaitMs = 1000;

    explicit ReplayPseudoTimers(HWND target);
    ~ReplayPseudoTimers();
    ReplayPseudoTimers(const ReplayPseudoTimers&) = delete;
    ReplayPseudoTimers& operator=(const ReplayPseudoTimers&) = delete;

    void SetTarget(HWND target);
    void Set(UINT_PTR id, DWORD intervalMs);
    void Kill(UINT_PTR id);
    bool IsSet(UINT_PTR id);
    DWORD Interval(UINT_PTR id);

private:
    struct Entry {
        DWORD interval = 0;
        DWORD last = 0;
    };
    void Run();

    CCriticalSection m_lock;
    std::map<UINT_PTR, Entry> m_timers;
    HWND m_target = nullptr;
    std::atomic<bool> m_stop{false};
    std::unique_ptr<CThread> m_thread;
};
