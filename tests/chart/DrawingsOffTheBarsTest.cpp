// Drawings with points off the loaded bars: a point drawn right of the last
// bar carries the time its bar will have, so the drawing file keeps it and
// the point lands on that bar when it comes; a point before the first bar
// is drawn where a chart holding its bar draws it.
#include "chart/Shape.h"
#include "include/DC_Period.h"
#include "tests/chart/ChartFixture.h"
#include "tests/chart/OpenChart.h"
#include "tests/common/TestProgramDir.h"
#include "tests/chart/PictureDifference.h"

#include <cstdlib>
#include <filesystem>
#include <memory>

namespace {

int DateOf(std::int64_t t)
{
    std::time_t tt = static_cast<std::time_t>(t);
    std::tm parts{};
    localtime_r(&tt, &parts);
    return (parts.tm_year + 1900) * 10000 + (parts.tm_mon + 1) * 100 + parts.tm_mday;
}

int WeekdayOf(std::int64_t t)
{
    std::time_t tt = static_cast<std::time_t>(t);
    std::tm parts{};
    localtime_r(&tt, &parts);
    return parts.tm_wday;
}

// The bars a market with an evening session (21:00-23:00 the weekday
// evening before) and day sessions 09:00-10:15, 10:30-11:30, 13:30-15:00
// gives, trading days Monday to Friday from 2026-09-01 on: daily bars at
// 00:00 of the trading day, minute bars of up to 15 minutes on the clock's
// multiples, longer ones counted from the trading day's first minute.
std::vector<DC_KData> SessionBars(int kind, int count, int total)
{
    std::vector<DC_KData> bars;
    double price = 5000;
    auto add = [&](std::int64_t t, int day) {
        DC_KData b;
        b.Time = t;
        b.TradingDay = day;
        const double open = price;
        price += 12 * std::sin(bars.size() * 0.37) + 5 * std::cos(bars.size() * 1.3);
        b.Open = static_cast<float>(open);
        b.Close = static_cast<float>(price);
        b.High = static_cast<float>(std::max(open, price) + 4);
        b.Low = static_cast<float>(std::min(open, price) - 4);
        b.Volume = 1000 + static_cast<int>(bars.size() % 7) * 100;
        bars.push_back(b);
    };
    for (int d = 0; static_cast<int>(bars.size()) < total; ++d) {
        const std::int64_t midnight = charttest::LocalTime(2026, 9, 1 + d, 0, 0);
        const int weekday = WeekdayOf(midnight);
        if (weekday == 0 || weekday == 6)
            continue;
        const int day = DateOf(midnight);
        if (kind == 5) {
            add(midnight, day);
            continue;
        }
        const std::int64_t evening = charttest::LocalTime(2026, 9, 1 + d - (weekday == 1 ? 3 : 1), 21, 0);
        std::vector<std::int64_t> minutes;
        auto session = [&](std::int64_t from, int length) {
            for (int m = 0; m < length; ++m)
                minutes.push_back(from + 60 * m);
        };
        session(evening, 120);
        session(charttest::LocalTime(2026, 9, 1 + d, 9, 0), 75);
        session(charttest::LocalTime(2026, 9, 1 + d, 10, 30), 60);
        session(charttest::LocalTime(2026, 9, 1 + d, 13, 30), 90);
        for (std::size_t i = 0; i < minutes.size() && static_cast<int>(bars.size()) < total; ++i) {
            const bool starts = count <= 15 ? minutes[i] / 60 % count == 0 : static_cast<int>(i) % count == 0;
            if (starts)
                add(minutes[i], day);
        }
    }
    return bars;
}

// The last bar of a Friday's trading day, from index 80 on: the bars after
// it cross the weekend (and the evening session).
int LastOfAFriday(const std::vector<DC_KData>& bars)
{
    for (std::size_t i = 80; i + 1 < bars.size(); ++i)
        if (WeekdayOf(charttest::LocalTime(bars[i].TradingDay / 10000, bars[i].TradingDay / 100 % 100,
                                           bars[i].TradingDay % 100, 12, 0)) == 5 &&
            bars[i + 1].TradingDay != bars[i].TradingDay)
            return static_cast<int>(i);
    return -1;
}

struct DrawingsOffTheBars : ::testing::Test {
    charttest::Market market;
    TestProgramDir programDir;
    const std::filesystem::path dir{programDir.path()};
    void SetUp() override
    {
        market.breed.Sessions = {{210000, 230000, 'P', 0}, {90000, 101500, 0, 0}, {103000, 113000, 0, 0},
                                 {133000, 150000, 0, 0}};
        uitest::PointerAway();
    }
    std::string File(int kind, int count) const
    {
        return (dir / "user" / "shape" / ("SHFE_cu_1809_" + std::to_string(kind) + "_" + std::to_string(count) +
                                          ".shape"))
            .string();
    }
    static void Press(OpenChart& open, int slot, int y)
    {
        const QPoint p(open.chart.TimeAxis->BarCentre(slot), y);
        uitest::MouseMove(open.chart.Window, p);
        uitest::MousePress(open.chart.Window, p);
        uitest::MouseRelease(open.chart.Window, p);
        uitest::Pump();
    }
    static std::vector<charttest::PaneBand> Bands(OpenChart& open)
    {
        // The plot: the side arrow beside it lights up under the pointer.
        return {{"main plot", open.Main()->PlotRect}};
    }
};

// A segment from a bar to the third slot right of a Friday's last bar is
// drawn with the mouse and saved; a fresh chart of the same bars reads the
// file and draws the same picture. Bars then come one by one (the weekend
// and, for minute bars, the evening session lie between): the point stays
// in its slot, and when the third bar comes it is on that bar.
TEST_F(DrawingsOffTheBars, APointRightOfTheLastBarReadsBackAndLandsOnItsBar)
{
    const struct Period {
        int kind, count;
    } periods[] = {{5, 1}, {3, 5}, {3, 30}, {4, 1}};
    for (const Period& period : periods) {
        SCOPED_TRACE("period " + std::to_string(period.kind) + " x " + std::to_string(period.count));
        const std::vector<DC_KData> all =
            SessionBars(period.kind, period.kind == 4 ? 60 : period.count, 400);
        const int last = LastOfAFriday(all);
        ASSERT_GT(last, 0);
        const int cut = last + 1, slot = last + 3;
        OpenChart drawn;
        ASSERT_TRUE(drawn.Open(&market.contract, period.kind, period.count));
        drawn.chart.SetSeriesBars(all.data(), cut, 0, 0, 0, true);
        drawn.chart.SetVisibleRange(cut - 60, cut + 4);
        drawn.chart.DoCommand(9902);  // no snapping: points land where clicked
        drawn.chart.DoCommand(5);
        Press(drawn, cut - 30, 300);
        Press(drawn, slot, 120);
        ASSERT_EQ(drawn.Main()->Shapes.size(), 1u);
        const ChartDot drawnPoint = drawn.Main()->Shapes[0]->Points[1];
        ASSERT_EQ(drawnPoint.BarIndex, slot);
        ASSERT_TRUE(std::filesystem::exists(File(period.kind, period.count)));
        uitest::PointerAway();
        drawn.Main()->Shapes[0]->Hovered = 0;
        const UiImage before = drawn.Picture(cut - 60, cut + 4);

        OpenChart fresh;
        ASSERT_TRUE(fresh.Open(&market.contract, period.kind, period.count));
        fresh.chart.SetSeriesBars(all.data(), cut, 0, 0, 0, true);
        fresh.chart.LoadShapes(File(period.kind, period.count).c_str());
        const UiImage after = fresh.Picture(cut - 60, cut + 4);
        EXPECT_EQ(charttest::PictureDifference(before, after, Bands(fresh)), "")
            << "the fresh chart draws the drawing where it was drawn";

        for (int count = cut + 1; count <= slot + 1; ++count) {
            fresh.chart.SetSeriesBars(all.data(), count, 0, 0, 0, true);
            fresh.Picture(cut - 60, cut + 4);
            ASSERT_EQ(fresh.Main()->Shapes.size(), 1u);
            const ChartDot& point = fresh.Main()->Shapes[0]->Points[1];
            EXPECT_EQ(point.BarIndex, slot) << count << " bars";
        }
        const ChartDot& point = fresh.Main()->Shapes[0]->Points[1];
        EXPECT_EQ(point.Time, static_cast<int>(all[static_cast<std::size_t>(slot)].Time))
            << "the point carries the time of its bar";
        EXPECT_EQ(fresh.Main()->Shapes[0]->Points[0].BarIndex, cut - 30);
        std::filesystem::remove(File(period.kind, period.count));
    }
}

}  // namespace

namespace {

ShapeInfo Segment(const DC_KData& from, const DC_KData& to)
{
    ShapeInfo info;
    info.Type = 5;
    info.Colour = RGB(255, 255, 0);
    info.Width = 1;
    info.PointCount = 2;
    info.Points[0].Time = static_cast<int>(from.Time);
    info.Points[0].Price = from.Close;
    info.Points[1].Time = static_cast<int>(to.Time);
    info.Points[1].Price = to.High + 20;
    return info;
}

// A replay chart reads the live chart's drawing file. A segment drawn on the
// live chart ends on a bar after the bar the replay has reached: the replay
// shows no line (it would tell where the price went) until that bar comes,
// then the line with both points on their own bars, as the live chart cut
// at the same bar draws it.
TEST_F(DrawingsOffTheBars, AReplayChartShowsALiveDrawingOnlyOnceTheReplayReachesItsLastPoint)
{
    for (int kind : {5, 3}) {
        SCOPED_TRACE("period kind " + std::to_string(kind));
        const int periodCount = kind == 5 ? 1 : 5;
        const std::vector<DC_KData> all = SessionBars(kind, periodCount, 300);
        const int first = 150, second = 200;
        {
            OpenChart live;
            ASSERT_TRUE(live.Open(&market.contract, kind, periodCount));
            live.chart.SetSeriesBars(all.data(), 300, 0, 0, 0, true);
            ShapeInfo info = Segment(all[first], all[second]);
            ASSERT_NE(live.chart.AddShape(&info), nullptr);
            std::filesystem::create_directories(dir / "user" / "shape");
            live.chart.SaveShapes(File(kind, periodCount).c_str());
        }
        OpenChart replay;
        ASSERT_TRUE(replay.Open(&market.contract, kind, periodCount));
        replay.chart.DoCommand(CHART_COMMAND_REPLAY_CUT);
        replay.chart.SetSeriesBars(all.data(), second - 3, 0, 0, 0, true);
        replay.chart.LoadShapes(File(kind, periodCount).c_str());
        for (int count = second - 3; count <= second + 2; ++count) {
            SCOPED_TRACE(std::to_string(count) + " bars replayed");
            replay.chart.SetSeriesBars(all.data(), count, 0, 0, 0, true);
            const UiImage replayed = replay.Picture(first - 20, count + 4);
            OpenChart cut;
            ASSERT_TRUE(cut.Open(&market.contract, kind, periodCount));
            cut.chart.SetSeriesBars(all.data(), count, 0, 0, 0, true);
            const bool reached = count > second;
            if (reached)
                cut.chart.LoadShapes(File(kind, periodCount).c_str());
            EXPECT_EQ(charttest::PictureDifference(replayed, cut.Picture(first - 20, count + 4), Bands(cut)), "")
                << (reached ? "the line as the live chart draws it" : "no line before its last point's bar");
            ASSERT_EQ(replay.Main()->Shapes.size(), 1u) << "the drawing is kept, only not shown";
            if (reached) {
                EXPECT_EQ(replay.Main()->Shapes[0]->Points[0].BarIndex, first);
                EXPECT_EQ(replay.Main()->Shapes[0]->Points[1].BarIndex, second);
            }
        }
        std::filesystem::remove(File(kind, periodCount));
    }
}

// A live chart whose loaded bars begin years (for 30-minute bars, weeks)
// after a drawing's first point draws the drawing as a chart holding that
// point's bar draws it: the point lies that many bars left of the first
// bar, not on it.
TEST_F(DrawingsOffTheBars, APointBeforeTheFirstBarIsDrawnAsAChartHoldingItsBarDrawsIt)
{
    const struct Case {
        int kind, count, total, loadedFrom;
    } cases[] = {{5, 1, 900, 800}, {3, 30, 900, 800}};
    for (const Case& c : cases) {
        SCOPED_TRACE("period " + std::to_string(c.kind) + " x " + std::to_string(c.count));
        const std::vector<DC_KData> all = SessionBars(c.kind, c.count, c.total);
        const ShapeInfo info = Segment(all[10], all[c.total - 20]);
        OpenChart holding;
        ASSERT_TRUE(holding.Open(&market.contract, c.kind, c.count));
        holding.chart.SetSeriesBars(all.data(), c.total, 0, 0, 0, true);
        ShapeInfo copy = info;
        ASSERT_NE(holding.chart.AddShape(&copy), nullptr);
        const int from = c.total - 80, to = c.total + 4;
        const UiImage expected = holding.Picture(from, to);

        OpenChart later;
        ASSERT_TRUE(later.Open(&market.contract, c.kind, c.count));
        later.chart.SetSeriesBars(all.data() + c.loadedFrom, c.total - c.loadedFrom, 0, 0, 0, true);
        copy = info;
        ASSERT_NE(later.chart.AddShape(&copy), nullptr);
        EXPECT_EQ(charttest::PictureDifference(expected, later.Picture(from - c.loadedFrom, to - c.loadedFrom),
                                               Bands(later)),
                  "");
        EXPECT_EQ(later.Main()->Shapes[0]->Points[0].BarIndex, 10 - c.loadedFrom);
    }
}

}  // namespace

namespace {

// A segment's end is picked up, carried right of the last bar and put down
// there with a click. With snapping on, the click puts it on the last bar
// (the price line's snap); without, it stays in the slot right of it. When
// 50 older bars load, it stays where it was put: on the bar it was put on,
// or as far right of the last bar.
TEST_F(DrawingsOffTheBars, APointPutDownWithAClickKeepsItsPlaceWhenOlderBarsLoad)
{
    for (bool snapping : {true, false}) {
        SCOPED_TRACE(snapping ? "snapping" : "no snapping");
        const std::vector<DC_KData> all = SessionBars(5, 1, 150);
        OpenChart open;
        ASSERT_TRUE(open.Open(&market.contract, 5, 1));
        open.chart.SetSeriesBars(all.data() + 50, 100, 0, 0, 0, true);
        open.chart.SetVisibleRange(40, 104);
        open.chart.DoCommand(snapping ? 9901 : 9902);
        ShapeInfo info = Segment(all[90], all[110]);
        ASSERT_NE(open.chart.AddShape(&info), nullptr);
        CShape* segment = open.Main()->Shapes[0];
        open.chart.Redraw();
        uitest::Pump();
        const CPoint handle = segment->Pixel(1);
        auto moveTo = [&](CPoint to, CPoint from) {
            for (int step = 1; step <= 6; ++step)
                uitest::MouseMove(open.chart.Window, QPoint(from.x + (to.x - from.x) * step / 6,
                                                            from.y + (to.y - from.y) * step / 6));
            open.chart.Redraw();
            uitest::Pump();
        };
        auto click = [&](CPoint p) {
            uitest::MousePress(open.chart.Window, QPoint(p.x, p.y));
            uitest::MouseRelease(open.chart.Window, QPoint(p.x, p.y));
            uitest::Pump();
        };
        moveTo(handle, CPoint(handle.x - 30, handle.y));
        click(handle);
        ASSERT_EQ(open.Main()->SelectedShape, segment);
        ASSERT_EQ(segment->DragIndex, 1);
        const DC_KData& lastBar = all[149];
        const CPoint target(open.chart.TimeAxis->BarCentre(100), open.Main()->MainAxis->ValueToPixel(lastBar.High));
        ASSERT_LT(target.x - open.chart.TimeAxis->BarCentre(99), 20) << "within the snap's reach of the last bar";
        moveTo(target, handle);
        click(target);
        ASSERT_EQ(open.Main()->SelectedShape, nullptr);
        const int placed = segment->Points[1].BarIndex;
        EXPECT_EQ(placed, snapping ? 99 : 100);
        if (snapping) {
            EXPECT_EQ(segment->Points[1].Time, static_cast<int>(lastBar.Time)) << "on the last bar";
        }

        open.chart.SetSeriesBars(all.data(), 150, 0, 0, 0, true);
        open.chart.Redraw();
        uitest::Pump();
        EXPECT_EQ(segment->Points[0].BarIndex, 90);
        EXPECT_EQ(segment->Points[1].BarIndex, placed + 50) << "where it was put";
    }
    GetChartStyle().DrawingMode = 1;
}

}  // namespace

namespace {

// A segment drawn with the mouse on a replay chart, from a bar to the fourth
// slot right of the last replayed bar: it stays shown as it is put down, is
// hit and can be picked up and moved there. The live chart (all the bars)
// draws it with its end on the bar of that slot. Another replay of the same
// days shows it from the bar it was drawn with on, as a live chart cut there
// draws it; before that bar it is not shown, its first point's bar
// replayed or not.
TEST_F(DrawingsOffTheBars, ALineDrawnInAReplayStaysShownAndEditableWhereItWasPut)
{
    const struct Period {
        int kind, count;
    } periods[] = {{5, 1}, {3, 5}};
    for (const Period& period : periods) {
        SCOPED_TRACE("period " + std::to_string(period.kind) + " x " + std::to_string(period.count));
        const std::vector<DC_KData> all = SessionBars(period.kind, period.count, 300);
        const int cut = 200, from = 180, slot = cut + 3;
        const std::string file = File(period.kind, period.count);
        OpenChart replay;
        ASSERT_TRUE(replay.Open(&market.contract, period.kind, period.count));
        replay.chart.DoCommand(CHART_COMMAND_REPLAY_CUT);
        replay.chart.SetSeriesBars(all.data(), cut, 0, 0, 0, true);
        replay.chart.SetVisibleRange(cut - 60, cut + 4);
        replay.chart.DoCommand(9902);  // no snapping: points land where clicked
        replay.chart.DoCommand(5);
        Press(replay, from, 300);
        Press(replay, slot, 120);
        ASSERT_EQ(replay.Main()->Shapes.size(), 1u);
        CShape* line = replay.Main()->Shapes[0];
        ASSERT_EQ(line->Points[1].BarIndex, slot);
        uitest::PointerAway();
        line->Hovered = 0;
        // A live chart of the replayed bars reading the file draws the same.
        auto cutAt = [&](OpenChart& chart, int bars, bool withFile) {
            EXPECT_TRUE(chart.Open(&market.contract, period.kind, period.count));
            chart.chart.SetSeriesBars(all.data(), bars, 0, 0, 0, true);
            if (withFile)
                chart.chart.LoadShapes(file.c_str());
            return chart.Picture(cut - 60, cut + 4);
        };
        OpenChart plain, bare;
        const UiImage drawnPicture = replay.Picture(cut - 60, cut + 4);
        EXPECT_EQ(charttest::PictureDifference(drawnPicture, cutAt(plain, cut, true), Bands(replay)), "")
            << "shown where it was put";
        EXPECT_NE(charttest::PictureDifference(drawnPicture, cutAt(bare, cut, false), Bands(replay)), "")
            << "a picture with the line differs from one without";

        // A point of the line right of the last bar, where no bar is hit first.
        const CPoint a = line->Pixel(0), b = line->Pixel(1);
        const int x = replay.chart.TimeAxis->BarCentre(cut + 1);
        const CPoint middle(x, a.y + (b.y - a.y) * (x - a.x) / (b.x - a.x));
        ChartHitInfo hit;
        replay.chart.HitTest(&hit, middle.x, middle.y);
        EXPECT_EQ(hit.Kind, 3) << "the line is hit";
        EXPECT_EQ(hit.Shape, line);
        auto click = [&](CPoint p) {
            uitest::MouseMove(replay.chart.Window, QPoint(p.x, p.y));
            uitest::MousePress(replay.chart.Window, QPoint(p.x, p.y));
            uitest::MouseRelease(replay.chart.Window, QPoint(p.x, p.y));
            uitest::Pump();
        };
        const double before = line->Points[0].Price;
        click(middle);
        ASSERT_EQ(replay.Main()->SelectedShape, line) << "picked up";
        for (int step = 1; step <= 4; ++step)
            uitest::MouseMove(replay.chart.Window, QPoint(middle.x, middle.y + 10 * step));
        click(CPoint(middle.x, middle.y + 40));
        EXPECT_EQ(replay.Main()->SelectedShape, nullptr) << "put down";
        EXPECT_LT(line->Points[0].Price, before) << "moved down";
        EXPECT_EQ(line->Points[1].BarIndex, slot);
        EXPECT_TRUE(replay.Main()->IsShown(line)) << "still shown where it was moved";

        OpenChart live;
        ASSERT_TRUE(live.Open(&market.contract, period.kind, period.count));
        live.chart.SetSeriesBars(all.data(), 300, 0, 0, 0, true);
        live.chart.LoadShapes(file.c_str());
        live.Picture(cut - 60, cut + 4);
        ASSERT_EQ(live.Main()->Shapes.size(), 1u);
        EXPECT_EQ(live.Main()->Shapes[0]->Points[1].BarIndex, slot) << "the live chart has the end on its bar";
        EXPECT_EQ(live.Main()->Shapes[0]->Points[1].Time, static_cast<int>(all[static_cast<std::size_t>(slot)].Time));
        EXPECT_EQ(live.Main()->Shapes[0]->Points[0].BarIndex, from);

        for (int again : {from - 5, cut - 10, cut + 5}) {
            SCOPED_TRACE("another replay at " + std::to_string(again) + " bars");
            OpenChart next, expected;
            ASSERT_TRUE(next.Open(&market.contract, period.kind, period.count));
            next.chart.DoCommand(CHART_COMMAND_REPLAY_CUT);
            next.chart.SetSeriesBars(all.data(), again, 0, 0, 0, true);
            next.chart.LoadShapes(file.c_str());
            const bool reached = again >= cut;
            EXPECT_EQ(charttest::PictureDifference(next.Picture(cut - 60, cut + 4), cutAt(expected, again, reached),
                                                   Bands(next)),
                      "")
                << (reached ? "shown from the bar it was drawn with on" : "not shown before the bar it was drawn with");
        }
        std::filesystem::remove(file);
    }
}

}  // namespace

namespace {

// Ticks two a second from 09:30 of a Tuesday, the second's two ticks with
// the same time.
std::vector<DC_KData> TwoTicksASecond(int total)
{
    std::vector<DC_KData> ticks;
    const std::int64_t from = charttest::LocalTime(2026, 9, 1, 9, 30);
    for (int i = 0; i < total; ++i) {
        DC_KData t{};
        t.Time = from + i / 2;
        t.TradingDay = 20260901;
        t.Open = t.High = t.Low = t.Close = static_cast<float>(5000 + 6 * std::sin(i * 0.3));
        t.Volume = 1;
        ticks.push_back(t);
    }
    return ticks;
}

// A drawing clicked with its last point three slots right of the last tick
// of a tick chart (a segment, a ray, an arrow, a channel, Fibonacci time
// zones): as six ticks come the point stays three ticks ahead of the tick
// that was last, lands on that tick when it comes and keeps its time. A
// fresh chart of the ticks it was drawn on reads it back in the same slot.
TEST_F(DrawingsOffTheBars, APointRightOfTheLastTickStaysAsManyTicksAhead)
{
    const std::vector<DC_KData> all = TwoTicksASecond(320);
    const int cut = 300, slot = cut + 2;
    const struct Tool {
        int type, points;
    } tools[] = {{5, 2}, {4, 2}, {7, 2}, {6, 3}, {14, 1}};
    for (const Tool& tool : tools) {
        SCOPED_TRACE("tool " + std::to_string(tool.type));
        OpenChart drawn;
        ASSERT_TRUE(drawn.Open(&market.contract, PERIOD_TICK, 1));
        drawn.chart.SetSeriesBars(all.data(), cut, 0, 0, 0, true);
        drawn.chart.SetVisibleRange(cut - 60, cut + 10);
        drawn.chart.DoCommand(9902);  // no snapping: points land where clicked
        drawn.chart.DoCommand(tool.type);
        for (int k = tool.points - 1; k > 0; --k)
            Press(drawn, cut - 10 * k - 20, 300 - 40 * k);
        Press(drawn, slot, 120);
        ASSERT_EQ(drawn.Main()->Shapes.size(), 1u);
        CShape* shape = drawn.Main()->Shapes[0];
        const std::size_t last = static_cast<std::size_t>(tool.points - 1);
        ASSERT_EQ(shape->Points.size(), last + 1);
        ASSERT_EQ(shape->Points[last].BarIndex, slot);

        OpenChart fresh;
        ASSERT_TRUE(fresh.Open(&market.contract, PERIOD_TICK, 1));
        fresh.chart.SetSeriesBars(all.data(), cut, 0, 0, 0, true);
        fresh.chart.LoadShapes(File(PERIOD_TICK, 1).c_str());
        fresh.Picture(cut - 60, cut + 10);
        ASSERT_EQ(fresh.Main()->Shapes.size(), 1u);
        EXPECT_EQ(fresh.Main()->Shapes[0]->Points[last].BarIndex, slot) << "read back in its slot";

        for (int count = cut + 1; count <= cut + 6; ++count) {
            drawn.chart.SetSeriesBars(all.data(), count, 0, 0, 0, true);
            drawn.Picture(cut - 60, cut + 10);
            EXPECT_EQ(shape->Points[last].BarIndex, slot) << count << " ticks";
            if (last > 0) {
                EXPECT_EQ(shape->Points[0].BarIndex, cut - 10 * tool.points - 10) << count << " ticks";
            }
        }
        EXPECT_EQ(shape->Points[last].Time, static_cast<int>(all[static_cast<std::size_t>(slot)].Time))
            << "the point carries its tick's time";
        std::filesystem::remove(File(PERIOD_TICK, 1));
    }
}

}  // namespace

namespace {

// A segment and a ray drawn with the mouse on a live chart, from a bar to
// three slots right of its last bar: drawn with every bar up to the last in
// sight, they tell where the price went. A replay of earlier bars (a market
// replay and a bill replay cell both cut the chart at the bar replayed)
// shows neither, its first point's bar replayed or not; a replay that
// reaches the live chart's last bar shows them as the live chart does (a
// record of an older file, without that bar, it does not).
TEST_F(DrawingsOffTheBars, ALiveLineIntoTheRoomToComeIsNotShownInAReplayOfEarlierBars)
{
    const struct Period {
        int kind, count;
    } periods[] = {{5, 1}, {3, 1}};
    const int total = 300, first = 150, end = total + 2;
    for (const Period& period : periods)
        for (int tool : {5, 4}) {
            SCOPED_TRACE("period " + std::to_string(period.kind) + " x " + std::to_string(period.count) + ", tool " +
                         std::to_string(tool));
            const std::vector<DC_KData> all = SessionBars(period.kind, period.count, total);
            const std::string file = File(period.kind, period.count);
            {
                OpenChart live;
                ASSERT_TRUE(live.Open(&market.contract, period.kind, period.count));
                live.chart.SetSeriesBars(all.data(), total, 0, 0, 0, true);
                live.chart.SetVisibleRange(first - 10, total + 4);
                live.chart.DoCommand(9902);  // no snapping: points land where clicked
                live.chart.DoCommand(tool);
                Press(live, first, 300);
                Press(live, end, 120);
                ASSERT_EQ(live.Main()->Shapes.size(), 1u);
                ASSERT_EQ(live.Main()->Shapes[0]->Points[1].BarIndex, end);
                ASSERT_TRUE(std::filesystem::exists(file));
            }
            for (int cut : {200, 250, total - 1, total}) {
                SCOPED_TRACE("a replay at " + std::to_string(cut) + " bars");
                OpenChart replay, expected;
                ASSERT_TRUE(replay.Open(&market.contract, period.kind, period.count));
                replay.chart.DoCommand(CHART_COMMAND_REPLAY_CUT);
                replay.chart.SetSeriesBars(all.data(), cut, 0, 0, 0, true);
                replay.chart.LoadShapes(file.c_str());
                ASSERT_TRUE(expected.Open(&market.contract, period.kind, period.count));
                expected.chart.SetSeriesBars(all.data(), cut, 0, 0, 0, true);
                const bool reached = cut >= total;
                if (reached)
                    expected.chart.LoadShapes(file.c_str());
                uitest::PointerAway();
                EXPECT_EQ(charttest::PictureDifference(replay.Picture(cut - 60, cut + 4),
                                                       expected.Picture(cut - 60, cut + 4), Bands(replay)),
                          "")
                    << (reached ? "shown as the live chart shows it" : "not shown before the live chart's last bar");
                ASSERT_EQ(replay.Main()->Shapes.size(), 1u) << "the drawing is kept, only not shown";
                EXPECT_EQ(replay.Main()->IsShown(replay.Main()->Shapes[0]), reached);
                // A record of an older file does not say which bars it was drawn with.
                replay.Main()->Shapes[0]->SeenUntil = 0;
                EXPECT_FALSE(replay.Main()->IsShown(replay.Main()->Shapes[0])) << "a record of an older file";
            }
            std::filesystem::remove(file);
        }
}

}  // namespace

namespace {

// A segment drawn on a replay chart with both points on replayed bars; the
// replay steps back, and the segment is carried with the mouse to the right
// and up, so that its end lies right of the last bar shown, and let go
// there: it is put down with these bars, so it stays shown and hit where it
// was let go, and another replay of as many bars reading the drawing file
// shows it there too; one of fewer bars does not.
TEST_F(DrawingsOffTheBars, ALineCarriedIntoAReplaysRoomToComeStaysShownWhereItWasLetGo)
{
    const std::vector<DC_KData> all = SessionBars(5, 1, 300);
    const int drawnAt = 200, steppedTo = 180, from = 150, to = 170, right = 12;
    const std::string file = File(5, 1);
    OpenChart replay;
    ASSERT_TRUE(replay.Open(&market.contract, 5, 1));
    replay.chart.DoCommand(CHART_COMMAND_REPLAY_CUT);
    replay.chart.SetSeriesBars(all.data(), drawnAt, 0, 0, 0, true);
    replay.chart.SetVisibleRange(from - 20, drawnAt + 4);
    replay.chart.DoCommand(9902);  // no snapping: points land where clicked
    replay.chart.DoCommand(5);
    Press(replay, from, 300);
    Press(replay, to, 200);
    ASSERT_EQ(replay.Main()->Shapes.size(), 1u);
    CShape* line = replay.Main()->Shapes[0];

    replay.chart.SetSeriesBars(all.data(), steppedTo, 0, 0, 0, true);
    replay.Picture(from - 20, steppedTo + 20);
    ASSERT_TRUE(replay.Main()->IsShown(line)) << "both points are on bars shown";
    const CPoint a = line->Pixel(0), b = line->Pixel(1);
    const CPoint middle((a.x + b.x) / 2, (a.y + b.y) / 2);
    const int shift = replay.chart.TimeAxis->BarCentre(to + right) - replay.chart.TimeAxis->BarCentre(to);
    const CPoint letGo(middle.x + shift, middle.y - 30);
    auto click = [&](CPoint p) {
        uitest::MouseMove(replay.chart.Window, QPoint(p.x, p.y));
        uitest::MousePress(replay.chart.Window, QPoint(p.x, p.y));
        uitest::MouseRelease(replay.chart.Window, QPoint(p.x, p.y));
        uitest::Pump();
    };
    click(middle);
    ASSERT_EQ(replay.Main()->SelectedShape, line) << "picked up";
    for (int step = 1; step <= 6; ++step)
        uitest::MouseMove(replay.chart.Window, QPoint(middle.x + (letGo.x - middle.x) * step / 6,
                                                     middle.y + (letGo.y - middle.y) * step / 6));
    click(letGo);
    ASSERT_EQ(replay.Main()->SelectedShape, nullptr) << "let go";
    ASSERT_EQ(line->Points[1].BarIndex, to + right) << "its end right of the last bar shown";
    ASSERT_GE(line->Points[1].BarIndex, steppedTo);
    EXPECT_TRUE(replay.Main()->IsShown(line)) << "shown where it was let go";
    ChartHitInfo hit;
    replay.chart.HitTest(&hit, letGo.x, letGo.y);
    EXPECT_EQ(hit.Shape, line) << "hit where it was let go";

    for (int again : {steppedTo, steppedTo - 3}) {
        SCOPED_TRACE("another replay at " + std::to_string(again) + " bars");
        OpenChart next, expected;
        ASSERT_TRUE(next.Open(&market.contract, 5, 1));
        next.chart.DoCommand(CHART_COMMAND_REPLAY_CUT);
        next.chart.SetSeriesBars(all.data(), again, 0, 0, 0, true);
        next.chart.LoadShapes(file.c_str());
        ASSERT_TRUE(expected.Open(&market.contract, 5, 1));
        expected.chart.SetSeriesBars(all.data(), again, 0, 0, 0, true);
        const bool shown = again >= steppedTo;
        if (shown)
            expected.chart.LoadShapes(file.c_str());
        uitest::PointerAway();
        EXPECT_EQ(charttest::PictureDifference(next.Picture(from - 20, steppedTo + 20),
                                               expected.Picture(from - 20, steppedTo + 20), Bands(next)),
                  "")
            << (shown ? "shown where it was let go" : "not shown before the bar it was let go with");
    }
    std::filesystem::remove(file);
}

}  // namespace

namespace {

// Ticks from 09:30 of a Tuesday as a market trades them: two in a second,
// then one, three, none and two, and so on.
std::vector<DC_KData> UnevenTicks(int total)
{
    static const int perSecond[] = {2, 1, 3, 0, 2};
    std::vector<DC_KData> ticks;
    const std::int64_t from = charttest::LocalTime(2026, 9, 1, 9, 30);
    for (int s = 0; static_cast<int>(ticks.size()) < total; ++s)
        for (int k = 0; k < perSecond[s % 5] && static_cast<int>(ticks.size()) < total; ++k) {
            DC_KData t{};
            t.Time = from + s;
            t.TradingDay = 20260901;
            const double i = static_cast<double>(ticks.size());
            t.Open = t.High = t.Low = t.Close = static_cast<float>(5000 + 6 * std::sin(i * 0.3));
            t.Volume = 1;
            ticks.push_back(t);
        }
    return ticks;
}

// The chart control hands a tick chart its newest ticks, as many as it asks
// the centre for: as ticks come, the first tick it hands over moves on.
constexpr int kTicksHanded = 3000;

// A drawing clicked with its last point three ticks right of the last tick
// (a segment, a ray, an arrow, a channel, Fibonacci time zones, cycle
// lines), the ticks handed over as the chart control hands them (the first
// moving on) and as one list that grows. As eight ticks come the point stays
// three ticks after the tick that was last when it was drawn and takes its
// tick's time when that tick comes. The drawing file puts it there for a
// fresh chart of the ticks it was drawn on; written again by another
// drawing after its tick came, it puts it on that tick for a fresh chart of
// the ticks then.
TEST_F(DrawingsOffTheBars, APointRightOfTheLastTickKeepsItsTickAsTheControlHandsTicks)
{
    const std::vector<DC_KData> all = UnevenTicks(3300);
    const int drawnAt = 3200, ahead = 3, more = 8;
    const int target = drawnAt - 1 + ahead;  // the tick the point lies on once it comes
    const struct Tool {
        int type, points;
    } tools[] = {{5, 2}, {4, 2}, {7, 2}, {6, 3}, {14, 1}, {13, 2}};
    for (bool moving : {true, false})
        for (const Tool& tool : tools) {
            SCOPED_TRACE(std::string(moving ? "the control's newest ticks" : "a growing list") + ", tool " +
                         std::to_string(tool.type));
            auto firstOf = [&](int n) { return moving ? std::max(0, n - kTicksHanded) : 0; };
            auto hand = [&](OpenChart& chart, int n) {
                const int first = firstOf(n);
                chart.chart.SetSeriesBars(all.data() + first, n - first, 0, 0, 0, true);
                chart.Picture(n - first - 60, n - first + 10);
            };
            const std::size_t last = static_cast<std::size_t>(tool.points - 1);
            OpenChart drawn;
            ASSERT_TRUE(drawn.Open(&market.contract, PERIOD_TICK, 1));
            hand(drawn, drawnAt);
            drawn.chart.DoCommand(9902);  // no snapping: points land where clicked
            drawn.chart.DoCommand(tool.type);
            const int cut = drawnAt - firstOf(drawnAt);
            for (int k = tool.points - 1; k > 0; --k)
                Press(drawn, cut - 10 * k - 20, 300 - 40 * k);
            Press(drawn, target - firstOf(drawnAt), 120);
            ASSERT_EQ(drawn.Main()->Shapes.size(), 1u);
            CShape* shape = drawn.Main()->Shapes[0];
            ASSERT_EQ(shape->Points.size(), last + 1);
            ASSERT_EQ(shape->Points[last].BarIndex, target - firstOf(drawnAt));
            const int firstPointTime = shape->Points[0].Time;

            {
                OpenChart fresh;
                ASSERT_TRUE(fresh.Open(&market.contract, PERIOD_TICK, 1));
                hand(fresh, drawnAt);
                fresh.chart.LoadShapes(File(PERIOD_TICK, 1).c_str());
                hand(fresh, drawnAt);
                ASSERT_EQ(fresh.Main()->Shapes.size(), 1u);
                EXPECT_EQ(fresh.Main()->Shapes[0]->Points[last].BarIndex, target - firstOf(drawnAt))
                    << "read back three ticks after the last";
            }

            for (int n = drawnAt + 1; n <= drawnAt + more; ++n) {
                hand(drawn, n);
                EXPECT_EQ(shape->Points[last].BarIndex, target - firstOf(n)) << n << " ticks";
                if (last > 0) {
                    const ChartDot& dot = shape->Points[0];
                    EXPECT_EQ(dot.Time, firstPointTime) << n << " ticks";
                    EXPECT_EQ(static_cast<int>(all[static_cast<std::size_t>(dot.BarIndex + firstOf(n))].Time),
                              firstPointTime)
                        << n << " ticks: the first point on a tick of its time";
                }
            }
            EXPECT_EQ(shape->Points[last].Time, static_cast<int>(all[static_cast<std::size_t>(target)].Time))
                << "the point carries its tick's time";

            // Another drawing writes the file again.
            const int now = drawnAt + more - firstOf(drawnAt + more);
            drawn.chart.DoCommand(5);
            Press(drawn, now - 50, 200);
            Press(drawn, now - 40, 250);
            ASSERT_EQ(drawn.Main()->Shapes.size(), 2u);
            OpenChart again;
            ASSERT_TRUE(again.Open(&market.contract, PERIOD_TICK, 1));
            hand(again, drawnAt + more);
            again.chart.LoadShapes(File(PERIOD_TICK, 1).c_str());
            hand(again, drawnAt + more);
            ASSERT_EQ(again.Main()->Shapes.size(), 2u);
            const ChartDot& read = again.Main()->Shapes[0]->Points[last];
            EXPECT_EQ(read.BarIndex, target - firstOf(drawnAt + more)) << "read back on its tick";
            EXPECT_EQ(read.Time, static_cast<int>(all[static_cast<std::size_t>(target)].Time));
            std::filesystem::remove(File(PERIOD_TICK, 1));
        }
}

}  // namespace
