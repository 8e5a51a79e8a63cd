// Keeps a scenario that stopped moving from holding the run until the test
// driver's time-out, and says where it stopped:
// - a modal window (a message box, a dialog) that stays open unanswered for
//   a long time is reported to the scenario, then closed as with Escape, so
//   the scenario goes on and fails where it waited;
// - when the interface thread handles no event for a long time (blocked on a
//   lock, a join or a call that never returns), the state and stack of every
//   thread of the process are printed (with gdb where it is installed) and the
//   process ends.
#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "tests/platform/ui/ModalGuard.h"

class QTimer;

class HangGuard {
public:
    // unanswered: the description of the modal window left open (title,
    // class, text), called on the interface thread before it is closed.
    HangGuard(std::function<void(const std::string&)> unanswered, int modalLimitMs, int stuckLimitMs);
    ~HangGuard();
    HangGuard(const HangGuard&) = delete;
    HangGuard& operator=(const HangGuard&) = delete;

    // Prints every thread's state and stack to standard error.
    static void PrintThreads();

private:
    void Watch();

    ModalGuard m_modals;
    const int m_stuckLimitMs;
    std::unique_ptr<QTimer> m_poll;
    std::atomic<long long> m_beat;
    std::mutex m_lock;
    std::condition_variable m_wake;
    bool m_stop = false;
    std::thread m_watch;
};
