// The chart keeps its painted layer across cursor moves and repaints only
// where the cursor's parts were and go; whatever changes the layer shows
// after the next move, even when it reached the chart without a repaint.
#include "chart/ChartStyle.h"
#include "chart/Shape.h"
#include "platform/ui/Screenshot.h"
#include "tests/chart/ChartFixture.h"
#include "tests/platform/ui/UiTestSupport.h"

#include <functional>
#include <random>
#include <string>

namespace {

SeriesLine* Line(const char* name, int kind, std::vector<SeriesItem> values)
{
    auto* line = new SeriesLine;
    line->Name = name;
    line->Kind = kind;
    line->Colour = 0;
    line->ExplicitColour = 0;
    line->Values = std::move(values);
    return line;
}

// The window's pixels as the screen shows them (after the toolkit painted
// what is pending), in the picture form of GrabWindow.
UiImage ScreenOf(const CWnd* wnd)
{
    const QImage shown = uitest::OnScreen(wnd).convertToFormat(QImage::Format_ARGB32);
    UiImage out;
    out.width = shown.width();
    out.height = shown.height();
    for (int y = 0; y < shown.height(); ++y) {
        const auto* line = reinterpret_cast<const std::uint32_t*>(shown.constScanLine(y));
        out.pixels.insert(out.pixels.end(), line, line + shown.width());
    }
    return out;
}

int DifferentPixels(const UiImage& a, const UiImage& b)
{
    if (a.width != b.width || a.height != b.height)
        return -1;
    int count = 0;
    for (size_t i = 0; i < a.pixels.size(); ++i)
        count += a.pixels[i] != b.pixels[i] ? 1 : 0;
    return count;
}

struct CursorLayerTest : ChartFixture {
    ChartStyle savedStyle;
    int maGroup = -1;

    void SetUp() override
    {
        ChartFixture::SetUp();
        savedStyle = GetChartStyle();
        CreateKLine(200);
        chart.AddPane();
        chart.SetVisibleRange(100, 199);
        maGroup = chart.AddIndicatorGroup("MA", "", 0);
        SetAverage(5);
        int vol = chart.AddIndicatorGroup("VOL", "", 1);
        std::vector<SeriesItem> volume(bars.size());
        for (size_t i = 0; i < bars.size(); ++i) {
            volume[i].Value = bars[i].Volume;
            volume[i].Colour = bars[i].Close >= bars[i].Open ? 93001 : 93002;
        }
        SeriesGroup data;
        data.Lines.push_back(Line("VOL", 2, volume));
        chart.SetIndicatorData(vol, &data, 0, true);
        ShapeInfo segment;
        segment.Type = 3;
        segment.PointCount = 2;
        segment.Colour = RGB(255, 255, 0);
        segment.Points[0] = {static_cast<int>(bars[120].Time), 0, bars[120].Close};
        segment.Points[1] = {static_cast<int>(bars[180].Time), 0, bars[180].Close};
        ASSERT_NE(chart.AddShape(&segment), nullptr);
        chart.ShowCrosshair(true);
        chart.MouseMove(CPoint(300, 200));
        Shown();
    }
    void TearDown() override { ReplaceChartStyle(&savedStyle); }

    void SetAverage(int n)
    {
        std::vector<SeriesItem> values(bars.size());
        for (size_t i = 0; i < bars.size(); ++i) {
            double sum = 0;
            int k = 0;
            for (; k < n && k <= static_cast<int>(i); ++k)
                sum += bars[i - static_cast<size_t>(k)].Close;
            values[i].Value = sum / k;
        }
        SeriesGroup data;
        data.Lines.push_back(Line("MA", 1, values));
        chart.SetIndicatorData(maGroup, &data, 0, true);
    }
    // What the window shows now.
    UiImage Shown() { return GrabWindow(chart.GetHwnd()); }
    // What a whole repaint of the same state shows.
    UiImage Repainted()
    {
        Window()->Invalidate(FALSE);
        return GrabWindow(chart.GetHwnd());
    }
    CPoint OnSegment() const
    {
        CShape* shape = Pane(0)->Shapes.front();
        const CPoint a = shape->Pixel(0), b = shape->Pixel(1);
        return CPoint((a.x + b.x) / 2, (a.y + b.y) / 2);
    }
};

TEST_F(CursorLayerTest, CursorMovesRepaintOnlyTheCursorsPlacesAndMatchAWholeRepaint)
{
    const int vol = Pane(1)->PlotRect.top + Pane(1)->PlotRect.Height() / 2;
    const int price = Pane(0)->MainAxis->left + 5;
    struct Move {
        const char* what;
        std::function<CPoint()> at;
    } moves[] = {
        {"across the candles", [] { return CPoint(420, 260); }},
        {"a little further", [] { return CPoint(423, 262); }},
        {"into the volume pane", [&] { return CPoint(500, vol); }},
        {"onto a drawing: its handles show", [&] { return OnSegment(); }},
        {"off the drawing again", [] { return CPoint(200, 150); }},
        {"onto the price axis", [&] { return CPoint(price, 200); }},
        {"back into the plot", [] { return CPoint(350, 300); }},
    };
    for (const Move& move : moves) {
        // The screen is up to date before the move (the last whole repaint
        // went to the window's pixels only).
        uitest::Pump();
        chart.MouseMove(move.at());
        EXPECT_TRUE(Window()->CursorOnly) << move.what;
        // Painted straight to the screen, then into the window's own pixels.
        const UiImage screen = ScreenOf(Window());
        EXPECT_FALSE(Window()->CursorOnly) << move.what;
        const UiImage shown = Shown();
        EXPECT_EQ(DifferentPixels(screen, shown), 0) << move.what;
        EXPECT_EQ(DifferentPixels(shown, Repainted()), 0) << move.what;
    }
    chart.MouseMove(OnSegment());
    EXPECT_TRUE(Pane(0)->Shapes.front()->Hovered);
}

// Random moves: within the bar under the cursor, across bars and panes,
// onto the axes and out of the chart. After each, the screen shows what a
// whole repaint of the same state shows, the title rows' values and the
// information box included.
TEST_F(CursorLayerTest, RandomCursorMovesMatchAWholeRepaint)
{
    std::mt19937 random(4242);
    auto below = [&random](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    CRect client;
    Window()->GetClientRect(&client);
    const CKChart* main = Pane(0);
    CPoint at(300, 200);
    int withinBar = 0, acrossBars = 0;
    for (int k = 0; k < 24; ++k) {
        CPoint next = at;
        switch (below(4)) {
        case 0: {
            // Within the bar under the cursor, up or down a little.
            const int bar = main->TimeAxis->IndexAt(at.x);
            for (int tries = 0; tries < 20; ++tries) {
                const CPoint near(at.x + below(7) - 3, at.y + below(21) - 10);
                if (main->TimeAxis->IndexAt(near.x) == bar) {
                    next = near;
                    break;
                }
            }
            break;
        }
        case 1: next = CPoint(main->PlotRect.left + below(main->PlotRect.Width()), below(client.Height())); break;
        case 2:
            // Out of the chart, on any side.
            next = below(2) ? CPoint(below(2) ? -1 - below(30) : client.right + below(30), below(client.Height()))
                            : CPoint(below(client.Width()), below(2) ? -1 - below(30) : client.bottom + below(30));
            break;
        default:
            // Onto the price axis or the time axis.
            next = below(2) ? CPoint(main->MainAxis->left + below(main->MainAxis->right - main->MainAxis->left),
                                     below(client.Height()))
                            : CPoint(below(client.Width()), client.bottom - 1 - below(10));
            break;
        }
        const bool sameBar = main->TimeAxis->IndexAt(next.x) == main->TimeAxis->IndexAt(at.x);
        (sameBar ? withinBar : acrossBars) += 1;
        at = next;
        chart.MouseMove(at);
        const UiImage screen = ScreenOf(Window());
        const UiImage shown = Shown();
        EXPECT_EQ(DifferentPixels(screen, shown), 0) << k << " at " << at.x << "," << at.y;
        EXPECT_EQ(DifferentPixels(shown, Repainted()), 0) << k << " at " << at.x << "," << at.y;
    }
    EXPECT_GT(withinBar, 2);
    EXPECT_GT(acrossBars, 8);
}

// Moves one after another, some of them before the window painted the one
// before: every place the cursor layer passed shows the layer again, the
// frames it crossed (the main one and an active pane's) included.
TEST_F(CursorLayerTest, SuccessiveCursorMovesLeaveNothingBehind)
{
    for (int active : {-1, 1}) {
        chart.SetActivePane(active);
        Repainted();
        const int vol = Pane(1)->PlotRect.top + Pane(1)->PlotRect.Height() / 2;
        const CPoint path[] = {{420, 260}, {430, 240}, {500, vol}, {260, 120}, {380, 280}};
        for (size_t k = 0; k < std::size(path); ++k) {
            chart.MouseMove(path[k]);
            EXPECT_TRUE(Window()->CursorOnly) << k;
            if (k % 2 == 1)
                Shown();
        }
        chart.MouseMove(OnSegment());
        const UiImage shown = Shown();
        EXPECT_EQ(DifferentPixels(shown, Repainted()), 0) << active;
        chart.MouseMove(CPoint(200, 150));
        const UiImage off = Shown();
        EXPECT_EQ(DifferentPixels(off, Repainted()), 0) << active;
    }
}

TEST_F(CursorLayerTest, ChangesOfTheLayerShowAtTheNextCursorMove)
{
    struct Change {
        const char* what;
        std::function<void()> apply;
    } changes[] = {
        {"a quote on the last bar, set without a repaint",
         [&] {
             bars.back().Close *= 1.05f;
             bars.back().High = bars.back().Close;
             chart.SetSeriesBars(bars.data(), static_cast<int>(bars.size()), 0, 0, 0, false);
         }},
        {"a new bar", [&] {
             DC_KData next = bars.back();
             next.Time += 86400;
             next.Close *= 0.97f;
             next.Low = next.Close;
             bars.push_back(next);
             chart.SetSeriesBars(bars.data(), static_cast<int>(bars.size()), 0, 0, 0, true);
         }},
        {"a scroll", [&] { chart.SetVisibleRange(60, 160); }},
        {"an indicator's new values", [&] { SetAverage(20); }},
        {"a new drawing", [&] {
             ShapeInfo line;
             line.Type = 3;
             line.PointCount = 2;
             line.Colour = RGB(0, 255, 0);
             line.Points[0] = {static_cast<int>(bars[90].Time), 0, bars[90].Low};
             line.Points[1] = {static_cast<int>(bars[150].Time), 0, bars[150].High};
             chart.AddShape(&line);
         }},
        {"a style set through the chart", [&] {
             ChartStyle style = GetChartStyle();
             style.UpColour = RGB(255, 128, 0);
             style.DownColour = RGB(0, 128, 255);
             chart.SetChartStyle(&style);
         }},
        {"a style field set in place", [&] { GetChartStyle().BackColour = RGB(0, 0, 64); }},
        {"a resize", [&] {
             RECT smaller{0, 0, 700, 450};
             chart.MoveTo(&smaller);
         }},
    };
    int x = 300;
    for (const Change& change : changes) {
        const UiImage before = Shown();
        change.apply();
        chart.MouseMove(CPoint(x += 7, 220));
        const UiImage screen = ScreenOf(Window());
        const UiImage shown = Shown();
        EXPECT_NE(DifferentPixels(shown, before), 0) << change.what << " shows";
        EXPECT_EQ(DifferentPixels(screen, shown), 0) << change.what << " on the screen";
        EXPECT_EQ(DifferentPixels(shown, Repainted()), 0) << change.what;
        // A whole repaint painted straight to the screen shows the same.
        Window()->Invalidate(FALSE);
        EXPECT_EQ(DifferentPixels(ScreenOf(Window()), shown), 0) << change.what << " repainted on the screen";
    }
}

// The layer changes after a cursor move asked for its paint and before that
// paint: the paint, which reaches only the cursor's places, brings the whole
// window up to date, on the screen and in the window's own pixels alike.
TEST_F(CursorLayerTest, ALayerChangeBetweenACursorMoveAndItsPaintShowsWhole)
{
    int x = 300;
    for (int round = 0; round < 3; ++round) {
        uitest::Pump();
        chart.MouseMove(CPoint(x += 9, 210 + round * 7));
        EXPECT_TRUE(Window()->CursorOnly) << round;
        bars.back().Close *= 1.03f;
        bars.back().High = std::max(bars.back().High, bars.back().Close);
        chart.SetSeriesBars(bars.data(), static_cast<int>(bars.size()), 0, 0, 0, false);
        const UiImage screen = ScreenOf(Window());
        const UiImage shown = Shown();
        EXPECT_EQ(DifferentPixels(screen, shown), 0) << round;
        EXPECT_EQ(DifferentPixels(shown, Repainted()), 0) << round;
    }
}

TEST_F(ChartFixture, IntradayCursorMovesAndAQuoteWithoutARepaint)
{
    CreateIntraday(120, 50000);
    int group = chart.AddIndicatorGroup("AVG", "", 0);
    std::vector<SeriesItem> values(bars.size());
    for (size_t i = 0; i < values.size(); ++i)
        values[i].Value = i < 120 ? bars[i].Close : CHART_EMPTY_ITEM;
    SeriesGroup data;
    data.Lines.push_back(Line("AVG", 1, values));
    chart.SetIndicatorData(group, &data, 0, true);
    chart.ShowCrosshair(true);
    GrabWindow(chart.GetHwnd());
    for (int x : {150, 260, 90}) {
        chart.MouseMove(CPoint(x, 150));
        EXPECT_TRUE(Window()->CursorOnly) << x;
        const UiImage shown = GrabWindow(chart.GetHwnd());
        Window()->Invalidate(FALSE);
        EXPECT_EQ(DifferentPixels(shown, GrabWindow(chart.GetHwnd())), 0) << "the titles follow the cursor to " << x;
    }
    chart.MouseMove(CPoint(200, 150));
    const UiImage before = GrabWindow(chart.GetHwnd());
    bars[119].Close = bars[119].High = 50400;
    chart.SetSeriesBars(bars.data(), static_cast<int>(bars.size()), 120, 0, 50000, false);
    chart.MouseMove(CPoint(205, 150));
    const UiImage shown = GrabWindow(chart.GetHwnd());
    EXPECT_NE(DifferentPixels(shown, before), 0);
    Window()->Invalidate(FALSE);
    EXPECT_EQ(DifferentPixels(shown, GrabWindow(chart.GetHwnd())), 0);
}

} // namespace
