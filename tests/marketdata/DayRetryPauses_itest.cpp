// The pauses between the asks for a missing day grow while the day stays
// missing, and start afresh once it came: a day missing later is asked for
// again on the next housekeeping pass, not after the minute six failures in
// a row had grown the pause to. The centre's tick clock stands still here
// and moves only when the test moves it, so that a request times out when
// the test says, and a pause never runs out by itself.
#include "marketdata/Tickvault.h"

#include <algorithm>
#include <atomic>
#include <chrono>

#include <gtest/gtest.h>

#include "common/ContractKey.h"
#include "include/DC_Period.h"
#include "marketdata/BarSeries.h"
#include "platform/base/Clock.h"
#include "tests/common/TestProgramDir.h"
#include "tests/common/WaitUntil.h"
#include "tests/marketdata/DemoCentre.h"
#include "tests/marketdata/SeriesNotices.h"
#include "tests/marketdata/WqsimServices.h"

namespace {

using namespace std::chrono_literals;

constexpr int kUnansweredMs = 300000;
constexpr int kToday = 20261214;
// Longer than the centre waits for the day's quotes before it goes on
// without them, shorter than a history request lives.
constexpr DWORD kStep = 12000;

class Listener : public SeriesNoticeListener {
public:
    void OnTraces(const DC_ContractQuote*) override {}
    std::size_t CountOf(const std::string& name, int flag)
    {
        std::lock_guard<std::mutex> guard(lock);
        return std::count_if(notices.begin(), notices.end(),
                             [&](const auto& n) { return n.second == name && n.first == flag; });
    }
};

class DayRetryPauses : public WqsimCentreSuite {
protected:
    // In the midday break: the market stands still and its silent feed is no
    // stall, however far the test moves the tick clock.
    static void SetUpTestSuite() { StartWqsim(31, "2026-12-14 11:40:00"); }
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(WqsimCentreSuite::SetUp());
        SetClock("2026-12-14 11:40:00", true);
        ticks = GetTickCount();
        SetTickCountSource([this] { return ticks.load(); });
        ASSERT_NO_FATAL_FAILURE(LogInCentre(listener));
        contract = ChartedMainContract(*centre, "SHFE", "CU");
        DC_Contract copy = contract;
        name = GetContractKey(copy) + " " + CBarSeries::MakeKey(PERIOD_MINUTE, 1, 1);
    }
    void TearDown() override
    {
        ResetTickCountSource();
        WqsimCentreSuite::TearDown();
    }
    // Moves the tick clock on until the chart hears once more that the day
    // is missing (a step may come before the request it should end began).
    void StepUntilTheDayIsMissingAgain()
    {
        const std::size_t told = listener.CountOf(name, DC_BARS_DAY_MISSING);
        bool again = false;
        for (int step = 0; step < 200 && !again; ++step) {
            ticks += kStep;
            again = WaitUntil([&] { return listener.CountOf(name, DC_BARS_DAY_MISSING) > told; }, 1000);
        }
        ASSERT_TRUE(again) << "the missing day was not told again";
    }
    bool HoldsToday()
    {
        DC_BarRequest io;
        if (centre->RequestBars(nullptr, &contract, PERIOD_MINUTE, 1, &io, 300) != DC_OK)
            return false;
        return std::any_of(io.Bars.begin(), io.Bars.end(), [](const DC_KData& b) { return b.TradingDay == kToday; });
    }

    std::atomic<DWORD> ticks{0};
    Listener listener;
    DC_Contract contract{};
    std::string name;
};

TEST_F(DayRetryPauses, ADayMissingAfterTheDayCameIsAskedForOnTheNextPass)
{
    // The day's quotes are never answered: the chart shows its history
    // without them and is told so, and the reload fails six times in a row.
    Control("/_wqsim/fault?quote.drop=DRMX");
    DC_BarRequest io;
    ASSERT_EQ(centre->RequestBars(&listener, &contract, PERIOD_MINUTE, 1, &io, 300), DC_ACCEPTED);
    ASSERT_NO_FATAL_FAILURE(StepUntilTheDayIsMissingAgain());
    for (int failure = 0; failure < 6; ++failure)
        ASSERT_NO_FATAL_FAILURE(StepUntilTheDayIsMissingAgain());
    ASSERT_FALSE(HoldsToday());

    // wqsim answers again: the day comes on a later pass.
    Control("/_wqsim/fault?clear=1");
    bool came = false;
    for (int step = 0; step < 200 && !came; ++step) {
        ticks += kStep;
        came = WaitUntil([&] { return HoldsToday(); }, 1000);
    }
    ASSERT_TRUE(came) << "the day never came";

    // The link is lost; after the reconnection the day's quotes are not
    // answered, and the reload gives up once.
    Control("/_wqsim/fault?quote.unreachable=1");
    ASSERT_TRUE(WaitUntil([&] { return !centre->IsConnected(); }, kUnansweredMs)) << "the link never dropped";
    Control("/_wqsim/fault?clear=1");
    Control("/_wqsim/fault?quote.drop=DRMX");
    ASSERT_TRUE(listener.ReconnectUntilReady(*centre, std::chrono::minutes(5))) << "the link never came back";
    ASSERT_NO_FATAL_FAILURE(StepUntilTheDayIsMissingAgain());

    // wqsim answers again. The first retry comes on the next pass; should
    // that pass have come before wqsim answered again, the retries after it
    // come within half a minute of the tick clock. A pause that went on
    // from the failures before the day came lasts a minute.
    const std::size_t readyBefore = listener.CountOf(name, DC_BARS_READY);
    Control("/_wqsim/fault?clear=1");
    bool asked = false;
    for (int nudge = 0; nudge <= 6 && !asked; ++nudge) {
        if (nudge > 0)
            ticks += 5000;
        asked = WaitUntil([&] { return listener.CountOf(name, DC_BARS_READY) > readyBefore; }, nudge == 0 ? 15000 : 5000);
    }
    EXPECT_TRUE(asked) << "the day missing after it came once was not asked for again on the next pass";
}

}  // namespace
