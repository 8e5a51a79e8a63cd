// A pop-up that goes with the whole program rather than with one window.
#pragma once

#include "platform/ui/UiApi.h"

// Keeps a shown top-level pop-up above every window of the program that
// stacks on its own (the main window and the floating frames alike), below
// the dialogs the program brings up, and, like the program's windows, below
// a window of another program that the user brings up. Under X the window
// manager is told that the pop-up belongs to the program's window group, not
// to its owner; the owner still hides and shows it. Call it before the first
// show; nothing where the window system keeps no stacking of its own.
WQUI_API void KeepAboveProgramWindows(HWND wnd);
