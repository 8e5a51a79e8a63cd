// What the window system tells every top-level window when the screens
// change: a screen came, went or changed its size, or a work area changed
// (a panel came or went).
#pragma once

#include "platform/ui/WinUser.h"

// Posted when a screen comes, goes or changes its size; lParam holds the
// primary screen's width and height.
constexpr UINT WM_DISPLAYCHANGE = 0x007E;
// Posted with wParam SPI_SETWORKAREA when a work area changes.
constexpr UINT WM_SETTINGCHANGE = 0x001A;
constexpr UINT SPI_SETWORKAREA = 0x002F;

// From now on, every top-level window of the program (shown or not) gets
// those messages, posted once the toolkit knows the new screens.
// UiInitialize calls it.
WQUI_API void WatchScreenChanges();
