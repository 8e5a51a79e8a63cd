/*
 * Function-local statics hold the chart factory and palette hooks, empty until the program sets
 * them.
 */
#include "replay/ReplayChart.h"

ReplayChartFactory& ReplayChartMaker()
{
    static ReplayChartFactory maker;
    return maker;
}

ReplayPaletteHooks& ReplayPalette()
{
    static ReplayPaletteHooks hooks;
    return hooks;
}
