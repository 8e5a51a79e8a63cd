// Hands an indicator's results across to the chart engine: the chart reads
// each line's columns in place, shared with the results, so that nothing is
// copied per item.
#pragma once

#include "include/IChartBrowser.h"
#include "quotes/FormulaSeries.h"

// Brings target's lines to source's, each sharing its source line's columns
// (SharedColumns). The parameter text goes into the name the chart shows
// next to the indicator.
void ConvertSeriesGroup(const quotes::SeriesGroup& source, SeriesGroup& target);
