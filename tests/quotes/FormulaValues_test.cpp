// Every indicator against values worked out by hand from the six-bar fixture.
#include <cmath>

#include <gtest/gtest.h>

#include "tests/quotes/FormulaFixture.h"

namespace {

// One expected output line: the formula and its parameters, the line's name, and one value per
// fixture bar rounded to twelve decimals.
struct Expected {
    const char* Formula;
    std::vector<double> Params;
    const char* Line;
    std::vector<double> Values;
};

// Early bars average what is present: MA3 at bar 1 is (11 + 12) / 2 = 11.5, and EMA3 starts at the
// first close and moves half the gap each bar, 11.5 + 0.5 × (11 − 11.5) = 11.25 at bar 2. For MACD
// {5, 3, 2}, DIFF at bar 1 is EMA3 11.5 minus EMA5 11.3333, and the MACD stick is twice DIFF minus
// DEA, 2 × (0.1667 − 0.1111) = 0.1111.
const std::vector<Expected> kTable = {
    {"MA", {3}, "MA3", {11, 11.5, 11.333333333333, 12.166666666667, 12.833333333333, 13.166666666667}},
    {"EMA", {3}, "EMA3", {11, 11.5, 11.25, 12.375, 13.1875, 12.59375}},
    {"MACD", {5, 3, 2}, "DIFF", {0, 0.166666666667, 0.027777777778, 0.393518518519, 0.533179012346, 0.15753600823}},
    {"MACD", {5, 3, 2}, "DEA", {0, 0.111111111111, 0.055555555556, 0.280864197531, 0.449074074074, 0.254715363512}},
    {"MACD", {5, 3, 2}, "MACD", {0, 0.111111111111, -0.055555555556, 0.225308641975, 0.168209876543, -0.194358710562}},
    {"DMI", {3, 2}, "PDI", {0, 16.666666666667, 12.5, 31.25, 35.714285714286, 35.714285714286}},
    {"DMI", {3, 2}, "MDI", {0, 0, 0, 0, 0, 14.285714285714}},
    {"DMI", {3, 2}, "ADX", {0, 50, 100, 100, 100, 71.428571428571}},
    {"DMI", {3, 2}, "ADXR", {0, 25, 50, 75, 100, 85.714285714286}},
    {"DMA", {2, 4, 2}, "DDD", {0, 0, 0.166666666667, 0.375, 1.125, 0.375}},
    {"DMA", {2, 4, 2}, "AMA", {0, 0, 0.083333333333, 0.270833333333, 0.75, 0.75}},
    {"WR", {3}, "W&R", {-33.333333333333, -25, -50, -12.5, -22.222222222222, -75}},
    {"CR", {3, 2, 5, 1}, "CR", {80, 157.142857142857, 128.571428571429, 269.230769230769, 377.777777777778, 207.142857142857}},
    {"CR", {3, 2, 5, 1}, "MA1", {80, 80, 80, 118.571428571429, 142.857142857143, 198.901098901099}},
    {"CR", {3, 2, 5, 1}, "MA2", {80, 80, 80, 80, 118.571428571429, 121.904761904762}},
    {"CR", {3, 2, 5, 1}, "MA3", {80, 80, 80, 157.142857142857, 128.571428571429, 269.230769230769}},
    {"VR", {3}, "VR", {0, 150, 68.181818181818, 291.666666666667, 316.666666666667, 237.5}},
    {"ASI", {}, "ASI", {14.769230769231, 33.592760180995, 29.229123817359, 64.429123817359, 81.293988682224, 43.646929858695}},
    {"KDJ", {3, 3, 3}, "K", {33.333333333333, 59.722222222222, 61.111111111111, 72.916666666667, 76.388888888889, 53.009259259259}},
    {"KDJ", {3, 3, 3}, "D", {16.666666666667, 40.972222222222, 56.018518518519, 66.782407407407, 72.685185185185, 64.12037037037}},
    {"KDJ", {3, 3, 3}, "J", {66.666666666667, 97.222222222222, 71.296296296296, 85.185185185185, 83.796296296296, 30.787037037037}},
    {"RSI", {3, 12, 24}, "RSI1", {50, 100, 40, 80.952380952381, 86.666666666667, 36.842105263158}},
    {"CCI", {3}, "CCI", {0, 66.666666666667, 20, 100, 92, -60}},
    {"ROC", {2, 2}, "ROC", {0, 9.090909090909, 0, 12.5, 27.272727272727, -11.111111111111}},
    {"ROC", {2, 2}, "ROCMA", {0, 4.545454545455, 4.545454545455, 6.25, 19.886363636364, 8.080808080808}},
    {"MTM", {2, 2}, "MTM", {0, 1, 0, 1.5, 3, -1.5}},
    {"MTM", {2, 2}, "MTMMA", {0, 0.5, 0.5, 0.75, 2.25, 0.75}},
    {"PSY", {3}, "PSY", {0, 33.333333333333, 33.333333333333, 66.666666666667, 66.666666666667, 66.666666666667}},
    {"ATR", {3}, "TR", {3, 3, 2, 3, 2, 2}},
    {"ATR", {3}, "ATR", {3, 3, 2.666666666667, 2.666666666667, 2.333333333333, 2.333333333333}},
    {"VOL", {}, "成交", {100, 150, 120, 200, 180, 160}},
    {"VOL", {}, "持仓", {1000, 1010, 1005, 1020, 1030, 1015}},
};

TEST(FormulaValues, EveryLineMatchesTheHandWorkedTable)
{
    const auto bars = fixture::SixBars();
    for (const Expected& row : kTable) {
        SCOPED_TRACE(std::string(row.Formula) + " " + row.Line);
        // Each row builds its own formula, so several rows of one formula each recompute from
        // scratch.
        auto formula = fixture::Make(row.Formula, row.Params);
        formula->SetBars(bars.data(), static_cast<unsigned>(bars.size()), 0);
        ASSERT_TRUE(formula->Calc());
        const auto values = fixture::LineValues(formula->Output, row.Line);
        // A line missing from the output arrives as an empty vector and fails here rather than in
        // the loop.
        ASSERT_EQ(values.size(), row.Values.size());
        for (std::size_t i = 0; i < values.size(); ++i) {
            // The bars' prices are whole numbers and halves, exact in float, so an absolute 1e-9
            // suffices against twelve-decimal table values.
            EXPECT_NEAR(values[i], row.Values[i], 1e-9) << "bar " << i;
        }
    }
}

TEST(FormulaValues, LinesCarryTheirNamesKindsAndColours)
{
    struct LineShape {
        const char* Formula;
        std::vector<double> Params;
        std::vector<std::string> Names;
        std::vector<int> Kinds;
        std::vector<int> Colours;
    };
    // RSI given three periods still yields one line, RSI1; the second lines of ATR and VOL carry
    // large fixed colour values where the others use small positions.
    const std::vector<LineShape> shapes = {
        {"MACD", {26, 12, 9}, {"DIFF", "DEA", "MACD"}, {1, 1, 3}, {0, 1, 0}},
        {"DMI", {14, 6}, {"PDI", "MDI", "ADX", "ADXR"}, {1, 1, 1, 1}, {0, 1, 2, 3}},
        {"ATR", {14}, {"TR", "ATR"}, {1, 1}, {0, 0xFFFF}},
        {"VOL", {}, {"成交", "持仓"}, {2, 1}, {0, 0xFDFDFD}},
        {"CR", {26, 5, 10, 20}, {"CR", "MA1", "MA2", "MA3"}, {1, 1, 1, 1}, {0, 1, 2, 3}},
        {"RSI", {6, 12, 24}, {"RSI1"}, {1}, {0}},
    };
    const auto bars = fixture::SixBars();
    for (const LineShape& shape : shapes) {
        SCOPED_TRACE(shape.Formula);
        auto formula = fixture::Make(shape.Formula, shape.Params);
        formula->SetBars(bars.data(), 6, 0);
        formula->Calc();
        ASSERT_EQ(formula->Output.Lines.size(), shape.Names.size());
        for (std::size_t k = 0; k < shape.Names.size(); ++k) {
            const quotes::SeriesLine& line = *formula->Output.Lines[k];
            EXPECT_EQ(line.Name, shape.Names[k]);
            EXPECT_EQ(line.Kind, shape.Kinds[k]);
            EXPECT_EQ(line.Colour, shape.Colours[k]);
            // Colours in this table are either small positions (0 to 3) or large explicit values;
            // a colour above 100 must come with the explicit flag set.
            EXPECT_EQ(line.ExplicitColour, shape.Colours[k] > 100 ? 1 : 0);
            EXPECT_EQ(line.Width, 1);
            EXPECT_EQ(line.Decimals, 2);
            // Only the second VOL line, whose items are the bars' open interest, gets its own
            // scale.
            EXPECT_EQ(line.OwnScale, shape.Names[k] == "持仓" ? 1 : 0);
        }
    }
}

TEST(FormulaValues, VolumeBarsAndMacdSticksColourEachItem)
{
    const auto bars = fixture::SixBars();
    auto vol = fixture::Make("VOL", {});
    vol->SetBars(bars.data(), 6, 0);
    vol->Calc();
    const quotes::SeriesLine& volume = *vol->Output.FindLine("成交");
    // Bar 0 rose (11 > 10): rising colour, flag 0; bar 2 fell: falling colour, flag 1.
    EXPECT_EQ(volume.ColourAt(0), quotes::SERIES_RISING_COLOUR);
    EXPECT_EQ(volume.FlagAt(0), 0);
    EXPECT_EQ(volume.ColourAt(2), quotes::SERIES_FALLING_COLOUR);
    EXPECT_EQ(volume.FlagAt(2), 1);
    EXPECT_EQ(volume.Value2At(2), 0);

    auto macd = fixture::Make("MACD", {5, 3, 2});
    macd->SetBars(bars.data(), 6, 0);
    macd->Calc();
    const quotes::SeriesLine& sticks = *macd->Output.FindLine("MACD");
    // The first DIFF and DEA are both zero, so the stick is zero and takes the falling colour.
    EXPECT_EQ(sticks.ColourAt(0), quotes::SERIES_FALLING_COLOUR);  // a zero bar is not rising
    EXPECT_EQ(sticks.ColourAt(1), quotes::SERIES_RISING_COLOUR);
    EXPECT_EQ(sticks.ColourAt(2), quotes::SERIES_FALLING_COLOUR);
    // Value lines carry no per-item extras.
    const quotes::SeriesLine& diff = *macd->Output.FindLine("DIFF");
    // Per-item colours, flags and second values exist only on lines that need them; a plain line
    // leaves all three arrays empty.
    EXPECT_TRUE(diff.Colours.empty() && diff.Flags.empty() && diff.Values2.empty());
}

TEST(FormulaValues, IntradayVolumeShowsAsYellowSticks)
{
    const auto bars = fixture::SixBars();
    auto vol = fixture::Make("VOL", {});
    // The alternative volume switch is set before the bars and the calculation it is meant to
    // change.
    vol->AltVolume = 1;
    vol->SetBars(bars.data(), 6, 0);
    vol->Calc();
    const quotes::SeriesLine* line = vol->Output.FindLine("成交");
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->Kind, quotes::SERIES_KIND_STICK);
    // Bar 3 rose (13.5 over 11), yet its stick takes the fixed 0xFFFF rather than the rising
    // colour, and the value stays the raw volume.
    EXPECT_EQ(line->ColourAt(3), 0xFFFF);
    EXPECT_EQ(line->Values[3], 200);
}

TEST(FormulaValues, FirstBarRules)
{
    auto bars = fixture::SixBars();
    // Only bar 0 remains: open 10, high 12, low 9, close 11.
    bars.resize(1);
    struct Case {
        const char* Formula;
        std::vector<double> Params;
        const char* Line;
        double Value;
    };
    // One bar: averages equal the close, MACD is flat, ATR is the bar's range,
    // VR's rising sum is 0, KDJ's K is half the RSV (weight 3 of 6).
    const std::vector<Case> cases = {
        {"MA", {5, 10, 20, 30, 60, 90}, "MA90", 11},
        {"EMA", {5, 10, 20, 30, 60, 90}, "EMA5", 11},
        {"MACD", {26, 12, 9}, "DIFF", 0},
        {"MACD", {26, 12, 9}, "DEA", 0},
        {"MACD", {26, 12, 9}, "MACD", 0},
        {"ATR", {14}, "ATR", 3},
        {"VR", {26}, "VR", 0},
        {"KDJ", {9, 3, 3}, "K", (11.0 - 9) / (12 - 9) * 100 / 2},
    };
    // KDJ's expected K, 33.33, is RSV 66.67 times 3 over 1 + 2 + 3: the first bar's weight over
    // the full three-bar sum.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.Formula) + " " + c.Line);
        auto formula = fixture::Make(c.Formula, c.Params);
        formula->SetBars(bars.data(), 1, 0);
        ASSERT_TRUE(formula->Calc());
        const auto values = fixture::LineValues(formula->Output, c.Line);
        ASSERT_EQ(values.size(), 1u);
        EXPECT_NEAR(values[0], c.Value, 1e-12);
    }
}

// K and D over smoothing periods whose weight sum n (n + 1) / 2 no longer
// fits in 32 bits: the weighted average of a constant RSV is that RSV times
// (sum of the weights present) / n (n + 1) / 2, worked out here in exact
// 64-bit integers, and stays within 0 to 100.
TEST(FormulaValues, WeightedAveragesOfLongPeriodsKeepTheirDivisor)
{
    const auto bars = fixture::SixBars();
    // 46340 is the last n whose product n(n + 1), 2,147,441,940, stays below 2^31; at 46341 it is
    // 2,147,534,622, so the cases straddle the 32-bit signed limit of the product before halving.
    for (const int n : {46340, 46341, 50000, 1000000}) {
        SCOPED_TRACE(n);
        // The first parameter, 1, makes RSV per bar; the second, n, is the K smoothing period.
        auto formula = fixture::Make("KDJ", {1, static_cast<double>(n), 1});
        formula->SetBars(bars.data(), 6, 0);
        ASSERT_TRUE(formula->Calc());
        const auto k = fixture::LineValues(formula->Output, "K");
        ASSERT_EQ(k.size(), 6u);
        // With a window of one bar RSV is (C - L) / (H - L) x 100 per bar.
        const std::int64_t divisor = static_cast<std::int64_t>(n) * (n + 1) / 2;
        for (int i = 0; i < 6; ++i) {
            // Bar j of the window weighs n - i + j.
            double weighted = 0;
            for (int j = 0; j <= i; ++j) {
                const double rsvJ = (bars[j].Close - bars[j].Low) / (bars[j].High - bars[j].Low) * 100;
                weighted += static_cast<double>(n - i + j) * rsvJ;
            }
            // At bar i only i + 1 weights are present but the divisor stays the full sum, so bar 0
            // reads RSV0 × n / (n(n + 1) / 2) = 2 × 66.67 / (n + 1), far below the RSV.
            EXPECT_NEAR(k[i], weighted / static_cast<double>(divisor), 1e-9) << "bar " << i;
            EXPECT_GE(k[i], 0.0);
            EXPECT_LE(k[i], 100.0);
        }
    }
}

TEST(FormulaValues, MovingAverageSkipsPeriodsOfZeroOrLess)
{
    const auto bars = fixture::SixBars();
    auto ma = fixture::Make("MA", {5, 10, 0, 30, 60, 90});
    ma->SetBars(bars.data(), 6, 0);
    ma->Calc();
    // A zero period drops its line, so six periods give five lines.
    ASSERT_EQ(ma->Output.Lines.size(), 5u);
    const std::vector<std::string> names = {"MA5", "MA10", "MA30", "MA60", "MA90"};
    // Colours keep each period's position: MA30 still takes 3, leaving 2 unused.
    const std::vector<int> colours = {0, 1, 3, 4, 5};
    for (std::size_t k = 0; k < 5; ++k) {
        EXPECT_EQ(ma->Output.Lines[k]->Name, names[k]);
        EXPECT_EQ(ma->Output.Lines[k]->Colour, colours[k]);
    }
}

TEST(FormulaValues, MacdNeedsExactlyThreeParameters)
{
    const auto bars = fixture::SixBars();
    auto macd = fixture::Make("MACD", {26, 12});
    macd->SetBars(bars.data(), 6, 0);
    EXPECT_TRUE(macd->Calc());
    // With two parameters Calc still reports success but produces no line at all.
    EXPECT_TRUE(macd->Output.Lines.empty());
}

TEST(FormulaValues, WindowEdgesAndFlatBars)
{
    // Close at the window's high reads 0, at its low -100.
    std::vector<DC_KData> bars(2);
    // Brace order is time, open, high, low, close, volume, open interest: bar 0 closes at 12, its
    // own high, giving 0; bar 1 closes at 8, the two-bar low, giving −100.
    bars[0] = {0, 10, 12, 8, 12, 1, 0, 0, 0};
    bars[1] = {60, 10, 11, 8, 8, 1, 0, 0, 0};
    auto wr = fixture::Make("WR", {14});
    wr->SetBars(bars.data(), 2, 0);
    wr->Calc();
    EXPECT_EQ(fixture::LineValues(wr->Output, "W&R"), (std::vector<double>{0, -100}));

    // Equal high, low and close: each division by zero takes its convention,
    // and the running sums behind the averages stay numbers.
    std::vector<DC_KData> flat(3, DC_KData{0, 5, 5, 5, 5, 10, 0, 0, 0});
    // KDJ reads 50 at bar 2 because the three RSV values of 50 carry weights 1 + 2 + 3 over a
    // divisor of 6; at bar 0 it would be 25.
    const std::vector<std::pair<const char*, double>> conventions = {
        {"KDJ", 50}, {"RSI", 50}, {"CR", 100}, {"DMI", 0}, {"CCI", 0}};
    for (const auto& [name, value] : conventions) {
        SCOPED_TRACE(name);
        auto formula = fixture::Make(name, {3, 3, 3, 3});
        formula->SetBars(flat.data(), 3, 0);
        formula->Calc();
        for (const auto& line : formula->Output.Lines)
            for (double item : line->Values)
                EXPECT_TRUE(std::isfinite(item)) << line->Name;
        // DMI's first line is PDI and CR's is CR, per the shapes checked above.
        EXPECT_EQ(formula->Output.Lines[0]->Values[2], value);
    }
    // Zero volume on every bar: VR has neither side.
    for (DC_KData& bar : flat)
        bar.Volume = 0;
    auto vr = fixture::Make("VR", {3});
    vr->SetBars(flat.data(), 3, 0);
    vr->Calc();
    // With both sums empty the ratio is taken as 100 on every bar rather than 0 / 0.
    EXPECT_EQ(fixture::LineValues(vr->Output, "VR"), (std::vector<double>{100, 100, 100}));
    // Periods below 1 act as 1 instead of dividing by zero.
    for (const char* name : {"PSY", "MACD"}) {
        // PSY gets a zero period; MACD gets zero and negative averaging periods and a zero DEA
        // period.
        auto formula = fixture::Make(name, {0, -1, 0});
        formula->SetBars(flat.data(), 3, 0);
        formula->Calc();
        for (const auto& line : formula->Output.Lines)
            for (double item : line->Values)
                EXPECT_TRUE(std::isfinite(item)) << name << " " << line->Name;
    }
}

TEST(FormulaValues, PsyCountsAgainstTheFullPeriod)
{
    std::vector<DC_KData> bars;
    for (int i = 0; i < 12; ++i)
        bars.push_back(DC_KData{i, 1, 100, 1, static_cast<float>(10 + i), 1, 0, 0, 0});
    auto psy = fixture::Make("PSY", {12});
    psy->SetBars(bars.data(), 12, 0);
    psy->Calc();
    // The count is divided by the period 12, not by the 11 comparisons made.
    EXPECT_NEAR(fixture::LineValues(psy->Output, "PSY").back(), 11.0 / 12 * 100, 1e-12);
}

TEST(FormulaValues, CrAveragesLagBehindTheRatio)
{
    // With the default periods 5, 10 and 20 the lines lag by 3, 5 and 9 bars.
    std::vector<DC_KData> bars;
    for (int i = 0; i < 30; ++i) {
        // Closes cycle through 100 to 110 in steps of 7 modulo 11, with highs 2 above and lows 3
        // below.
        const float c = static_cast<float>(100 + (i * 7) % 11);
        bars.push_back(DC_KData{i, c, c + 2, c - 3, c, 1, 0, 0, 0});
    }
    auto cr = fixture::Make("CR", {26, 5, 10, 20});
    cr->SetBars(bars.data(), 30, 0);
    cr->Calc();
    const auto ratio = fixture::LineValues(cr->Output, "CR");
    auto average = [&](int n, int i) {
        double sum = 0;
        for (int j = std::max(i - n + 1, 0); j <= i; ++j)
            sum += ratio[j];
        // Near the start the divisor is the bars present, so average(5, 0) is ratio[0].
        return sum / std::min(n, i + 1);
    };
    const auto ma1 = fixture::LineValues(cr->Output, "MA1");
    const auto ma3 = fixture::LineValues(cr->Output, "MA3");
    // Before its lag has elapsed MA1 repeats the earliest average, ratio[0]; the table above shows
    // this as the leading 80s.
    EXPECT_NEAR(ma1[2], average(5, 0), 1e-9);
    // Bar 29 of MA1 holds the five-bar average ending at bar 26, three bars back.
    EXPECT_NEAR(ma1[29], average(5, 26), 1e-9);
    // Bar 29 of MA3 holds the twenty-bar average ending at bar 20, nine bars back.
    EXPECT_NEAR(ma3[29], average(20, 20), 1e-9);
}

}  // namespace
