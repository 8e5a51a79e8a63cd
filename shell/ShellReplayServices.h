// The application shell's answers to what the replay and account windows ask
// of it: the web address, the message box, the main view's current page,
// the date pop-up and the pop-up list. Installed once at start-up, before
// any of those windows exists.
#pragma once

void InstallShellReplayServices();
