// Hands an indicator's results across to the chart engine: the engine reads
// its own record shape, so the lines are copied over at this boundary.
#pragma once

#include "include/IChartBrowser.h"
#include "quotes/FormulaSeries.h"

// Brings target's lines to source's. The items before source.ChangedFrom are
// kept when target holds the same lines (names and kinds) already; otherwise
// every line is copied afresh. The parameter text goes into the name the
// chart shows next to the indicator.
void ConvertSeriesGroup(const quotes::SeriesGroup& source, SeriesGroup& target);
