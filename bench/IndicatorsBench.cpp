// The built-in indicators of the indicator engine on 100,000 daily bars: the
// full computation of each, then the update of all of them after a tick moved
// the last bar (as a live chart does on every quote). Prints both and the
// ratio of the update to the full computation.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

#include "quotes/FormulaCatalogue.h"
#include "quotes/FormulaFactory.h"
#include "tests/common/TestProgramDir.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kBars = 100000;
constexpr int kTicks = 2000;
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

} // namespace

int main()
{
    TestProgramDir programDir;  // the catalogue reads the user's parameters from here
    std::vector<DC_KData> bars = MakeBars();
    std::vector<std::unique_ptr<CFormula>> formulas;
    std::vector<quotes::SeriesGroup> results(std::size(kNames));
    for (const char* name : kNames) {
        formulas.emplace_back(FormulaFactory(name));
        if (FormulaInfo* info = FormulaCatalogue::Instance().Find(name); info && info->Params.Count() > 0)
            formulas.back()->Params = info->Params;
    }

    std::printf("indicator engine, %d bars, %zu formulas\n", kBars, formulas.size());
    double full = 0;
    for (std::size_t k = 0; k < formulas.size(); ++k) {
        const auto start = Clock::now();
        formulas[k]->SetBars(bars.data(), kBars, 0);
        formulas[k]->Calc();
        formulas[k]->GetResult(&results[k]);
        const double ms = Ms(Clock::now() - start);
        full += ms;
        std::printf("  %-5s full %7.2f ms\n", kNames[k], ms);
    }
    std::printf("full computation of all: %.1f ms (goal <= 50 ms)\n", full);

    const auto start = Clock::now();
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
    std::printf("per-tick update of all: %.4f ms\n", tick);
    std::printf("ratio update / full: %.6f (target <= 0.001)\n", tick / full);
    return 0;
}
