// The tick rows that the quote panel beside a chart lists, read from the
// panel itself. Apart from the scenarios that read the chart: the panel's
// headers and the chart's each define a ButtonInfo of their own.
#pragma once

#include <vector>

#include "include/DC_Records.h"

class CChartContainer;

// The panel's rows, oldest first; empty while the pane shows no panel.
std::vector<DC_TraceData> PanelTicks(CChartContainer& pane);
