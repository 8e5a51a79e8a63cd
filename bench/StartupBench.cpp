// The start of WQClient, assembled in this process as main() assembles it,
// offscreen against wqsim: from the process start to the login dialog shown,
// and from the login click ("demo"/"demo") to the main frame shown. Also
// counts the browser engine's helper processes, which must not run while no
// page needs them.
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

#include "platform/ui/UiApp.h"
#include "platform/ui/WndCore.h"
#include "shell/DlgLogin.h"
#include "shell/MainFrame.h"
#include "shell/ProgramExit.h"
#include "shell/ProgramStart.h"
#include "shell/Updater.h"
#include "shell/WQClientApp.h"
#include "tests/common/TestProgramDir.h"
#include "tests/marketdata/WqsimServices.h"
#include "tests/platform/ui/UiTestSupport.h"

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

std::int64_t MonotonicNs()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<std::int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec;
}

// The benchmark starts itself again, so that the time from the process start
// (the spawn) to main() is counted as a user's start counts it.
int RunSpawned(char** argv)
{
    setenv("WQ_BENCH_SPAWNED_AT", std::to_string(MonotonicNs()).c_str(), 1);
    pid_t pid = 0;
    if (posix_spawn(&pid, "/proc/self/exe", nullptr, nullptr, argv, environ) != 0)
        return 1;
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}

// Processes whose parent is this one and whose name starts with `prefix`.
int ChildProcesses(const char* prefix)
{
    int n = 0;
    const std::string self = std::to_string(getpid());
    std::error_code ec;
    for (const fs::directory_entry& entry : fs::directory_iterator("/proc", ec)) {
        const std::string pid = entry.path().filename().string();
        if (pid.empty() || pid.find_first_not_of("0123456789") != std::string::npos)
            continue;
        std::ifstream stat(entry.path() / "stat");
        std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
        const std::size_t open = text.find('('), close = text.rfind(')');
        if (open == std::string::npos || close == std::string::npos)
            continue;
        const std::string name = text.substr(open + 1, close - open - 1);
        char state = 0;
        int parent = 0;
        std::sscanf(text.c_str() + close + 2, "%c %d", &state, &parent);
        n += std::to_string(parent) == self && name.rfind(prefix, 0) == 0;
    }
    return n;
}

double Ms(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double, std::milli>(to - from).count();
}

bool WaitUntil(const std::function<bool()>& done, int timeoutMs = 30000)
{
    return uitest::PumpUntil(done, timeoutMs);
}

} // namespace

int main(int argc, char** argv)
{
    const std::int64_t atMainNs = MonotonicNs();
    const char* spawnedAt = std::getenv("WQ_BENCH_SPAWNED_AT");
    if (!spawnedAt)
        return RunSpawned(argv);
    const double ageAtMain = static_cast<double>(atMainNs - std::atoll(spawnedAt)) / 1e6;
    const Clock::time_point atMain = Clock::now();
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    setenv("TZ", "Asia/Shanghai", 0);
    setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 0);

    // The stand-in services and the program folder are set up first and are
    // not counted: the user's machine has them already.
    TestProgramDir dir;
    fs::copy(WQ_ASSETS_DIR, dir.path(), fs::copy_options::recursive);
    setenv("XDG_RUNTIME_DIR", dir.path().c_str(), 1);
    WqsimProcess sim;
    if (!sim.Start({"--seed", "11", "--clock", "2026-12-14 10:00:00"}, 30000)) {
        std::fprintf(stderr, "wqsim did not start: %s\n", WqsimBinary().c_str());
        return 1;
    }
    WriteServices(sim, dir.path(), 10000);
    ProgramExitHooks& hooks = GetProgramExitHooks();
    hooks.Exit = [](int) {};
    hooks.Restart = [] { return true; };

    const Clock::time_point start = Clock::now();
    PrepareProgram(argc, argv);
    auto app = std::make_unique<CWQClientApp>();
    Clock::time_point dialogShown{}, loginClicked{};
    bool clicked = false;
    auto clickCenter = [](CWnd* wnd) {
        CRect rc;
        wnd->GetClientRect(&rc);
        uitest::Click(wnd, QPoint(rc.CenterPoint().x, rc.CenterPoint().y));
    };
    uitest::RunSoon([&] {
        CDlgLogin* dlg = nullptr;
        if (!WaitUntil([&] { return (dlg = uitest::FindVisible<CDlgLogin>()) != nullptr; })) {
            std::fprintf(stderr, "the login dialog did not show\n");
            return;
        }
        dialogShown = Clock::now();
        // A login that never ends must not hang the benchmark.
        QPointer<QWidget> widget = uitest::WidgetOf(dlg);
        uitest::RunSoon([widget, dlg] {
            if (widget && dlg->GetSafeHwnd() && dlg->IsWindowVisible())
                dlg->EndDialog(IDCANCEL);
        }, 30000);
        uitest::Pump(300);  // the user reads the dialog
        clickCenter(&dlg->m_editName);
        uitest::TypeText(&dlg->m_editName, "demo");
        clickCenter(&dlg->m_editPassword);
        uitest::TypeText(&dlg->m_editPassword, "demo");
        loginClicked = Clock::now();
        clicked = true;
        clickCenter(&dlg->m_btnLogin);
    });
    const BOOL ok = app->InitInstance();
    CMainFrame* frame = app->m_pMainWnd;
    if (!ok || !frame || !clicked || !WaitUntil([&] { return frame->IsWindowVisible() != FALSE; })) {
        std::fprintf(stderr, "the main frame did not come up\n");
        return 1;
    }
    const Clock::time_point frameShown = Clock::now();
    uitest::Pump(2000);  // the default page settles
    const int webProcesses = ChildProcesses("QtWebEngine");

    const double beforeMain = ageAtMain;
    std::printf("start-up of WQClient, offscreen, against wqsim\n");
    std::printf("  process start to main():          %7.1f ms\n", beforeMain);
    std::printf("  main() work before the start:     %7.1f ms (the stand-in services, not counted)\n",
                Ms(atMain, start));
    std::printf("  start to login dialog shown:      %7.1f ms (with the time before main(): %.1f ms; target <= 300)\n",
                Ms(start, dialogShown), beforeMain + Ms(start, dialogShown));
    std::printf("  login click to main frame shown:  %7.1f ms (target <= 1000)\n", Ms(loginClicked, frameShown));
    std::printf("  browser engine helper processes with the default page: %d (target 0)\n", webProcesses);
    std::fflush(stdout);

    AfxSetMainWnd(nullptr);
    app->m_pMainWnd = nullptr;
    frame->ShowWindow(SW_HIDE);
    delete frame;
    uitest::Pump(100);
    app->ExitInstance();
    ReleaseSingleInstance();
    app.reset();
    std::_Exit(0);
}
