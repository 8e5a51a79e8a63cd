// WQClient assembled in a benchmark's process as main() assembles it,
// offscreen against wqsim, logged in as the demo user up to the main frame:
// what the benchmarks of the running program start from.
#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "include/DC_Records.h"
#include "tests/common/TestProgramDir.h"
#include "tests/sim/WqsimFixture.h"

class CMainFrame;
class CWnd;
class CWQClientApp;

class ProgramSession {
public:
    // wqsim's market clock: a trading morning.
    explicit ProgramSession(const char* marketClock = "2026-12-14 10:00:00");
    ~ProgramSession();
    ProgramSession(const ProgramSession&) = delete;
    ProgramSession& operator=(const ProgramSession&) = delete;

    // Starts the program, logs in and waits for the main frame; false (with
    // the reason on stderr) when any step fails.
    bool LogIn();
    CMainFrame* Frame() const { return m_frame; }
    // When LogIn pressed the login button (after the name and the password
    // were typed).
    std::chrono::steady_clock::time_point LoginClickedAt() const { return m_loginClickedAt; }
    // When the market-data centre reported the login's end ("数据初始化完毕").
    std::chrono::steady_clock::time_point LoginReadyAt() const { return m_loginReadyAt; }
    // When the login dialog had closed and the main frame was made and shown.
    std::chrono::steady_clock::time_point FrameMadeAt() const { return m_frameMadeAt; }
    // Splits the quote page's workspace into six panes, keeps the quote list
    // in its pane and shows a K-line chart of another contract of the list in
    // four of the others, as the user does from the layout button and the key
    // wizard; true once all four show bars.
    bool OpenFourCharts();
    // The contracts of the quote list shown in the quote page's workspace.
    std::vector<DC_Contract> ListedContracts() const;
    // Opens the bill of the id in the bill market's replay tab, as the page's
    // replay command does; true once its trades are loaded.
    bool OpenBillReplay(int billId);
    // Closes the bill replay tab, as its close mark does.
    void CloseBillReplay();
    // Clicks the main view's side-bar tab of the page (0 quotes, 1 user
    // centre, 2 ranking, 3 bill market) as painted.
    void ClickPageTab(int index);
    // Opens the user centre as its tab's click does, and a web page of its
    // column's first menu button in a tab; true once its account page lists
    // trades again.
    bool OpenUserCentre();
    // In the user centre's account page, checks the first two trades and
    // clicks "账单回放"; true once the bill replay shows its cards and the
    // bars of its charts are loaded. The bill replay's window, or null.
    CWnd* ReplayFromUserCentre();
    // Ends the program's windows and services; the process should then leave
    // with std::_Exit, as the program's own end does not return either.
    void Close();

private:
    TestProgramDir m_dir;
    WqsimProcess m_sim;
    std::string m_clock;
    std::unique_ptr<CWQClientApp> m_app;
    CMainFrame* m_frame = nullptr;
    std::chrono::steady_clock::time_point m_loginClickedAt{};
    std::chrono::steady_clock::time_point m_loginReadyAt{};
    std::chrono::steady_clock::time_point m_frameMadeAt{};
};

// Runs this program again on a private X server with a window manager
// (scripts/xvfb-wm under source, which sets WQ_REAL_WM) unless it runs there
// already; returns only when it does, else leaves with the run's exit code.
void RunUnderWindowManager(char** argv, const char* sourceDir);

// Resident memory of this process in bytes (VmRSS), 0 when unknown.
std::size_t ResidentBytes();
// A "Name:  N kB" line of /proc/self/status in bytes (VmHWM, RssAnon, ...).
std::size_t StatusBytes(const char* name);
// Bytes the program holds in the heap: what is allocated and not freed.
std::size_t HeapInUseBytes();

// What the allocator holds from the system, per arena (from malloc_info).
struct ArenaFigures {
    std::size_t System = 0;  // bytes the arena took from the system
    std::size_t Free = 0;    // of them, in free chunks (kept, not given back)
};
struct AllocatorFigures {
    ArenaFigures Main;                 // the main thread's arena
    std::vector<ArenaFigures> Others;  // the arenas of other threads
    std::size_t Mapped = 0;            // chunks mapped on their own
};
AllocatorFigures ReadAllocatorFigures();
// One line: the main arena, the other arenas together and the largest of them.
std::string AllocatorSummary();
