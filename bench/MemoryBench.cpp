// Resident memory of the running program (offscreen, against wqsim): after
// login with the default workspace and with four charts; during market replay
// at the highest speed, played from the replay bar (played again from its
// first day whenever it reaches the present and the bar stops it); after the
// bar stopped it and was closed; with a bill replay open and after its tab
// was closed. Beside each figure: what the heap holds, so that memory the
// allocator keeps can be told from memory the program holds.
//
// Growth is printed twice: from the first minute to the end, and between
// the moments the replay was stopped and played again (the same point of the
// replay each time, when the stores are empty: what grows there is held for
// good). The replay runs 20 minutes unless the first argument gives other
// minutes.
#include <QElapsedTimer>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <vector>

#include "bench/ProgramSession.h"
#include "include/ITickvault.h"
#include "marketdata/SimRLTServer.h"
#include "platform/base/MappedMemory.h"
#include "replay/DlgTimeCenter.h"
#include "shell/MyMessageBox.h"
#include "tests/platform/ui/UiTestSupport.h"

namespace {

constexpr int kSettleMs = 3000;
constexpr int kSampleMs = 10000;
constexpr int kBillId = 1;

double Mb(std::size_t bytes)
{
    return static_cast<double>(bytes) / (1024.0 * 1024.0);
}

void PrintFigure(const char* what, std::size_t resident)
{
    std::printf("  %-38s %7.1f MB (heap holds %6.1f MB, day buffers %5.1f MB)\n", what, Mb(resident),
                Mb(HeapInUseBytes()), Mb(MappedPagesInUse()));
    std::printf("      %s\n", AllocatorSummary().c_str());
    std::fflush(stdout);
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
    double Minutes;
    std::size_t Resident;
};

void PrintGrowth(const char* what, const Sample& from, const Sample& to)
{
    const double minutes = to.Minutes - from.Minutes;
    if (minutes < 0.5) {
        std::printf("  growth %s: too short to tell\n", what);
        return;
    }
    std::printf("  growth %s: %+.2f MB per 10 min (%.1f to %.1f min; target <= 1)\n", what,
                (Mb(to.Resident) - Mb(from.Resident)) / minutes * 10, from.Minutes, to.Minutes);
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
    Sample atOneMinute{0, 0}, last{0, 0};
    std::vector<Sample> stopped;
    std::size_t peak = 0;
    while (static_cast<double>(wall.elapsed()) < totalMs) {
        const qint64 until = wall.elapsed() + kSampleMs;
        uitest::PumpUntil([&] {
            if (bar->m_state == CDlgTimeCenter::Stopped) {
                // Stopped at the present: what the replay held is given back
                // by now; then the user plays it again from its first day.
                uitest::Pump(kSettleMs);
                stopped.push_back({elapsedMinutes(), ResidentBytes()});
                bar->DoCommand(CDlgTimeCenter::CmdPlay);
            }
            return wall.elapsed() >= until;
        }, kSampleMs + 2 * kSettleMs + 5000);
        last = {elapsedMinutes(), ResidentBytes()};
        peak = std::max(peak, last.Resident);
        if (atOneMinute.Resident == 0 && wall.elapsed() >= 60000)
            atOneMinute = last;
        std::printf("  replay %5.1f min: %7.1f MB (heap holds %6.1f MB, day buffers %5.1f MB)\n", last.Minutes,
                    Mb(last.Resident), Mb(HeapInUseBytes()), Mb(MappedPagesInUse()));
        std::printf("      %s\n", AllocatorSummary().c_str());
        std::fflush(stdout);
    }
    std::printf("  replay of %.1f min, played %zu times from the first day, peak %.1f MB\n", last.Minutes,
                stopped.size() + 1, Mb(peak));
    for (const Sample& s : stopped)
        std::printf("    stopped at the present at %5.1f min: %7.1f MB\n", s.Minutes, Mb(s.Resident));
    if (atOneMinute.Resident)
        PrintGrowth("from the first minute to the end", atOneMinute, last);
    std::vector<Sample> afterFirstMinute;
    for (const Sample& s : stopped)
        if (s.Minutes >= 1)
            afterFirstMinute.push_back(s);
    if (afterFirstMinute.size() >= 2)
        PrintGrowth("between the replay's stops", afterFirstMinute.front(), afterFirstMinute.back());

    bar->DoCommand(CDlgTimeCenter::CmdStop);
    ShowTimeCenter(false);
    uitest::Pump(kSettleMs);
    const std::size_t afterMarketReplay = ResidentBytes();
    PrintFigure("after the market replay was closed:", afterMarketReplay);
    std::printf("  %-38s %+7.1f MB\n", "  against four charts:", Mb(afterMarketReplay) - Mb(withCharts));

    if (!session.OpenBillReplay(kBillId)) {
        std::fprintf(stderr, "the bill replay did not open\n");
    } else {
        uitest::Pump(2 * kSettleMs);
        PrintFigure("with a bill replay open:", ResidentBytes());
        session.CloseBillReplay();
        uitest::Pump(kSettleMs);
        const std::size_t afterBill = ResidentBytes();
        PrintFigure("after the bill replay was closed:", afterBill);
        std::printf("  %-38s %+7.1f MB\n", "  against four charts:", Mb(afterBill) - Mb(withCharts));
    }
    std::fflush(stdout);
    session.Close();
    std::_Exit(0);
}
