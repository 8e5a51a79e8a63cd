// Screens and work areas.
#pragma once

#include "platform/ui/WinUser.h"

WQUI_API int GetSystemMetrics(int index);
WQUI_API HMONITOR MonitorFromPoint(POINT point, DWORD flags);
WQUI_API HMONITOR MonitorFromRect(const RECT* rect, DWORD flags);
WQUI_API HMONITOR MonitorFromWindow(HWND wnd, DWORD flags);
WQUI_API BOOL GetMonitorInfo(HMONITOR monitor, MONITORINFO* info);
// SPI_GETWORKAREA: the primary screen's work area into a RECT.
WQUI_API BOOL SystemParametersInfo(UINT action, UINT param, void* value, UINT winIni);
