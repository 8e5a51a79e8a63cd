// The indicator panes a new K-line chart starts with; the chart control
// rewrites the list when the user changes a chart's indicators, and the main
// view stores it with the frame layout.
#pragma once

#include "platform/base/CString.h"

#include <utility>
#include <vector>

using IndicatorEntry = std::pair<int, CString>;   // indicator id, name

extern std::vector<IndicatorEntry> DefaultIndicatorList;

// MA, VOL and MACD.
void ResetDefaultIndicatorList();
