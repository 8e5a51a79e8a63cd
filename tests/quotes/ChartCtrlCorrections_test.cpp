// A chart whose series is delivered again with earlier bars corrected (a
// close changed, bars cut and grown again with other values) shows every
// indicator as a fresh computation over the new bars shows it, item by item.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <sstream>

#include "quotes/FormulaCatalogue.h"
#include "quotes/FormulaFactory.h"
#include "tests/quotes/ChartCtrlFixture.h"

namespace {

bool Same(double a, double b)
{
    return std::memcmp(&a, &b, sizeof a) == 0 || (std::isnan(a) && std::isnan(b));
}

class ChartCorrectionsTest : public ChartCtrlFixture {
protected:
    void Show(const std::vector<const char*>& names)
    {
        ASSERT_TRUE(CreateCtrl());
        ctrl.SetContract(&Cu());
        ctrl.RecreateChart();
        ASSERT_TRUE(uitest::PumpUntil([&] { return chart()->GetBarCount() == static_cast<int>(market.bars.size()); }));
        std::vector<FormulaInfo> list;
        int pane = 1;
        for (const char* name : names) {
            FormulaInfo info = *FormulaCatalogue::Instance().Find(name);
            info.Id = info.OnMainPane ? 0 : pane++;
            list.push_back(info);
        }
        ctrl.ApplyFormulaList(list);
        ASSERT_EQ(ctrl.Formulas().size(), names.size());
    }
    // What the chart shows of each indicator against a fresh computation
    // over bars; empty when every item of every line agrees.
    std::string Differences(const std::vector<DC_KData>& bars)
    {
        std::ostringstream out;
        for (CFormulaItem* item : ctrl.Formulas()) {
            const std::string name = item->Name.ToStdString();
            std::unique_ptr<CFormula> fresh(FormulaFactory(item->Name));
            fresh->Params = item->Params;
            fresh->SetBars(bars.data(), static_cast<unsigned>(bars.size()), 0);
            fresh->Calc();
            quotes::SeriesGroup expected;
            fresh->GetResult(&expected);
            FakeChart::Group* group = chart()->FindGroup(item->GroupId);
            if (!group || !group->Data || group->Data->Lines.size() != expected.Lines.size()) {
                out << name << ": the chart shows other lines\n";
                continue;
            }
            for (std::size_t l = 0; l < expected.Lines.size(); ++l) {
                const quotes::SeriesLine& want = *expected.Lines[l];
                const SeriesLine& shown = *group->Data->Lines[l];
                if (shown.ItemCount() != want.Values.size()) {
                    out << name << " " << want.Name << ": " << shown.ItemCount() << " items, " << want.Values.size()
                        << " bars\n";
                    continue;
                }
                for (std::size_t k = 0; k < want.Values.size(); ++k) {
                    const SeriesItem got = shown.ItemAt(k);
                    if (!Same(got.Value, want.Values[k]) || !Same(got.Value2, want.Value2At(k)) ||
                        got.Colour != want.ColourAt(k) || got.Flag != want.FlagAt(k)) {
                        out << name << " " << want.Name << "[" << k << "] " << got.Value << ", fresh " << want.Values[k]
                            << "\n";
                        break;
                    }
                }
            }
        }
        return out.str();
    }
    // Hands the series over as the centre does when it loaded it anew, and
    // waits until the chart shows what a fresh computation gives.
    void Deliver(const std::vector<DC_KData>& bars, const char* what)
    {
        ctrl.OnHistory(&Cu(), true, bars.data(), static_cast<int>(bars.size()));
        std::string differences;
        uitest::PumpUntil([&] { return (differences = Differences(bars)).empty(); });
        EXPECT_EQ(differences, "") << what;
    }
};

class ChartCorrections : public ChartCorrectionsTest, public ::testing::WithParamInterface<std::vector<const char*>> {};

TEST_P(ChartCorrections, IndicatorsFollowCorrectedBars)
{
    market.MakeDailyBars(300);
    std::vector<DC_KData> bars = market.bars;
    ASSERT_NO_FATAL_FAILURE(Show(GetParam()));
    Deliver(bars, "first delivery");

    // The same series again with bar 250's close raised by 1000.
    bars[250].Close += 1000;
    bars[250].High = std::max(bars[250].High, bars[250].Close);
    Deliver(bars, "bar 250 corrected");

    // Five bars cut, then seven others grown in their place.
    bars.resize(295);
    Deliver(bars, "five bars cut");
    for (int i = 0; i < 7; ++i) {
        DC_KData bar = bars[static_cast<std::size_t>(280 + i)];
        bar.Time = bars.back().Time + 86400;
        bar.TradingDay = bars.back().TradingDay + 1;
        bar.Close += 700 - 150 * i;
        bar.High = std::max(bar.High, bar.Close);
        bar.Low = std::min(bar.Low, bar.Close);
        bar.Volume += 5000 * i;
        bars.push_back(bar);
    }
    Deliver(bars, "seven other bars grown");
}

// Every indicator of the catalogue, one overlay and five panes at a time.
INSTANTIATE_TEST_SUITE_P(EveryIndicator, ChartCorrections,
                         ::testing::Values(std::vector<const char*>{"MA", "MACD", "KDJ", "PSY", "VOL", "RSI"},
                                           std::vector<const char*>{"EMA", "DMI", "DMA", "WR", "CR", "VR"},
                                           std::vector<const char*>{"ASI", "CCI", "ROC", "MTM", "ATR"}),
                         [](const ::testing::TestParamInfo<std::vector<const char*>>& info) {
                             return std::string(info.param.front()) + "AndOthers";
                         });

}  // namespace
