// Resident memory of the running program (offscreen, against wqsim): after
// login with the default workspace, during market replay at the highest
// speed (restarted from its first day whenever it reaches the present), and
// after the replay was closed. Prints the growth after the first minute per
// 10 minutes of replay. The replay runs 20 minutes unless the first argument
// gives other minutes.
#include <QElapsedTimer>

#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "bench/ProgramSession.h"
#include "include/ITickvault.h"
#include "marketdata/SimRLTServer.h"
#include "tests/platform/ui/UiTestSupport.h"

namespace {

constexpr int kSettleMs = 3000;
constexpr int kSampleMs = 10000;

double Mb(std::size_t bytes)
{
    return static_cast<double>(bytes) / (1024.0 * 1024.0);
}

}  // namespace

int main(int argc, char** argv)
{
    const double minutes = argc > 1 ? std::atof(argv[1]) : 20.0;
    ProgramSession session;
    if (!session.LogIn())
        return 1;
    uitest::Pump(kSettleMs);
    const std::size_t afterLogin = ResidentBytes();
    std::printf("resident memory of WQClient, offscreen, against wqsim\n");
    std::printf("  after login, default workspace:     %7.1f MB\n", Mb(afterLogin));
    std::fflush(stdout);

    ITickvault* centre = GetTickvault();
    constexpr int kTopSpeed = CSimRLTServer::kSpeedCount - 1;
    std::tm t{};
    t.tm_year = 2026 - 1900;
    t.tm_mon = 11;
    t.tm_mday = 7;  // the Monday a week before wqsim's clock
    t.tm_hour = 9;
    t.tm_isdst = -1;
    const std::int64_t start = static_cast<std::int64_t>(std::mktime(&t));
    centre->SetReplay(start, kTopSpeed, 0);

    QElapsedTimer wall;
    wall.start();
    const double totalMs = minutes * 60000;
    std::size_t atOneMinute = 0, peak = 0, last = 0;
    int restarts = 0;
    while (static_cast<double>(wall.elapsed()) < totalMs) {
        const qint64 until = wall.elapsed() + kSampleMs;
        uitest::PumpUntil([&] {
            if (centre->IsReplayFinished()) {
                // From the first day again: the stores are emptied and refilled.
                centre->SetReplay(0, 0, 0);
                centre->SetReplay(start, kTopSpeed, 0);
                ++restarts;
            }
            return wall.elapsed() >= until;
        }, kSampleMs + 5000);
        last = ResidentBytes();
        peak = std::max(peak, last);
        if (atOneMinute == 0 && wall.elapsed() >= 60000)
            atOneMinute = last;
        std::printf("  replay %5.1f min: %7.1f MB\n", static_cast<double>(wall.elapsed()) / 60000, Mb(last));
        std::fflush(stdout);
    }
    const double replayMinutes = static_cast<double>(wall.elapsed()) / 60000;
    centre->SetReplay(0, 0, 0);
    uitest::Pump(kSettleMs);
    const std::size_t afterClose = ResidentBytes();

    std::printf("  replay of %.1f min (%d restarts from the first day), peak %.1f MB\n", replayMinutes, restarts,
                Mb(peak));
    if (atOneMinute && replayMinutes > 1.5) {
        const double perTen = (Mb(last) - Mb(atOneMinute)) / (replayMinutes - 1) * 10;
        std::printf("  growth after the first minute: %+.2f MB per 10 min (target <= 1)\n", perTen);
    }
    std::printf("  after the replay was closed:         %7.1f MB (%+.1f MB against after login)\n", Mb(afterClose),
                Mb(afterClose) - Mb(afterLogin));
    std::fflush(stdout);
    session.Close();
    std::_Exit(0);
}
