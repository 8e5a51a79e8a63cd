/*
 * Reads the quote panel's tick rows, oldest first, through the panel's painter, or nothing when
 * the pane has no panel.
 */
#include "tests/app/PanelTicks.h"

#include "glancer/Glancer.h"
#include "quotes/CXGlancerCtrl.h"
#include "quotes/ChartContainer.h"

std::vector<DC_TraceData> PanelTicks(CChartContainer& pane)
{
    // A pane without a quote panel, or with one whose Panel is not set, yields an empty list.
    if (!pane.Glancer || !pane.Glancer->Panel)
        return {};
    return static_cast<CGlancer*>(pane.Glancer->Panel)->Painter().Ticks();
}
