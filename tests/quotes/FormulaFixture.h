// A six-bar fixture and helpers shared by the indicator tests.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "quotes/FormulaFactory.h"

namespace fixture {

// open, high, low, close, volume, open interest
inline std::vector<DC_KData> SixBars()
{
    // These six bars are the input of every hand-worked value in the value tests, so changing any
    // number here changes those expected tables.
    const double rows[6][6] = {
        {10, 12, 9, 11, 100, 1000},    {11, 13, 10, 12, 150, 1010},   {12, 12.5, 10.5, 11, 120, 1005},
        {11, 14, 11, 13.5, 200, 1020}, {13.5, 15, 13, 14, 180, 1030}, {14, 14, 12, 12, 160, 1015},
    };
    std::vector<DC_KData> bars;
    for (int i = 0; i < 6; ++i) {
        DC_KData bar;
        // Bars sit sixty seconds apart from a fixed start.
        bar.Time = 1700000000 + 60 * i;
        bar.Open = static_cast<float>(rows[i][0]);
        bar.High = static_cast<float>(rows[i][1]);
        bar.Low = static_cast<float>(rows[i][2]);
        bar.Close = static_cast<float>(rows[i][3]);
        // Volume and open interest are stored as whole numbers; every value in the table is
        // integral, so the casts lose nothing.
        bar.Volume = static_cast<int>(rows[i][4]);
        bar.OpenInterest = static_cast<int>(rows[i][5]);
        bars.push_back(bar);
    }
    return bars;
}

inline FormulaParamList Params(std::vector<double> values)
{
    FormulaParamList list;
    for (double v : values) {
        FormulaParam p;
        p.Value = v;
        list.Add(p);
    }
    return list;
}

inline std::unique_ptr<CFormula> Make(const char* name, std::vector<double> params)
{
    std::unique_ptr<CFormula> formula(FormulaFactory(name));
    // Assignment replaces the factory's parameters, so the formula sees exactly the list given,
    // however short or long.
    formula->Params = Params(std::move(params));
    return formula;
}

inline std::vector<double> LineValues(const quotes::SeriesGroup& group, const std::string& name)
{
    std::vector<double> values;
    // An unknown line name yields an empty vector, which callers then catch through their size
    // checks.
    if (const quotes::SeriesLine* line = group.FindLine(name))
        values.assign(line->Values.begin(), line->Values.end());
    return values;
}

}  // namespace fixture
