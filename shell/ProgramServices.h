// The program's answers to what the quote and replay windows read of it:
// the settings, the default indicator list, the trade-panel host, the web
// address, the tables of the quote page's and main view's links and the
// storage of the default contract. Installed once at start, before the
// windows that read them are installed or made.
#pragma once

void InstallProgramServices();
