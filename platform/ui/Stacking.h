// Where a window lies among the screen's top-level windows.
#pragma once

#include "platform/ui/UiApi.h"

#include <cstdint>
#include <utility>
#include <vector>

// Puts an owned top-level window directly above its owner, below every other
// window that lies above the owner, the owner's other windows included: a
// small window that goes with one frame (a tab on its edge) stays covered,
// with its frame, by the windows the user brought above that frame and by
// the frame's other windows, also when it shows again without activation.
// Done once the window manager has dealt with what was asked before (the
// window's showing, its owner brought back up); nothing for a window without
// owner, or where the window system keeps no stacking order.
WQUI_API void StackAboveOwner(HWND wnd);

// The program's window that is the desktop's active window, or null while
// another program's window is active (or none is); where no window manager
// says which window is active, the program's active window.
WQUI_API HWND ActiveOnDesktop();

// Brings a shown top-level window to the top while the desktop's active
// window is one of the program's: a window of the whole program (the replay
// bar) that shows again while the user works in the program comes back over
// its other windows, where it lay; while another program is active it stays
// where the window manager put it.
WQUI_API void RaiseWhileProgramActive(HWND wnd);

// True while the top-level window is minimised as the window manager has it
// (WM_STATE iconic), whoever minimised it and whoever brought it back; off
// a window manager, as the toolkit has it.
WQUI_API bool MinimisedOnScreen(HWND wnd);
// The program's shown top-level windows in the order the window manager
// stacks them, lowest first; empty where the window system keeps no
// stacking order.
WQUI_API std::vector<HWND> OwnWindowsStacked();
// Where the program's shown top-level windows lie among every window the
// window manager stacks, other programs' included: taken before the windows
// go off the screen, to bring them back as they lay. Empty where the window
// system keeps no stacking order.
struct StackingRecord {
    // Every window the manager stacked, bottom first (X window ids).
    std::vector<std::uint32_t> all;
    // The program's among them, lowest first, with their X windows.
    std::vector<std::pair<HWND, std::uint32_t>> own;
    // The desktop's active window (none: 0).
    std::uint32_t active = 0;
};
WQUI_API StackingRecord TakeStacking();
// The windows in the order to show them again: as they lay, lowest first
// (those the record does not hold after them, as given), and every window
// after the window that owns it, so that the window manager has the owner
// when it takes what the owner owns and keeps that above it.
WQUI_API std::vector<HWND> ShowingOrder(const StackingRecord& record, std::vector<HWND> windows);
// Once the window manager has taken every shown window, and after the
// window to activate, when given, is active (an activation raises that
// window): restacks the recorded windows that are up again (not minimised)
// in the order they lay, and puts back under another program's window the
// ones that lay under it, with every window below them, lowest at the
// bottom. Without a window to activate, another program's window that was
// the desktop's active one is active again: the window manager may give
// the keys to a window of the program that shows. The user-interface thread goes on meanwhile; without a window
// manager's stacking only the activation is done.
WQUI_API void RestoreStacking(const StackingRecord& record, HWND activate = nullptr);
// True while a restore is under way (it ends with its last request).
WQUI_API bool RestoringStacking();
