// A line drawn in a bill replay's chart cell, from a bar to the room right
// of the last replayed bar, as the user draws it with the cell's palette
// while the replay is paused: it is shown as it is put down, is hit where it
// runs beyond the last bar, and stays shown while the replay plays on and
// the cell takes its next bars. Opened from the bill market and from the
// user centre's account page.
#include "tests/app/BillReplaySteps.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "include/IChartBrowser.h"
#include "platform/ui/Screenshot.h"
#include "quotes/ChartCtrl.h"

namespace {

constexpr COLORREF kLineColour = RGB(255, 128, 0);  // a colour no indicator or bar takes

// The pixels of the colour in the picture.
int PixelsOf(const UiImage& image, COLORREF colour)
{
    int n = 0;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            n += image.ColorAt(x, y) == colour;
    return n;
}

class BillReplayDrawingsScenario : public BillReplaySteps {
protected:
    // The cell of the grid with a minute chart, -1 when none has one.
    static int MinuteCell(CBackPlayChartManager& grid)
    {
        for (std::size_t i = 0; i < grid.Holders.size(); ++i)
            if (grid.Holders[i]->Kind == 3 && grid.Holders[i]->ChartObject())
                return static_cast<int>(i);
        return -1;
    }
    void DrawIntoTheRoomToCome(CWndOrderBackPlay& replay);
};

void BillReplayDrawingsScenario::DrawIntoTheRoomToCome(CWndOrderBackPlay& replay)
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

    // The last bar's columns, read through the hit test; the line ends three
    // slots right of it.
    CWnd* window = CWnd::FromHandle(browser->GetHwnd());
    CRect client;
    window->GetClientRect(&client);
    int first = -1, last = -1, lastTime = 0;
    for (int x = client.left; x < client.right; ++x) {
        ChartHitInfo hit;
        browser->HitTest(&hit, x, client.Height() / 4);
        if (hit.BarIndex == count - 1) {
            first = first < 0 ? x : first;
            last = x;
            lastTime = hit.BarTime;
        }
    }
    ASSERT_GE(first, 0) << "the last bar is out of view";
    const int slotWidth = last - first + 1;
    const CPoint from(client.Width() * 30 / 100, client.Height() * 20 / 100);
    const CPoint to((first + last) / 2 + 3 * slotWidth, client.Height() * 35 / 100);
    ASSERT_LT(to.x, client.Width() - 60) << "no room for three slots right of the last bar";

    // The cell's palette draws a segment; no snapping, so that the points
    // land where the pointer is.
    browser->DoCommand(9902);
    browser->SetShapeDefaults(kLineColour, 2);
    grid.DrawCommand(5);
    const UiImage without = GrabWindow(browser->GetHwnd());
    uitest::Drag(window, QPoint(from.x, from.y), QPoint(to.x, to.y));
    ASSERT_TRUE(WaitUntil([&] { return browser->GetShapes(nullptr, 0) == 1 && browser->GetDrawState() == 0; }))
        << "the drag drew nothing";
    IKShape* drawn = nullptr;
    browser->GetShapes(&drawn, 1);
    ShapeInfo line{};
    drawn->GetInfo(&line);
    EXPECT_GT(line.Points[1].Time, lastTime) << "the end lies right of the last replayed bar";
    uitest::PointerAway();
    browser->Paint();
    const int shown = PixelsOf(GrabWindow(browser->GetHwnd()), kLineColour);
    Screenshot(std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + ".Drawn");
    EXPECT_GT(shown, PixelsOf(without, kLineColour) + 50) << "the line is shown as it is put down";
    // Right of the last bar, where no bar is hit first, the line is.
    const int x = last + slotWidth;
    ChartHitInfo hit;
    browser->HitTest(&hit, x, from.y + (to.y - from.y) * (x - from.x) / (to.x - from.x));
    EXPECT_EQ(hit.Kind, 3) << "the line is hit where it runs";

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
    EXPECT_GT(PixelsOf(GrabWindow(browser->GetHwnd()), kLineColour), 50) << "the line is shown as the replay plays on";
}

TEST_F(BillReplayDrawingsScenario, ALineDrawnInTheBillMarketsReplayCellStaysShownAndHit)
{
    LoginAsDemo();
    CWndOrderBackPlay* replay = ReplayFromTheBillMarket();
    ASSERT_NE(replay, nullptr) << "the bill did not load into a replay tab";
    DrawIntoTheRoomToCome(*replay);
}

TEST_F(BillReplayDrawingsScenario, ALineDrawnInTheUserCentresReplayCellStaysShownAndHit)
{
    LoginAsDemo();
    CWndOrderBackPlay* replay = ReplayFromTheUserCentre();
    ASSERT_NE(replay, nullptr) << "the bill replay did not open in the user centre";
    DrawIntoTheRoomToCome(*replay);
}

}  // namespace
