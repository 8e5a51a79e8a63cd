// Resident memory of the running program on an ordinary desktop, after the
// user centre and a four-chart bill replay: WQClient assembled as main()
// assembles it, on a private X server with a window manager (scripts/xvfb-wm,
// which this program starts itself under), logged in as the demo user against
// wqsim. Opens the user centre (its account page and web views), replays the
// first two trades of the account page in the default grid of four charts,
// lets it play, and prints resident memory and its peak against the target,
// each by what holds it: the heap (what the program holds and what the
// allocator keeps), the pages of our own (day buffers: a bill replay's ticks,
// a market replay's days), and the rest (code, libraries, the window system's
// and the toolkit's buffers, thread stacks); the web engine's processes
// beside. Then again after the bill replay was closed.
#include <malloc.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "bench/ProgramSession.h"
#include "marketdata/ReplayBuffer.h"
#include "platform/base/MappedMemory.h"
#include "replay/BackPlayChartManager.h"
#include "replay/WndOrderBackPlay.h"
#include "tests/platform/ui/UiTestSupport.h"

namespace fs = std::filesystem;

namespace {

constexpr double kTargetMb = 350.0;
constexpr int kSettleMs = 5000;
constexpr int kPlayMs = 20000;

double Mb(std::size_t bytes)
{
    return static_cast<double>(bytes) / (1024.0 * 1024.0);
}

// The parent process id and the resident bytes of /proc/<pid>.
bool ReadProcess(const fs::path& dir, int* parent, std::size_t* resident, std::string* name)
{
    std::ifstream status(dir / "status");
    std::string line;
    *parent = 0;
    *resident = 0;
    while (std::getline(status, line)) {
        if (line.rfind("Name:", 0) == 0)
            *name = line.substr(line.find_first_not_of(" \t", 5));
        else if (line.rfind("PPid:", 0) == 0)
            *parent = std::atoi(line.c_str() + 5);
        else if (line.rfind("VmRSS:", 0) == 0)
            *resident = static_cast<std::size_t>(std::strtoull(line.c_str() + 6, nullptr, 10)) * 1024;
    }
    return *parent != 0;
}

// The resident bytes of the web engine's processes (this process's children
// and theirs), and how many there are.
std::size_t WebEngineResident(int* count)
{
    std::map<int, std::pair<int, std::size_t>> processes;  // pid -> (parent, resident)
    std::error_code ec;
    for (const fs::directory_entry& entry : fs::directory_iterator("/proc", ec)) {
        const std::string pid = entry.path().filename().string();
        if (pid.empty() || pid.find_first_not_of("0123456789") != std::string::npos)
            continue;
        int parent = 0;
        std::size_t resident = 0;
        std::string name;
        if (ReadProcess(entry.path(), &parent, &resident, &name))
            processes[std::atoi(pid.c_str())] = {parent, resident};
    }
    const int me = getpid();
    std::size_t total = 0;
    *count = 0;
    for (const auto& [pid, info] : processes) {
        int up = info.first;
        for (int depth = 0; depth < 3 && up != me && processes.count(up); ++depth)
            up = processes[up].first;
        if (up == me) {
            total += info.second;
            ++*count;
        }
    }
    return total;
}

void PrintBreakdown(const char* when, bool againstTarget)
{
    const struct mallinfo2 heap = mallinfo2();
    const std::size_t resident = ResidentBytes();
    const std::size_t heapInUse = heap.uordblks + heap.hblkhd;
    const std::size_t heapHeld = heap.arena + heap.hblkhd;
    const std::size_t ownPages = MappedPagesInUse();
    const std::size_t replayDays = CReplayBuffer::HeldBytesOfAll();
    const std::size_t rest = resident > heapHeld + ownPages ? resident - heapHeld - ownPages : 0;
    if (againstTarget)
        std::printf("  resident memory %s: %6.1f MB (target <= %.0f MB: %s)\n", when, Mb(resident), kTargetMb,
                    Mb(resident) <= kTargetMb ? "met" : "MISSED");
    else
        std::printf("  resident memory %s: %6.1f MB\n", when, Mb(resident));
    std::printf("    heap: %6.1f MB held by the program, %6.1f MB kept by the allocator (%.1f MB of it free)\n",
                Mb(heapInUse), Mb(heapHeld), Mb(heap.fordblks));
    std::printf("    pages of our own (day buffers): %6.1f MB, of which a market replay's days %.1f MB\n",
                Mb(ownPages), Mb(replayDays));
    std::printf("    the rest (code, libraries, window and toolkit buffers, stacks): %6.1f MB\n", Mb(rest));
    std::printf("    by kind: anonymous %.1f MB, files %.1f MB, shared %.1f MB; peak so far %.1f MB\n",
                Mb(StatusBytes("RssAnon")), Mb(StatusBytes("RssFile")), Mb(StatusBytes("RssShmem")),
                Mb(StatusBytes("VmHWM")));
    int helpers = 0;
    const std::size_t web = WebEngineResident(&helpers);
    if (helpers > 0)
        std::printf("    the web engine's processes (%d) besides: %.1f MB\n", helpers, Mb(web));
    std::fflush(stdout);
}

}  // namespace

int main(int, char** argv)
{
    RunUnderWindowManager(argv, WQ_SOURCE_DIR);
    setenv("TZ", "Asia/Shanghai", 0);

    ProgramSession session;
    if (!session.LogIn())
        return 1;
    uitest::Pump(kSettleMs);
    std::printf("WQClient on an X server without a graphics card (%s, window manager), against wqsim\n",
                std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "?");
    PrintBreakdown("after login", false);

    if (!session.OpenUserCentre()) {
        std::fprintf(stderr, "the user centre's account page did not list trades\n");
        return 1;
    }
    uitest::Pump(kSettleMs);
    PrintBreakdown("with the user centre (and a web page of it)", false);

    CWnd* opened = session.ReplayFromUserCentre();
    auto* replay = dynamic_cast<CWndOrderBackPlay*>(opened);
    if (!replay) {
        std::fprintf(stderr, "the bill replay did not open with its charts loaded\n");
        return 1;
    }
    std::printf("  bill replay of two trades, %zu charts, playing for %d s\n", replay->ChartManager.Holders.size(),
                kPlayMs / 1000);
    uitest::Pump(kPlayMs);
    PrintBreakdown("after the user centre and a four-chart bill replay", true);
    const double peak = Mb(StatusBytes("VmHWM"));
    std::printf("  peak resident memory: %6.1f MB (against the same target: %s)\n", peak,
                peak <= kTargetMb ? "met" : "MISSED");

    // The bill replay leaves with the account page's tab shown again.
    session.ClickPageTab(0);
    uitest::Pump(kSettleMs);
    malloc_trim(0);
    PrintBreakdown("back on the quote page (allocator trimmed)", false);
    std::fflush(stdout);
    session.Close();
    std::_Exit(0);
}
