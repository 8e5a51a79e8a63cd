// Internal: how the mouse capture meets the window system and the modal
// loops. A pop-up that takes the capture in its initialisation, before the
// window system shows it, gets the pointer grab once it is on the screen; a
// pop-up whose modal loop runs keeps its capture while it is hidden (the
// boss key) or the program is inactive, and takes the grab again when it
// shows.
#pragma once

#include "platform/ui/WinUser.h"

// True when the window is, or lies inside, a dialog whose modal loop runs
// (from its initialisation on, until EndDialog).
bool HeldByModalLoop(HWND wnd);
// The window whose message is being handled now (innermost), or null.
HWND HandlingWindow();
// The top-level window showed: the capture held inside it takes the pointer
// grab (again).
void CaptureWindowShown(HWND topLevel);
// The window hides: its capture goes, unless a running modal loop holds it.
void CaptureWindowHidden(HWND wnd);
