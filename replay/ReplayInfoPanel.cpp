/*
 * Holds the process's info-panel factory, empty until the program sets it.
 */
#include "replay/ReplayInfoPanel.h"

ReplayInfoPanelFactory& ReplayInfoPanelMaker()
{
    static ReplayInfoPanelFactory maker;
    return maker;
}
