// Screens and work areas.
#pragma once

#include "platform/ui/WinUser.h"

#include <functional>

WQUI_API int GetSystemMetrics(int index);
WQUI_API HMONITOR MonitorFromPoint(POINT point, DWORD flags);
WQUI_API HMONITOR MonitorFromRect(const RECT* rect, DWORD flags);
WQUI_API HMONITOR MonitorFromWindow(HWND wnd, DWORD flags);
WQUI_API BOOL GetMonitorInfo(HMONITOR monitor, MONITORINFO* info);
// SPI_GETWORKAREA: the primary screen's work area into a RECT.
WQUI_API BOOL SystemParametersInfo(UINT action, UINT param, void* value, UINT winIni);

// Whether the window system composites the screen (a compositing manager owns
// its _NET_WM_CM_S<n> selection): only then do translucent windows show what
// lies behind them. Answers S_OK and the state in *enabled.
WQUI_API HRESULT DwmIsCompositionEnabled(BOOL* enabled);
// Test hooks: while a source is set, it answers for the window system.
// Reset asks the window system again.
WQUI_API void SetCompositionSource(std::function<bool()> source);
WQUI_API void ResetCompositionSource();
