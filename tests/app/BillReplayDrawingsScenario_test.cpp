// A line drawn in a bill replay's chart cell, from a bar to the room right
// of the last replayed bar, as the user draws it with the cell's palette
// while the replay is paused: it is shown as it is put down, is hit where it
// runs beyond the last bar, and stays shown while the replay plays on and
// the cell takes its next bars. Opened from the bill market and from the
// user centre's account page.
#include "tests/app/BillReplaySteps.h"
#include "tests/app/DrawingSteps.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "include/IChartBrowser.h"
#include "platform/ui/Screenshot.h"
#include "quotes/ChartCtrl.h"

namespace {

class BillReplayDrawingsScenario : public DrawingSteps<BillReplaySteps> {
protected:
    // The cell of the grid with a minute chart, -1 when none has one.
    static int MinuteCell(CBackPlayChartManager& grid)
    {
        for (std::size_t i = 0; i < grid.Holders.size(); ++i)
            if (grid.Holders[i]->Kind == 3 && grid.Holders[i]->ChartObject())
                return static_cast<int>(i);
        return -1;
    }
    void DrawInAMinuteCellAndPlayOn(CWndOrderBackPlay& replay);
};

void BillReplayDrawingsScenario::DrawInAMinuteCellAndPlayOn(CWndOrderBackPlay& replay)
{
    ASSERT_TRUE(WaitUntil([&] { return !replay.ChartManager.IsCacheLoading(); }, 120000)) << "the bars never loaded";
    ASSERT_TRUE(WaitUntilPlaying(replay)) << "the replay did not start";
    CBackPlayChartManager& grid = replay.ChartManager;
    const int cell = MinuteCell(grid);
    ASSERT_GE(cell, 0) << "no cell shows minutes";
    // The cell shows 1-minute bars, with the period bar's button, so that
    // its next bar comes within a minute of replay.
    grid.Active = cell;
    int oneMinute = -1;
    for (const auto& [button, period] : grid.PeriodButtons)
        if (period == std::make_pair(3, 1))
            oneMinute = button;
    ASSERT_GE(oneMinute, 0) << "the period bar has no 1-minute button";
    grid.OnToolbarCommand(grid.Toolbar, REPLAY_PERIOD_FIRST_ID + oneMinute);
    ASSERT_EQ(grid.Holders[static_cast<std::size_t>(cell)]->Count, 1);
    CCChartCtrl& control = *grid.Holders[static_cast<std::size_t>(cell)]->Chart();
    // Played until the cell holds bars enough to draw over, then paused.
    ASSERT_TRUE(WaitUntil([&] {
        IChartBrowser* chart = control.Chart();
        return chart && chart->GetBarCount() > 30;
    }, 120000)) << "the cell never held 30 bars";
    ClickPlay(replay);
    ASSERT_TRUE(WaitUntil([&] { return replay.Paused; })) << "the replay did not pause";
    Settle();
    IChartBrowser* browser = control.Chart();
    const int count = browser->GetBarCount();
    browser->SetVisibleRange(count - 30, count + 6);
    browser->Paint();

    // The cell's palette draws a segment from a bar to three slots right of the last bar.
    RoomToComeLine drawn;
    ASSERT_NO_FATAL_FAILURE(DrawIntoTheRoomToCome(browser, 20, 35, [&] { grid.DrawCommand(5); }, &drawn));
    const int lastTime = drawn.lastTime;
    Screenshot(std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + ".Drawn");

    // The replay plays on: the cell takes its next bar with the line on it.
    ClickPlay(replay);
    // (The cell keeps as many bars as it asks for: the newest bar tells.)
    ASSERT_TRUE(WaitUntil([&] {
        const std::vector<DC_KData> held = control.HeldBars();
        return !held.empty() && static_cast<int>(held.back().Time) > lastTime;
    }, 180000)) << "the cell took no further bar";
    ClickPlay(replay);
    ASSERT_TRUE(WaitUntil([&] { return replay.Paused; }));
    Settle();
    browser = control.Chart();
    ASSERT_EQ(browser->GetShapes(nullptr, 0), 1) << "the cell lost the line";
    const int now = browser->GetBarCount();
    browser->SetVisibleRange(now - 30, now + 6);
    browser->Paint();
    EXPECT_GT(PixelsOf(browser, kLineColour), 50) << "the line is shown as the replay plays on";
}

TEST_F(BillReplayDrawingsScenario, ALineDrawnInTheBillMarketsReplayCellStaysShownAndHit)
{
    LoginAsDemo();
    CWndOrderBackPlay* replay = ReplayFromTheBillMarket();
    ASSERT_NE(replay, nullptr) << "the bill did not load into a replay tab";
    DrawInAMinuteCellAndPlayOn(*replay);
}

TEST_F(BillReplayDrawingsScenario, ALineDrawnInTheUserCentresReplayCellStaysShownAndHit)
{
    LoginAsDemo();
    CWndOrderBackPlay* replay = ReplayFromTheUserCentre();
    ASSERT_NE(replay, nullptr) << "the bill replay did not open in the user centre";
    DrawInAMinuteCellAndPlayOn(*replay);
}

}  // namespace
