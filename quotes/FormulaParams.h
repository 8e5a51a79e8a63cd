// Parameters of an indicator and the catalogue's record of one indicator.
#pragma once

#include <string>
#include <vector>

#include "platform/base/CString.h"

enum FormulaParamType {
    FORMULA_PARAM_NUMBER = 0,
    FORMULA_PARAM_TEXT = 2,
};

struct FormulaParam {
    std::string Name;
    int Type = FORMULA_PARAM_NUMBER;
    std::string Text;
    double Value = 0;

    // Formulas read a numeric value as a whole number; the small bias keeps
    // 5 stored as 4.9999999 from becoming 4.
    int AsInt() const { return static_cast<int>(Value + 0.00001); }
};

// The most bars a chart control holds; a period counted in bars ends there.
constexpr int MAX_CHART_BARS = 110000;

// A counted array of parameters; copies are deep.
class FormulaParamList {
public:
    int Count() const { return static_cast<int>(m_items.size()); }
    FormulaParam& operator[](int index) { return m_items[static_cast<std::size_t>(index)]; }
    const FormulaParam& operator[](int index) const { return m_items[static_cast<std::size_t>(index)]; }
    void Add(const FormulaParam& param) { m_items.push_back(param); }
    void Clear() { m_items.clear(); }
    // The whole-number value of parameter index, 0 when there is none.
    int IntAt(int index) const { return index >= 0 && index < Count() ? (*this)[index].AsInt() : 0; }

private:
    std::vector<FormulaParam> m_items;
};

// Numeric parameters named "N1", "N2", ... with the given values.
FormulaParamList MakeNumberedParams(int count, const double* values);

struct FormulaInfo {
    int Id = -1;
    CString Name;
    FormulaParamList Params;
    unsigned char OnMainPane = 1;
    CString Remark;
};
