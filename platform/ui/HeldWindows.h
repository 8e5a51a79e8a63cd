// Windows kept off the desktop while the program hides from it (the boss
// key): what the program asks of them meanwhile is remembered, not done.
#pragma once

#include "platform/ui/UiApi.h"

#include <utility>
#include <vector>

// Holds the windows, already hidden, off the desktop, each with whether it
// is meant to be shown again when the hold ends: that changes with every
// show or hide the program asks for meanwhile. A hold taken anew replaces
// the last.
WQUI_API void HoldOff(const std::vector<std::pair<HWND, bool>>& windows);
// True while the window is held off the desktop.
WQUI_API bool HeldOff(HWND wnd);
// What the program asked of a held window: shown or hidden. Nothing for a
// window not held.
WQUI_API void NoteWhileHeld(HWND wnd, bool shown);
// Ends the hold: the held windows that still exist and are meant to be
// shown, in the order they were given.
WQUI_API std::vector<HWND> LetGo();
