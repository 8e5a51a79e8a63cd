// The one installation of what the floors below the shell read of the floors
// above them: the program's settings, default indicator list, trade-panel
// host, web address and answers to the replay windows, the replay's market
// and bill replay for the quote windows, and the quote and replay windows'
// parts that the chart and list windows below them make. The program calls
// it at start, before the first window (PrepareProgram); a test program whose
// windows read these calls it too (tests/common/ProgramServicesInstalled.cpp).
#pragma once

void InstallProgramServices();
