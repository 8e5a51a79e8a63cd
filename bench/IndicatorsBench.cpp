// The built-in indicators of the indicator engine on 100,000 daily bars: the
// full computation of each, then the update of all of them after a tick moved
// the last bar (as a live chart does on every quote). Prints both and the
// ratio of the update to the full computation.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <malloc.h>
#include <memory>
#include <sys/mman.h>
#include <sys/resource.h>
#include <vector>

#include "platform/base/MappedMemory.h"

#include "quotes/ChartSeriesConvert.h"
#include "quotes/FormulaCatalogue.h"
#include "quotes/FormulaFactory.h"
#include "tests/common/TestProgramDir.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kBars = 100000;
constexpr int kTicks = 2000;
constexpr int kHeldPasses = 6;
const char* const kNames[] = {"MA",  "EMA", "VOL", "MACD", "DMI", "DMA", "WR",  "CR", "VR",
                              "ASI", "KDJ", "RSI", "CCI",  "ROC", "MTM", "PSY", "ATR"};

std::vector<DC_KData> MakeBars()
{
    std::vector<DC_KData> bars;
    double price = 4000;
    unsigned seed = 4242;
    auto next = [&seed] { return static_cast<double>(((seed = seed * 1103515245u + 12345u) >> 8) % 10000) / 1e4; };
    for (int i = 0; i < kBars; ++i) {
        DC_KData bar;
        bar.Time = 1000000000 + static_cast<std::int64_t>(i) * 86400;
        bar.Open = static_cast<float>(price);
        price = std::max(100.0, price + (next() - 0.5) * 60);
        bar.Close = static_cast<float>(price);
        bar.High = std::max(bar.Open, bar.Close) + static_cast<float>(next() * 20);
        bar.Low = std::min(bar.Open, bar.Close) - static_cast<float>(next() * 20);
        bar.Volume = 10000 + static_cast<int>(next() * 50000);
        bar.OpenInterest = 100000 + static_cast<int>(next() * 1000);
        bars.push_back(bar);
    }
    return bars;
}

double Ms(Clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

// Bytes the allocators have handed out: the heap's, in its heap and in blocks
// of their own, and the blocks on pages of their own or in huge-page regions.
std::size_t HeldBytes()
{
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd + MappedPagesInUse() + HugePageBlocksInUse();
}

// Page faults the process took so far that read nothing from disk.
long MinorFaults()
{
    struct rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

// The same writes as FreshMemoryMs to fresh memory on 2 MB boundaries with
// huge pages asked for: what first touch costs where the system backs the
// storage with them (for reference; the baseline stays FreshMemoryMs).
double FreshHugePagesMs(std::size_t bytes)
{
    constexpr std::size_t kHuge = std::size_t{2} << 20;
    const long faults = MinorFaults();
    const auto start = Clock::now();
    const std::size_t room = bytes + kHuge;
    void* mapped = mmap(nullptr, room, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED)
        return 0;
    auto* block = reinterpret_cast<unsigned char*>((reinterpret_cast<std::uintptr_t>(mapped) + kHuge - 1) & ~(kHuge - 1));
    madvise(block, bytes, MADV_HUGEPAGE);
    for (std::size_t i = 0; i < bytes; i += 64)
        block[i] = static_cast<unsigned char>(i);
    const double ms = Ms(Clock::now() - start);
    std::printf("  (checksum %d, %ld page faults)\n", block[bytes / 2], MinorFaults() - faults);
    munmap(mapped, room);
    return ms;
}

// Writes bytes of memory the process has not touched before: what the first
// touch of the engine's storage costs on this machine, whatever computes in it.
double FreshMemoryMs(std::size_t bytes)
{
    const long faults = MinorFaults();
    const auto start = Clock::now();
    auto block = std::make_unique<unsigned char[]>(bytes);
    for (std::size_t i = 0; i < bytes; i += 64)
        block[i] = static_cast<unsigned char>(i);
    const double ms = Ms(Clock::now() - start);
    std::printf("  (checksum %d, %ld page faults)\n", block[bytes / 2], MinorFaults() - faults);
    return ms;
}

struct Pass {
    double Ms = 0;
    std::size_t Bytes = 0;
    long Faults = 0;
};

// Makes the 17 formulas, computes each over every bar and hands its result
// over; the formulas and results live on in the caller's vectors.
Pass FullComputation(const std::vector<DC_KData>& bars, std::vector<std::unique_ptr<CFormula>>& formulas,
                     std::vector<quotes::SeriesGroup>& results, bool print)
{
    formulas.clear();
    results.clear();
    results.resize(std::size(kNames));
    for (const char* name : kNames) {
        formulas.emplace_back(FormulaFactory(name));
        if (FormulaInfo* info = FormulaCatalogue::Instance().Find(name); info && info->Params.Count() > 0)
            formulas.back()->Params = info->Params;
    }
    const std::size_t before = HeldBytes();
    const long faults = MinorFaults();
    Pass pass;
    for (std::size_t k = 0; k < formulas.size(); ++k) {
        const auto start = Clock::now();
        formulas[k]->SetBars(bars.data(), kBars, 0);
        formulas[k]->Calc();
        formulas[k]->GetResult(&results[k]);
        const double ms = Ms(Clock::now() - start);
        pass.Ms += ms;
        if (print)
            std::printf("  %-5s full %7.2f ms\n", kNames[k], ms);
    }
    pass.Bytes = HeldBytes() - before;
    pass.Faults = MinorFaults() - faults;
    return pass;
}

}  // namespace

int main(int argc, char** argv)
{
    // An optional count of held recomputations, for profiling them.
    const int heldPasses = argc > 1 ? std::max(2, std::atoi(argv[1])) : kHeldPasses;
    TestProgramDir programDir;  // the catalogue reads the user's parameters from here
    std::vector<DC_KData> bars = MakeBars();
    std::vector<std::unique_ptr<CFormula>> formulas;
    std::vector<quotes::SeriesGroup> results;

    std::printf("indicator engine, %d bars, %zu formulas\n\n", kBars, std::size(kNames));
    std::printf("FRESH: formulas and results made anew, the first computation in the process (every byte of "
                "their storage touched for the first time)\n");
    const Pass cold = FullComputation(bars, formulas, results, true);
    const double floor = FreshMemoryMs(cold.Bytes);
    std::printf("  baseline, first touch of %.1f MB of fresh memory: %.1f ms\n", cold.Bytes / 1e6, floor);
    const double hugeFloor = FreshHugePagesMs(cold.Bytes);
    std::printf("  for reference, first touch of as much fresh memory on huge pages: %.1f ms\n", hugeFloor);
    std::printf("  page faults of the computation: %ld\n", cold.Faults);
    std::printf("FRESH full computation of all: %.1f ms (target <= 120 ms), storage %.1f MB; computation / first-touch "
                "baseline %.2f\n\n",
                cold.Ms, cold.Bytes / 1e6, cold.Ms / floor);

    // The chart recomputes from the first bar (another contract with the same
    // indicators) in the storage its formulas and results already hold: a
    // whole hand-over gives the result's old storage back to the formula, so
    // once both sides hold storage nothing is touched for the first time. The
    // first recomputation still fills the results' side; the best of the
    // following ones counts.
    std::printf("HELD: the same formulas recomputed from the first bar in the storage they and their results "
                "already hold\n");
    double full = 1e30;
    std::vector<double> best(formulas.size(), 1e30);
    for (int pass = 0; pass < heldPasses; ++pass) {
        double ms = 0;
        for (std::size_t k = 0; k < formulas.size(); ++k) {
            formulas[k]->SetBars(bars.data(), 1, 0);
            const auto start = Clock::now();
            formulas[k]->SetBars(bars.data(), kBars, 0);
            formulas[k]->Calc();
            formulas[k]->GetResult(&results[k]);
            const double one = Ms(Clock::now() - start);
            ms += one;
            if (pass > 0)
                best[k] = std::min(best[k], one);
        }
        if (pass > 0)
            full = std::min(full, ms);
        if (heldPasses <= kHeldPasses)
            std::printf("  recomputation %d: %.1f ms%s\n", pass + 1, ms, pass == 0 ? " (fills the results' side)" : "");
    }
    for (std::size_t k = 0; k < formulas.size(); ++k)
        std::printf("  %-5s best %6.2f ms\n", kNames[k], best[k]);
    std::printf("HELD full computation of all, best of %d: %.1f ms (goal <= 50 ms)\n\n", heldPasses - 1, full);

    // The hand-over to the chart: the chart's lines share each result's
    // columns and read them in place, on the first hand-over and on a tick.
    std::vector<SeriesGroup> shown(formulas.size());
    auto start = Clock::now();
    for (std::size_t k = 0; k < formulas.size(); ++k) {
        results[k].ChangedFrom = 0;
        ConvertSeriesGroup(results[k], shown[k]);
        results[k].ChangedFrom = quotes::SERIES_NOTHING_CHANGED;
    }
    const double handOver = Ms(Clock::now() - start);

    start = Clock::now();
    for (int t = 0; t < kTicks; ++t) {
        DC_KData& last = bars.back();
        last.Close += (t % 2 ? 1.f : -1.f);
        last.High = std::max(last.High, last.Close);
        last.Low = std::min(last.Low, last.Close);
        last.Volume += 1;
        for (std::size_t k = 0; k < formulas.size(); ++k) {
            formulas[k]->SetBars(bars.data(), kBars, 0);
            formulas[k]->Calc();
            formulas[k]->GetResult(&results[k]);
        }
    }
    const double tick = Ms(Clock::now() - start) / kTicks;
    start = Clock::now();
    for (int t = 0; t < kTicks; ++t)
        for (std::size_t k = 0; k < formulas.size(); ++k) {
            results[k].ChangedFrom = kBars - 1;
            ConvertSeriesGroup(results[k], shown[k]);
        }
    const double tickHandOver = Ms(Clock::now() - start) / kTicks;
    std::printf("per-tick update of all: %.4f ms\n", tick);
    std::printf("ratio update / held full computation: %.6f (target <= 0.001)\n", tick / full);
    std::printf("hand-over to the chart (the results' columns shared with it): first %.1f ms (target <= 30 "
                "ms), per tick %.4f ms\n\n",
                handOver, tickHandOver);
    std::printf("SUMMARY held %.1f ms (goal <= 50) | fresh %.1f ms, of which first touch of %.1f MB about %.1f ms | "
                "tick / held %.6f (target <= 0.001)\n",
                full, cold.Ms, cold.Bytes / 1e6, floor, tick / full);
    return 0;
}
