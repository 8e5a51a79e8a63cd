// One live quote into an open chart control with the real chart engine: the
// centre's notice, the control's bar update, the indicators (MA, VOL, MACD)
// and the chart's repaint, once with 1,000 daily bars loaded and once with
// 100,000. Prints the cost per quote of each and their ratio (the cost with
// many bars must not grow with the bars held).
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

#include "platform/ui/UiApp.h"
#include "quotes/ChartCtrl.h"
#include "quotes/ChartMessages.h"
#include "tests/common/TestProgramDir.h"
#include "tests/quotes/FakeMarket.h"

namespace {

using Clock = std::chrono::steady_clock;

// A centre that holds a daily bar list and moves its last bar on each quote,
// refreshing a caller's list from its last bar as the centre's series does.
class QuoteMarket : public FakeMarket {
public:
    std::vector<DC_KData> bars;

    void MakeBars(int n)
    {
        bars.clear();
        double price = 68000;
        unsigned seed = 777;
        auto next = [&seed] { return static_cast<double>(((seed = seed * 1103515245u + 12345u) >> 8) % 10000) / 1e4; };
        for (int i = 0; i < n; ++i) {
            DC_KData bar;
            bar.Time = 1000000000 + static_cast<std::int64_t>(i) * 86400;
            bar.Open = static_cast<float>(price);
            price += (next() - 0.5) * 800;
            bar.Close = static_cast<float>(price);
            bar.High = std::max(bar.Open, bar.Close) + 200;
            bar.Low = std::min(bar.Open, bar.Close) - 200;
            bar.Volume = 40000 + static_cast<int>(next() * 60000);
            bar.OpenInterest = 180000;
            bars.push_back(bar);
        }
    }
    void Tick(int i)
    {
        DC_KData& last = bars.back();
        last.Close += (i % 2 ? 5.f : -4.f);
        last.High = std::max(last.High, last.Close);
        last.Low = std::min(last.Low, last.Close);
        last.Volume += 3;
    }

    int RequestBars(IDataCenterNotify*, const DC_Contract*, int, int, DC_BarRequest* out, int size) override
    {
        const std::size_t n = std::min(bars.size(), static_cast<std::size_t>(size));
        out->Bars.assign(bars.end() - static_cast<std::ptrdiff_t>(n), bars.end());
        out->Count = static_cast<int>(n);
        return 0;
    }
    int RefreshBars(const DC_Contract*, int, int, DC_BarRequest* io) override
    {
        if (io->Bars.empty() || io->Bars.back().Time != bars.back().Time)
            return -1;
        io->Bars.back() = bars.back();
        io->Count = static_cast<int>(io->Bars.size());
        return 0;
    }
    int SubscribeQuote(IDataCenterNotify*, const DC_Contract* contract, DC_ContractQuote* out, int) override
    {
        if (out)
            out->Contract = *contract;
        return 0;
    }
};

// Counts the messages that mark a quote as fully shown.
class CountingCtrl : public CCChartCtrl {
public:
    int ready = 0;
    int tasks = 0;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == UM_CHART_DATA_READY)
            ++ready;
        else if (message == UM_FORMULA_TASK)
            ++tasks;
        return CCChartCtrl::WindowProc(message, wParam, lParam);
    }
};

class Host : public CWnd {};

bool PumpUntil(const std::function<bool()>& done, int timeoutMs = 60000)
{
    const auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!done()) {
        if (Clock::now() > end)
            return false;
        UiPumpMessages(0);
    }
    return true;
}

// Microseconds per quote with `barCount` bars held by the control.
double MeasureQuotes(QuoteMarket& market, int barCount, int quotes, bool indicators)
{
    market.MakeBars(barCount);
    CCChartCtrl::RememberedIndicators().clear();
    Host host;
    host.CreateEx(0, nullptr, "", WS_POPUP, CRect(0, 0, 1600, 900), nullptr, 0);
    host.ShowWindow(SW_SHOW);
    CountingCtrl ctrl;
    ctrl.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 1600, 900), &host, 101);
    ctrl.SetContract(&market.Contract("CU2501"));
    ctrl.RecreateChart();
    // The control grows its request step by step, as scrolling back does.
    while (ctrl.RequestSize() < barCount) {
        const int before = ctrl.RequestSize();
        ctrl.SendMessage(UM_CHART_NEED_HISTORY, 0, 0);
        if (ctrl.RequestSize() == before)
            break;
    }
    PumpUntil([&] { return ctrl.HeldBarCount() == std::min(barCount, ctrl.RequestSize()); });
    int formulas = 0;
    if (indicators) {
        ctrl.AddIndicatorByName("MA", 0);
        ctrl.AddIndicatorByName("VOL", 1);
        ctrl.AddIndicatorByName("MACD", 2);
        formulas = static_cast<int>(ctrl.Formulas().size());
        PumpUntil([&] { return ctrl.tasks >= formulas; });
    }
    UiPumpMessages(50);
    const DC_Contract contract = ctrl.Contract();
    auto quote = [&](int i) {
        market.Tick(i);
        const int ready = ctrl.ready, tasks = ctrl.tasks;
        ctrl.OnHistory(&contract, true, nullptr, 0);
        PumpUntil([&] { return ctrl.ready > ready && ctrl.tasks >= tasks + formulas; });
        UiPumpMessages(0);
    };
    for (int i = 0; i < 5; ++i)
        quote(i);
    const auto start = Clock::now();
    for (int i = 0; i < quotes; ++i)
        quote(i);
    const double us = std::chrono::duration<double, std::micro>(Clock::now() - start).count() / quotes;
    std::printf("  %6d bars held: %9.1f us per quote\n", ctrl.HeldBarCount(), us);
    ctrl.DestroyWindow();
    host.DestroyWindow();
    return us;
}

} // namespace

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    setenv("TZ", "Asia/Shanghai", 0);
    UiInitialize(argc, argv);
    TestProgramDir programDir;
    QuoteMarket market;
    CCChartCtrl::SetChartFactory(nullptr, nullptr);  // the real chart engine
    for (bool indicators : {false, true}) {
        std::printf("chart control, one live quote%s:\n", indicators ? " (MA, VOL, MACD)" : " (no indicators)");
        const double small = MeasureQuotes(market, 1000, 200, indicators);
        const double large = MeasureQuotes(market, 100000, 50, indicators);
        std::printf("  ratio 100,000 / 1,000 bars: %.2f (target <= 2)\n", large / small);
    }
    return 0;
}
