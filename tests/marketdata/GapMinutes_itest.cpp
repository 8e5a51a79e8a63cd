// A 1-minute chart through a lost quote link while wqsim's market trades,
// with the reload that follows the reconnection held on the history task (as
// on a busy machine, or with a server slow to answer the day): until the
// reload comes, the minutes after the gap hold only their own trades, as
// wqsim's day gives them, and the gap's trades are lumped into none of them;
// once it comes, every minute of the day is wqsim's.
#include "marketdata/Tickvault.h"

#include <chrono>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/ContractKey.h"
#include "include/DC_Period.h"
#include "marketdata/BarSeries.h"
#include "marketdata/ContractStore.h"
#include "marketdata/HisDataTask.h"
#include "marketdata/RAQutoData.h"
#include "tests/app/WqsimDayTicks.h"
#include "tests/common/HoldGate.h"
#include "tests/common/TickFileFold.h"
#include "tests/marketdata/DemoCentre.h"
#include "tests/marketdata/SessionFixtures.h"

namespace {

using namespace std::chrono_literals;

constexpr auto kUnanswered = 5min;

// The reloads of 1-minute bars wait on the history task while held.
class ReloadGate : public HoldGate {
public:
    ReloadGate()
    {
        CHisDataTask::SetDeliveryHook([this](int kind, const std::string&, const DC_Quote&) {
            if (kind == CHisDataTask::kMinuteBars)
                Pass(kUnanswered);
        });
    }
    ~ReloadGate()
    {
        Release();
        CHisDataTask::SetDeliveryHook(nullptr);
    }
};

class GapMinutes : public DemoCentreSuite<BarNoticeListener> {
protected:
    static void SetUpTestSuite() { StartWqsim(69, "2026-12-14 14:30:50"); }
    const char* LoginClock() const override { return "2026-12-14 14:30:50"; }
    void TearDown() override
    {
        gate.Release();
        DemoCentreSuite::TearDown();
    }
    std::vector<DC_KData> Minutes()
    {
        CContractStore* store = centre->FindStore(copper);
        auto* series = store ? static_cast<CBarSeries*>(store->FindSeries(CBarSeries::MakeKey(PERIOD_MINUTE, 1, 1)))
                             : nullptr;
        return series ? series->Bars() : std::vector<DC_KData>{};
    }
    // wqsim's day of the contract so far, folded into minutes by a connection of the test's own.
    std::map<std::int64_t, tickfold::FoldBar> WqsimsMinutes(int* tradingDay, int* volume)
    {
        const WqsimDayTicks day = ReadWqsimDayTicks(sim->Ports().quote, WqsimLineOf(copper));
        const std::vector<tickfold::Tick> ticks = day.Ticks();
        *tradingDay = day.TradingDay();
        *volume = ticks.empty() ? 0 : ticks.back().volume;
        return tickfold::Fold(ticks, 1 << 30, 60);
    }

    ReloadGate gate;
    DC_Contract copper{};
};

}  // namespace

TEST_F(GapMinutes, MinutesAfterALostLinkHoldOnlyTheirOwnTradesUntilTheReloadBringsTheGap)
{
    copper = ChartedMainContract(*centre, "SHFE", "CU");
    ASSERT_TRUE(copper.Breed);
    DC_ContractQuote quote{};
    centre->SubscribeQuote(&listener, &copper, &quote, 1);
    ASSERT_FALSE(ReadBars(copper, PERIOD_MINUTE, 1).empty()) << "the chart got no bars";
    ASSERT_TRUE(PollFor([&] { return !Minutes().empty() && Minutes().back().Time >= At(2026, 12, 14, 14, 31); },
                        kUnanswered))
        << "the chart never reached 14:31";

    // The link drops; the market is three minutes on, at a minute's start,
    // when the program is back (held there while it reconnects, so that the
    // first quote after the gap is the minute's first).
    gate.Hold();
    CRAQutoData::Instance()->Connection().GiveUp();
    ASSERT_TRUE(PollFor([&] { return !centre->IsConnected(); }, kUnanswered)) << "the loss was never told";
    SetClock("2026-12-14 14:35:00", true);
    ASSERT_TRUE(listener.ReconnectUntilReady(*centre, kUnanswered)) << "the link never came back";
    Control("/_wqsim/clock?hold=0");
    const std::int64_t resumed = At(2026, 12, 14, 14, 35);
    ASSERT_TRUE(gate.WaitForAWaiter(kUnanswered)) << "no reload followed the reconnection";
    ASSERT_TRUE(PollFor([&] { return centre->GetServerTime(true) >= resumed + 15; }, kUnanswered));
    Control("/_wqsim/clock?hold=1");

    int day = 0, volume = 0;
    std::map<std::int64_t, tickfold::FoldBar> wqsim = WqsimsMinutes(&day, &volume);
    ASSERT_FALSE(wqsim.empty()) << "wqsim gave no day";
    ASSERT_TRUE(PollFor([&] { return centre->FindStore(copper)->QuoteCopy().Quote.Volume == volume; }, kUnanswered))
        << "the last pushes did not come";
    std::vector<DC_KData> after;
    for (const DC_KData& bar : Minutes())
        if (bar.Time >= resumed && bar.TradingDay == day)
            after.push_back(bar);
    const std::map<std::int64_t, tickfold::FoldBar> wqsimAfter(wqsim.lower_bound(resumed), wqsim.end());
    EXPECT_EQ(tickfold::DifferencesFromFold(wqsimAfter, after, day), "") << "while the reload is held";

    // The reload brings the gap: every minute of the day is wqsim's.
    gate.Release();
    std::string difference;
    PollFor(
        [&] {
            const std::vector<DC_KData> held = Minutes();
            difference = tickfold::DifferencesFromFold(wqsim, held, day);
            return difference.empty();
        },
        2min);
    EXPECT_EQ(difference, "") << "after the reload";
}
