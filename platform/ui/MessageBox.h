// The system message box: a modal box with the buttons of the type
// (MB_OK ... MB_RETRYCANCEL) that returns the id of the pressed button.
#pragma once

#include "platform/ui/WinUser.h"

// A null caption shows the application's title; a null owner uses the main window.
WQUI_API int MessageBox(HWND owner, const char* text, const char* caption, UINT type);
WQUI_API int AfxMessageBox(const char* text, UINT type = MB_OK);
