// The one installation of what the floors below the shell read of the floors
// above them: the shell's own services (the program's settings, default
// indicator list, trade-panel host, web address and answers to the replay
// windows), then each floor's own installation (replay's InstallReplayServices,
// quotes' InstallQuoteServices). The program calls it at start, before the
// first window (PrepareProgram); a test program of the shell calls it too
// (tests/common/ProgramServicesInstalled.cpp). A test program of a lower
// floor calls that floor's installation and those below it instead, with
// stand-ins for the services of the floors above.
#pragma once

void InstallProgramServices();
