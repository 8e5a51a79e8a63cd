// Market replay at the highest speed in the running program (offscreen,
// against wqsim): the centre's simulated server releases a recorded day into
// the stores while the default quote page (quote tables and chart) follows
// it, and a timer on the user-interface thread ticks every 10 ms. Prints the
// replay's market seconds per wall second against the pace its clock is set
// to, and how late the user-interface thread's frames came.
#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

#include "bench/ProgramSession.h"
#include "include/ITickvault.h"
#include "marketdata/SimRLTServer.h"
#include "tests/platform/ui/UiTestSupport.h"

namespace {

constexpr int kFrameMs = 10;
constexpr int kMeasureMs = 8000;

std::int64_t LocalTime(int year, int month, int day, int hour, int minute)
{
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_isdst = -1;
    return static_cast<std::int64_t>(std::mktime(&t));
}

struct Sample {
    double WallMs = 0;
    std::int64_t Market = 0;
};

}  // namespace

int main()
{
    ProgramSession session;
    if (!session.LogIn())
        return 1;
    ITickvault* centre = GetTickvault();
    constexpr int kTopSpeed = CSimRLTServer::kSpeedCount - 1;
    const double factor = CSimRLTServer::kSpeedFactors[kTopSpeed];
    // The clock moves factor x kPassStepMs of market time every kPassMs.
    const double pace = factor * CSimRLTServer::kPassStepMs / CSimRLTServer::kPassMs;

    // The Friday before wqsim's Monday, from its morning session on.
    const std::int64_t start = LocalTime(2026, 12, 11, 9, 0);
    centre->SetReplay(start, kTopSpeed, 0);
    QElapsedTimer loading;
    loading.start();
    int position = 0;
    if (!uitest::PumpUntil([&] { return !centre->GetReplayState(&position) && centre->GetServerTime(false) > start; },
                           120000)) {
        std::fprintf(stderr, "the replay did not start (position %d)\n", position);
        return 1;
    }
    const double loadMs = static_cast<double>(loading.elapsed());

    std::vector<Sample> samples;
    std::vector<double> gaps;
    QElapsedTimer wall;
    wall.start();
    QTimer frames;
    frames.setTimerType(Qt::PreciseTimer);
    QObject::connect(&frames, &QTimer::timeout, [&] {
        const double now = static_cast<double>(wall.nsecsElapsed()) / 1e6;
        if (!samples.empty())
            gaps.push_back(now - samples.back().WallMs);
        samples.push_back({now, centre->GetServerTime(false)});
    });
    frames.start(kFrameMs);
    uitest::Pump(kMeasureMs);
    frames.stop();

    // Steps far beyond the pace are the clock's jumps over a break or a
    // night, which are meant to be instant: they are left out.
    double market = 0, measuredMs = 0;
    int jumps = 0;
    for (std::size_t i = 1; i < samples.size(); ++i) {
        const double ms = samples[i].WallMs - samples[i - 1].WallMs;
        const double moved = static_cast<double>(samples[i].Market - samples[i - 1].Market);
        if (moved > 60 + 10 * pace * ms / 1000) {
            ++jumps;
            continue;
        }
        market += moved;
        measuredMs += ms;
    }
    const double speed = measuredMs > 0 ? market / (measuredMs / 1000) : 0;
    std::sort(gaps.begin(), gaps.end());
    const double worst = gaps.empty() ? 0 : gaps.back();
    const double p99 = gaps.empty() ? 0 : gaps[gaps.size() * 99 / 100];
    const long late = std::count_if(gaps.begin(), gaps.end(), [](double g) { return g - kFrameMs > 50; });

    std::printf("market replay at the highest speed (%.0fx), default quote page, offscreen, against wqsim\n", factor);
    std::printf("  recorded day loaded in %.0f ms\n", loadMs);
    std::printf("  speed: %.1f market s per wall s over %.1f s; the clock's pace %.1f; ratio %.3f (target 0.9-1.1)"
                " [%d jumps left out]\n",
                speed, measuredMs / 1000, pace, speed / pace, jumps);
    std::printf("  user-interface frames every %d ms: %zu, 99th percentile gap %.1f ms, worst %.1f ms, later than 50 ms:"
                " %ld (target 0)\n",
                kFrameMs, gaps.size(), p99, worst, late);
    std::fflush(stdout);
    centre->SetReplay(0, 0, 0);
    session.Close();
    std::_Exit(0);
}
