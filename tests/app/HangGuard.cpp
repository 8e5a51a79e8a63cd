/*
 * Watches the thread that builds the guard for stalls and reports every thread of the process when
 * it stalls. A 250 ms timer in that thread's event loops stamps a steady-clock heartbeat; a
 * separate watcher thread wakes once a second and compares the heartbeat with the stuck limit.
 * Past the limit it prints each thread's name, state and wait channel from /proc, then gdb stacks,
 * and ends the process with status 3. The destructor stops the timer, then wakes and joins the
 * watcher.
 */
#include "tests/app/HangGuard.h"

#include <QTimer>

#include <sys/prctl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

// A steady clock, so moving the system clock neither fakes nor hides a stall.
long long NowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

std::string FirstLineOf(const std::string& path)
{
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    return line;
}

// The state letter of /proc/<pid>/task/<tid>/stat (after the name in brackets).
std::string StateOf(const std::string& stat)
{
    // The last ')' is used because the thread name itself may hold one; for "123 (app) S 1" end is
    // 8 and the letter at 10 is "S".
    const std::size_t end = stat.rfind(')');
    return end == std::string::npos || end + 2 >= stat.size() ? "?" : stat.substr(end + 2, 1);
}

}  // namespace

HangGuard::HangGuard(std::function<void(const std::string&)> unanswered, int modalLimitMs, int stuckLimitMs)
    : m_modals(std::move(unanswered), modalLimitMs, modalLimitMs), m_stuckLimitMs(stuckLimitMs), m_beat(NowMs())
{
    // A timer fires in every event loop of the thread, modal ones included.
    m_poll = std::make_unique<QTimer>();
    QObject::connect(m_poll.get(), &QTimer::timeout, [this] { m_beat = NowMs(); });
    m_poll->start(250);
    m_watch = std::thread([this] { Watch(); });
}

HangGuard::~HangGuard()
{
    // The timer goes first, so no timeout stamps the heartbeat of a guard being torn down.
    m_poll.reset();
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_stop = true;
    }
    m_wake.notify_all();
    m_watch.join();
}

void HangGuard::Watch()
{
    std::unique_lock<std::mutex> lock(m_lock);
    // The predicate ends the loop once m_stop is set; the heartbeat is atomic, so the interface
    // thread never takes this lock.
    while (!m_wake.wait_for(lock, std::chrono::seconds(1), [this] { return m_stop; })) {
        const long long still = NowMs() - m_beat.load();
        if (still < m_stuckLimitMs)
            continue;
        std::fprintf(stderr, "\nHANG: the interface thread has handled no event for %lld s; every thread of the process:\n",
                     still / 1000);
        PrintThreads();
        std::fprintf(stderr, "HANG: the scenario ends here\n");
        std::fflush(stderr);
        std::fflush(stdout);
        // _exit skips destructors, so a destructor's join cannot block the exit; stdio was flushed
        // by hand because _exit does not.
        _exit(3);
    }
}

void HangGuard::PrintThreads()
{
    namespace fs = std::filesystem;
    std::error_code error;
    // With an error code, an unreadable /proc lists no threads instead of throwing.
    for (const fs::directory_entry& task : fs::directory_iterator("/proc/self/task", error)) {
        const std::string dir = task.path().string();
        std::fprintf(stderr, "  thread %s %s: state %s, in %s\n", task.path().filename().c_str(),
                     FirstLineOf(dir + "/comm").c_str(), StateOf(FirstLineOf(dir + "/stat")).c_str(),
                     FirstLineOf(dir + "/wchan").c_str());
    }
    std::fflush(stderr);
    // gdb, a child of this process, may read it where the system lets only
    // chosen processes trace others.
    prctl(PR_SET_PTRACER, PR_SET_PTRACER_ANY, 0, 0, 0);
    // Without gdb the command fails before attaching, and the shell's nonzero status prints the
    // note below.
    const std::string command = "command -v gdb >/dev/null && gdb -p " + std::to_string(getpid()) +
                                " -batch -nx -ex 'set pagination off' -ex 'thread apply all bt 40' 1>&2 2>/dev/null";
    if (std::system(command.c_str()) != 0)
        std::fprintf(stderr, "  (no stacks: gdb is missing or may not attach)\n");
}
