/*
 * Implements recursive locks and events on the standard library. Each event's state lives in an
 * EventState that every CEvent of the same name shares. All states are guarded by one process-wide
 * mutex and one condition variable. SetEvent wakes every waiter, and each waiter rechecks its own
 * predicate. A successful wait on an auto-reset event clears it through Take before the lock is
 * released, so only one waiter takes each signal.
 */
#include "platform/base/Sync.h"

#include <chrono>
#include <condition_variable>
#include <map>
#include <string>
#include <vector>

// All events share one lock and one condition: a wait on several events must
// see their states together, and the program has few events and waiters.
struct EventState {
    // When false, each wait that succeeds on this state clears signalled again.
    bool manualReset = false;
    bool signalled = false;
};

namespace {

struct EventWorld {
    std::mutex lock;
    std::condition_variable changed;
    std::map<std::string, std::weak_ptr<EventState>> named;
};

EventWorld& World()
{
    static EventWorld* world = new EventWorld;   // outlives static events destroyed at exit
    return *world;
}

// Waits until ready() holds or the time-out passes; ready() runs under the lock.
template <class Ready>
bool WaitUntil(std::unique_lock<std::mutex>& guard, DWORD timeoutMs, Ready ready)
{
    EventWorld& world = World();
    if (timeoutMs == INFINITE) {
        world.changed.wait(guard, ready);
        return true;
    }
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    // wait_until with a predicate returns the predicate's last value, so a state that turns ready
    // at the deadline still counts; a time-out of 0 only tests ready().
    return world.changed.wait_until(guard, deadline, ready);
}

void Take(EventState& state)
{
    if (!state.manualReset)
        state.signalled = false;
}

}  // namespace

void InitializeCriticalSection(CRITICAL_SECTION* cs)
{
    (void)cs;
}

void DeleteCriticalSection(CRITICAL_SECTION* cs)
{
    (void)cs;
}

void EnterCriticalSection(CRITICAL_SECTION* cs)
{
    cs->mutex.lock();
}

void LeaveCriticalSection(CRITICAL_SECTION* cs)
{
    cs->mutex.unlock();
}

BOOL TryEnterCriticalSection(CRITICAL_SECTION* cs)
{
    return cs->mutex.try_lock() ? TRUE : FALSE;
}

CEvent::CEvent(BOOL manualReset, BOOL initialState, const char* name)
{
    EventWorld& world = World();
    std::lock_guard<std::mutex> guard(world.lock);
    if (name && *name) {
        // lock() yields a state only while another CEvent of this name still holds it; for a new
        // name operator[] inserts an empty entry, which the branch below fills.
        m_state = world.named[name].lock();
        m_existed = m_state != nullptr;
    }
    if (!m_state) {
        m_state = std::make_shared<EventState>();
        m_state->manualReset = manualReset != FALSE;
        m_state->signalled = initialState != FALSE;
        if (name && *name)
            world.named[name] = m_state;
    }
}

CEvent::~CEvent()
{
    EventWorld& world = World();
    std::lock_guard<std::mutex> guard(world.lock);
    // This holder is dropped first, so its entry expires when it was the last one; the sweep then
    // erases it along with any other stale name.
    m_state.reset();
    for (auto it = world.named.begin(); it != world.named.end();)
        it = it->second.expired() ? world.named.erase(it) : std::next(it);
}

BOOL CEvent::SetEvent()
{
    EventWorld& world = World();
    {
        std::lock_guard<std::mutex> guard(world.lock);
        m_state->signalled = true;
    }
    // Notified after the lock is released; all events share this condition, so every waiter of
    // every event wakes and rechecks.
    world.changed.notify_all();
    return TRUE;
}

BOOL CEvent::ResetEvent()
{
    std::lock_guard<std::mutex> guard(World().lock);
    m_state->signalled = false;
    return TRUE;
}

DWORD CEvent::Wait(DWORD timeoutMs)
{
    std::unique_lock<std::mutex> guard(World().lock);
    EventState& state = *m_state;
    if (!WaitUntil(guard, timeoutMs, [&] { return state.signalled; }))
        return WAIT_TIMEOUT;
    Take(state);
    return WAIT_OBJECT_0;
}

DWORD WaitForMultiple(std::span<CEvent* const> events, bool waitAll, DWORD timeoutMs)
{
    if (events.empty())
        return WAIT_FAILED;
    // Holding the shared states keeps them alive for the whole wait, even if a CEvent is destroyed
    // meanwhile.
    std::vector<std::shared_ptr<EventState>> states;
    for (CEvent* e : events) {
        if (!e)
            return WAIT_FAILED;
        states.push_back(e->m_state);
    }
    std::unique_lock<std::mutex> guard(World().lock);
    std::size_t index = 0;
    // In any mode the first signalled event in list order wins; in all mode the first unsignalled
    // one fails the check. Example: A unsignalled, B signalled, waitAll false gives index 1 and
    // returns WAIT_OBJECT_0 + 1.
    auto ready = [&] {
        for (std::size_t i = 0; i < states.size(); ++i) {
            if (states[i]->signalled && !waitAll) {
                index = i;
                return true;
            }
            if (!states[i]->signalled && waitAll)
                return false;
        }
        return waitAll;
    };
    if (!WaitUntil(guard, timeoutMs, ready))
        return WAIT_TIMEOUT;
    // Taken together under the lock, so with waitAll no auto-reset event is cleared unless all
    // were signalled.
    if (waitAll) {
        for (auto& s : states)
            Take(*s);
        return WAIT_OBJECT_0;
    }
    Take(*states[index]);
    return WAIT_OBJECT_0 + static_cast<DWORD>(index);
}

DWORD WaitForMultiple(std::initializer_list<CEvent*> events, bool waitAll, DWORD timeoutMs)
{
    return WaitForMultiple(std::span<CEvent* const>(events.begin(), events.size()), waitAll, timeoutMs);
}
