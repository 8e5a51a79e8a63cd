// Hands an indicator's results across to the chart engine: the engine reads
// its own record shape, so the lines are converted at this boundary, into
// values the chart then shares rather than copies again.
#pragma once

#include "include/IChartBrowser.h"
#include "quotes/FormulaSeries.h"

// Brings target's lines to source's, each into its SharedValues. The items
// before source.ChangedFrom are kept when target holds the same lines (names
// and kinds) already; otherwise every line is converted afresh. The parameter
// text goes into the name the chart shows next to the indicator.
void ConvertSeriesGroup(const quotes::SeriesGroup& source, SeriesGroup& target);
