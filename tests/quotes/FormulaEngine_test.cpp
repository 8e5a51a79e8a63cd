// The calculation loop, the bar hand-over and the result copy of a formula.
#include <cmath>
#include <cstring>
#include <typeinfo>

#include <gtest/gtest.h>

#include "quotes/FmlAverages.h"
#include "quotes/FmlMomentum.h"
#include "quotes/FmlRange.h"
#include "quotes/FmlVolume.h"
#include "tests/quotes/FormulaFixture.h"

namespace {

using fixture::LineValues;

TEST(FormulaEngine, EmptyMarkerIsTheMissingPriceOfABar)
{
    EXPECT_EQ(quotes::SERIES_EMPTY_VALUE, static_cast<double>(DC_EMPTY_VALUE));
    quotes::SeriesLine line;
    line.Resize(1);
    EXPECT_TRUE(quotes::IsEmptySeriesValue(line.Values[0]));
    EXPECT_FALSE(quotes::IsEmptySeriesValue(0.0));
}

TEST(FormulaEngine, NoBarsComputesNothing)
{
    auto ma = fixture::Make("MA", {3});
    EXPECT_FALSE(ma->Calc());
    ma->SetBars(nullptr, 5, 0);
    EXPECT_FALSE(ma->Calc());
    EXPECT_TRUE(ma->Output.Lines.empty());
}

TEST(FormulaEngine, GrowingBatchesGiveTheSameResultAsOneBatch)
{
    auto bars = fixture::SixBars();
    for (const char* name : {"MA", "EMA", "MACD", "DMI", "CR", "ASI", "KDJ", "CCI", "VR"}) {
        SCOPED_TRACE(name);
        auto whole = fixture::Make(name, {3, 2, 2, 1});
        whole->SetBars(bars.data(), 6, 0);
        whole->Calc();

        // The last bar of each batch is still forming: it changes in the next.
        auto parts = fixture::Make(name, {3, 2, 2, 1});
        std::vector<DC_KData> forming(bars.begin(), bars.begin() + 3);
        forming[2].Close = 99;
        forming[2].High = 99;
        parts->SetBars(forming.data(), 3, 0);
        parts->Calc();
        parts->SetBars(bars.data(), 4, 0);
        parts->Calc();
        parts->SetBars(bars.data(), 6, 0);
        parts->Calc();

        ASSERT_EQ(parts->Output.Lines.size(), whole->Output.Lines.size());
        for (std::size_t k = 0; k < whole->Output.Lines.size(); ++k) {
            const auto a = LineValues(whole->Output, whole->Output.Lines[k]->Name);
            const auto b = LineValues(parts->Output, whole->Output.Lines[k]->Name);
            ASSERT_EQ(a.size(), b.size());
            for (std::size_t i = 0; i < a.size(); ++i) {
                if (!std::isnan(a[i])) {
                    EXPECT_NEAR(a[i], b[i], 1e-9) << whole->Output.Lines[k]->Name << " bar " << i;
                }
            }
        }
    }
}

TEST(FormulaEngine, SmallerBatchRestartsFromTheFirstBar)
{
    auto bars = fixture::SixBars();
    auto ma = fixture::Make("MA", {2});
    ma->SetBars(bars.data(), 6, 0);
    ma->Calc();
    // Two different bars: the old six are dropped.
    std::vector<DC_KData> fresh = {bars[4], bars[5]};
    ma->SetBars(fresh.data(), 2, 0);
    EXPECT_EQ(static_cast<CBaseFormula*>(ma.get())->LastCalcIndex(), 0);
    ma->Calc();
    EXPECT_EQ(LineValues(ma->Output, "MA2"), (std::vector<double>{14, 13}));
}

// An exponential average keeps its weight between bars; new parameters on
// the same formula must weigh the next computation by the new period (a
// period of 0 weighs as 1).
TEST(FormulaEngine, NewPeriodsReweighAnExponentialAverage)
{
    struct Case {
        const char* name;
        std::vector<double> before, after;
    } cases[] = {
        {"EMA", {2, 4}, {7, 0}},
        {"MACD", {4, 2, 2}, {5, 3, 0}},
    };
    const auto bars = fixture::SixBars();
    for (const Case& c : cases) {
        auto formula = fixture::Make(c.name, c.before);
        formula->SetBars(bars.data(), 6, 0);
        formula->Calc();
        formula->Params = fixture::Params(c.after);
        formula->SetBars(bars.data(), 1, 0);  // fewer bars: the next computation starts afresh
        formula->SetBars(bars.data(), 6, 0);
        formula->Calc();
        auto fresh = fixture::Make(c.name, c.after);
        fresh->SetBars(bars.data(), 6, 0);
        fresh->Calc();
        ASSERT_FALSE(fresh->Output.Lines.empty());
        for (std::size_t k = 0; k < fresh->Output.Lines.size(); ++k) {
            EXPECT_EQ(formula->Output.Lines.at(k)->Values, fresh->Output.Lines[k]->Values)
                << c.name << " line " << k;
        }
    }
}

TEST(FormulaEngine, SetCountCutsBarsAndRecomputesTheNewLastBar)
{
    auto bars = fixture::SixBars();
    auto ma = fixture::Make("MA", {3});
    auto* base = static_cast<CBaseFormula*>(ma.get());
    ma->SetBars(bars.data(), 6, 0);
    ma->Calc();
    ma->SetCount(8);  // more than held: nothing
    EXPECT_EQ(base->BarCount(), 6);
    ma->SetCount(4);
    EXPECT_EQ(base->BarCount(), 4);
    EXPECT_EQ(base->LastCalcIndex(), 3);
    ma->Calc();
    const auto values = LineValues(ma->Output, "MA3");
    ASSERT_EQ(values.size(), 4u);
    EXPECT_NEAR(values[3], 12.166666666667, 1e-9);
    // Cut to nothing, then refilled: the calculation starts at bar 0.
    ma->SetCount(0);
    EXPECT_FALSE(ma->Calc());
    ma->SetBars(bars.data(), 2, 0);
    EXPECT_TRUE(ma->Calc());
    EXPECT_EQ(LineValues(ma->Output, "MA3"), (std::vector<double>{11, 11.5}));
}

// Stops itself on bar 3 of its first run.
class AbortingMA : public CFmlMA {
public:
    void CalcAt(int index) override
    {
        CFmlMA::CalcAt(index);
        ++Visited;
        if (index == StopAt)
            Abort = 1;
    }
    int StopAt = 3;
    int Visited = 0;
};

TEST(FormulaEngine, AbortStopsAfterTheCurrentBarAndKeepsTheStart)
{
    auto bars = fixture::SixBars();
    AbortingMA ma;
    ma.Params = fixture::Params({3});
    ma.SetBars(bars.data(), 3, 0);
    ma.StopAt = -1;
    ASSERT_TRUE(ma.Calc());
    EXPECT_EQ(ma.LastCalcIndex(), 2);

    ma.SetBars(bars.data(), 6, 0);
    ma.StopAt = 3;
    ma.Visited = 0;
    EXPECT_FALSE(ma.Calc());
    EXPECT_EQ(ma.Visited, 2);  // bars 2 and 3
    EXPECT_EQ(ma.LastCalcIndex(), 2);
    EXPECT_TRUE(quotes::IsEmptySeriesValue(ma.Output.FindLine("MA3")->Values[4]));

    ma.Abort = 0;
    ma.StopAt = -1;
    ma.Visited = 0;
    EXPECT_TRUE(ma.Calc());
    EXPECT_EQ(ma.Visited, 4);  // bars 2 to 5
    EXPECT_NEAR(ma.Output.FindLine("MA3")->Values[5], 13.166666666667, 1e-9);
}

TEST(FormulaEngine, GetResultHandsOverOnlyWhatWasComputedSinceTheLastHandOver)
{
    auto bars = fixture::SixBars();
    auto ma = fixture::Make("MA", {1});
    ma->Output.Value1 = 7;
    ma->Output.Marks.push_back({1, 2, "m"});
    ma->SetBars(bars.data(), 4, 0);
    ma->Calc();

    // A whole computation changes hands without a copy.
    const double* computed = ma->Output.Lines[0]->Values.data();
    quotes::SeriesGroup target;
    ma->GetResult(&target);
    EXPECT_EQ(target.Value1, 7);
    ASSERT_EQ(target.Lines.size(), 1u);
    EXPECT_EQ(target.Lines[0]->Name, "MA1");
    EXPECT_EQ(target.Lines[0]->Values.data(), computed);
    EXPECT_EQ(LineValues(target, "MA1"), (std::vector<double>{11, 12, 11, 13.5}));
    EXPECT_EQ(target.ChangedFrom, 0u);
    ASSERT_EQ(target.Marks.size(), 1u);

    // Nothing computed since: nothing changes.
    target.Lines[0]->Values[1] = -1;
    target.Lines[0]->Values[3] = -1;
    target.ChangedFrom = quotes::SERIES_NOTHING_CHANGED;  // the reader took the values
    ma->GetResult(&target);
    EXPECT_EQ(LineValues(target, "MA1"), (std::vector<double>{11, -1, 11, -1}));
    EXPECT_EQ(target.ChangedFrom, quotes::SERIES_NOTHING_CHANGED);

    // Two more bars: the new items and the bar that was still forming (3)
    // are handed over, the rest stays as the target holds it.
    ma->SetBars(bars.data(), 6, 0);
    ma->Calc();
    target.ChangedFrom = quotes::SERIES_NOTHING_CHANGED;  // the reader took the values
    ma->GetResult(&target);
    EXPECT_EQ(LineValues(target, "MA1"), (std::vector<double>{11, -1, 11, 13.5, 14, 12}));
    EXPECT_EQ(target.ChangedFrom, 3u);
    EXPECT_EQ(target.Marks.size(), 1u);

    // Bars cut: the target is cut with them before any recomputation.
    ma->SetCount(5);
    target.ChangedFrom = quotes::SERIES_NOTHING_CHANGED;  // the reader took the values
    ma->GetResult(&target);
    EXPECT_EQ(LineValues(target, "MA1"), (std::vector<double>{11, -1, 11, 13.5, 14}));
    EXPECT_EQ(target.ChangedFrom, 5u);
    ma->Calc();
    target.ChangedFrom = quotes::SERIES_NOTHING_CHANGED;  // the reader took the values
    ma->GetResult(&target);
    EXPECT_EQ(LineValues(target, "MA1"), (std::vector<double>{11, -1, 11, 13.5, 14}));
    EXPECT_EQ(target.ChangedFrom, 4u);

    // A recomputation from the first bar is whole again, in the storage the
    // target handed back.
    ma->SetBars(bars.data(), 2, 0);
    ma->Calc();
    target.ChangedFrom = quotes::SERIES_NOTHING_CHANGED;  // the reader took the values
    ma->GetResult(&target);
    EXPECT_EQ(LineValues(target, "MA1"), (std::vector<double>{11, 12}));
    EXPECT_EQ(target.ChangedFrom, 0u);
}

TEST(FormulaEngine, FactoryMakesEachIndicatorWithTheNextSerial)
{
    const std::vector<std::pair<const char*, const std::type_info*>> table = {
        {"MA", &typeid(CFmlMA)},   {"EMA", &typeid(CFmlEMA)}, {"VOL", &typeid(CFmlVol)}, {"MACD", &typeid(CFmlMACD)},
        {"DMI", &typeid(CFmlDMI)}, {"DMA", &typeid(CFmlDMA)}, {"WR", &typeid(CFmlWR)},   {"CR", &typeid(CFmlCR)},
        {"VR", &typeid(CFmlVR)},   {"ASI", &typeid(CFmlASI)}, {"KDJ", &typeid(CFmlKDJ)}, {"RSI", &typeid(CFmlRSI)},
        {"CCI", &typeid(CFmlCCI)}, {"ROC", &typeid(CFmlROC)}, {"MTM", &typeid(CFmlMTM)}, {"PSY", &typeid(CFmlPSY)},
        {"ATR", &typeid(CFmlATR)}, {"ma", &typeid(CFormula)}, {"BOLL", &typeid(CFormula)},
    };
    int previous = -1;
    for (const auto& [name, type] : table) {
        std::unique_ptr<CFormula> formula(FormulaFactory(name));
        EXPECT_EQ(typeid(*formula), *type) << name;
        if (previous >= 0) {
            EXPECT_EQ(formula->Serial, previous + 1);
        }
        previous = formula->Serial;
    }
    std::unique_ptr<CFormula> unknown(FormulaFactory("BOLL"));
    auto bars = fixture::SixBars();
    unknown->SetBars(bars.data(), 6, 0);
    EXPECT_FALSE(unknown->Calc());
}

TEST(FormulaEngine, ParametersReadAsWholeNumbers)
{
    FormulaParam p;
    p.Value = 4.99999;
    EXPECT_EQ(p.AsInt(), 5);
    p.Value = 4.9999;
    EXPECT_EQ(p.AsInt(), 4);
    p.Value = -2.5;
    EXPECT_EQ(p.AsInt(), -2);
}

}  // namespace
