// Sending and posting messages. Any thread may post: posted messages are
// delivered on the user-interface thread in the order each thread posted
// them, and a message whose window has gone by then is dropped.
#pragma once

#include "platform/ui/WinUser.h"

#include <functional>

class CWnd;

// FALSE when the window does not exist (or no user interface is running).
WQUI_API BOOL PostMessage(HWND wnd, UINT message, WPARAM wParam, LPARAM lParam);
// Calls the window procedure directly on the user-interface thread; from
// another thread waits until that thread has handled it. 0 for a dead window.
WQUI_API LRESULT SendMessage(HWND wnd, UINT message, WPARAM wParam, LPARAM lParam);
// Ends the running message loop with the code.
WQUI_API void PostQuitMessage(int exitCode);

// Application-wide filters that see every input and posted message before
// its window does; a filter that returns TRUE swallows the message. After
// them the target window and its parents get PreTranslateMessage.
using MessageFilter = std::function<BOOL(MSG*)>;
WQUI_API int AddMessageFilter(MessageFilter filter);
WQUI_API void RemoveMessageFilter(int token);

// Internal: runs a message through the filters and PreTranslateMessage
// chain; true when someone took it.
WQUI_API bool PreTranslateInput(MSG* msg);
// Internal: calls the window procedure, keeping the "current message" that
// Default() passes on.
WQUI_API LRESULT CallWindowProcOf(CWnd* wnd, UINT message, WPARAM wParam, LPARAM lParam);
