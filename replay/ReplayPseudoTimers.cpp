/*
 * A worker thread started by the constructor wakes every 15 ms and, under the lock, posts a tick
 * to the target window for each due entry. Set, Kill and SetTarget change the table and the target
 * under the same lock. The destructor raises the stop flag and waits a bounded time for the
 * worker.
 */
#include "replay/ReplayPseudoTimers.h"

#include "platform/base/Clock.h"
#include "platform/ui/Messaging.h"
#include "platform/ui/Wnd.h"

ReplayPseudoTimers::ReplayPseudoTimers(HWND target) : m_target(target)
{
    m_thread = StartThread([this] { Run(); });
}

ReplayPseudoTimers::~ReplayPseudoTimers()
{
    // The worker reads the flag once per round, so it ends after at most one sleep and one pass.
    m_stop = true;
    // One round at most; the bound keeps a stuck system from hanging the UI.
    if (m_thread && !m_thread->Join(kStopWaitMs))
        m_thread->Detach();
}

void ReplayPseudoTimers::SetTarget(HWND target)
{
    CScopeLock lock(m_lock);
    m_target = target;
}

void ReplayPseudoTimers::Set(UINT_PTR id, DWORD intervalMs)
{
    CScopeLock lock(m_lock);
    // Setting an existing id restarts its timing, so its first tick comes one full interval later.
    m_timers[id] = Entry{intervalMs, GetTickCount()};
}

void ReplayPseudoTimers::Kill(UINT_PTR id)
{
    CScopeLock lock(m_lock);
    m_timers.erase(id);
}

bool ReplayPseudoTimers::IsSet(UINT_PTR id)
{
    CScopeLock lock(m_lock);
    return m_timers.count(id) != 0;
}

DWORD ReplayPseudoTimers::Interval(UINT_PTR id)
{
    CScopeLock lock(m_lock);
    const auto it = m_timers.find(id);
    return it == m_timers.end() ? 0 : it->second.interval;
}

void ReplayPseudoTimers::Run()
{
    while (!m_stop) {
        {
            CScopeLock lock(m_lock);
            // Without a live target nothing is posted and last stays unchanged, so due entries
            // fire in the first round after a target appears.
            if (m_target && ::IsWindow(m_target)) {
                const DWORD now = GetTickCount();
                for (auto& [id, entry] : m_timers) {
                    // Unsigned subtraction keeps the test right across the tick count's wrap: last
                    // 4294967290 and now 10 give 16.
                    if (now - entry.last < entry.interval)
                        continue;
                    entry.last = now;
                    ::PostMessage(m_target, UM_REPLAY_TIMER_TICK, id, 0);
                }
            }
        }
        Sleep(kRoundMs);
    }
}
