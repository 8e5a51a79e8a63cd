// Captions of chart periods.
#pragma once

#include "platform/base/CString.h"

CString GetPeriodName(int periodType, int count);
