// A gate that a test shuts to hold other threads at a seam of the code under
// test (a worker's answer, an upload, a reload) and opens again to let them
// on; it knows how many wait at it.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

class HoldGate {
public:
    void Hold()
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_held = true;
    }
    void Release()
    {
        {
            std::lock_guard<std::mutex> guard(m_lock);
            m_held = false;
        }
        m_changed.notify_all();
    }
    // Waits while the gate is held, for at most bound; false when it was
    // still held at the end.
    bool Pass(std::chrono::milliseconds bound)
    {
        std::unique_lock<std::mutex> guard(m_lock);
        ++m_waiting;
        m_changed.notify_all();
        const bool open = m_changed.wait_for(guard, bound, [this] { return !m_held; });
        --m_waiting;
        return open;
    }
    // The threads inside Pass now.
    int Waiting()
    {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_waiting;
    }
    // Waits until a thread is inside Pass, for at most bound.
    bool WaitForAWaiter(std::chrono::milliseconds bound)
    {
        std::unique_lock<std::mutex> guard(m_lock);
        return m_changed.wait_for(guard, bound, [this] { return m_waiting > 0; });
    }

private:
    std::mutex m_lock;
    std::condition_variable m_changed;
    bool m_held = false;
    int m_waiting = 0;
};
