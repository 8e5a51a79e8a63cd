// A line and a note drawn on a live 1-minute chart are drawn again when the
// chart comes back live after a market replay was played and stopped,
// without the user switching the period to bring them back: the line's
// colour lies along the line from one of its bars and prices to the other,
// as the chart's axes place them, and the note's colour inside its box.
#include "tests/app/DrawingSteps.h"
#include "tests/app/ReplaySteps.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "include/IChartBrowser.h"
#include "platform/base/CTime.h"
#include "platform/ui/Screenshot.h"
#include "quotes/ChartContainer.h"
#include "quotes/ChartCtrl.h"
#include "quotes/GridStyle.h"
#include "quotes/WndKChart.h"
#include "replay/DlgTimeCenter.h"

namespace {

constexpr COLORREF kNoteColour = RGB(0, 136, 255);

class ReplayDrawingsScenario : public DrawingSteps<ReplaySteps> {
protected:
    std::vector<std::string> WqsimOptions() const override
    {
        std::vector<std::string> options{"--seed", "11", "--clock", "2026-12-14 14:50:00"};
        if (!DayQuotesFault().empty())
            options.insert(options.end(), {"--fault", DayQuotesFault()});
        return options;
    }
    // A fault of wqsim's quote server the scenario runs under.
    virtual std::string DayQuotesFault() const { return {}; }
    static CWnd* ChartWindow(CCChartCtrl& chart) { return CWnd::FromHandle(chart.Chart()->GetHwnd()); }
    // The client pixel of a bar's time and a price, as the chart's own axes
    // map them (read through its hit test, never through the drawing); a
    // price above or below the main pane gets the row it would have there.
    // The rows of the main pane are given too.
    struct Place {
        CPoint at;
        int top = 0, bottom = 0;
    };
    static bool PixelOf(CCChartCtrl& chart, int time, double price, Place* out)
    {
        CRect client;
        ChartWindow(chart)->GetClientRect(&client);
        const int probeY = client.Height() / 4;
        int first = -1, last = -1;
        for (int x = client.left; x < client.right; ++x) {
            ChartHitInfo hit;
            chart.Chart()->HitTest(&hit, x, probeY);
            if (hit.BarTime == time) {
                if (first < 0)
                    first = x;
                last = x;
            }
        }
        if (first < 0)
            return false;
        const int x = (first + last) / 2;
        // Down the main pane its values fall evenly from its top row; the
        // pane ends where they stop doing so (the next pane has its own).
        std::vector<std::pair<int, double>> rows;
        for (int y = client.top; y < client.bottom; ++y) {
            ChartHitInfo hit;
            chart.Chart()->HitTest(&hit, x, y);
            if (hit.BarTime != 0)
                rows.emplace_back(y, hit.Value);
        }
        if (rows.size() < 12)
            return false;
        const int top = rows[0].first;
        const double topValue = rows[0].second;
        const double perRow = (rows[10].second - topValue) / (rows[10].first - top);
        if (perRow >= 0)
            return false;
        int bottom = top;
        for (const auto& [y, value] : rows) {
            if (std::fabs(value - (topValue + perRow * (y - top))) > std::fabs(perRow) * 2)
                break;
            bottom = y;
        }
        const double row = top + (price - topValue) / perRow;
        *out = Place{CPoint(x, static_cast<int>(std::lround(row))), top, bottom};
        return true;
    }
    // A pixel of the colour, smoothed edges of lines and letters included.
    static bool IsColour(const UiImage& image, int x, int y, COLORREF colour)
    {
        const COLORREF c = image.ColorAt(x, y);
        return std::abs(GetRValue(c) - GetRValue(colour)) <= 40 && std::abs(GetGValue(c) - GetGValue(colour)) <= 40 &&
               std::abs(GetBValue(c) - GetBValue(colour)) <= 40;
    }
    // Whether a pixel of the colour lies within reach pixels of the point.
    static bool ColourNear(const UiImage& image, CPoint p, COLORREF colour, int reach)
    {
        for (int y = std::max(0, p.y - reach); y <= std::min(image.height - 1, p.y + reach); ++y)
            for (int x = std::max(0, p.x - reach); x <= std::min(image.width - 1, p.x + reach); ++x)
                if (IsColour(image, x, y, colour))
                    return true;
        return false;
    }
    // What the chart's picture lacks of the line and the note; empty when
    // both are drawn where they lie. The line is looked for where it runs
    // inside the main pane (the pane clips the part of it above or below).
    static std::string MissingDrawings(CCChartCtrl& chart, const ShapeInfo& line, const ShapeInfo& note)
    {
        Place from, to, corner;
        const char* lost = !PixelOf(chart, line.Points[0].Time, line.Points[0].Price, &from) ? "the line's start"
                           : !PixelOf(chart, line.Points[1].Time, line.Points[1].Price, &to) ? "the line's end"
                           : !PixelOf(chart, note.Points[0].Time, note.Points[0].Price, &corner) ? "the note"
                                                                                                 : nullptr;
        if (lost)
            return std::string("a drawing's bar is out of view (") + lost + "; the chart shows " +
                   std::to_string(chart.Chart()->GetBarCount()) + " of " + std::to_string(chart.HeldBarCount()) +
                   " bars held)";
        const UiImage image = GrabWindow(chart.Chart()->GetHwnd());
        std::ostringstream missing;
        int inside = 0;
        for (int step = 1; step < 20; ++step) {
            const CPoint p(from.at.x + (to.at.x - from.at.x) * step / 20, from.at.y + (to.at.y - from.at.y) * step / 20);
            if (p.y < from.top + 3 || p.y > from.bottom - 3)
                continue;
            ++inside;
            if (!ColourNear(image, p, kLineColour, 3))
                missing << "no line at " << p.x << "," << p.y << "; ";
        }
        if (inside < 5)
            missing << "the line runs outside the main pane; ";
        // The note's text starts a few pixels inside its box at the point.
        bool text = false;
        for (int y = corner.at.y; y < corner.at.y + 30 && y < image.height && !text; ++y)
            for (int x = corner.at.x; x < corner.at.x + 60 && x < image.width && !text; ++x)
                text = IsColour(image, x, y, kNoteColour);
        if (!text)
            missing << "no note at " << corner.at.x << "," << corner.at.y;
        return missing.str();
    }
    // Whether the chart holds today's bars before the market clock's start
    // (the pushes build those after it).
    static bool HoldsTheDay(CCChartCtrl& chart)
    {
        const std::int64_t open = CTime(2026, 12, 14, 9, 0, 0).GetTime();
        const std::int64_t start = CTime(2026, 12, 14, 14, 30, 0).GetTime();
        for (const DC_KData& bar : chart.HeldBars())
            if (bar.Time >= open && bar.Time < start)
                return true;
        return false;
    }
    // Shows the bars of the drawings with some room on either side.
    static void ViewDrawings(CCChartCtrl& chart, const ShapeInfo& line, const ShapeInfo& note)
    {
        const std::vector<DC_KData> bars = chart.HeldBars();
        auto indexOf = [&](int time) {
            int i = 0;
            while (i + 1 < static_cast<int>(bars.size()) && static_cast<int>(bars[i].Time) < time)
                ++i;
            return i;
        };
        const int at[] = {indexOf(line.Points[0].Time), indexOf(line.Points[1].Time), indexOf(note.Points[0].Time)};
        const int a = *std::min_element(std::begin(at), std::end(at));
        const int b = *std::max_element(std::begin(at), std::end(at));
        chart.Chart()->SetVisibleRange(std::max(0, a - 20), std::min(static_cast<int>(bars.size()) - 1, b + 20));
        chart.Chart()->Paint();
    }

    void DrawPlayAndStop();
};

void ReplayDrawingsScenario::DrawPlayAndStop()
{
    CChartContainer& pane = *LoginToTheQuoteList(3);
    ASSERT_TRUE(OpenFirstRowAsOneMinuteChart(pane, 40));
    CWndKChart& view = *pane.ChartView;
    CCChartCtrl& chart = view.KLineChart;
    // The line is drawn on the chart holding today's bars: drawn on Friday's
    // alone, at a height their narrower price range gives, it may run above
    // or below the pane once the day widens the range.
    if (!DayQuotesFault().empty()) {
        EXPECT_FALSE(HoldsTheDay(chart)) << "the first load has the day";
        Control("/_wqsim/fault?clear=1");
    }
    // (The chart window takes the bars its control holds a moment after the control.)
    ASSERT_TRUE(WaitUntil([&] {
        return HoldsTheDay(chart) && !chart.Loading() && chart.Chart()->GetBarCount() == chart.HeldBarCount();
    }, 60000)) << "the day never came";
    Settle();

    // A segment drawn with the mouse in a colour of its own...
    IChartBrowser* browser = chart.Chart();
    browser->DoCommand(9902);  // no snapping: the points land where the pointer is
    browser->SetShapeDefaults(kLineColour, 2);
    browser->DoCommand(5);
    CWnd* window = ChartWindow(chart);
    CRect client;
    window->GetClientRect(&client);
    const CPoint from(client.Width() * 40 / 100, client.Height() * 20 / 100);
    const CPoint to(client.Width() * 70 / 100, client.Height() * 35 / 100);
    uitest::Drag(window, QPoint(from.x, from.y), QPoint(to.x, to.y));
    ASSERT_TRUE(WaitUntil([&] { return browser->GetShapes(nullptr, 0) == 1 && browser->GetDrawState() == 0; }))
        << "the drag drew nothing";
    IKShape* drawn = nullptr;
    ASSERT_EQ(browser->GetShapes(&drawn, 1), 1);
    ShapeInfo line{};
    drawn->GetInfo(&line);
    ASSERT_EQ(line.PointCount, 2);
    // ...and a note on the bar 30 minutes before the newest, kept in the chart's drawing file.
    const std::vector<DC_KData> bars = chart.HeldBars();
    ShapeInfo note{};
    note.Type = 21;
    note.Width = 1;
    note.Colour = kNoteColour;
    std::strncpy(note.Text, "note", sizeof note.Text - 1);
    note.PointCount = 1;
    note.Points[0].Time = static_cast<int>(bars[bars.size() - 31].Time);
    note.Points[0].Price = bars[bars.size() - 31].Close;
    ASSERT_NE(browser->AddShape(&note), nullptr);
    browser->SaveShapes(chart.DrawingsPath());
    ViewDrawings(chart, line, note);
    ASSERT_EQ(MissingDrawings(chart, line, note), "") << "the drawings are not seen before the replay";

    // Friday is replayed for a while; the user stops the replay with the
    // market three minutes on, and the chart shows the market again.
    CDlgTimeCenter* bar = nullptr;
    ASSERT_NO_FATAL_FAILURE(PlayReplayAt60XFor(2026, 12, 11, 300, &bar));
    ASSERT_NO_FATAL_FAILURE(StopReplayWithTheMarketAt(bar, "2026-12-14+14:53:10"));
    const std::int64_t stoppedIn = CTime(2026, 12, 14, 14, 53, 0).GetTime();
    ASSERT_TRUE(WaitUntil([&] {
        const std::vector<DC_KData> held = chart.HeldBars();
        return !held.empty() && held.back().Time >= stoppedIn && HoldsTheDay(chart) && !chart.Loading() &&
               chart.Chart()->GetBarCount() == static_cast<int>(held.size());
    }, 60000)) << "the live chart never came back";

    // The line and the note are drawn on it, as they were before the replay.
    std::string missing;
    WaitUntil([&] {
        ViewDrawings(chart, line, note);
        return (missing = MissingDrawings(chart, line, note)).empty();
    }, 30000);
    Screenshot("ReplayDrawingsScenario.LiveAgain");
    EXPECT_EQ(missing, "") << chart.Chart()->GetShapes(nullptr, 0) << " drawings on the live chart";
    EXPECT_EQ(chart.PeriodKind(), 3);
}

TEST_F(ReplayDrawingsScenario, TheLiveChartDrawsItsLineAndNoteAfterAReplayStops)
{
    DrawPlayAndStop();
}

// The day's quotes do not answer the chart's first load: it holds Friday's
// bars and the minutes the pushes build until they answer.
class ReplayDrawingsWithoutTheDayScenario : public ReplayDrawingsScenario {
protected:
    std::string DayQuotesFault() const override { return "quote.drop=DRMX"; }
};

TEST_F(ReplayDrawingsWithoutTheDayScenario, TheLiveChartDrawsItsLineAndNoteAfterAReplayStops)
{
    DrawPlayAndStop();
}

// A replay of Friday played for a while and paused: a segment dragged from a
// bar to three slots right of the last replayed bar is shown as it is put
// down and is hit where it runs. After the replay is stopped the live chart
// draws it too, ending on the Friday bar of that slot.
TEST_F(ReplayDrawingsScenario, ALineDrawnIntoAPausedReplaysRoomToComeStaysShown)
{
    CChartContainer& pane = *LoginToTheQuoteList(3);
    ASSERT_TRUE(OpenFirstRowAsOneMinuteChart(pane, 40));
    CCChartCtrl& chart = pane.ChartView->KLineChart;
    CDlgTimeCenter* bar = nullptr;
    ASSERT_NO_FATAL_FAILURE(PlayReplayAt60XFor(2026, 12, 11, 600, &bar));
    const std::int64_t start = bar->m_start;
    Click(bar, bar->m_buttons[CDlgTimeCenter::CmdPause]->m_rect.CenterPoint());
    ASSERT_EQ(bar->m_state, CDlgTimeCenter::Paused);
    const std::int64_t monday = CTime(2026, 12, 14, 0, 0, 0).GetTime();
    std::vector<DC_KData> held;
    ASSERT_TRUE(WaitUntil([&] {
        held = chart.HeldBars();
        return held.size() > 40 && held.back().Time < monday && held.back().Time >= start + 300 && !chart.Loading() &&
               chart.Chart()->GetBarCount() == static_cast<int>(held.size());
    }, 60000)) << "the chart never showed the replay";
    Settle();
    held = chart.HeldBars();
    IChartBrowser* browser = chart.Chart();
    browser->SetVisibleRange(static_cast<int>(held.size()) - 40, static_cast<int>(held.size()) + 4);
    browser->Paint();

    // A segment from a bar to three slots right of the last replayed bar.
    RoomToComeLine drawn;
    ASSERT_NO_FATAL_FAILURE(DrawIntoTheRoomToCome(browser, 25, 40, [&] { browser->DoCommand(5); }, &drawn));
    EXPECT_EQ(drawn.lastTime, static_cast<int>(held.back().Time)) << "the chart's last bar is the replay's";
    const ShapeInfo& line = drawn.line;

    ASSERT_NO_FATAL_FAILURE(StopReplayWithTheMarketAt(bar, "2026-12-14+14:53:10"));
    ASSERT_TRUE(WaitUntil([&] {
        const std::vector<DC_KData> now = chart.HeldBars();
        return !now.empty() && now.back().Time >= monday && !chart.Loading() &&
               chart.Chart()->GetBarCount() == static_cast<int>(now.size()) && chart.Chart()->GetShapes(nullptr, 0) == 1;
    }, 60000)) << "the live chart never came back with the line";
    // The live chart's view over the line's bars.
    const std::vector<DC_KData> live = chart.HeldBars();
    int a = 0;
    while (a + 1 < static_cast<int>(live.size()) && static_cast<int>(live[a].Time) < line.Points[0].Time)
        ++a;
    int b = a;
    while (b + 1 < static_cast<int>(live.size()) && static_cast<int>(live[b].Time) < line.Points[1].Time)
        ++b;
    EXPECT_EQ(static_cast<int>(live[b].Time), line.Points[1].Time) << "the end's slot is a Friday bar";
    chart.Chart()->SetVisibleRange(std::max(0, a - 10), b + 10);
    chart.Chart()->Paint();
    EXPECT_GT(PixelsOf(chart.Chart(), kLineColour), 50) << "the live chart draws the line";
}

// A segment dragged on the live daily chart from a bar weeks back to three
// slots right of today's bar: drawn with every day up to today in sight, it
// tells where the price went. A market replay of Friday, paused, shows the
// days up to Friday, the segment's first bar among them: the segment is not
// drawn. After the replay stops the live chart draws it again.
TEST_F(ReplayDrawingsScenario, ALiveLineIntoTheRoomToComeIsNotShownInAReplayOfAnEarlierDay)
{
    CChartContainer& pane = *LoginToTheQuoteList(3);
    ASSERT_TRUE(OpenFirstRowAsChartOf(pane, 5, 1, 40));
    CCChartCtrl& chart = pane.ChartView->KLineChart;
    Settle();
    const std::int64_t monday = CTime(2026, 12, 14, 0, 0, 0).GetTime();
    ASSERT_GE(chart.HeldBars().back().Time, monday) << "the live chart ends on today's bar";
    IChartBrowser* browser = chart.Chart();
    const int count = browser->GetBarCount();
    browser->SetVisibleRange(count - 40, count + 4);
    browser->Paint();
    RoomToComeLine drawn;
    ASSERT_NO_FATAL_FAILURE(DrawIntoTheRoomToCome(browser, 25, 40, [&] { browser->DoCommand(5); }, &drawn));
    const ShapeInfo line = drawn.line;
    ASSERT_LT(line.Points[0].Time, CTime(2026, 12, 11, 0, 0, 0).GetTime()) << "the line starts before Friday";
    // The view over the line's first bar and the last bar the chart holds.
    auto viewTheLine = [&] {
        const std::vector<DC_KData> held = chart.HeldBars();
        int a = 0;
        while (a + 1 < static_cast<int>(held.size()) && static_cast<int>(held[a].Time) < line.Points[0].Time)
            ++a;
        chart.Chart()->SetVisibleRange(std::max(0, a - 10), static_cast<int>(held.size()) + 4);
        chart.Chart()->Paint();
        return static_cast<int>(held[a].Time) == line.Points[0].Time;
    };

    CDlgTimeCenter* bar = nullptr;
    ASSERT_NO_FATAL_FAILURE(PlayReplayAt60XFor(2026, 12, 11, 300, &bar));
    Click(bar, bar->m_buttons[CDlgTimeCenter::CmdPause]->m_rect.CenterPoint());
    ASSERT_EQ(bar->m_state, CDlgTimeCenter::Paused);
    ASSERT_TRUE(WaitUntil([&] {
        const std::vector<DC_KData> held = chart.HeldBars();
        return held.size() > 40 && held.back().Time < monday && !chart.Loading() &&
               chart.Chart()->GetBarCount() == static_cast<int>(held.size()) &&
               chart.Chart()->GetShapes(nullptr, 0) == 1;
    }, 60000)) << "the chart never showed the replay with the line kept";
    Settle();
    ASSERT_TRUE(viewTheLine()) << "the line's first bar is among the days replayed";
    Screenshot("ReplayDrawingsScenario.LiveLineInAReplay");
    EXPECT_EQ(PixelsOf(chart.Chart(), kLineColour), 0) << "the replay of Friday draws the line drawn today";

    ASSERT_NO_FATAL_FAILURE(StopReplayWithTheMarketAt(bar, "2026-12-14+14:53:10"));
    ASSERT_TRUE(WaitUntil([&] {
        const std::vector<DC_KData> held = chart.HeldBars();
        return !held.empty() && held.back().Time >= monday && !chart.Loading() &&
               chart.Chart()->GetBarCount() == static_cast<int>(held.size()) &&
               chart.Chart()->GetShapes(nullptr, 0) == 1;
    }, 60000)) << "the live chart never came back with the line";
    Settle();
    viewTheLine();
    EXPECT_GT(PixelsOf(chart.Chart(), kLineColour), 50) << "the live chart draws the line";
}

}  // namespace
