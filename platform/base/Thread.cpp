/*
 * Runs one function per CThread on a std::thread and lets the owner wait for it with a bound. The
 * object and the thread share a ThreadState through a shared_ptr, so the state outlives whichever
 * of them ends first. The thread records its id on entry. On return it sets done under the state's
 * mutex and signals ended, which Join waits on before joining.
 */
#include "platform/base/Thread.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <unistd.h>

// Shared between the CThread object and the running thread, so either may go
// first.
struct ThreadState {
    std::mutex lock;
    std::condition_variable ended;
    bool started = false;
    bool done = false;
    DWORD threadId = 0;
    std::thread thread;
};

CThread::CThread() : m_state(std::make_shared<ThreadState>()) {}

CThread::~CThread()
{
    std::lock_guard<std::mutex> guard(m_state->lock);
    if (!m_state->thread.joinable())
        return;
    // The thread is joined only when its function has already returned, so the join cannot block
    // for long; a thread that is still running, or one destroying its own CThread, is detached.
    if (m_state->done && m_state->thread.get_id() != std::this_thread::get_id())
        m_state->thread.join();
    else
        m_state->thread.detach();
}

bool CThread::Start(std::function<void()> fn)
{
    if (!fn)
        return false;
    std::lock_guard<std::mutex> guard(m_state->lock);
    if (m_state->started)
        return false;
    // The lambda keeps its own reference, so done can still be set after the CThread is gone.
    std::shared_ptr<ThreadState> state = m_state;
    try {
        m_state->thread = std::thread([state, fn = std::move(fn)] {
            {
                std::lock_guard<std::mutex> g(state->lock);
                state->threadId = GetCurrentThreadId();
            }
            fn();
            std::lock_guard<std::mutex> g(state->lock);
            state->done = true;
            state->ended.notify_all();
        });
    } catch (const std::system_error&) {
        return false;
    }
    // Set only once the thread exists, so a failed start leaves Start callable again.
    m_state->started = true;
    return true;
}

bool CThread::Join(DWORD timeoutMs)
{
    std::unique_lock<std::mutex> guard(m_state->lock);
    if (!m_state->thread.joinable())
        return !m_state->started || m_state->done;
    if (m_state->thread.get_id() == std::this_thread::get_id())
        return false;   // a thread cannot wait for its own end
    auto isDone = [this] { return m_state->done; };
    if (timeoutMs == INFINITE)
        m_state->ended.wait(guard, isDone);
    else if (!m_state->ended.wait_for(guard, std::chrono::milliseconds(timeoutMs), isDone))
        return false;
    m_state->thread.join();   // the function has returned; only the thread's exit is left
    return true;
}

bool CThread::IsRunning() const
{
    std::lock_guard<std::mutex> guard(m_state->lock);
    return m_state->started && !m_state->done;
}

void CThread::Detach()
{
    {
        std::lock_guard<std::mutex> guard(m_state->lock);
        if (m_state->thread.joinable())
            m_state->thread.detach();
    }
    // The fresh state makes this object read as never started, so Start works again; the old state
    // stays with the detached thread.
    m_state = std::make_shared<ThreadState>();
}

DWORD CThread::GetThreadId() const
{
    std::lock_guard<std::mutex> guard(m_state->lock);
    return m_state->threadId;
}

std::unique_ptr<CThread> StartThread(std::function<void()> fn)
{
    auto thread = std::make_unique<CThread>();
    if (!thread->Start(std::move(fn)))
        return nullptr;
    return thread;
}

void Sleep(DWORD ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

DWORD GetCurrentThreadId()
{
    thread_local DWORD id = static_cast<DWORD>(::gettid());
    return id;
}
