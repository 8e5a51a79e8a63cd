// Mouse, keyboard and cursor state of the user interface.
#pragma once

#include "platform/ui/WinUser.h"

// Mouse capture: all mouse messages go to the capturing window until it is
// released. The window that loses the capture (to another window, by
// ReleaseCapture, when it is hidden or destroyed, or when a modal loop or
// pop-up menu starts) receives WM_CAPTURECHANGED.
WQUI_API HWND SetCapture(HWND wnd);
WQUI_API BOOL ReleaseCapture();
WQUI_API HWND GetCapture();

// WM_MOUSELEAVE once the cursor leaves the window; WM_MOUSEHOVER once it has
// rested for the hover time. Both are one-shot, as in the system.
WQUI_API BOOL TrackMouseEvent(TRACKMOUSEEVENT* track);

WQUI_API BOOL GetCursorPos(LPPOINT point);
WQUI_API BOOL SetCursorPos(int x, int y);
// Built-in cursors (IDC_...) with a null instance.
WQUI_API HCURSOR LoadCursor(HINSTANCE instance, const char* name);
// A cursor from a picture (PNG/BMP/ICO/CUR file, GBK path) with its hot spot.
WQUI_API HCURSOR LoadCursorFromFile(const char* path, int hotX = 0, int hotY = 0);
// Sets the cursor of the window under the mouse (or the capturing window).
WQUI_API HCURSOR SetCursor(HCURSOR cursor);
WQUI_API HCURSOR GetCursor();

WQUI_API HWND SetFocus(HWND wnd);
WQUI_API HWND GetFocus();
WQUI_API HWND GetActiveWindow();
WQUI_API HWND GetForegroundWindow();
WQUI_API BOOL SetForegroundWindow(HWND wnd);

// Bit 15 set when the key is down (VK_SHIFT, VK_CONTROL, VK_MENU, the mouse
// buttons); for VK_CAPITAL bit 0 is the toggle state.
WQUI_API short GetKeyState(int virtualKey);
WQUI_API short GetAsyncKeyState(int virtualKey);
WQUI_API UINT GetDoubleClickTime();
