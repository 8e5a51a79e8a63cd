// Resident memory of the running program (offscreen, against wqsim): after
// login with the default workspace and with four charts; during market replay
// at the highest speed, played from the replay bar (played again from its
// first day whenever it reaches the present and the bar stops it); after the
// bar stopped it and was closed; with a bill replay open and after its tab
// was closed, twice. Beside each figure: what the heap holds and what the day
// buffers (pages of their own) hold, so that memory the allocator keeps can
// be told from memory the program holds, and the allocator's arenas. The day
// buffers are every large block the program keeps on pages of its own: the
// replayed days' quotes and their stores' day rows, and the day files being
// read, inflated and parsed, today's quotes of the history centre, the batch
// of quotes a replay pass releases and a bill replay's ticks.
//
// Growth during the replay is measured after its first minute, over samples
// every 10 seconds. A pass of the replay from its first day to the present
// takes about four minutes here, and while it runs the program legitimately
// holds the day being replayed: each contract's recorded quotes of the day
// being played and of the next (packed, about 1.7 MB together with the piece
// unpacked for the clock) and the day's tick rows of its store (up to about
// 4.5 MB), on pages of their own ("day buffers"), for the eighteen contracts
// of the quote list and charts. The history centre holds no copy of today's
// quotes during the replay (printed beside the replay's days: it hands them
// to whoever reads them); the live charts' copies (about 42 MB here) are
// held before and after it. Resident memory follows the stores' rows through a
// day, so two samples at different points of a day differ whatever the
// trend. The peak is printed against its target (250 MB), with the day
// buffers at their largest and the part of them the replay's days are.
// Printed, in MB per 10 minutes:
// - resident memory, first sample after the first minute to the last one
//   (what a reader of the raw figures would take; it depends on where in a
//   day the two samples fall);
// - resident memory, trend (least squares over every sample after the first
//   minute);
// - resident memory beside the day's data (resident minus the day buffers),
//   trend: the figure held against the target, since it leaves out only the
//   one day a replay has to hold, which the stops below show to be given back;
// - resident memory and the heap between the replay's stops: the same point
//   of each pass, settled after the stop, with the stores and day buffers
//   empty, so what grows there is held for good.
// The heap has two arenas, as the program's main sets it, unless
// MALLOC_ARENA_MAX says otherwise.
// The replay runs 20 minutes unless the first argument gives other minutes;
// the bill replay is opened and closed twice unless the second argument gives
// other rounds (`bench_memory 0 4`: no market replay, four bill rounds).
#include <QElapsedTimer>

#include <malloc.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "bench/ProgramSession.h"
#include "include/ITickvault.h"
#include "marketdata/HisDataCenter.h"
#include "marketdata/ReplayBuffer.h"
#include "marketdata/SimRLTServer.h"
#include "platform/base/MappedMemory.h"
#include "replay/DlgTimeCenter.h"
#include "widgets/MyMessageBox.h"
#include "tests/platform/ui/UiTestSupport.h"

namespace {

constexpr int kSettleMs = 3000;
constexpr int kSampleMs = 10000;
constexpr int kBillId = 1;
constexpr double kReplayPeakTargetMb = 250.0;
constexpr int kReplayFirstDay = 20261207;
// What the replay's charts take a day's ticks in.
using DayTicksOut = std::vector<DC_Quote>;

double Mb(std::size_t bytes)
{
    return static_cast<double>(bytes) / (1024.0 * 1024.0);
}


// The bar says "行情回放已结束" in a message box when the replay reaches the
// present; the user's OK is given here, as often as it comes.
void AnswerMessageBoxes()
{
    if (CMyMessageBox* box = uitest::FindVisible<CMyMessageBox>())
        box->EndDialog(IDOK);
    uitest::RunSoon(AnswerMessageBoxes, 200);
}

std::int64_t ReplayStart()
{
    std::tm t{};
    t.tm_year = 2026 - 1900;
    t.tm_mon = 11;
    t.tm_mday = 7;  // the Monday a week before wqsim's clock
    t.tm_hour = 9;
    t.tm_isdst = -1;
    return static_cast<std::int64_t>(std::mktime(&t));
}

struct Sample {
    double Minutes = 0;
    std::size_t Resident = 0;
    std::size_t DayBuffers = 0;
    std::size_t Heap = 0;
    std::size_t ReplayDays = 0;  // of the day buffers: the days the replay holds
    std::size_t CentreToday = 0;  // of the day buffers: the history centre's copies of today's quotes

    double BesideDayData() const { return Mb(Resident) - Mb(DayBuffers); }
};

Sample TakeSample(double minutes)
{
    return {minutes,         ResidentBytes(), MappedPagesInUse(), HeapInUseBytes(), CReplayBuffer::HeldBytesOfAll(),
            CHisDataCenter::Instance()->DayQuotesBytes()};
}

// After a stop (or a closed bill replay) the windows drop the replayed data
// as they handle the reset, loader threads free their caches, the freed
// pages go back 2 s later, and the day's quotes of the live market arrive
// again as one batch, split on pages of its own: settled once the heap and
// the pages of our own both hold still for a second (at most 20 s more).
void SettleAfterStop()
{
    uitest::Pump(kSettleMs);
    auto moved = [](std::size_t before, std::size_t after) {
        return (after > before ? after - before : before - after) >= 256 * 1024;
    };
    for (int i = 0; i < 20; ++i) {
        const std::size_t heap = HeapInUseBytes(), pages = MappedPagesInUse();
        uitest::Pump(1000);
        if (!moved(heap, HeapInUseBytes()) && !moved(pages, MappedPagesInUse()))
            break;
    }
}

std::string LoadAverage()
{
    char text[64] = {};
    if (FILE* f = std::fopen("/proc/loadavg", "r")) {
        if (!std::fgets(text, sizeof text, f))
            text[0] = 0;
        std::fclose(f);
    }
    std::string load(text);
    // The three averages only.
    std::size_t end = 0;
    for (int i = 0; i < 3 && end != std::string::npos; ++i)
        end = load.find(' ', end + (i ? 1 : 0));
    return load.substr(0, end);
}

void PrintFigure(const char* what, std::size_t resident)
{
    std::printf("  %-38s %7.1f MB (heap holds %6.1f MB, day buffers %5.1f MB; load %s)\n", what, Mb(resident),
                Mb(HeapInUseBytes()), Mb(MappedPagesInUse()), LoadAverage().c_str());
    std::printf("      %s\n", AllocatorSummary().c_str());
    std::fflush(stdout);
}

void PrintGrowthLine(const char* what, double mbPer10Min, const std::vector<Sample>& samples)
{
    std::printf("  growth %-44s %+8.2f MB per 10 min (%.1f to %.1f min, %zu samples; target <= 1)\n", what,
                mbPer10Min, samples.front().Minutes, samples.back().Minutes, samples.size());
}

// Least-squares slope of value over the samples' minutes, in MB per 10 minutes.
template <class Value>
double Trend(const std::vector<Sample>& samples, Value value)
{
    double mt = 0, mv = 0;
    for (const Sample& s : samples) {
        mt += s.Minutes;
        mv += value(s);
    }
    const double n = static_cast<double>(samples.size());
    mt /= n;
    mv /= n;
    double num = 0, den = 0;
    for (const Sample& s : samples) {
        num += (s.Minutes - mt) * (value(s) - mv);
        den += (s.Minutes - mt) * (s.Minutes - mt);
    }
    return den > 0 ? num / den * 10 : 0;
}

void PrintGrowth(const std::vector<Sample>& samples, const std::vector<Sample>& stops)
{
    if (samples.size() < 3 || samples.back().Minutes - samples.front().Minutes < 0.5) {
        std::printf("  growth: too short to tell\n");
        return;
    }
    const Sample& first = samples.front();
    const Sample& last = samples.back();
    PrintGrowthLine("resident, first minute to the end:",
                    (Mb(last.Resident) - Mb(first.Resident)) / (last.Minutes - first.Minutes) * 10, samples);
    PrintGrowthLine("resident, trend:", Trend(samples, [](const Sample& s) { return Mb(s.Resident); }), samples);
    PrintGrowthLine("resident beside the day's data, trend:",
                    Trend(samples, [](const Sample& s) { return s.BesideDayData(); }), samples);
    if (stops.size() >= 2) {
        const double minutes = stops.back().Minutes - stops.front().Minutes;
        PrintGrowthLine("resident between the replay's stops:",
                        (Mb(stops.back().Resident) - Mb(stops.front().Resident)) / minutes * 10, stops);
        PrintGrowthLine("heap between the replay's stops:",
                        (Mb(stops.back().Heap) - Mb(stops.front().Heap)) / minutes * 10, stops);
    } else
        std::printf("  growth between the replay's stops: fewer than two stops after the first minute\n");
}

// The recorded quotes of the replay's first day, as the replay's charts load
// them, for each contract of the quote list: what one replayed day holds.
void PrintReplayDayTicks(const std::vector<DC_Contract>& contracts)
{
    std::size_t total = 0, largest = 0;
    for (const DC_Contract& contract : contracts) {
        DayTicksOut ticks;
        if (!GetTickvault()->LoadDayTicks(contract, kReplayFirstDay, &ticks))
            continue;
        total += ticks.size();
        largest = std::max(largest, ticks.size());
    }
    std::printf("  ticks of %d for the quote list's %zu contracts: %zu (%.1f MB at %zu bytes a quote), "
                "largest %zu (%.1f MB)\n",
                kReplayFirstDay, contracts.size(), total, Mb(total * sizeof(DC_Quote)), sizeof(DC_Quote),
                largest, Mb(largest * sizeof(DC_Quote)));
}

}  // namespace

int main(int argc, char** argv)
{
    const double minutes = argc > 1 ? std::atof(argv[1]) : 20.0;
    const int billRounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 2;
    // The heap as the program's main sets it up (MALLOC_ARENA_MAX in the
    // environment measures other numbers).
    if (!std::getenv("MALLOC_ARENA_MAX"))
        mallopt(M_ARENA_MAX, 2);
    ProgramSession session;
    if (!session.LogIn())
        return 1;
    uitest::Pump(kSettleMs);
    const std::size_t afterLogin = ResidentBytes();
    std::printf("resident memory of WQClient, offscreen, against wqsim (load average %s)\n",
                LoadAverage().c_str());
    PrintFigure("after login, default workspace:", afterLogin);
    if (!session.OpenFourCharts()) {
        std::fprintf(stderr, "the four charts did not open\n");
        return 1;
    }
    uitest::Pump(kSettleMs);
    const std::size_t withCharts = ResidentBytes();
    PrintFigure("with four charts:", withCharts);
    AnswerMessageBoxes();

    ShowTimeCenter(true);
    CDlgTimeCenter* bar = TimeCenterInstance;
    if (!bar) {
        std::fprintf(stderr, "the replay bar did not open\n");
        return 1;
    }
    bar->m_start = ReplayStart();
    bar->ChooseSpeed(CSimRLTServer::kSpeedCount - 1);
    bar->DoCommand(CDlgTimeCenter::CmdPlay);

    QElapsedTimer wall;
    wall.start();
    const double totalMs = minutes * 60000;
    auto elapsedMinutes = [&wall] { return static_cast<double>(wall.elapsed()) / 60000; };
    Sample last;
    std::vector<Sample> afterFirstMinute;
    std::vector<Sample> stopped;
    std::vector<std::string> stoppedArenas;
    std::size_t peak = 0;
    Sample peakDays;
    while (static_cast<double>(wall.elapsed()) < totalMs) {
        const qint64 until = wall.elapsed() + kSampleMs;
        uitest::PumpUntil([&] {
            if (bar->m_state == CDlgTimeCenter::Stopped) {
                // Stopped at the present: what the replay held is given back
                // by now; then the user plays it again from its first day.
                SettleAfterStop();
                stopped.push_back(TakeSample(elapsedMinutes()));
                stoppedArenas.push_back(AllocatorSummary());
                bar->DoCommand(CDlgTimeCenter::CmdPlay);
            }
            return wall.elapsed() >= until;
        }, kSampleMs + 2 * kSettleMs + 15000);
        last = TakeSample(elapsedMinutes());
        peak = std::max(peak, last.Resident);
        if (last.DayBuffers > peakDays.DayBuffers)
            peakDays = last;
        if (wall.elapsed() >= 60000)
            afterFirstMinute.push_back(last);
        std::printf("  replay %5.1f min: %7.1f MB (heap holds %6.1f MB, day buffers %5.1f MB, of which the "
                    "replay's days %5.1f MB, the history centre's today %5.1f MB)\n",
                    last.Minutes, Mb(last.Resident), Mb(HeapInUseBytes()), Mb(last.DayBuffers), Mb(last.ReplayDays),
                    Mb(last.CentreToday));
        std::printf("      %s\n", AllocatorSummary().c_str());
        std::fflush(stdout);
    }
    std::printf("  replay of %.1f min, played %zu times from the first day, peak %.1f MB (load average %s)\n",
                last.Minutes, stopped.size() + 1, Mb(peak), LoadAverage().c_str());
    std::printf("  resident peak during the replay: %.1f MB in the samples, %.1f MB the process's peak so far "
                "(target <= %.0f MB: %s)\n",
                Mb(peak), Mb(StatusBytes("VmHWM")), kReplayPeakTargetMb,
                Mb(peak) <= kReplayPeakTargetMb ? "met" : "MISSED");
    std::printf("  day buffers at their largest: %.1f MB, of which the days the replay holds %.1f MB, the history "
                "centre's today %.1f MB (at %.1f min)\n",
                Mb(peakDays.DayBuffers), Mb(peakDays.ReplayDays), Mb(peakDays.CentreToday), peakDays.Minutes);
    std::vector<Sample> stopsAfterFirstMinute;
    for (std::size_t i = 0; i < stopped.size(); ++i) {
        const Sample& s = stopped[i];
        std::printf("    stopped at the present at %5.1f min: %7.1f MB (heap holds %6.1f MB, day buffers %.1f MB)\n",
                    s.Minutes, Mb(s.Resident), Mb(s.Heap), Mb(s.DayBuffers));
        std::printf("        %s\n", stoppedArenas[i].c_str());
        if (s.Minutes >= 1)
            stopsAfterFirstMinute.push_back(s);
    }
    PrintGrowth(afterFirstMinute, stopsAfterFirstMinute);

    // Stopped and closed from the event loop, as the user's clicks arrive: the
    // windows a close hands to deferred deletion go only from there.
    uitest::RunSoon([bar] {
        bar->DoCommand(CDlgTimeCenter::CmdStop);
        ShowTimeCenter(false);
    });
    uitest::PumpUntil([bar] { return !bar->GetSafeHwnd(); }, 30000);
    uitest::Pump(kSettleMs);
    const std::size_t afterMarketReplay = ResidentBytes();
    PrintFigure("after the market replay was closed:", afterMarketReplay);
    std::printf("  %-38s %+7.1f MB\n", "  against four charts:", Mb(afterMarketReplay) - Mb(withCharts));
    PrintReplayDayTicks(session.ListedContracts());

    // The bill replay twice (or more): what the first close leaves that the
    // later ones do not add to is kept by the caches the replay filled
    // (parsed bar files, the trade records), not held per replay.
    std::size_t afterFirstBill = 0;
    std::size_t heapAfterFirstBill = 0;
    for (int round = 1; round <= billRounds; ++round) {
        if (!session.OpenBillReplay(kBillId)) {
            std::fprintf(stderr, "the bill replay did not open\n");
            break;
        }
        uitest::Pump(2 * kSettleMs);
        PrintFigure(round == 1 ? "with a bill replay open:" : "with the bill replay open again:", ResidentBytes());
        session.CloseBillReplay();
        SettleAfterStop();
        const std::size_t afterBill = ResidentBytes();
        PrintFigure(round == 1 ? "after the bill replay was closed:" : "after it was closed again:", afterBill);
        std::printf("  %-38s %+7.1f MB\n", "  against four charts:", Mb(afterBill) - Mb(withCharts));
        if (round == 1) {
            afterFirstBill = afterBill;
            heapAfterFirstBill = HeapInUseBytes();
        } else {
            std::printf("  %-38s %+7.1f MB (heap %+.1f MB)\n", "  against the first close:",
                        Mb(afterBill) - Mb(afterFirstBill), Mb(HeapInUseBytes()) - Mb(heapAfterFirstBill));
        }
    }
    std::printf("load average at the end: %s\n", LoadAverage().c_str());
    std::fflush(stdout);
    session.Close();
    std::_Exit(0);
}
