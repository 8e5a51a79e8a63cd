// The replay services that the quote windows read through include/: the
// market-replay controller (IMarketReplay) and the bill replay manager
// (IBillReplay). The program installs them once at start, before any window.
#pragma once

// Installs the process's replay bar and bill replay manager behind their
// interfaces (InstalledService<IMarketReplay>, InstalledService<IBillReplay>).
void InstallReplayServices();
