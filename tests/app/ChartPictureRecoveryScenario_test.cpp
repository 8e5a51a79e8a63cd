// An intraday chart that lived through a lost quote link while the market
// traded draws, pane for pane, what a chart opened afresh at the same market
// time draws: the same candles, the same volume columns on the same axis.
#include "tests/app/ReplaySteps.h"
#include "tests/app/StandaloneChart.h"
#include "tests/chart/PictureDifference.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/base/CTime.h"
#include "platform/ui/Screenshot.h"

namespace {

// The chart window's panes, as the chart lays them out by their shares of
// its height; the last one reaches down over the time axis.
std::vector<charttest::PaneBand> PaneBands(IChartBrowser& chart)
{
    CRect client;
    CWnd::FromHandle(chart.GetHwnd())->GetClientRect(&client);
    const int count = chart.GetPaneCount();
    std::vector<double> ratios(static_cast<std::size_t>(count));
    chart.GetPaneRatios(ratios.data(), count);
    std::vector<charttest::PaneBand> bands;
    int top = 0;
    for (int i = 0; i < count; ++i) {
        const int bottom = i + 1 == count ? client.bottom : top + static_cast<int>(client.Height() * ratios[i]);
        bands.push_back({i == 0 ? "price pane" : i == 1 ? "VOL pane" : "pane " + std::to_string(i),
                         CRect(0, top, client.right, bottom)});
        top = bottom;
    }
    return bands;
}

class ChartPictureRecoveryScenario : public ReplaySteps {
protected:
    std::vector<std::string> WqsimOptions() const override
    {
        return {"--seed", "11", "--clock", "2026-12-14 10:00:00"};
    }
};

TEST_F(ChartPictureRecoveryScenario, IntradayVolumePaneEqualsAFreshOpenAfterALostLinkWhileTrading)
{
    ASSERT_NE(LoginToTheQuoteList(3), nullptr);
    // Silver of June 2027, a contract that trades all day.
    DC_Contract months[64];
    const int count = GetTickvault()->GetContracts(months, 64, "SHFE", "AG");
    const DC_Contract* found = std::find_if(months, months + std::max(0, count), [](const DC_Contract& c) {
        return std::string(c.Month).ends_with("2706");
    });
    ASSERT_NE(found, months + std::max(0, count)) << count << " silver contracts, none of 2706";
    const DC_Contract contract = *found;
    StandaloneChart lived(contract, 0, 1);
    ASSERT_TRUE(WaitUntil([&] { return lived.Shown(); }, 60000)) << contract.Key;
    ASSERT_EQ(lived.chart.Chart()->GetPaneCount(), 2) << "the intraday chart shows its VOL pane";

    // The link drops while the market trades; it comes back at 10:07:30,
    // where the market then stands still. The day's quotes come a while
    // after the pushes, as from a busy server: until then the chart draws
    // the minutes as the pushes left them (as a window on the screen
    // would), and then they are handed over again, corrected.
    Control("/_wqsim/clock?hold=0");
    Control("/_wqsim/fault?quote.delay=6000&quote.unreachable=1");
    ASSERT_TRUE(WaitUntil([] { return !GetTickvault()->IsConnected(); }, 30000)) << "the link never dropped";
    Control("/_wqsim/clock?set=2026-12-14+10:07:30&hold=1");
    Control("/_wqsim/fault?quote.unreachable=0");
    ASSERT_TRUE(WaitUntil([] { return GetTickvault()->IsConnected(); }, 60000)) << "the program never reconnected";
    const std::int64_t resumed = CTime(2026, 12, 14, 10, 7, 0).GetTime();
    ASSERT_TRUE(WaitUntil([&] { return !lived.Slots().empty() && lived.Slots().back().Time >= resumed; }, 90000))
        << "the intraday chart never reached 10:07";

    // The lived chart paints what it holds all along, as on a screen.
    StandaloneChart fresh(contract, 0, 1);
    auto sameSlots = [&] {
        GrabWindow(lived.chart.Chart()->GetHwnd());
        const std::vector<DC_KData> a = lived.Slots(), b = fresh.Slots();
        return fresh.Shown() && a.size() == b.size() &&
               std::memcmp(a.data(), b.data(), a.size() * sizeof(DC_KData)) == 0;
    };
    ASSERT_TRUE(WaitUntil(sameSlots, 60000)) << "the slots of both charts agree (as the recovery scenario shows)";

    std::string difference;
    UiImage a, b;
    WaitUntil(
        [&] {
            a = GrabWindow(lived.chart.Chart()->GetHwnd());
            b = GrabWindow(fresh.chart.Chart()->GetHwnd());
            difference = charttest::PictureDifference(a, b, PaneBands(*lived.chart.Chart()));
            return difference.empty();
        },
        30000);
    if (!difference.empty()) {
        SaveImagePng(a, (std::string(WQ_SCREENS_DIR) + "/app/intraday_lost_link_lived.png").c_str());
        SaveImagePng(b, (std::string(WQ_SCREENS_DIR) + "/app/intraday_lost_link_fresh.png").c_str());
    }
    EXPECT_EQ(difference, "");
}

} // namespace
