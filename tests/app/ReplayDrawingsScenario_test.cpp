// A line and a note drawn on a live 1-minute chart are drawn again when the
// chart comes back live after a market replay was played and stopped,
// without the user switching the period to bring them back: the line's
// colour lies along the line from one of its bars and prices to the other,
// as the chart's axes place them, and the note's colour inside its box.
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

constexpr COLORREF kLineColour = RGB(255, 128, 0);  // a colour no indicator or bar takes
constexpr COLORREF kNoteColour = RGB(0, 136, 255);

class ReplayDrawingsScenario : public ReplaySteps {
protected:
    std::vector<std::string> WqsimOptions() const override
    {
        return {"--seed", "11", "--clock", "2026-12-14 14:50:00"};
    }
    static CWnd* ChartWindow(CCChartCtrl& chart) { return CWnd::FromHandle(chart.Chart()->GetHwnd()); }
    // The client pixel of a bar's time and a price, as the chart's own axes
    // map them (read through its hit test, never through the drawing).
    static bool PixelOf(CCChartCtrl& chart, int time, double price, CPoint* out)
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
        // Down the main pane, whose values fall from its top to its bottom;
        // the next pane's values start high again.
        int best = -1;
        double nearest = 0, previous = 0;
        for (int y = client.top; y < client.bottom; ++y) {
            ChartHitInfo hit;
            chart.Chart()->HitTest(&hit, x, y);
            if (hit.BarTime == 0)
                continue;
            if (best >= 0 && hit.Value > previous)
                break;
            previous = hit.Value;
            const double off = std::fabs(hit.Value - price);
            if (best < 0 || off < nearest) {
                best = y;
                nearest = off;
            }
        }
        if (best < 0)
            return false;
        *out = CPoint(x, best);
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
    // both are drawn where they lie.
    static std::string MissingDrawings(CCChartCtrl& chart, const ShapeInfo& line, const ShapeInfo& note)
    {
        CPoint from, to, corner;
        if (!PixelOf(chart, line.Points[0].Time, line.Points[0].Price, &from) ||
            !PixelOf(chart, line.Points[1].Time, line.Points[1].Price, &to) ||
            !PixelOf(chart, note.Points[0].Time, note.Points[0].Price, &corner))
            return "a drawing's bar is out of view";
        const UiImage image = GrabWindow(chart.Chart()->GetHwnd());
        std::ostringstream missing;
        for (int step = 1; step < 10; ++step) {
            const CPoint p(from.x + (to.x - from.x) * step / 10, from.y + (to.y - from.y) * step / 10);
            if (!ColourNear(image, p, kLineColour, 3))
                missing << "no line at " << p.x << "," << p.y << "; ";
        }
        // The note's text starts a few pixels inside its box at the point.
        bool text = false;
        for (int y = corner.y; y < corner.y + 30 && y < image.height && !text; ++y)
            for (int x = corner.x; x < corner.x + 60 && x < image.width && !text; ++x)
                text = IsColour(image, x, y, kNoteColour);
        if (!text)
            missing << "no note at " << corner.x << "," << corner.y;
        return missing.str();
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
};

TEST_F(ReplayDrawingsScenario, TheLiveChartDrawsItsLineAndNoteAfterAReplayStops)
{
    CChartContainer& pane = *LoginToTheQuoteList(3);
    ASSERT_TRUE(OpenFirstRowAsOneMinuteChart(pane, 40));
    CWndKChart& view = *pane.ChartView;
    CCChartCtrl& chart = view.KLineChart;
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
    Control("/_wqsim/clock?hold=0");
    CDlgTimeCenter* bar = nullptr;
    ASSERT_NO_FATAL_FAILURE(PlayReplayOf(2026, 12, 11, &bar));
    ASSERT_NO_FATAL_FAILURE(ChooseSpeedOf(bar, "60X"));
    ASSERT_NO_FATAL_FAILURE(WaitForTheReplayToLoad());
    const std::int64_t start = bar->m_start;
    ASSERT_TRUE(WaitUntil([&] { return GetTickvault()->GetServerTime(false) >= start + 300; }, 120000))
        << "the replay stood still";
    ASSERT_NO_FATAL_FAILURE(StopReplayWithTheMarketAt(bar, "2026-12-14+14:53:10"));
    const std::int64_t stoppedIn = CTime(2026, 12, 14, 14, 53, 0).GetTime();
    ASSERT_TRUE(WaitUntil([&] {
        const std::vector<DC_KData> held = chart.HeldBars();
        return !held.empty() && held.back().Time >= stoppedIn && !chart.Loading() &&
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

}  // namespace
