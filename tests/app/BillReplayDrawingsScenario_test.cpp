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

#include "common/ContractKey.h"
#include "common/Paths.h"
#include "include/IChartBrowser.h"
#include "platform/base/CArchive.h"
#include "platform/base/CFile.h"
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
    // The replay's minute cell, set to 1 minute when oneMinute is set,
    // played until it holds 30 bars and paused.
    void PauseAMinuteCell(CWndOrderBackPlay& replay, bool oneMinute, CCChartCtrl** out);
    void DrawInAMinuteCellAndPlayOn(CWndOrderBackPlay& replay);
    // Writes the cell's drawing file as a chart writes it: one segment in
    // kLineColour, put down with the bar of time seenUntil.
    static void WriteSegment(CCChartCtrl& control, const ShapeInfo& line, int seenUntil)
    {
        const CString path = control.DrawingsPath();
        ASSERT_FALSE(path.IsEmpty());
        CreateDirectoryPath(GetModuleDir() + "\\user\\shape");
        DC_Contract contract = control.Contract();
        const std::string key = GetContractKey(contract) + "_" +
                                std::to_string(control.PeriodKind() * 1000 + control.PeriodCount());
        CFile file;
        ASSERT_TRUE(file.Open(path, CFile::modeCreate | CFile::modeWrite));
        {
            CArchive archive(&file, CArchive::store);
            archive << 1 << 1 << CString(key.c_str()) << 1;
            archive << 2 << 2 << static_cast<int>(kLineColour) << 0 << CString("") << 5 << seenUntil << 2;
            for (int i = 0; i < 2; ++i)
                archive << line.Points[i].Price << line.Points[i].Time;
            archive.Close();
        }
        file.Close();
    }
    void ALaterLineIsNotDrawnInAMinuteCell(CWndOrderBackPlay& replay);
};

void BillReplayDrawingsScenario::PauseAMinuteCell(CWndOrderBackPlay& replay, bool oneMinute, CCChartCtrl** out)
{
    ASSERT_TRUE(WaitUntil([&] { return !replay.ChartManager.IsCacheLoading(); }, 120000)) << "the bars never loaded";
    ASSERT_TRUE(WaitUntilPlaying(replay)) << "the replay did not start";
    CBackPlayChartManager& grid = replay.ChartManager;
    const int cell = MinuteCell(grid);
    ASSERT_GE(cell, 0) << "no cell shows minutes";
    // The cell shows 1-minute bars, with the period bar's button, so that
    // its next bar comes within a minute of replay.
    grid.Active = cell;
    int button = -1;
    for (const auto& [index, period] : grid.PeriodButtons)
        if (period == std::make_pair(3, 1))
            button = index;
    ASSERT_GE(button, 0) << "the period bar has no 1-minute button";
    if (oneMinute) {
        grid.OnToolbarCommand(grid.Toolbar, REPLAY_PERIOD_FIRST_ID + button);
        ASSERT_EQ(grid.Holders[static_cast<std::size_t>(cell)]->Count, 1);
    }
    CCChartCtrl& control = *grid.Holders[static_cast<std::size_t>(cell)]->Chart();
    // Played until the cell holds bars enough to draw over, then paused.
    ASSERT_TRUE(WaitUntil([&] {
        IChartBrowser* chart = control.Chart();
        return chart && chart->GetBarCount() > 30;
    }, 120000)) << "the cell never held 30 bars";
    ClickPlay(replay);
    ASSERT_TRUE(WaitUntil([&] { return replay.Paused; })) << "the replay did not pause";
    Settle();
    *out = &control;
}

void BillReplayDrawingsScenario::DrawInAMinuteCellAndPlayOn(CWndOrderBackPlay& replay)
{
    CCChartCtrl* cell = nullptr;
    ASSERT_NO_FATAL_FAILURE(PauseAMinuteCell(replay, true, &cell));
    CCChartCtrl& control = *cell;
    CBackPlayChartManager& grid = replay.ChartManager;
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

// A segment in the drawing file of a minute cell's contract and period,
// from a bar 20 bars back to the room right of the last bar when it was put
// down. Put down by the live chart with a bar days after the bill's, drawn
// seeing those days, it is not drawn in the cell replaying the bill's. Put
// down with the cell's last bar (drawn in this replay), it is.
void BillReplayDrawingsScenario::ALaterLineIsNotDrawnInAMinuteCell(CWndOrderBackPlay& replay)
{
    CCChartCtrl* cell = nullptr;
    // (The cell is left at the period it opened with.)
    ASSERT_NO_FATAL_FAILURE(PauseAMinuteCell(replay, false, &cell));
    CCChartCtrl& control = *cell;
    const std::vector<DC_KData> held = control.HeldBars();
    ASSERT_GT(held.size(), 30u);
    const DC_KData& from = held[held.size() - 20];
    const DC_KData& last = held.back();
    ShapeInfo line{};
    line.Points[0].Time = static_cast<int>(from.Time);
    line.Points[0].Price = from.Close;
    line.Points[1].Price = last.Close;
    const struct Case {
        int seenUntil;
        const char* drawn;
        bool shown;
    } cases[] = {{static_cast<int>(last.Time) + 3 * 86400, "on the live chart days later", false},
                 {static_cast<int>(last.Time), "in this replay", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("put down ") + c.drawn);
        line.Points[1].Time = c.seenUntil + 180;  // right of the last bar when it was put down
        ASSERT_NO_FATAL_FAILURE(WriteSegment(control, line, c.seenUntil));
        control.LoadDrawings();
        IChartBrowser* browser = control.Chart();
        ASSERT_EQ(browser->GetShapes(nullptr, 0), 1) << "the cell did not read the segment";
        const int count = browser->GetBarCount();
        browser->SetVisibleRange(count - 30, count + 6);
        browser->Paint();
        const int pixels = PixelsOf(browser, kLineColour);
        if (c.shown) {
            EXPECT_GT(pixels, 50) << "the cell draws the segment";
        } else {
            Screenshot(std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + ".Later");
            EXPECT_EQ(pixels, 0) << "the cell draws a segment drawn days after its bars";
        }
    }
}

TEST_F(BillReplayDrawingsScenario, ALineDrawnDaysLaterIsNotDrawnInTheBillMarketsReplayCell)
{
    LoginAsDemo();
    CWndOrderBackPlay* replay = ReplayFromTheBillMarket();
    ASSERT_NE(replay, nullptr) << "the bill did not load into a replay tab";
    ALaterLineIsNotDrawnInAMinuteCell(*replay);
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
