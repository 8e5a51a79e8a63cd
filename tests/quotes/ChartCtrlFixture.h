// A market-data centre that serves bars (at once, or later from a worker
// thread the way the centre's history task does), a recording chart object
// behind the chart control's factory, and a host window that records messages.
#pragma once

#include <algorithm>
#include <atomic>
#include <cmath>
#include <functional>
#include <thread>
#include <vector>

#include "platform/ui/Wnd.h"
#include "quotes/ChartCtrl.h"
#include "tests/common/HoldGate.h"
#include "tests/common/ServiceStandIns.h"
#include "tests/common/TestProgramDir.h"
#include "tests/platform/ui/UiTestSupport.h"
#include "tests/quotes/FakeChart.h"
#include "tests/quotes/FakeMarket.h"

inline FakeChart*& LastFakeChart()
{
    static FakeChart* chart = nullptr;
    return chart;
}

inline IChartBrowser* CreateFakeChart()
{
    auto* chart = new FakeChart;
    LastFakeChart() = chart;
    return chart;
}

inline void DeleteFakeChart(IChartBrowser* chart)
{
    if (LastFakeChart() == chart)
        LastFakeChart() = nullptr;
    delete chart;
}

class BarMarket : public FakeMarket {
public:
    std::vector<DC_KData> bars;
    bool async = false;           // answer RequestBars with 1 and deliver from a worker
    int refuse = 0;               // a non-zero result refuses every request
    int deliverFlag = 0;          // the OnBars flag of an asynchronous answer (-1: the history failed)
    std::int64_t serverTime = 1736476200;
    std::atomic<int> requests{0};
    std::atomic<int> requestedCount{0};
    std::thread::id deliveryThread;
    // While held, an asynchronous answer waits on its worker: a test can see
    // the request's state before the answer can change it.
    HoldGate answers;
    DC_Quote snapshot{};
    bool haveSnapshot = true;
    // Called whenever a snapshot is read, on the reading thread.
    std::function<void()> onSnapshot;

    ~BarMarket() override
    {
        answers.Release();
        Join();
    }
    void Join()
    {
        if (worker.joinable())
            worker.join();
    }
    std::int64_t GetServerTime(bool) override { return serverTime; }
    int RequestBars(IDataCenterNotify* listener, const DC_Contract* contract, int kind, int count,
                    DC_BarRequest* out, int size) override
    {
        (void)count;
        ++requests;
        requestedCount = size;
        if (refuse)
            return refuse;
        std::vector<DC_KData> answer = Newest(size);
        if (!async) {
            out->Bars = answer;
            out->Count = static_cast<int>(answer.size());
            return 0;
        }
        Join();
        DC_BarsNotice notice;
        notice.Contract = *contract;
        notice.PeriodType = static_cast<signed char>(kind);
        notice.PeriodCount = count;
        notice.KeyTag = contract->KeyTag;
        worker = std::thread([this, listener, notice, answer]() mutable {
            answers.Pass(std::chrono::minutes(5));
            deliveryThread = std::this_thread::get_id();
            notice.Bars = answer.data();
            notice.Count = static_cast<int>(answer.size());
            listener->OnBars(deliverFlag, &notice);
        });
        return 1;
    }
    bool refreshes = false;       // RefreshBars hands out the bars as the centre holds them now
    int RefreshBars(const DC_Contract*, int, int, DC_BarRequest* out) override
    {
        // Like the centre: the list's last bar is brought up to date and the
        // newer bars follow it.
        if (!refreshes || !out || out->Bars.empty())
            return refreshes ? -1 : 0;
        for (std::size_t i = bars.size(); i-- > 0;) {
            if (bars[i].Time != out->Bars.back().Time)
                continue;
            out->Bars.back() = bars[i];
            out->Bars.insert(out->Bars.end(), bars.begin() + static_cast<std::ptrdiff_t>(i) + 1, bars.end());
            out->Count = static_cast<int>(out->Bars.size());
            return 0;
        }
        return -1;
    }
    // Like the centre: subscribe 0 only removes a listener and reads nothing.
    int SubscribeQuote(IDataCenterNotify*, const DC_Contract* contract, DC_ContractQuote* out, int subscribe) override
    {
        if (!subscribe)
            return 0;
        if (onSnapshot)
            onSnapshot();
        if (out) {
            out->Contract = *contract;
            out->Quote = snapshot;
        }
        return haveSnapshot ? 0 : 1;
    }

    // n daily bars from 2024-01-02 on: a seeded random walk with swings.
    void MakeDailyBars(int n)
    {
        bars.clear();
        std::int64_t t = 1704157200;  // 2024-01-02 09:00 +08:00
        double price = 68000;
        unsigned seed = 12345;
        auto next = [&seed] {
            seed = seed * 1103515245u + 12345u;
            return static_cast<double>((seed >> 8) % 10000) / 10000.0;
        };
        for (int i = 0; i < n; ++i) {
            DC_KData bar;
            bar.Time = t + static_cast<std::int64_t>(i) * 86400;
            const double drift = 900 * std::sin(i / 23.0);
            bar.Open = static_cast<float>(price + (next() - 0.5) * 300);
            price += (next() - 0.5) * 1100 + drift * 0.08;
            bar.Close = static_cast<float>(price);
            bar.High = static_cast<float>(std::max(bar.Open, bar.Close) + next() * 450);
            bar.Low = static_cast<float>(std::min(bar.Open, bar.Close) - next() * 450);
            bar.Volume = 40000 + static_cast<int>(next() * 60000);
            bar.OpenInterest = 180000 + static_cast<int>(std::sin(i / 17.0) * 20000);
            bar.TradingDay = 20240102 + i;
            bars.push_back(bar);
        }
    }

private:
    std::vector<DC_KData> Newest(int size) const
    {
        const std::size_t n = std::min(bars.size(), static_cast<std::size_t>(size));
        return std::vector<DC_KData>(bars.end() - static_cast<std::ptrdiff_t>(n), bars.end());
    }
    std::thread worker;
};

// The parent of a chart control; records the messages it receives.
class ChartHost : public CWnd {
public:
    struct Message {
        UINT Id;
        WPARAM W;
        LPARAM L;
    };
    std::vector<Message> messages;

    bool CreateTop(int width, int height)
    {
        return CreateEx(0, nullptr, "", WS_POPUP, CRect(0, 0, width, height), nullptr, 0) != FALSE;
    }
    int CountOf(UINT id) const
    {
        int n = 0;
        for (const Message& m : messages)
            n += m.Id == id;
        return n;
    }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message >= 1000)  // the private messages of this program start there
            messages.push_back({message, wParam, lParam});
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

class ChartCtrlFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The stand-ins of bill replay and the replay bar, as the program's
        // tests install them.
        InstallServiceStandIns();
        CCChartCtrl::SetChartFactory(CreateFakeChart, DeleteFakeChart);
        CCChartCtrl::RememberedIndicators().clear();
        ASSERT_TRUE(host.CreateTop(800, 600));
    }
    void TearDown() override
    {
        if (ctrl.GetSafeHwnd())
            ctrl.DestroyWindow();
        host.DestroyWindow();
        market.Join();
        CCChartCtrl::SetChartFactory(nullptr, nullptr);
        IndicatorListStandIn().Reset();
        BillReplayStandIn().Reset();
    }
    bool CreateCtrl()
    {
        return ctrl.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 800, 600), &host, 101) != FALSE;
    }
    FakeChart* chart() { return static_cast<FakeChart*>(ctrl.Chart()); }
    const DC_Contract& Cu() { return market.Contract("CU2501"); }

    TestProgramDir programDir;
    BarMarket market;
    ChartHost host;
    CCChartCtrl ctrl;
};
