// The seventeen indicators with their default parameters against values
// computed independently (data/make_formula_fixture.py wrote the two files):
// ordinary bars, a flat and silent stretch, a price gap, a limit-locked
// stretch and a steady rise, and a series of a single bar.
#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/quotes/FormulaFixture.h"

namespace {

std::vector<std::string> SplitCsv(const std::string& line)
{
    std::vector<std::string> cells;
    std::stringstream in(line);
    std::string cell;
    while (std::getline(in, cell, ','))
        cells.push_back(cell);
    return cells;
}

std::vector<std::vector<std::string>> ReadCsv(const char* name)
{
    std::ifstream in(std::string(WQ_QUOTES_TEST_DATA) + "/" + name);
    std::vector<std::vector<std::string>> rows;
    std::string line;
    std::getline(in, line);  // header
    while (std::getline(in, line))
        if (!line.empty())
            rows.push_back(SplitCsv(line));
    return rows;
}

std::map<std::string, std::vector<DC_KData>> BarSets()
{
    std::map<std::string, std::vector<DC_KData>> sets;
    for (const auto& row : ReadCsv("formula_bars.csv")) {
        DC_KData bar{};
        auto& set = sets[row.at(0)];
        bar.Time = 1700000000 + 60 * static_cast<std::int64_t>(set.size());
        bar.Open = std::stof(row.at(1));
        bar.High = std::stof(row.at(2));
        bar.Low = std::stof(row.at(3));
        bar.Close = std::stof(row.at(4));
        bar.Volume = std::stoi(row.at(5));
        bar.OpenInterest = std::stoi(row.at(6));
        set.push_back(bar);
    }
    return sets;
}

// The built-in defaults (the catalogue itself may hold what another test saved).
std::vector<double> DefaultParams(const std::string& name)
{
    static const std::map<std::string, std::vector<double>> defaults = {
        {"MA", {5, 10, 20, 30, 60, 90}}, {"EMA", {5, 10, 20, 30, 60, 90}}, {"VOL", {}}, {"MACD", {26, 12, 9}},
        {"DMI", {14, 6}}, {"DMA", {10, 50, 10}}, {"WR", {14}}, {"CR", {26, 5, 10, 20}}, {"VR", {26}}, {"ASI", {}},
        {"KDJ", {9, 3, 3}}, {"RSI", {6, 12, 24}}, {"CCI", {14}}, {"ROC", {12, 6}}, {"MTM", {6, 6}}, {"PSY", {12}},
        {"ATR", {14}},
    };
    return defaults.at(name);
}

TEST(FormulaTable, EveryLineMatchesTheIndependentComputation)
{
    const auto sets = BarSets();
    const auto expected = ReadCsv("formula_expected.csv");
    ASSERT_EQ(sets.size(), 2u);
    ASSERT_EQ(sets.at("single").size(), 1u);
    ASSERT_GT(expected.size(), 60u);
    std::map<std::string, std::unique_ptr<CFormula>> computed;
    int checked = 0;
    for (const auto& row : expected) {
        const std::string& set = row.at(0);
        const std::string& name = row.at(1);
        const std::size_t index = std::stoul(row.at(2));
        SCOPED_TRACE(set + " " + name + " " + row.at(3));
        auto& formula = computed[set + "/" + name];
        if (!formula) {
            const auto& bars = sets.at(set);
            formula = fixture::Make(name.c_str(), DefaultParams(name));
            formula->SetBars(bars.data(), static_cast<unsigned>(bars.size()), 0);
            ASSERT_TRUE(formula->Calc());
        }
        ASSERT_LT(index, formula->Output.Lines.size());
        const quotes::SeriesLine& line = *formula->Output.Lines[index];
        if (name != "VOL") {
            EXPECT_EQ(line.Name, row.at(3));
        }
        ASSERT_EQ(line.Values.size() + 4, row.size());
        for (std::size_t i = 0; i < line.Values.size(); ++i) {
            const double want = std::stod(row[i + 4]);
            const double got = line.Values[i];
            ASSERT_TRUE(std::isfinite(got)) << "bar " << i;
            EXPECT_NEAR(got, want, 1e-9 * std::max(1.0, std::fabs(want))) << "bar " << i;
            ++checked;
        }
    }
    EXPECT_GT(checked, 5000);
}

// The centre's refresh at a bar close: the closing bar gets its final prices
// and the next bar opens, in one hand-over. Every value handed to the chart
// must end equal to a full computation over the final bars.
TEST(FormulaTable, BarsClosedAndOpenedInOneRefreshLeaveNoStaleValue)
{
    const auto finals = BarSets().at("series");
    for (const char* name : {"MA", "EMA", "VOL", "MACD", "DMI", "DMA", "WR", "CR", "VR", "ASI", "KDJ", "RSI", "CCI",
                             "ROC", "MTM", "PSY", "ATR"}) {
        SCOPED_TRACE(name);
        auto live = fixture::Make(name, DefaultParams(name));
        quotes::SeriesGroup shown;
        std::vector<DC_KData> delivered;
        for (const DC_KData& bar : finals) {
            if (!delivered.empty())
                delivered.back() = finals[delivered.size() - 1];
            DC_KData opening = bar;  // a bar that just opened: one trade at its open
            opening.High = opening.Low = opening.Close = bar.Open;
            opening.Volume = 1;
            delivered.push_back(opening);
            live->SetBars(delivered.data(), static_cast<unsigned>(delivered.size()), 0);
            ASSERT_TRUE(live->Calc());
            live->GetResult(&shown);
        }
        // The last bar closes without a new one.
        delivered.back() = finals.back();
        live->SetBars(delivered.data(), static_cast<unsigned>(delivered.size()), 0);
        ASSERT_TRUE(live->Calc());
        live->GetResult(&shown);

        auto full = fixture::Make(name, DefaultParams(name));
        full->SetBars(finals.data(), static_cast<unsigned>(finals.size()), 0);
        ASSERT_TRUE(full->Calc());
        ASSERT_EQ(shown.Lines.size(), full->Output.Lines.size());
        for (std::size_t k = 0; k < shown.Lines.size(); ++k) {
            const auto& want = full->Output.Lines[k]->Values;
            const auto& got = shown.Lines[k]->Values;
            ASSERT_EQ(got.size(), want.size());
            int wrong = 0;
            for (std::size_t i = 0; i < want.size(); ++i)
                if (std::fabs(got[i] - want[i]) > 1e-9 * std::max(1.0, std::fabs(want[i])))
                    ++wrong;
            EXPECT_EQ(wrong, 0) << shown.Lines[k]->Name;
        }
    }
}

}  // namespace
