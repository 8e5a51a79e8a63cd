// A line drawn on a replay chart into the room right of its last bar, while
// the replay clock then jumps on the same chart (a day picked on the replay
// bar, a step back): the bars are cut again where the clock stands. Before
// the bar it was drawn with it is neither shown nor hit, its first bar
// replayed or not (it was drawn seeing the bars up to that one); from that
// bar on, and past its end, it is both; the live chart after the replay
// stops shows it.
#include "chart/BarsToCome.h"
#include "chart/Shape.h"
#include "chart/ShapeChart.h"
#include "include/IChartBrowser.h"
#include "tests/chart/ChartFixture.h"

namespace {

TEST_F(ChartFixture, ALineDrawnIntoAReplaysRoomToComeFollowsTheClocksJumps)
{
    CreateKLine(300);
    const int cut = 200, from = 180, slot = cut + 3;
    chart.DoCommand(CHART_COMMAND_REPLAY_CUT);
    chart.SetSeriesBars(bars.data(), cut, 0, 0, 0, true);
    chart.SetVisibleRange(cut - 60, cut + 6);
    ShapeInfo info{};
    info.Type = 5;
    info.Width = 2;
    info.Colour = RGB(255, 128, 0);
    info.PointCount = 2;
    info.Points[0].Time = static_cast<int>(bars[from].Time);
    info.Points[0].Price = bars[from].Close;
    info.Points[1].Time = TimeOfSlotToCome(*chart.TimeAxis, slot);
    info.Points[1].Price = bars[from].Close + 10;
    auto* line = static_cast<CShape*>(chart.AddShape(&info));
    ASSERT_NE(line, nullptr);
    ASSERT_GT(info.Points[1].Time, static_cast<int>(bars[cut - 1].Time));

    // Where the clock stands (the bars shown), whether the line is shown and
    // hit where it runs right of the last bar shown.
    const struct Case {
        int shown;
        const char* clock;
        bool expected;
    } cases[] = {
        {cut, "where it was drawn", true},
        {from - 5, "a jump back before its first bar", false},
        {from + 5, "a step on past its first bar, before the bar it was drawn with", false},
        {cut - 1, "a step on to the bar before the one it was drawn with", false},
        {cut + 1, "a step on past the bar it was drawn with", true},
        {from + 1, "a step back to its first bar", false},
        {slot + 20, "a jump past its end", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.clock);
        chart.SetSeriesBars(bars.data(), c.shown, 0, 0, 0, true);
        chart.SetVisibleRange(from - 40, std::max(c.shown, slot) + 6);
        chart.Redraw();
        GrabWindow(chart.GetHwnd());
        ASSERT_EQ(chart.GetShapes(nullptr, 0), 1);
        EXPECT_EQ(Pane(0)->IsShown(line), c.expected);
        // Right of the last bar shown, where no bar is hit first.
        const CPoint a = line->Pixel(0), b = line->Pixel(1);
        const int x = chart.TimeAxis->BarCentre(std::max(c.shown, from + 1));
        ChartHitInfo hit;
        chart.HitTest(&hit, x, a.y + (b.y - a.y) * (x - a.x) / (b.x - a.x));
        if (c.shown < slot) {
            EXPECT_EQ(hit.Kind == 3 && hit.Shape == line, c.expected) << "hit";
        }
    }

    // The replay stops: the live chart shows it over all the bars.
    chart.DoCommand(CHART_COMMAND_LIVE);
    chart.SetSeriesBars(bars.data(), 300, 0, 0, 0, true);
    EXPECT_TRUE(Pane(0)->IsShown(line));
}

}  // namespace
