/*
 * Tests of the chart's axes: step choice, value-to-pixel mapping, time-axis bar placement, percent
 * ranges, and where drawn ticks and labels land. A value axis first gets a band (SetBand) and a
 * range (SetRange); ValueToPixel, PixelToValue and ValueMap then read both, so each test sets them
 * before mapping. A time axis also needs bars: a CSeriesData is filled with SetData and handed to
 * the axis with SetData before its range or labels are read. The drawing tests select a bitmap
 * into a memory DC and give the axis a pane, so Draw fills TickPositions and TickLabels, and the
 * pixels can be read back.
 */
#include "chart/Axis.h"
#include "chart/ChartStyle.h"
#include "chart/DynaChart.h"
#include "chart/DynaPctAxis.h"
#include "chart/DynaTimeAxis.h"
#include "chart/KChart.h"
#include "chart/SeriesData.h"
#include "chart/TimeAxis.h"
#include "tests/chart/ChartTestData.h"
#include "tests/platform/ui/UiTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

TEST(ChartAxisStep, ChoiceByPaneAndHeight)
{
    // One row per choice: value range, axis height in pixels, whether the pane is the main one,
    // the price step, and the step expected back.
    struct Case {
        double range;
        int height;
        bool main;
        double minStep;
        double expected;
    } cases[] = {
        {600, 350, true, 1, 200},      // 1, 2, 10, 20, 100, 200: three intervals
        {600, 350, false, 1, 200},     // other panes divide the range
        {5000, 200, false, 1, 1660},   // 1666.67 cut to a multiple of ten
        {300, 200, false, 1, 100},     // 100 stays whole
        {0.5, 350, true, 1, 0},        // a range below the price step draws nothing
        {600, 30, false, 1, 600},      // a short axis uses one interval
        {600, 1300, true, 1, 50},      // tall axis: more room per interval halves the step
        {60, 350, true, 0.2, 20},
    };
    // A failure names the range, the height and the pane kind, so the failing row can be found
    // among rows that share a range.
    for (const Case& c : cases)
        EXPECT_NEAR(ChooseAxisStep(c.range, c.height, c.main, c.minStep), c.expected, 1e-9)
            << c.range << " over " << c.height << (c.main ? " main" : " other");
}

TEST(ChartAxisMapping, ValueToPixelAndBack)
{
    CAxis axis;
    // The band runs from y 100 to 410, but the values map onto 100..400, ten pixels short of the
    // bottom (the same height less 10 that the random test below uses as the extent).
    axis.SetBand(CRect(0, 100, 50, 410));
    axis.SetRange(3000, 3600);
    EXPECT_EQ(axis.ValueToPixel(3600), 100);
    EXPECT_EQ(axis.ValueToPixel(3000), 400);
    // 3300 is the midpoint of 3000..3600, so it lands halfway between 100 and 400.
    EXPECT_EQ(axis.ValueToPixel(3300), 250);
    // Values just above each marker constant map to fixed pixels, 5 below the top and 5 below the
    // used bottom, whatever the range.
    EXPECT_EQ(axis.ValueToPixel(-19872.4), 105) << "top marker";
    EXPECT_EQ(axis.ValueToPixel(-19873), 405) << "bottom marker";
    EXPECT_NEAR(axis.PixelToValue(250, false), 3300, 1e-9);
    // Inverted, the map runs the other way over 110..410: the used span shifts to the band's
    // bottom end.
    axis.Inverted = 1;
    EXPECT_EQ(axis.ValueToPixel(3600), 410);
    EXPECT_EQ(axis.ValueToPixel(3000), 110);
    EXPECT_NEAR(axis.PixelToValue(110, false), 3000, 1e-9);
    axis.SetRange(5, 5);
    // With min equal to max, every value goes to the min's end of the axis (110 when inverted)
    // rather than dividing by a zero span.
    EXPECT_EQ(axis.ValueToPixel(5), 110) << "a flat range does not divide by zero";
    // An infinite max does not stay in the axis: the range falls back to 0..100.
    axis.SetRange(1, std::numeric_limits<double>::infinity());
    EXPECT_EQ(axis.Min, 0);
    EXPECT_EQ(axis.Max, 100);
}

// The map a paint reads once gives every value the pixel ValueToPixel gives
// it: random bands, ranges (flat, tiny, huge, negative) and values, values
// on and beside pixel edges, the edge markers, inverted and horizontal axes.
TEST(ChartAxisMapping, MapReadOnceGivesValueToPixelsPixels)
{
    // A fixed seed makes every failing value reproducible from the message.
    std::mt19937_64 random(20261215);
    auto uniform = [&](double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(random); };
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
    int mismatches = 0, checked = 0;
    // The loop stops after five mismatches, so one broken case cannot flood the output with
    // thousands of failures.
    for (int round = 0; round < 3000 && mismatches < 5; ++round) {
        CAxis axis;
        const int top = pick(-50, 600), left = pick(-50, 1800);
        axis.SetBand(CRect(left, top, left + pick(0, 120), top + pick(0, 900)));
        axis.Inverted = pick(0, 3) == 0;
        axis.Horizontal = pick(0, 5) == 0;
        // Ranges span eleven decades, from about 1e-4 to 1e7, to reach both rounding extremes.
        const double scale = std::pow(10.0, uniform(-4, 7));
        const double min = uniform(-2, 2) * scale;
        // One range in ten is flat, to check that the map and ValueToPixel agree on the zero-span
        // path too.
        const double span = pick(0, 9) == 0 ? 0 : uniform(0, 3) * scale;
        axis.SetRange(min, min + span);
        const CAxis::ValuePixels map = axis.ValueMap();
        // The extent copies the axis's used span, its width when horizontal and its height less 10
        // otherwise, so the edges picked below fall on pixel boundaries.
        const int extent = axis.Horizontal ? axis.Width() : axis.Height() - 10;
        for (int k = 0; k < 60; ++k) {
            double value = 0;
            switch (k % 4) {
            case 0: value = uniform(min - span, min + 2 * span); break;
            case 1: {
                // On a pixel edge, or the next double either side of it.
                const double edge = min + span * pick(-5, extent + 5) / std::max(1, extent);
                // Two times in three the value is moved one double off the edge, where a map with
                // its own rounding would most likely pick the neighbouring pixel.
                value = pick(0, 2) == 0 ? edge : std::nextafter(edge, pick(0, 1) ? 1e300 : -1e300);
                break;
            }
            // Values within one below either marker constant go through the marker branch.
            case 2: value = pick(0, 1) ? AXIS_TOP_MARKER - uniform(0, 0.99) : AXIS_BOTTOM_MARKER - uniform(0, 0.99); break;
            // Rounding through float matches the precision bars hold their prices in.
            default: value = static_cast<float>(uniform(min, min + span)); break;  // bar prices are floats
            }
            ++checked;
            if (map(value) != axis.ValueToPixel(value) && ++mismatches <= 5)
                ADD_FAILURE() << "value " << value << " range " << axis.Min << ".." << axis.Max << " band "
                              << axis.top << ".." << axis.bottom << " horizontal " << axis.Horizontal << " inverted "
                              << axis.Inverted << ": " << map(value) << " against " << axis.ValueToPixel(value);
        }
    }
    // 3000 rounds of 60 values each makes 180000; a smaller count means the loop stopped early on
    // mismatches.
    EXPECT_EQ(checked, 180000);

    // The time axis places bars its own way; its map asks it.
    charttest::Market market;
    CTimeAxis time(nullptr, 5, 1);
    time.SetBand(CRect(0, 380, 777, 400));
    time.SetRange(100, 1333);
    const CAxis::ValuePixels bars = time.ValueMap();
    // The indices run ten below and seven above the range 100..1333, so off-range bars are
    // compared too.
    for (int i = 90; i < 1340; ++i)
        ASSERT_EQ(bars(i), time.ValueToPixel(i)) << i;
}

// The labels' key changes with any one visible bar's time or trading day,
// however small the change, and with nothing else of the bars.
TEST(ChartAxisMapping, LabelsKeyFollowsEachVisibleBarsTimeAndDay)
{
    charttest::Market market;
    auto bars = charttest::DailyBars(600);
    CSeriesData<DC_KData> data;
    CTimeAxis axis(nullptr, 5, 1);
    axis.SetData(&data);
    axis.SetBand(CRect(0, 380, 800, 400));
    axis.SetRange(100, 499);
    std::mt19937 random(77);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
    data.SetData(bars.data(), 600, 0, true);
    // The key of the unchanged bars is the baseline every changed copy is compared with.
    const std::uint64_t key = axis.LabelsKey();
    for (int round = 0; round < 200; ++round) {
        auto changed = bars;
        // Only bars inside the range 100..499 are changed, since the key is to follow visible bars
        // alone.
        const int index = pick(100, 499);
        DC_KData& bar = changed[static_cast<std::size_t>(index)];
        switch (round % 3) {
        // Adding 2 to a power from 0 to 62 moves the time by a single bit anywhere in its width,
        // so the key must use every bit of the time.
        case 0: bar.Time += std::int64_t(1) << pick(0, 62); break;
        // Flipping one bit of the trading day, at any of 32 places, must also change the key.
        case 1: bar.TradingDay ^= 1 << pick(0, 31); break;
        default: bar.Close += 1; break;  // not part of the labels
        }
        // Each round reloads the full set, so only the one bar of this round differs from the
        // baseline.
        data.SetData(changed.data(), 600, 0, true);
        if (round % 3 == 2)
            EXPECT_EQ(axis.LabelsKey(), key) << index;
        else
            EXPECT_NE(axis.LabelsKey(), key) << index << " round " << round;
    }
}

TEST(ChartAxisMapping, TimeAxisBarsToPixels)
{
    charttest::Market market;
    CTimeAxis axis(nullptr, 5, 1);
    auto bars = charttest::DailyBars(200);
    CSeriesData<DC_KData> data;
    data.SetData(bars.data(), 200, 0, true);
    axis.SetData(&data);
    axis.SetBand(CRect(0, 380, 800, 400));
    axis.SetRange(100, 199);
    // 100 visible bars (100..199) over 800 pixels leave 8 pixels per bar.
    EXPECT_EQ(axis.BarSpacing(), 8);
    EXPECT_EQ(axis.ValueToPixel(100), 1);
    // Bar 150 is 50 bars past the first, so 1 + 50 × 8 = 401.
    EXPECT_EQ(axis.ValueToPixel(150), 401);
    axis.SlotCount = 200;
    EXPECT_EQ(axis.IndexAt(401), 150);
    // A pixel left of the first bar's place still gives the first visible index, 100.
    EXPECT_EQ(axis.IndexAt(0), 100);
    // Pixel 398 is 3 pixels left of bar 150 at 401; with snapping, half a bar (4 pixels) is added
    // before the bar is picked, so it reads 150.
    EXPECT_EQ(static_cast<int>(axis.PixelToValue(398, true)), 150) << "snap moves half a bar right";
    axis.SetRange(0, 1);
    // Two bars over 800 pixels would give 400 each; the spacing is capped at a tenth of the width,
    // 80.
    EXPECT_EQ(axis.BarSpacing(), 80) << "two visible bars still divide the width by ten";
    EXPECT_EQ(axis.GetTotal(), 204);
}

TEST(ChartAxisMapping, VisibleRangeFollowsNewBars)
{
    CTimeAxis axis(nullptr, 5, 1);
    axis.SetBand(CRect(0, 380, 800, 400));
    auto bars = charttest::DailyBars(300);
    CSeriesData<DC_KData> data;
    data.SetData(bars.data(), 200, 0, true);
    axis.SetData(&data);
    // Without a range set, the visible range is derived from the number of bars and the margin.
    axis.UpdateVisibleRange();
    EXPECT_EQ(axis.GetMin(), 85);
    // 85..204 holds 120 bars: the 200 bars end at 199 and five empty slots follow.
    EXPECT_EQ(axis.GetMax(), 204) << "120 bars ending in the 5-bar margin";
    data.SetData(bars.data(), 203, 0, false);
    axis.UpdateVisibleRange();
    // Three more bars push both ends right by three, since the last bar was in view.
    EXPECT_EQ(axis.GetMin(), 88) << "shown last bar: the view moves right";
    axis.SetRange(10, 60);
    data.SetData(bars.data(), 210, 0, false);
    axis.UpdateVisibleRange();
    // A range that does not show the last bar is left where it is as bars arrive.
    EXPECT_EQ(axis.GetMin(), 10) << "a view in the past stays";
    CTimeAxis few(nullptr, 5, 1);
    few.SetBand(CRect(0, 380, 800, 400));
    CSeriesData<DC_KData> small;
    small.SetData(bars.data(), 30, 0, true);
    few.SetData(&small);
    few.UpdateVisibleRange();
    EXPECT_EQ(few.GetMin(), 0);
    // Thirty bars fit without scrolling: the range starts at 0 and ends five past bar 29.
    EXPECT_EQ(few.GetMax(), 34);
}

TEST(ChartAxisMapping, PercentAndSymmetricRanges)
{
    // The farthest price is 10 from 5000, 0.2 %, and the range chosen is 0.25 %; with 100 off, 2
    // %, it is 2 % exactly.
    EXPECT_DOUBLE_EQ(ChoosePercentRange(4990, 5010, 5000), 0.0025);
    EXPECT_DOUBLE_EQ(ChoosePercentRange(4900, 5010, 5000), 0.02);
    double lo = 0, hi = 0;
    // The range comes back centred on the base: 3480..3520 lies 20 either side of 3500 and covers
    // 3495..3512.
    ASSERT_TRUE(CDynaChart::SymmetricRange(3500, 1, 3495, 3512, lo, hi));
    EXPECT_EQ(lo, 3480);
    EXPECT_EQ(hi, 3520);
    ASSERT_TRUE(CDynaChart::SymmetricRange(5000, 1, 4995, 5008, lo, hi));
    EXPECT_EQ(lo, 4990);
    EXPECT_EQ(hi, 5010);
}

TEST(ChartAxisMapping, PercentStyleSteps)
{
    // A range of 2985..3030 around a base of 3000 moves less than 1 %, and gets the finest step of
    // these three.
    EXPECT_DOUBLE_EQ(ChoosePercentStep(3000, 2985, 3030), 0.00125) << "within 1 % of the base";
    EXPECT_DOUBLE_EQ(ChoosePercentStep(3000, 2900, 3100), 0.005);
    EXPECT_DOUBLE_EQ(ChoosePercentStep(3000, 2000, 4000), 0.05);
}

// Draws an axis into a memory context and reports where its labels went.
struct ChartAxisDraw : ::testing::Test {
    CKChart pane;
    CDC dc;
    CBitmap bitmap;
    void SetUp() override
    {
        // Pending window messages are handled before the DC is made, so earlier tests leave
        // nothing queued.
        uitest::Pump();
        dc.CreateCompatibleDC(nullptr);
        bitmap.CreateCompatibleBitmap(&dc, 400, 500);
        // With the bitmap selected, drawing lands in memory, where GetPixel can read it back.
        dc.SelectObject(&bitmap);
        pane.Rect = CRect(0, 0, 400, 400);
        // The plot leaves a 24-pixel strip at the top and the 60-pixel column at the right for the
        // axis.
        pane.PlotRect = CRect(0, 24, 340, 400);
    }
};

TEST_F(ChartAxisDraw, PlainTicksKeepClearOfTheEdges)
{
    CAxis axis(&pane);
    axis.SetBand(CRect(340, 24, 400, 374));
    axis.SetRange(3000, 3600);
    axis.Draw(&dc);
    ASSERT_EQ(axis.TickPositions.size(), 2u);
    EXPECT_EQ(axis.TickPositions[0], axis.ValueToPixel(3200));
    // A 200 step over 3000..3600 would also give lines at 3000 and 3600, on the band's edges; only
    // the inner two are drawn.
    EXPECT_EQ(axis.TickPositions[1], axis.ValueToPixel(3400));
    pane.IsMainPane = true;
    // On the main pane a price step above the whole range of 600 leaves no line at all.
    axis.MinStep = 1000;
    axis.Draw(&dc);
    EXPECT_TRUE(axis.TickPositions.empty()) << "main-pane range below the price step";
}

// Prices move in whole ticks: on the main pane every line of the price axis
// lies on a whole number of ticks and its label reads that price at the
// contract's decimals. Ranges of 12 to 39 ticks (starting on and between
// ticks) on axes 500 to 1400 pixels high, for ticks of 1, 5, 0.5, 0.2 and
// 0.01; a line's price is found from its pixel alone.
TEST(ChartAxisPriceLines, EveryLineIsAWholeTickAndItsLabelReadsIt)
{
    uitest::Pump();
    CKChart pane;
    pane.IsMainPane = true;
    pane.Rect = CRect(0, 0, 400, 1500);
    pane.PlotRect = CRect(0, 24, 300, 1500);
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    CBitmap bitmap;
    bitmap.CreateCompatibleBitmap(&dc, 400, 1500);
    dc.SelectObject(&bitmap);
    struct Contract {
        double tick;
        int decimals;
        double base;
    } contracts[] = {{1, 0, 2899}, {5, 0, 18455}, {0.5, 1, 381}, {0.2, 1, 512.4}, {0.01, 2, 3.58}};
    int cases = 0, failures = 0;
    for (const Contract& c : contracts)
        for (int ticks = 12; ticks <= 39 && failures < 5; ++ticks)
            for (double offset : {0.0, 0.5})
                for (int height = 500; height <= 1400 && failures < 5; height += 13) {
                    // A fresh axis per case keeps ticks and labels from an earlier draw from
                    // counting.
                    CAxis axis(&pane);
                    axis.SetBand(CRect(300, 24, 400, 24 + height));
                    axis.MinStep = c.tick;
                    axis.Decimals = c.decimals;
                    // An offset of half a tick starts the range between two ticks, so lines cannot
                    // simply begin at the minimum.
                    const double min = c.base + offset * c.tick;
                    axis.SetRange(min, min + ticks * c.tick);
                    axis.Draw(&dc);
                    ++cases;
                    std::string found;
                    if (axis.TickPositions.size() < 2 || axis.TickLabels.size() != axis.TickPositions.size())
                        found = "fewer than two lines";
                    for (std::size_t i = 0; found.empty() && i < axis.TickPositions.size(); ++i) {
                        const int y = axis.TickPositions[i];
                        // The whole tick at that pixel: a tick spans more than 12 pixels here.
                        const long long n = std::llround(axis.PixelToValue(y, false) / c.tick);
                        long long onLine = 0;
                        int matches = 0;
                        // Checking the two ticks either side as well shows that exactly one whole
                        // tick maps onto the line's pixel; none or two means the line sits between
                        // ticks.
                        for (long long m = n - 2; m <= n + 2; ++m)
                            if (axis.ValueToPixel(static_cast<double>(m) * c.tick) == y) {
                                onLine = m;
                                ++matches;
                            }
                        char expected[32];
                        std::snprintf(expected, sizeof expected, "%.*f", c.decimals,
                                      static_cast<double>(onLine) * c.tick);
                        if (matches != 1)
                            found = "the line at y " + std::to_string(y) + " (labelled " +
                                    std::string(axis.TickLabels[i]) + ") lies on no whole tick";
                        else if (axis.TickLabels[i] != expected)
                            found = "the line of " + std::string(expected) + " is labelled " +
                                    std::string(axis.TickLabels[i]);
                    }
                    // Only the first five failing axes are reported, and the loops stop after
                    // them.
                    if (!found.empty() && ++failures <= 5)
                        ADD_FAILURE() << "tick " << c.tick << ", " << ticks << " ticks from " << min << " over "
                                      << height << " px: " << found;
                }
    EXPECT_EQ(failures, 0) << "of " << cases << " axes";
}

TEST_F(ChartAxisDraw, PercentAxisLabelsAroundTheBase)
{
    CDynaChart dyna;
    dyna.IsMainPane = true;
    CDynaTimeAxis time(&dyna);
    auto minutes = charttest::DayMinutes(30, 5000);
    CSeriesData<DC_KData> data;
    data.SetData(minutes.data(), static_cast<int>(minutes.size()), 0, true);
    time.SetData(&data);
    time.SlotCount = static_cast<int>(minutes.size());
    dyna.TimeAxis = &time;
    dyna.PlotRect = CRect(60, 24, 340, 400);
    dyna.Rect = CRect(0, 0, 400, 400);
    CDynaPctAxis right(&dyna, 1);
    right.SetBand(CRect(340, 24, 400, 400));
    right.SetRange(4990, 5010);
    // The base set after the range is the level the labels are measured from.
    right.Base = 5000;
    right.Draw(&dc);
    // The base level's label is white, levels above it rise in red.
    int yBase = right.ValueToPixel(5000), yUp = right.ValueToPixel(5005);
    bool white = false, red = false;
    // The label column starts five pixels into the axis band and is searched six pixels either
    // side of each level.
    for (int x = 345; x < 400; ++x)
        for (int dy = -6; dy <= 6; ++dy) {
            COLORREF base = dc.GetPixel(x, yBase + dy), up = dc.GetPixel(x, yUp + dy);
            white |= GetRValue(base) > 200 && GetGValue(base) > 200 && GetBValue(base) > 200;
            red |= GetRValue(up) > 200 && GetGValue(up) < 120;
        }
    EXPECT_TRUE(white);
    EXPECT_TRUE(red);
}

} // namespace

namespace {

// Keeps only the label texts, so tests can look for a label without its position.
std::vector<std::string> Texts(const std::vector<TimeLabel>& labels)
{
    std::vector<std::string> out;
    for (const TimeLabel& l : labels)
        out.emplace_back(l.Text);
    return out;
}

// Bars of each day run four hours from 09:00 local time, one per period, with the trading day
// equal to the calendar date; prices stay at 100, so only times matter.
std::vector<DC_KData> MinuteBars(int periodMinutes, int days)
{
    std::vector<DC_KData> bars;
    for (int d = 0; d < days; ++d)
        for (int m = 0; m < 240; m += periodMinutes) {
            DC_KData b;
            b.Time = charttest::LocalTime(2018, 8, 20 + d, 9, 0) + m * 60;
            b.TradingDay = 20180820 + d;
            b.Open = b.High = b.Low = b.Close = 100;
            bars.push_back(b);
        }
    return bars;
}

TEST_F(ChartAxisDraw, DailyLabelsShowYearsAndMonths)
{
    dc.SelectObject(&GetChartStyleObjects().SmallFontObj);
    CTimeAxis axis(&pane, 5, 1);
    auto bars = charttest::DailyBars(400);
    CSeriesData<DC_KData> data;
    data.SetData(bars.data(), 400, 0, true);
    axis.SetData(&data);
    // A 3000-pixel band leaves room for every label, so none are dropped for lack of space.
    axis.SetBand(CRect(0, 380, 3000, 400));
    axis.SetRange(300, 399);
    auto texts = Texts(axis.BuildLabels(&dc, nullptr));
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(texts.front(), "2018") << "the first visible bar shows its year";
    EXPECT_NE(std::find(texts.begin(), texts.end(), "2019"), texts.end()) << "a year change shows the year";
    // A month label reads the month number followed by the month character.
    EXPECT_NE(std::find(texts.begin(), texts.end(), "12月"), texts.end());
}

TEST_F(ChartAxisDraw, MinuteLabelsMarkNewTradingDays)
{
    dc.SelectObject(&GetChartStyleObjects().SmallFontObj);
    auto one = MinuteBars(1, 2);
    CSeriesData<DC_KData> data;
    data.SetData(one.data(), static_cast<int>(one.size()), 0, true);
    CTimeAxis axis(&pane, 3, 1);
    axis.SetData(&data);
    // 480 one-minute bars over 4000 pixels keep the labels from crowding out the day's first bar.
    axis.SetBand(CRect(0, 380, 4000, 400));
    axis.SetRange(0, static_cast<double>(one.size()) - 1);
    std::vector<int> separators;
    auto texts = Texts(axis.BuildLabels(&dc, &separators));
    EXPECT_NE(std::find(texts.begin(), texts.end(), "08/21"), texts.end()) << "month/day at the new trading day";
    // Two trading days give exactly one break between them.
    EXPECT_EQ(separators.size(), 1u) << "one day separator";
    auto quarter = MinuteBars(15, 2);
    CSeriesData<DC_KData> qdata;
    qdata.SetData(quarter.data(), static_cast<int>(quarter.size()), 0, true);
    CTimeAxis fifteen(&pane, 3, 15);
    fifteen.SetData(&qdata);
    fifteen.SetBand(CRect(0, 380, 4000, 400));
    fifteen.SetRange(0, static_cast<double>(quarter.size()) - 1);
    separators.clear();
    texts = Texts(fifteen.BuildLabels(&dc, &separators));
    EXPECT_NE(std::find(texts.begin(), texts.end(), "08/21"), texts.end());
    EXPECT_TRUE(separators.empty()) << "fifteen-minute bars get the label but no separator";
}

TEST_F(ChartAxisDraw, IntradaySessionBreakLabel)
{
    dc.SelectObject(&GetChartStyleObjects().SmallFontObj);
    auto minutes = charttest::DayMinutes(10, 5000);
    CSeriesData<DC_KData> data;
    data.SetData(minutes.data(), static_cast<int>(minutes.size()), 0, true);
    CDynaTimeAxis axis(&pane);
    axis.SetData(&data);
    axis.SlotCount = static_cast<int>(minutes.size());
    axis.SetBand(CRect(0, 380, 3000, 400));
    axis.SetRange(0, static_cast<double>(minutes.size()) - 1);
    std::vector<int> breaks;
    // The labels are built together with the break positions, which come back in the vector.
    auto texts = Texts(axis.BuildSessionLabels(&dc, 40, &breaks));
    // A break is labelled with the time it starts and the time trading resumes, joined by a slash.
    EXPECT_NE(std::find(texts.begin(), texts.end(), "10:15/10:30"), texts.end());
    EXPECT_NE(std::find(texts.begin(), texts.end(), "11:30/13:30"), texts.end());
    EXPECT_NE(std::find(texts.begin(), texts.end(), "09:30"), texts.end());
    // The 10:15 and 11:30 breaks are the two found; the 09:30 label marks no break.
    EXPECT_EQ(breaks.size(), 2u);
}

} // namespace
