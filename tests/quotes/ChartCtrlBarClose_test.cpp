// A bar close as the centre delivers it to a chart control: one refresh gives
// the closing bar its final prices and opens the next bar. The indicator
// values the chart shows must end equal to a full computation.
#include <gtest/gtest.h>

#include "tests/quotes/ChartCtrlFixture.h"
#include "tests/quotes/FormulaFixture.h"

namespace {

class ChartCtrlBarClose : public ChartCtrlFixture {};

// Collects the item values of every line called `line` in `group`. It returns empty when there is
// no chart, group or data.
std::vector<double> Shown(FakeChart* chart, const char* group, const char* line)
{
    std::vector<double> values;
    FakeChart::Group* g = chart ? chart->FindGroup(group) : nullptr;
    if (!g || !g->Data)
        return values;
    for (const SeriesLine* l : g->Data->Lines)
        if (l->Name == line)
            for (std::size_t k = 0; k < l->ItemCount(); ++k)
                values.push_back(l->ItemAt(k).Value);
    return values;
}

TEST_F(ChartCtrlBarClose, ClosedBarsShowTheirFinalIndicatorValues)
{
    // Of 150 final bars, the chart starts with 120. The 120th is shown as an opening bar: all
    // prices at the open, volume 1.
    market.MakeDailyBars(150);
    const std::vector<DC_KData> finals = market.bars;
    auto opening = [](DC_KData bar) {
        bar.High = bar.Low = bar.Close = bar.Open;
        bar.Volume = 1;
        return bar;
    };
    market.bars.assign(finals.begin(), finals.begin() + 120);
    market.bars.back() = opening(finals[119]);
    ASSERT_TRUE(CreateCtrl());
    ctrl.SetContract(&Cu());
    ctrl.RecreateChart();
    ASSERT_TRUE(uitest::PumpUntil([&] { return chart() && chart()->GetBarCount() == 120; }));
    ctrl.AddIndicatorByName("MA", -1);
    ASSERT_TRUE(uitest::PumpUntil([&] { return Shown(chart(), "MA", "MA5").size() == 120; }, 10000));

    // From here on, each OnHistory closes the last bar with its final values and appends the next
    // bar in its opening state. The wait is for MA5 to grow to n + 1 items.
    market.refreshes = true;
    for (std::size_t n = 120; n < finals.size(); ++n) {
        market.bars.back() = finals[n - 1];
        market.bars.push_back(opening(finals[n]));
        ctrl.OnHistory(&Cu(), true, market.bars.data(), static_cast<int>(market.bars.size()));
        ASSERT_TRUE(uitest::PumpUntil([&] { return Shown(chart(), "MA", "MA5").size() == n + 1; }, 10000));
    }
    // The last bar finally gets its closing values, so the chart should match an MA computed over
    // all 150 final bars.
    market.bars.back() = finals.back();
    ctrl.OnHistory(&Cu(), true, market.bars.data(), static_cast<int>(market.bars.size()));

    auto full = fixture::Make("MA", {5, 10, 20, 30, 60, 90});
    full->SetBars(finals.data(), static_cast<unsigned>(finals.size()), 0);
    ASSERT_TRUE(full->Calc());
    const std::vector<double> want = fixture::LineValues(full->Output, "MA5");
    auto wrong = [&] {
        const std::vector<double> shown = Shown(chart(), "MA", "MA5");
        // A length mismatch counts as every item wrong, so it can never pass for zero differences.
        if (shown.size() != want.size())
            return static_cast<int>(want.size());
        int n = 0;
        for (std::size_t i = 0; i < want.size(); ++i)
            n += std::fabs(shown[i] - want[i]) > 1e-6;
        return n;
    };
    // The wait's own result is ignored. The following check reports how many values still differ.
    uitest::PumpUntil([&] { return wrong() == 0; }, 10000);
    EXPECT_EQ(wrong(), 0);
}

}  // namespace
