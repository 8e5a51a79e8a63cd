// The indicator panes a new K-line chart starts with; the chart control
// rewrites the list when the user changes a chart's indicators, and the main
// view stores it with the frame layout.
#pragma once

#include "include/IDefaultIndicatorList.h"

#include <vector>

extern std::vector<IndicatorEntry> DefaultIndicatorList;

// MA, VOL and MACD.
void ResetDefaultIndicatorList();
// The list as the chart control reads it (installed at start).
IDefaultIndicatorList* GetDefaultIndicatorListService();
