// Opening documents and addresses with the desktop's own programs, hot keys
// and the system-command codes of WM_SYSCOMMAND.
#pragma once

#include "platform/ui/WinUser.h"

// WM_SYSCOMMAND codes
constexpr UINT SC_SIZE = 0xF000;
constexpr UINT SC_MOVE = 0xF010;
constexpr UINT SC_MINIMIZE = 0xF020;
constexpr UINT SC_MAXIMIZE = 0xF030;
constexpr UINT SC_CLOSE = 0xF060;
constexpr UINT SC_RESTORE = 0xF120;

// Hot-key modifiers
constexpr UINT MOD_ALT = 0x0001;
constexpr UINT MOD_CONTROL = 0x0002;
constexpr UINT MOD_SHIFT = 0x0004;
constexpr UINT MOD_NOREPEAT = 0x4000;

// Opens the file or address (verb "open"/"Open" or none) with the desktop's
// default program. Above 32 when it was handed over, 2 otherwise.
WQUI_API INT_PTR ShellExecute(HWND owner, const char* verb, const char* file, const char* parameters,
                              const char* directory, int showCommand);

// Hot keys of the program: the key with exactly these modifiers, pressed in
// any window of the program, is swallowed and WM_HOTKEY (id, MAKELPARAM(
// modifiers, key)) is posted to the window. Several registrations may share
// one id and window; they all stay active. On an X server the key is grabbed
// for the whole desktop, so it acts while the program is hidden or another
// program has the keyboard; without one (offscreen) it acts while the program
// has the keyboard. FALSE for a null window.
WQUI_API BOOL RegisterHotKey(HWND wnd, int id, UINT modifiers, UINT virtualKey);
// Removes every registration of the id for the window; FALSE when none was.
WQUI_API BOOL UnregisterHotKey(HWND wnd, int id);
