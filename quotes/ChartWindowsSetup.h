// Hands the chart windows' dialogs and hooks to the shell; run once at start.
#pragma once

// Installs the custom-period editor and the repositioning of the quote-list
// expand tabs after a floating frame moved.
void InstallChartWindows();
