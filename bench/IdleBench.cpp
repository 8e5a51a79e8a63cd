// What the running program costs on an ordinary desktop while the user only
// watches: WQClient assembled as main() assembles it, on a private X server
// with a window manager (scripts/xvfb-wm, which this program starts itself
// under), logged in as the demo user against wqsim on a trading morning.
// Prints the time from the login click to the main frame on the screen,
// resident memory after login and the process's CPU share over 30 s by
// thread, on the live quote page; then again after a first web page (the
// ranking page) was opened and left for the quote page.
#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "bench/ProgramSession.h"
#include "quotes/ChartContainer.h"
#include "quotes/WndChartContainer.h"
#include "quotes/WndQuoteGird.h"
#include "shell/ChildView.h"
#include "shell/MainFrame.h"
#include "shell/PageQuote.h"
#include "tests/platform/ui/UiTestSupport.h"

namespace fs = std::filesystem;

namespace {

constexpr double kIdleTargetPercent = 5.0;
constexpr double kResidentTargetMb = 180.0;
constexpr double kLoginTargetMs = 600.0;
constexpr int kIdleSeconds = 30;

using Clock = std::chrono::steady_clock;

// User and system time of a /proc stat file in clock ticks, with the name.
struct TaskTime {
    std::string Name;
    long long Ticks = 0;
};

bool ReadTaskTime(const fs::path& stat, TaskTime& out)
{
    std::ifstream in(stat);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::size_t open = text.find('('), close = text.rfind(')');
    if (open == std::string::npos || close == std::string::npos)
        return false;
    out.Name = text.substr(open + 1, close - open - 1);
    // Fields after the name: state is the 3rd of the line, utime the 14th.
    const char* p = text.c_str() + close + 2;
    long long utime = 0, stime = 0;
    int field = 3;
    while (*p && field < 14) {
        if (*p++ == ' ')
            ++field;
    }
    if (std::sscanf(p, "%lld %lld", &utime, &stime) != 2)
        return false;
    out.Ticks = utime + stime;
    return true;
}

// The parent process id of a /proc/<pid>/stat, 0 when unknown.
int ParentOf(const fs::path& stat)
{
    std::ifstream in(stat);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::size_t close = text.rfind(')');
    char state = 0;
    int parent = 0;
    if (close == std::string::npos || std::sscanf(text.c_str() + close + 2, "%c %d", &state, &parent) != 2)
        return 0;
    return parent;
}

// One moment's CPU times: of the whole process (ended threads included), of
// each thread that runs, and of the web engine's helper processes.
struct Sample {
    Clock::time_point At;
    long long Process = 0;
    std::map<int, TaskTime> Threads;  // by thread id
    long long Helpers = 0;
    int HelperCount = 0;
};

Sample TakeSample()
{
    Sample s;
    s.At = Clock::now();
    TaskTime self;
    if (ReadTaskTime("/proc/self/stat", self))
        s.Process = self.Ticks;
    std::error_code ec;
    for (const fs::directory_entry& task : fs::directory_iterator("/proc/self/task", ec)) {
        TaskTime t;
        if (ReadTaskTime(task.path() / "stat", t))
            s.Threads[std::atoi(task.path().filename().c_str())] = t;
    }
    const int me = getpid();
    for (const fs::directory_entry& entry : fs::directory_iterator("/proc", ec)) {
        const std::string pid = entry.path().filename().string();
        if (pid.empty() || pid.find_first_not_of("0123456789") != std::string::npos)
            continue;
        TaskTime t;
        if (ParentOf(entry.path() / "stat") != me || !ReadTaskTime(entry.path() / "stat", t))
            continue;
        if (t.Name.rfind("QtWebEngine", 0) != 0)
            continue;
        // The helpers' own children (the renderers under the zygote) too.
        s.Helpers += t.Ticks;
        ++s.HelperCount;
        for (const fs::directory_entry& grand : fs::directory_iterator("/proc", ec)) {
            const std::string g = grand.path().filename().string();
            if (g.empty() || g.find_first_not_of("0123456789") != std::string::npos)
                continue;
            TaskTime gt;
            if (ParentOf(grand.path() / "stat") == std::atoi(pid.c_str()) && ReadTaskTime(grand.path() / "stat", gt)) {
                s.Helpers += gt.Ticks;
                ++s.HelperCount;
            }
        }
    }
    return s;
}

// Handles events for ms as the program's own loop does: waiting, not polling.
void RunEventLoop(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

double Mb(std::size_t bytes)
{
    return static_cast<double>(bytes) / (1024.0 * 1024.0);
}

const char* Verdict(bool met)
{
    return met ? "met" : "MISSED";
}

// CPU share of one core over kIdleSeconds, by thread name.
double ReportIdle(const char* title)
{
    const Sample before = TakeSample();
    RunEventLoop(kIdleSeconds * 1000);
    const Sample after = TakeSample();
    const double ticksPerSecond = static_cast<double>(sysconf(_SC_CLK_TCK));
    const double seconds = std::chrono::duration<double>(after.At - before.At).count();
    auto percent = [&](long long ticks) { return 100.0 * static_cast<double>(ticks) / ticksPerSecond / seconds; };

    struct Group {
        long long Ticks = 0;
        int Threads = 0;
    };
    std::map<std::string, Group> groups;
    long long counted = 0;
    const int mainThread = getpid();
    for (const auto& [tid, t] : after.Threads) {
        const auto was = before.Threads.find(tid);
        const long long ticks = t.Ticks - (was == before.Threads.end() ? 0 : was->second.Ticks);
        const std::string name = tid == mainThread ? "interface thread" : t.Name;
        groups[name].Ticks += ticks;
        ++groups[name].Threads;
        counted += ticks;
    }
    const long long total = after.Process - before.Process;
    std::printf("%s: CPU over %.1f s\n", title, seconds);
    std::vector<std::pair<std::string, Group>> sorted(groups.begin(), groups.end());
    std::sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.second.Ticks > b.second.Ticks; });
    for (const auto& [name, group] : sorted)
        if (group.Ticks > 0)
            std::printf("    %-24s %2d thread(s) %6.2f %%\n", name.c_str(), group.Threads, percent(group.Ticks));
    if (total > counted)
        std::printf("    %-24s             %6.2f %%\n", "(threads that ended)", percent(total - counted));
    const double share = percent(total);
    std::printf("  whole process:                 %6.2f %% of one core (target <= %.0f %%: %s)\n", share,
                kIdleTargetPercent, Verdict(share <= kIdleTargetPercent));
    if (after.HelperCount > 0)
        std::printf("  web engine's processes (%d):    %6.2f %% of one core besides\n", after.HelperCount,
                    percent(after.Helpers - before.Helpers));
    std::fflush(stdout);
    return share;
}

void ReportResident(const char* when, bool againstTarget)
{
    const double mb = Mb(ResidentBytes());
    if (againstTarget)
        std::printf("  resident memory %s: %6.1f MB (target <= %.0f MB: %s)\n", when, mb, kResidentTargetMb,
                    Verdict(mb <= kResidentTargetMb));
    else
        std::printf("  resident memory %s: %6.1f MB (the engine's processes besides)\n", when, mb);
    std::fflush(stdout);
}

// The quote list of the quote page's active pane, once it lists contracts.
bool QuotePageIsLive(CMainFrame* frame)
{
    CPageQuote* page = frame->m_wndView.GetQuotePage();
    if (!page || page->m_workspaces.empty())
        return false;
    auto* workspace = dynamic_cast<CWndChartContainer*>(
        page->m_workspaces.at(static_cast<std::size_t>(page->GetCurrentIndex())).second);
    CChartContainer* pane = workspace ? workspace->ActivePane() : nullptr;
    return pane && pane->GridView && !pane->GridView->Table.Rows.empty() && page->IsWindowVisible();
}

void ClickPageTab(CMainFrame* frame, int index)
{
    CChildView& view = frame->m_wndView;
    uitest::PumpUntil([&] { return !view.m_rcTabs[index].IsRectEmpty(); });
    const CPoint center = view.m_rcTabs[index].CenterPoint();
    uitest::Click(&view, QPoint(center.x, center.y));
}

// A web view inside the page that shows.
bool WebPageShows(CMainFrame* frame, int index)
{
    CWnd* page = frame->m_wndView.m_pages[static_cast<std::size_t>(index)].second;
    QWidget* widget = uitest::WidgetOf(page);
    if (!widget || !page->IsWindowVisible())
        return false;
    // By class name: linking the engine here would load it at the start,
    // which the program itself does only with its first page.
    for (QWidget* view : widget->findChildren<QWidget*>())
        if (view->inherits("QWebEngineView") && view->isVisible())
            return true;
    return false;
}

} // namespace

int main(int, char** argv)
{
    RunUnderWindowManager(argv, WQ_SOURCE_DIR);
    setenv("TZ", "Asia/Shanghai", 0);

    ProgramSession session;
    if (!session.LogIn())
        return 1;
    CMainFrame* frame = session.Frame();
    QWidget* top = uitest::WidgetOf(frame);
    const WId firstWindow = top ? top->winId() : 0;
    const bool exposed = uitest::PumpUntil([&] { return top && top->windowHandle() && top->windowHandle()->isExposed(); });
    const Clock::time_point exposedAt = Clock::now();
    const double loginMs = std::chrono::duration<double, std::milli>(exposedAt - session.LoginClickedAt()).count();
    if (!exposed || !uitest::PumpUntil([&] { return QuotePageIsLive(frame); }, 60000)) {
        std::fprintf(stderr, "the live quote page did not come up\n");
        return 1;
    }

    std::printf("WQClient on an X server without a graphics card (%s, window manager), against wqsim\n",
                std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "?");
    std::printf("  login click to the main frame on the screen: %7.1f ms (target <= %.0f ms: %s)\n", loginMs,
                kLoginTargetMs, Verdict(loginMs <= kLoginTargetMs));
    auto between = [](Clock::time_point from, Clock::time_point to) {
        return std::chrono::duration<double, std::milli>(to - from).count();
    };
    std::printf("    of which the login until the main frame was made and shown: %7.1f ms\n",
                between(session.LoginClickedAt(), session.FrameMadeAt()));
    std::printf("      the login's sequence, up to its last status:              %7.1f ms\n",
                between(session.LoginClickedAt(), session.LoginReadyAt()));
    std::printf("      the main frame made, maximised and laid out:              %7.1f ms\n",
                between(session.LoginReadyAt(), session.FrameMadeAt()));
    std::printf("    and its first expose, painted:                                 %7.1f ms\n",
                between(session.FrameMadeAt(), exposedAt));
    // The default page settles: its first quotes, charts and history arrive.
    RunEventLoop(5000);
    ReportResident("after login", true);
    ReportIdle("idle quote page");

    // The ranking page: the first web page starts the browser engine.
    ClickPageTab(frame, 2);
    if (!uitest::PumpUntil([&] { return WebPageShows(frame, 2); }, 60000)) {
        std::fprintf(stderr, "the ranking page did not show\n");
        return 1;
    }
    RunEventLoop(2000);
    ClickPageTab(frame, 0);
    if (!uitest::PumpUntil([&] { return QuotePageIsLive(frame); })) {
        std::fprintf(stderr, "the quote page did not come back\n");
        return 1;
    }
    RunEventLoop(5000);
    std::printf("after the ranking page (a web page) was opened and left for the quote page:\n");
    ReportResident("with the web engine started", false);
    ReportIdle("idle quote page again");
    std::printf("  main window created once: %s\n", top->winId() == firstWindow ? "yes" : "NO, made again");
    std::fflush(stdout);

    session.Close();
    std::_Exit(0);
}
