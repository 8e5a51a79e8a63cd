// Ties the quote tables to the program's settings: the grid style reads its
// fonts from the settings, and a saved quote setting reaches every table.
#pragma once

// Called once when the program starts, after it installed its settings and
// before the first table is made.
void InstallGridSettings();
