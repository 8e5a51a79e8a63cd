// The application shell's answers to what the replay windows ask of it: the
// main view's current page and the room for the market-replay bar
// (IReplayShell, which those windows require). Installed once at start-up,
// before any of those windows exists.
#pragma once

void InstallShellReplayServices();
