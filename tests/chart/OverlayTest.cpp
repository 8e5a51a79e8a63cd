// The main pane's overlays: positions from fills, trade marks per bar, the
// countdown of a minute bar, and the last-price tag on either axis side.
#include "chart/ChartOverlays.h"
#include "chart/ChartStyle.h"
#include "chart/IndicatorGroup.h"
#include "chart/TipButton.h"
#include "platform/ui/Input.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Screenshot.h"
#include "tests/chart/ChartFixture.h"
#include "tests/platform/ui/ReviewPicture.h"

#include <random>

namespace {

// Builds a FillRecord from its parts; the trading day defaults to 0 for tests that never look at
// it. In these tests the side is 'B' or 'S' and the action 'O' or 'C', which the tests' messages
// read as buy/sell and open/close.
FillRecord Fill(char side, char action, double price, int volume, std::int64_t time, int day = 0)
{
    FillRecord f;
    f.Side = side;
    f.Action = action;
    f.Price = price;
    f.Volume = volume;
    f.Time = time;
    f.TradingDay = day;
    return f;
}

// Two buy opens, 2 hands at 100 and 1 at 103, give 3 long hands at (200 + 103) / 3 = 101. The
// second argument of BuildPositions is "now": with now at 25, the sell close at time 30 is not
// counted yet, so the long stays at 3. In the flat list the long opens and closes 2 hands, and the
// short opens 4 at 99. The buy close of 1 leaves 3 short hands, still averaged at 99.
TEST(Overlays, PositionsFromFills)
{
    std::vector<FillRecord> fills{Fill('B', 'O', 100, 2, 10), Fill('B', 'O', 103, 1, 20)};
    TradePositions p = BuildPositions(fills, 100);
    EXPECT_EQ(p.Long.Hands, 3);
    EXPECT_DOUBLE_EQ(p.Long.Average, 101);
    EXPECT_EQ(p.Short.Hands, 0);
    fills.push_back(Fill('S', 'C', 105, 3, 30));
    p = BuildPositions(fills, 100);
    EXPECT_EQ(p.Long.Hands, 0) << "a sell close of 3 hands closes the long";
    EXPECT_EQ(p.Long.Average, 0);
    EXPECT_EQ(BuildPositions(fills, 25).Long.Hands, 3) << "fills after now are not counted yet";
    std::vector<FillRecord> flat{Fill('B', 'O', 100, 2, 10), Fill('S', 'C', 101, 2, 20), Fill('S', 'O', 99, 4, 30),
                                 Fill('B', 'C', 98, 1, 40)};
    p = BuildPositions(flat, 100);
    EXPECT_EQ(p.Long.Hands, 0);
    EXPECT_EQ(p.Short.Hands, 3) << "a buy close reduces the short side";
    EXPECT_DOUBLE_EQ(p.Short.Average, 99);
}

TEST(Overlays, CountdownAcrossSessions)
{
    using charttest::LocalTime;
    // Each session is a start and an end as hhmmss; here they are 09:00-10:15, 10:30-11:30 and
    // 13:30-15:00, with no night.
    std::vector<DC_TimeSegment> sessions{{90000, 101500, 0, 0}, {103000, 113000, 0, 0}, {133000, 150000, 0, 0}};
    struct Case {
        std::int64_t bar, now;
        int period;
        int left;
        const char* why;
    } cases[] = {
        {LocalTime(2018, 3, 1, 9, 30), LocalTime(2018, 3, 1, 9, 30) + 20, 1, 40, "same session"},
        {LocalTime(2018, 3, 1, 9, 30), LocalTime(2018, 3, 1, 9, 31), 1, 0, "the period is over"},
        {LocalTime(2018, 3, 1, 10, 14), LocalTime(2018, 3, 1, 10, 31), 5, 300 - 120, "the 15-minute break is left out"},
        {LocalTime(2018, 3, 1, 10, 14), LocalTime(2018, 3, 1, 13, 31), 5, 0, "neither this nor the next session"},
        {LocalTime(2018, 3, 1, 9, 30), LocalTime(2018, 3, 1, 9, 30), 1, 0, "now is not later than the bar"},
        {LocalTime(2018, 3, 1, 9, 30), 0, 1, 0, "no clock"},
    };
    // left is in seconds and period in minutes. For example, a 1-minute bar at 09:30 with now at
    // 09:30:20 has 60 - 20 = 40 left. A 5-minute bar at 10:14 has run 60 seconds to 10:15; the
    // break to 10:30 is skipped, then 60 more to 10:31, which leaves 300 - 120 = 180. At 13:31
    // that bar's 5 trading minutes ended at 10:34, so the result is 0. A now that is not after the
    // bar, or a zero now, also gives 0.
    for (const Case& c : cases)
        EXPECT_EQ(BarCountdown(c.bar, c.now, c.period, sessions), c.left) << c.why;
}

// The countdown ends with the session the bar is in: the day's close, the
// night's end, the 10:15 and 11:30 breaks; it runs after midnight in the
// night and, after a break, with the break left out. Three markets: with a
// night to 01:00, with a night to 02:30, without a night. 2026-12-11 is a
// Friday.
TEST(Overlays, CountdownEndsWithTheSession)
{
    using charttest::LocalTime;
    // The night's end (10000, that is 01:00:00) is smaller than its start (210000), so the segment
    // runs past midnight. Only this segment carries 'P'.
    const std::vector<DC_TimeSegment> toOne{
        {210000, 10000, 'P', 0}, {90000, 101500, 0, 0}, {103000, 113000, 0, 0}, {133000, 150000, 0, 0}};
    const std::vector<DC_TimeSegment> toHalfPastTwo{
        {210000, 23000, 'P', 0}, {90000, 101500, 0, 0}, {103000, 113000, 0, 0}, {133000, 150000, 0, 0}};
    const std::vector<DC_TimeSegment> dayOnly{{90000, 101500, 0, 0}, {103000, 113000, 0, 0}, {133000, 150000, 0, 0}};
    // Times in December 2026 given as day, hour and minute, plus a number of seconds.
    auto at = [](int day, int h, int m, int s) { return LocalTime(2026, 12, day, h, m) + s; };
    struct Case {
        const std::vector<DC_TimeSegment>* sessions;
        std::int64_t bar, now;
        int period, left;
        const char* why;
    } cases[] = {
        {&toOne, at(11, 14, 59, 0), at(11, 14, 59, 59), 1, 1, "the close's last second"},
        {&toOne, at(11, 14, 59, 0), at(11, 15, 0, 15), 1, 0, "after the close"},
        {&toOne, at(11, 14, 45, 0), at(11, 15, 0, 15), 30, 0, "a 30-minute bar after the close"},
        {&toHalfPastTwo, at(12, 2, 29, 0), at(12, 2, 30, 17), 1, 0, "after the night's end"},
        {&toHalfPastTwo, at(12, 2, 0, 0), at(12, 2, 30, 17), 30, 0, "a 30-minute bar after the night's end"},
        {&toOne, at(12, 0, 59, 0), at(12, 1, 0, 20), 1, 0, "after a night to 01:00"},
        {&toHalfPastTwo, at(12, 0, 0, 0), at(12, 0, 0, 20), 1, 40, "the night's first minute after midnight"},
        {&toHalfPastTwo, at(12, 0, 0, 0), at(12, 0, 10, 0), 30, 1200, "a 30-minute bar after midnight"},
        {&toOne, at(11, 10, 0, 0), at(11, 10, 20, 0), 30, 0, "in the 10:15 break"},
        {&toOne, at(11, 10, 0, 0), at(11, 10, 35, 0), 30, 600, "after the 10:15 break, the break left out"},
        {&dayOnly, at(11, 10, 0, 0), at(11, 10, 20, 0), 30, 0, "in the 10:15 break of the first session"},
        {&dayOnly, at(11, 10, 0, 0), at(11, 10, 35, 0), 30, 600, "after the 10:15 break of the first session"},
        {&toOne, at(11, 11, 29, 0), at(11, 11, 30, 10), 1, 0, "in the midday break"},
        {&toOne, at(11, 11, 15, 0), at(11, 12, 0, 0), 30, 0, "a 30-minute bar in the midday break"},
        {&toOne, at(11, 11, 15, 0), at(11, 13, 35, 0), 30, 600, "after the midday break"},
    };
    // Some worked cases follow. A 1-minute bar at 14:59 with now at 14:59:59 has 1 second left. A
    // 30-minute bar at 00:00 with now at 00:10 has 1800 - 600 = 1200 left. A 30-minute bar at
    // 10:00 with now at 10:35 has run 15 minutes to 10:15 and 5 after 10:30, which leaves 1800 -
    // 1200 = 600. A bar at 11:15 with now at 13:35 gets the same 600 across the midday break.
    for (const Case& c : cases)
        EXPECT_EQ(BarCountdown(c.bar, c.now, c.period, *c.sessions), c.left) << c.why;
}

TEST_F(ChartFixture, TradeMarksByTradingDayMergeAndCount)
{
    CreateKLine(50);
    // now lies 100000 seconds after the last bar, so every fill below is in the past.
    std::int64_t now = bars[49].Time + 100000;
    std::vector<FillRecord> fills{Fill('B', 'O', 100, 2, bars[10].Time, bars[10].TradingDay),
                                  Fill('B', 'O', 103, 1, bars[10].Time + 60, bars[10].TradingDay),
                                  Fill('S', 'C', 104, 3, bars[10].Time + 120, bars[10].TradingDay),
                                  Fill('S', 'O', 90, 1, bars[20].Time, bars[20].TradingDay)};
    int assigned = 0;
    // The arguments are the first and last visible bar, then now. assigned is set to the number of
    // fills placed on a bar.
    auto marks = AssignTradeMarks(*chart.TimeAxis, fills, 0, 49, now, assigned);
    EXPECT_EQ(assigned, 4);
    ASSERT_EQ(marks.size(), 3u);
    // The two buy opens on bar 10 merge into one mark: volume 3, price (200 + 103) / 3 = 101. The
    // sell close on the same bar is a second mark, and the sell open on bar 20 is the third.
    EXPECT_EQ(marks[0].Bar, 10);
    EXPECT_EQ(marks[0].Volume, 3) << "buy opens of one bar merge";
    EXPECT_DOUBLE_EQ(marks[0].Price, 101);
    EXPECT_EQ(marks[0].Time, bars[10].Time + 60) << "the later time is kept";
    EXPECT_EQ(marks[2].Bar, 20);
    // With bar 15 as the first visible bar, only the fill on bar 20 remains.
    auto some = AssignTradeMarks(*chart.TimeAxis, fills, 15, 49, now, assigned);
    EXPECT_EQ(assigned, 1) << "only the visible bars count";
    // With now at bar 10 + 60, the fills at +0 and +60 count, and the sell close at +120 ends the
    // walk; a fill exactly at now is still taken.
    AssignTradeMarks(*chart.TimeAxis, fills, 0, 49, bars[10].Time + 60, assigned);
    EXPECT_EQ(assigned, 2) << "fills after now stop the walk";
    (void)some;
}

TEST_F(ChartFixture, MinuteBarsTakeAFillAtTheirStartTime)
{
    ASSERT_TRUE(chart.Create(&market.contract, 3, 1, &area, host.m_hWnd));
    std::int64_t start = charttest::LocalTime(2018, 3, 1, 9, 0);
    // Drops the fixture's bars so that bars holds only the 30 minute bars built below.
    bars.clear();
    for (int i = 0; i < 30; ++i) {
        DC_KData b;
        b.Time = start + 60 * i;
        b.Open = b.Close = b.High = b.Low = 50000;
        bars.push_back(b);
    }
    chart.SetSeriesBars(bars.data(), 30, 0, 0, 0, true);
    // The first fill lands on bar 1. The second is the last second of bar 29. The third, at start
    // + 1800, is past the last bar's minute and is not assigned.
    std::vector<FillRecord> fills{Fill('B', 'O', 1, 1, start + 60), Fill('B', 'O', 1, 1, start + 29 * 60 + 59),
                                  Fill('B', 'O', 1, 1, start + 29 * 60 + 60)};
    int assigned = 0;
    auto marks = AssignTradeMarks(*chart.TimeAxis, fills, 0, 29, start + 10000, assigned);
    ASSERT_EQ(marks.size(), 2u);
    EXPECT_EQ(marks[0].Bar, 1) << "a fill exactly at the next bar's time belongs to that bar";
    EXPECT_EQ(marks[1].Bar, 29);
    EXPECT_EQ(assigned, 2) << "the last bar ends after its period";

    std::vector<FillRecord> many;
    // The times run from start + 0 to start + 500 seconds (i % 1700 never wraps for i < 501), all
    // inside the 30 bars, so every fill is assigned.
    for (int i = 0; i < 501; ++i)
        many.push_back(Fill('B', 'O', 1, 1, start + i % 1700));
    AssignTradeMarks(*chart.TimeAxis, many, 0, 29, start + 10000, assigned);
    EXPECT_EQ(assigned, 501) << "more than 500 fills: the pane draws no marks";
}

// Intraday bars carry the time their period starts at: a trade's mark sits
// on the bar whose minute holds the trade, counted from the first bar's
// start, whatever second of the minute it came at (the first one too).
TEST_F(ChartFixture, EachTradeIsMarkedOnTheBarOfItsMinute)
{
    ASSERT_TRUE(chart.Create(&market.contract, 3, 1, &area, host.m_hWnd));
    const std::int64_t start = charttest::LocalTime(2018, 3, 1, 9, 0);
    bars.clear();
    for (int i = 0; i < 40; ++i) {
        DC_KData b;
        b.Time = start + 60 * i;
        b.Open = b.Close = b.High = b.Low = 50000;
        bars.push_back(b);
    }
    chart.SetSeriesBars(bars.data(), 40, 0, 0, 0, true);
    // A fixed seed keeps the fills the same on each run. About two minutes in three get a fill,
    // either at the minute's first second or at a random second from 0 to 59.
    std::mt19937 rng(7);
    std::vector<FillRecord> fills;
    for (int i = 0; i < 40; ++i)
        if (rng() % 3 != 0)
            fills.push_back(Fill('B', 'O', 1, 1, start + 60 * i + (rng() % 2 ? 0 : rng() % 60)));
    int assigned = 0;
    const auto marks = AssignTradeMarks(*chart.TimeAxis, fills, 0, 39, start + 40 * 60, assigned);
    // Each minute holds at most one fill, so no marks merge and there is one mark per fill.
    ASSERT_EQ(marks.size(), fills.size());
    for (const TradeMark& mark : marks)
        EXPECT_EQ(mark.Bar, static_cast<int>((mark.Time - start) / 60)) << "trade at second " << mark.Time - start;
}

TEST_F(ChartFixture, LastPriceTagSide)
{
    CreateKLine(60);
    const ChartStyle& style = GetChartStyle();
    for (int align : {2, 1}) {
        chart.SetLayout(align, 1, 1);
        chart.Redraw();
        chart.Paint();
        UiImage image = GrabWindow(Window()->m_hWnd);
        CAxis* axis = Pane(0)->MainAxis;
        int y = axis->ValueToPixel(bars[59].Close);
        // Reads one pixel just inside the axis's left edge, on the row of the last close. It must
        // be the tag's border colour with align 2, and not with align 1.
        bool leftTip = image.ColorAt(axis->left + 1, y) == style.BoxBorderColour;
        EXPECT_EQ(leftTip, align == 2) << "align " << align;
    }
}

} // namespace

namespace {

TEST(TipWindow, PlacedBelowItsAnchorOrRightAligned)
{
    CTipButton tip;
    int right = GetSystemMetrics(SM_CXSCREEN);
    // Anchor 100,100-120,120 with a 200 x 40 text gives 100,124-312,194. The tip starts 4 pixels
    // below the anchor, and its rectangle is larger than the text size.
    CRect below = tip.PlaceFor(CRect(100, 100, 120, 120), CSize(200, 40));
    EXPECT_EQ(below, CRect(100, 124, 312, 194));
    CRect edge(right - 30, 100, right - 10, 120);
    CRect aligned = tip.PlaceFor(edge, CSize(200, 40));
    // An anchor 10 to 30 pixels from the screen's right edge makes the tip's right edge line up
    // with the anchor's right edge.
    EXPECT_EQ(aligned.right, edge.right) << "near the right edge it is right-aligned to its button";
    tip.Title = "标题";
    tip.Text = "说明";
    tip.Show(CRect(100, 100, 120, 120));
    ASSERT_TRUE(tip.IsWindowVisible());
    // Moves the cursor away from the anchor and pumps messages until the tip hides, within the
    // 1000 given.
    SetCursorPos(500, 500);
    uitest::PumpUntil([&] { return !tip.IsWindowVisible(); }, 1000);
    EXPECT_FALSE(tip.IsWindowVisible()) << "hidden once the cursor is away from the button";
    tip.DestroyWindow();
}

} // namespace

namespace {

// A time server whose Now returns whatever the test stores in now, so that the chart's clock is
// set by the test.
struct FixedClock : IChartTimeServer {
    std::int64_t now = 0;
    std::int64_t Now() override { return now; }
    void Reserved1(int) override {}
    void Reserved2(int) override {}
};

// Counts the pixels of the buy-mark colour in the plot.
int BuyMarkPixels(const UiImage& image, const CRect& plot)
{
    int n = 0;
    // Only pixels exactly equal to the buy-mark colour count; blended shades at the mark's edges
    // do not.
    for (int y = plot.top; y < plot.bottom; ++y)
        for (int x = plot.left; x < plot.right; ++x)
            n += image.ColorAt(x, y) == RGB(255, 73, 75);
    return n;
}

TEST_F(ChartFixture, TradeMarksDrawUpToFiveHundredFills)
{
    CreateKLine(60);
    chart.SetVisibleRange(0, 59);
    FixedClock clock;
    // The clock is ten days past the last bar, so each fill is in the past.
    clock.now = bars[59].Time + 86400 * 10;
    chart.SetTimeServer(&clock);
    std::vector<FillRecord> fills;
    // 500 buy opens on bar 30, at seconds +0 to +499, all merging into one mark.
    for (int i = 0; i < 500; ++i)
        fills.push_back(Fill('B', 'O', bars[30].Close, 1, bars[30].Time + i, bars[30].TradingDay));
    chart.SetMarks(&fills, true);
    chart.Redraw();
    chart.Paint();
    int drawn = BuyMarkPixels(GrabWindow(Window()->m_hWnd), Pane(0)->PlotRect);
    EXPECT_GT(drawn, 10) << "500 fills: the merged mark shows";
    // The 501st fill pushes the count past 500, and the pane then draws no mark at all.
    fills.push_back(Fill('B', 'O', bars[30].Close, 1, bars[30].Time + 600, bars[30].TradingDay));
    chart.SetMarks(&fills, true);
    chart.Redraw();
    chart.Paint();
    EXPECT_EQ(BuyMarkPixels(GrabWindow(Window()->m_hWnd), Pane(0)->PlotRect), 0) << "501 fills: none";
    // The clock is a local; the chart drops the pointer to it before it goes out of scope.
    chart.SetTimeServer(nullptr);
}

} // namespace

namespace {

TEST(Overlays, InformationBoxComparesWithTheBarBefore)
{
    DC_KData previous{}, bar{};
    previous.Close = 100;
    // The volumes are 2000000000 and -2000000000. Their difference, -4000000000, lies outside a
    // 32-bit int, so it must be computed in a wider type.
    previous.Volume = 2000000000;
    bar.High = 104;
    bar.Low = 98;
    bar.Close = 102.5f;
    bar.Volume = -2000000000;  // a wrapped counter must not wrap the difference
    BarChangeTexts first = CompareWithPreviousBar(bar, nullptr, 1, 1);
    for (const CString* text : {&first.VolumeDelta, &first.Change, &first.Ratio, &first.Amplitude})
        EXPECT_EQ(*text, "--") << "the first bar has no bar before it";
    BarChangeTexts second = CompareWithPreviousBar(bar, &previous, 1, 1);
    EXPECT_EQ(second.VolumeDelta, "-4000000000");
    // The change is 102.5 - 100 = +2.5, the ratio is 2.5 / 100 = 2.50%, and the amplitude is (104
    // - 98) / 100 = 6.00%, both measured against the previous close.
    EXPECT_EQ(second.Change, "+2.5");
    EXPECT_EQ(second.Ratio, "2.50%");
    EXPECT_EQ(second.Amplitude, "6.00%");
    // With an empty previous close, the change and the amplitude show "--".
    previous.Close = DC_EMPTY_VALUE;
    BarChangeTexts missing = CompareWithPreviousBar(bar, &previous, 1, 1);
    EXPECT_EQ(missing.Change, "--");
    EXPECT_EQ(missing.Amplitude, "--");
}

// Yellow ink (the tag's text colour, any shade of it on the black background).
bool YellowInk(COLORREF c)
{
    // Red equals green, above 40, with no blue. Yellow text blended onto black keeps this shape at
    // any brightness.
    return GetRValue(c) > 40 && GetRValue(c) == GetGValue(c) && GetBValue(c) == 0;
}

// Green ink (the falling text colour, any shade of it on a dark ground;
// cyan candles and yellow lines are not green ink).
bool GreenInk(COLORREF c)
{
    // Green must exceed 60 and be more than twice both red and blue. Cyan fails because its blue
    // equals its green.
    return GetGValue(c) > 60 && GetRValue(c) * 2 < GetGValue(c) && GetBValue(c) * 2 < GetGValue(c);
}

// Columns of the pixels inked (by default in the tag's text colour) between
// rows top and bottom and columns left and right; -1, -1 when none.
std::pair<int, int> InkColumns(const UiImage& image, int top, int bottom, int left, int right,
                               bool (*ink)(COLORREF) = YellowInk)
{
    // Rows and columns are clamped to the image, so a band that reaches past the window's edges is
    // still safe to scan.
    int first = -1, last = -1;
    for (int y = std::max(top, 0); y < std::min(bottom, image.height); ++y)
        for (int x = std::max(left, 0); x < std::min(right, image.width); ++x)
            if (ink(image.ColorAt(x, y))) {
                first = first < 0 ? x : std::min(first, x);
                last = std::max(last, x);
            }
    return {first, last};
}

// The ink width of a text in a font and colour, rendered on its own on black.
int InkWidthAlone(const char* text, CFont* font, COLORREF colour, bool (*ink)(COLORREF))
{
    // Draws the text from x = 10 in a 200 x 40 black bitmap and scans every pixel. The width
    // counts the first through the last inked column, inclusive, so ink from 10 to 55 gives 46.
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    CBitmap bitmap;
    bitmap.CreateCompatibleBitmap(&dc, 200, 40);
    CBitmap* old = dc.SelectObject(&bitmap);
    dc.FillSolidRect(0, 0, 200, 40, RGB(0, 0, 0));
    CFont* oldFont = dc.SelectObject(font);
    dc.SetTextColor(colour);
    dc.SetBkMode(TRANSPARENT);
    CRect r(10, 0, 190, 40);
    dc.DrawText(text, -1, &r, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
    int first = -1, last = -1;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 200; ++x)
            if (ink(dc.GetPixel(x, y))) {
                first = first < 0 ? x : std::min(first, x);
                last = std::max(last, x);
            }
    // The font and bitmap selected at the start are put back before the CDC and its objects are
    // destroyed.
    dc.SelectObject(oldFont);
    dc.SelectObject(old);
    // A text that leaves no ink measures 0.
    return first < 0 ? 0 : last - first + 1;
}

// The ink width of a text in the chart's axis font, rendered on its own.
int AxisFontInkWidth(const char* text)
{
    // The axis font is drawn in pure yellow, so YellowInk picks out all of its shades.
    return InkWidthAlone(text, &GetChartStyleObjects().SmallFontObj, RGB(255, 255, 0), YellowInk);
}

TEST_F(ChartFixture, LastPriceTagShowsTheWholePriceInTheAxisFont)
{
    market.breed.Decimals = 2;
    market.breed.Tick = 0.2;
    ASSERT_TRUE(chart.Create(&market.contract, 5, 1, &area, host.m_hWnd));
    bars = charttest::DailyBars(60);
    // Shifts every price by the same amount, so the bars keep their shape and the last close
    // becomes 74986.80, shown as "74986.80" with two decimals.
    const double shift = 74986.80 - bars.back().Close;
    for (DC_KData& b : bars) {
        b.Open = static_cast<float>(b.Open + shift);
        b.High = static_cast<float>(b.High + shift);
        b.Low = static_cast<float>(b.Low + shift);
        b.Close = static_cast<float>(b.Close + shift);
    }
    chart.SetSeriesBars(bars.data(), 60, 0, 0, 0, true);
    const int expected = AxisFontInkWidth("74986.80");
    for (int align : {1, 2}) {
        SCOPED_TRACE(align);
        chart.SetLayout(align, 1, 1);
        chart.Redraw();
        chart.Paint();
        UiImage image = GrabWindow(Window()->m_hWnd);
        uitest::ExpectReferencePicture(image, std::string(WQ_SCREENS_DIR) + (align == 1 ? "/chart_tag_right.png" : "/chart_tag_left.png"));
        CAxis* axis = Pane(0)->MainAxis;
        const int y = axis->ValueToPixel(bars.back().Close);
        // The band spans 80 columns beyond each side of the axis, so ink spilling past the axis is
        // found and then fails the two bounds checks below.
        auto [first, last] = InkColumns(image, y - 6, y + 7, axis->left - 80, axis->right + 80);
        ASSERT_GE(first, 0) << "the tag is drawn";
        // (glyphs placed at another fraction of a pixel may ink one column more)
        EXPECT_NEAR(last - first + 1, expected, 1) << "every digit, in the small axis font";
        EXPECT_GE(first, axis->left) << "inside the axis";
        EXPECT_LE(last, axis->right);
    }
}

TEST_F(ChartFixture, InformationBoxShowsEveryDigitOfItsWidestValue)
{
    market.breed.Decimals = 2;
    ASSERT_TRUE(chart.Create(&market.contract, 5, 1, &area, host.m_hWnd));
    bars = charttest::DailyBars(60);
    // A falling volume: the volume and its change are the only green texts of the box.
    bars[58].Volume = 99999999;
    bars[59].Volume = 12345678;
    bars[59].Close = bars[59].High;
    bars[59].Open = bars[59].Low;
    chart.SetSeriesBars(bars.data(), 60, 0, 0, 0, true);
    // The End key brings up the crosshair, and with it the information box.
    Window()->SendMessage(WM_KEYDOWN, VK_END, 0);
    ASSERT_TRUE(chart.CrosshairShown);
    chart.Redraw();
    chart.Paint();
    UiImage image = GrabWindow(Window()->m_hWnd);

    // The change of volume, "-87654321", drawn on its own in the box's value font.
    CFont valueFont;
    // CreatePointFont takes tenths of a point, so this is 10.5-point Arial.
    valueFont.CreatePointFont(105, "Arial");
    const int expected = InkWidthAlone("-87654321", &valueFont, GetChartStyle().FallTextColour, GreenInk);
    ASSERT_GT(expected, 0);

    CAxis* axis = Pane(0)->MainAxis;
    // Scans in green ink from the plot's left edge to one column past the axis, so a value cut at
    // the axis's edge shows a narrower width than expected.
    auto [first, last] = InkColumns(image, 26, axis->bottom, Pane(0)->PlotRect.left, axis->right + 1, GreenInk);
    ASSERT_GE(first, 0) << "the volume is drawn";
    EXPECT_NEAR(last - first + 1, expected, 1) << "no digit is cut off";
    EXPECT_LE(last, axis->right);
}

TEST_F(ChartFixture, IntradayTagAndTitlesUseTheLastMinuteWithData)
{
    CreateIntraday(120, 50000);
    chart.AddPane();
    // Volumes for every slot of the day, 0 after the current minute.
    auto volume = std::make_unique<SeriesGroup>();
    std::vector<SeriesItem> values(bars.size());
    for (size_t i = 0; i < bars.size(); ++i) {
        // The bar series holds more slots than the 120 filled minutes, and every later slot is
        // given volume 0.
        values[i].Value = i < 120 ? bars[i].Volume : 0;
        values[i].Colour = 93001;
    }
    auto* line = new SeriesLine;
    line->Name = "VOL";
    line->Kind = 3;
    line->Values = values;
    volume->Lines.push_back(line);
    int group = chart.AddIndicatorGroup("VOL", "成交量", 1);
    chart.SetIndicatorData(group, volume.get(), 0, true);
    chart.ShowCrosshair(false);
    CIndicatorGroup* vol = chart.FindGroup(group);
    ASSERT_NE(vol, nullptr);
    // The title bar is the last minute that has data, 119, not the index of the last slot.
    EXPECT_EQ(vol->TitleBar(), 119) << "not the empty slot after the current minute";
    EXPECT_EQ(CIndicatorGroup::ValueText("VOL", vol->Lines[0]->Items.GetItem(vol->TitleBar()).Value, 0),
              CIndicatorGroup::ValueText("VOL", bars[119].Volume, 0));

    chart.SetLayout(1, 1, 1);
    chart.Redraw();
    chart.Paint();
    UiImage image = GrabWindow(Window()->m_hWnd);
    CAxis* axis = Pane(0)->MainAxis;
    const int y = axis->ValueToPixel(bars[119].Close);
    auto [first, last] = InkColumns(image, y - 6, y + 7, axis->left, axis->right + 1);
    CString price;
    // The tag's text for the last close, with no decimals, which is then measured alone in the
    // axis font.
    price.Format("%.0f", bars[119].Close);
    EXPECT_GE(first, 0) << "the last-price tag shows during the session";
    EXPECT_NEAR(last - first + 1, AxisFontInkWidth(price), 1);
}

} // namespace

namespace {

// The tip window sizes itself to its text measured word-wrapped and draws
// the text into exactly that room: the last line shows, pixel for pixel.
TEST(TipWindow, ShowsTheLastLineOfItsText)
{
    const char* paragraphs[] = {
        "The tip window wraps this text at four hundred pixels and keeps every last word of it in view",
        "交割月临近, 请注意移仓. 保证金比例已调整, 涨跌停板幅度随之变化, 持仓量大的合约请提前安排",
        "Alpha beta gamma delta epsilon zeta eta theta iota kappa lambda mu nu xi omicron pi rho sigma",
    };
    for (const char* paragraph : paragraphs) {
        SCOPED_TRACE(paragraph);
        CTipButton tip;
        tip.Title = "提示";
        // The appended "END" becomes the text's last line, and the test looks for it pixel for
        // pixel.
        tip.Text = CString(paragraph) + "\nEND";
        tip.Show(CRect(100, 100, 120, 120));
        ASSERT_TRUE(tip.IsWindowVisible());
        UiImage image = GrabWindow(tip.m_hWnd);  // paints what is pending first
        CRect client;
        tip.GetClientRect(&client);
        // The body is the client area without its top 18 pixels, inset 6 pixels on each side.
        CRect body(client.left, client.top + 18, client.right, client.bottom);
        body.DeflateRect(6, 6);

        CDC dc;
        dc.CreateCompatibleDC(nullptr);
        CBitmap bitmap;
        bitmap.CreateCompatibleBitmap(&dc, client.Width(), client.Height());
        CBitmap* old = dc.SelectObject(&bitmap);
        dc.FillSolidRect(&client, RGB(255, 255, 100));
        CFont font;
        font.CreatePointFont(90, "simsun");
        dc.SelectObject(&font);
        const int lineHeight = dc.GetTextExtent("X", 1).cy;
        dc.SetBkMode(TRANSPARENT);
        dc.SetTextColor(RGB(0, 0, 0));
        // One line's height above the body's bottom, where the last line must be drawn.
        CRect last(body.left, body.bottom - lineHeight, body.right, body.bottom);
        dc.DrawText("END", -1, &last, DT_LEFT | DT_SINGLELINE);
        int differing = 0;
        for (int y = last.top; y < last.bottom; ++y)
            for (int x = last.left; x < last.right; ++x)
                differing += image.ColorAt(x, y) != dc.GetPixel(x, y);
        EXPECT_EQ(differing, 0) << "the last line shows where it was measured";
        dc.SelectObject(old);
        tip.DestroyWindow();
    }
}

} // namespace

namespace {

// Minute bars of 2026-12-11 (a Friday) from 14:00 to the close's last bar at 14:59.
std::vector<DC_KData> MinutesToTheClose()
{
    std::vector<DC_KData> bars;
    for (int m = 0; m < 60; ++m) {
        DC_KData b{};
        b.Time = charttest::LocalTime(2026, 12, 11, 14, m);
        b.TradingDay = 20261211;
        // The prices cycle through seven steps, 5000 to 5018.
        b.Open = b.Close = static_cast<float>(5000 + (m % 7) * 3);
        b.High = b.Open + 4;
        b.Low = b.Open - 4;
        b.Volume = 100;
        bars.push_back(b);
    }
    return bars;
}

// A minute chart left open through the close, no quote coming: its countdown
// counts the last bar's seconds, and once the clock passes the close the
// chart paints again on its own, without the countdown.
TEST_F(ChartFixture, TheCountdownEndsAtTheCloseWithNoQuoteComing)
{
    // Day sessions only, so 15:00 is the close and nothing trades after it.
    market.breed.Sessions = {{90000, 101500, 0, 0}, {103000, 113000, 0, 0}, {133000, 150000, 0, 0}};
    ASSERT_TRUE(chart.Create(&market.contract, 3, 1, &area, host.m_hWnd));
    bars = MinutesToTheClose();
    chart.SetSeriesBars(bars.data(), static_cast<int>(bars.size()), 0, 0, 0, true);
    chart.SetVisibleRange(0, 90);
    FixedClock clock;
    // 14:59:58 leaves 2 seconds of the last bar.
    clock.now = charttest::LocalTime(2026, 12, 11, 14, 59) + 58;
    chart.SetTimeServer(&clock);
    const CRect plot = Pane(0)->PlotRect;
    auto countdownInk = [&] {
        // Looks for yellow ink in the plot's bottom-right corner, 60 x 30 pixels, where the
        // countdown is drawn.
        return InkColumns(GrabWindow(Window()->m_hWnd), plot.bottom - 30, plot.bottom, plot.right - 60, plot.right)
                   .first >= 0;
    };
    chart.Redraw();
    chart.Paint();
    ASSERT_TRUE(countdownInk()) << "00:02 left of the last bar";

    // The clock moves past the close without any call to the chart. The loop pumps messages until
    // the window has shown the chart's current layer stamp, or until the 20000 limit is reached.
    clock.now = charttest::LocalTime(2026, 12, 11, 15, 0) + 15;
    EXPECT_TRUE(uitest::PumpUntil([&] { return Window()->LayerStampShown == chart.LayerStamp(); }, 20000))
        << "the chart never painted the time after the close";
    EXPECT_FALSE(countdownInk()) << "no countdown after the close";
    // The chart drops the pointer to the local clock before it goes out of scope.
    chart.SetTimeServer(nullptr);
}

} // namespace
