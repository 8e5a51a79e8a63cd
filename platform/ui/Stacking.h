// Where a window lies among the screen's top-level windows.
#pragma once

#include "platform/ui/UiApi.h"

#include <vector>

// Puts an owned top-level window directly above its owner, below every other
// window that lies above the owner: a small window that goes with one frame
// (a tab on its edge) stays covered, with its frame, by the windows the user
// brought above that frame, also when it shows again without activation.
// Nothing for a window without owner, or where the window system keeps no
// stacking order.
WQUI_API void StackAboveOwner(HWND wnd);

// The program's windows of their own (owned by no window) that the window
// manager stacks above the shown top-level window, lowest first; empty where
// the window system keeps no stacking order.
WQUI_API std::vector<HWND> OwnWindowsAbove(HWND wnd);
// True while the top-level window is minimised as the window manager has it
// (WM_STATE iconic), whoever minimised it and whoever brought it back; off
// a window manager, as the toolkit has it.
WQUI_API bool MinimisedOnScreen(HWND wnd);
// The program's shown top-level windows in the order the window manager
// stacks them, lowest first; empty where the window system keeps no
// stacking order.
WQUI_API std::vector<HWND> OwnWindowsStacked();
// Brings each shown window to the top in turn, lowest first, each with what
// it owns right after it: a window shown again without activation goes back
// above the windows it lay above. Windows just shown are raised once the
// window manager has taken them (one it does not manage yet would come on
// top afterwards), and after the window to activate, when given, is active
// (an activation raises that window alone). The user-interface thread goes
// on meanwhile; without a window manager's stacking only the activation is
// done.
WQUI_API void RaiseInTurn(const std::vector<HWND>& windows, HWND activate = nullptr);
