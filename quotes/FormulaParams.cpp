/*
 * Reads count values from values, in order; a count of 0 or less yields an empty list.
 */
#include "quotes/FormulaParams.h"

FormulaParamList MakeNumberedParams(int count, const double* values)
{
    FormulaParamList list;
    for (int i = 0; i < count; ++i) {
        FormulaParam param;
        param.Name = "N" + std::to_string(i + 1);
        param.Value = values[i];
        list.Add(param);
    }
    return list;
}
