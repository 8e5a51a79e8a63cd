// Makes the formula object of an indicator by its name.
#pragma once

#include "platform/base/CString.h"
#include "quotes/Formula.h"

// A new object of the indicator's class, or a plain CFormula (which computes
// nothing) for an unknown name. Each object takes the next serial number. The
// caller owns the object and deletes it through its virtual destructor.
CFormula* FormulaFactory(const CString& name);

// The least value a numeric parameter of the indicator takes: 0 where the
// formula gives it a meaning (an average of period 0 draws no line), else 1
// (a period of no bars would divide by nothing).
int LeastFormulaParam(const CString& name);
