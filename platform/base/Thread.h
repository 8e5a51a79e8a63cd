// Threads in the system's shape: start a function, wait for its end with a
// bound, sleep, and the thread id.
#pragma once

#include "platform/base/WinTypes.h"

#include <functional>
#include <memory>

struct ThreadState;

class WQBASE_API CThread {
public:
    CThread();
    CThread(const CThread&) = delete;
    CThread& operator=(const CThread&) = delete;
    // A thread still running is detached, never waited for: the destructor
    // must not block the caller.
    ~CThread();

    // False when a thread was already started by this object or could not start.
    bool Start(std::function<void()> fn);
    // True when the thread has ended (or none was started) within timeoutMs.
    bool Join(DWORD timeoutMs = INFINITE);
    bool IsRunning() const;
    // Lets the thread run on by itself; this object no longer tracks it.
    void Detach();
    DWORD GetThreadId() const;   // 0 before the thread ran

private:
    std::shared_ptr<ThreadState> m_state;
};

// Starts fn on a new thread; nullptr when it could not start.
WQBASE_API std::unique_ptr<CThread> StartThread(std::function<void()> fn);

WQBASE_API void Sleep(DWORD ms);
// The kernel's id of the calling thread.
WQBASE_API DWORD GetCurrentThreadId();
