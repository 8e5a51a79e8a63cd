// One indicator placed on a chart. The chart control owns the item and the
// formula object it points to.
#pragma once

#include "platform/base/CString.h"
#include "quotes/Formula.h"
#include "quotes/FormulaParams.h"
#include "quotes/FormulaSeries.h"

class CFormulaItem {
public:
    int Id = -1;
    CString Name;
    FormulaParamList Params;
    unsigned char OnMainPane = 1;
    CString Remark;

    CFormula* Formula = nullptr;  // not owned by the item
    int GroupId = 0;              // the chart's group of this indicator
    int Removed = 0;
    int Value1 = 0;
    int Value2 = 0;
    CString Title;
    quotes::SeriesGroup Series;   // the results handed to the chart
};
