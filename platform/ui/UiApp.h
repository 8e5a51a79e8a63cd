// Start-up and the message loop of the user interface.
#pragma once

#include "platform/ui/UiApi.h"

#include <functional>
#include <vector>

class CWnd;

// Creates the application object when there is none, maps the font faces and
// prepares message delivery. Must run on the thread that will show windows.
WQUI_API void UiInitialize(int& argc, char** argv);
WQUI_API bool UiIsInitialized();
// Runs the message loop until PostQuitMessage; returns its code.
WQUI_API int UiRunMessageLoop();
// Handles pending events and what they post in turn (tests and busy loops),
// then waits for more events for up to maxTimeMs.
WQUI_API void UiPumpMessages(int maxTimeMs = 0);
WQUI_API bool UiIsUiThread();
// Runs the function once when the message loop ends (before static objects
// are destroyed, while the user interface is still intact).
WQUI_API void UiAtMessageLoopEnd(std::function<void()> fn);
// Gives freed memory back to the system (ReturnFreeMemory) once, delayMs from
// now on the user-interface thread: after a closed replay's windows and
// workers have let go of what they held, which they do through posted
// messages and on their own threads. Calls while one is pending merge into
// it. On the user-interface thread.
WQUI_API void UiReturnFreeMemorySoon(int delayMs);
// Runs the function once when the user interface ends (UiShutdown), before
// the application object goes; the last one registered runs first.
WQUI_API void UiAtShutdown(std::function<void()> fn);
// Every top-level window of the program (shown or not), oldest first.
WQUI_API std::vector<HWND> GetTopLevelWindows();
// Destroys every window that still exists, newest top-level window first
// (children and owned windows go with theirs): the program's end, so that no
// window -- a static object's included -- outlives the application object.
WQUI_API void UiDestroyAllWindows();
// Ends the user interface in order: the functions given to UiAtShutdown, the
// windows still there (UiDestroyAllWindows), the objects waiting for a deferred deletion, then the application object
// (whose end stops engines that run threads of their own, such as the web
// engine). A process that made the application object calls it before it
// exits, so that none of this is left to static destructors.
WQUI_API void UiShutdown();

WQUI_API CWnd* AfxGetMainWnd();
WQUI_API void AfxSetMainWnd(CWnd* wnd);
// The application's title: the registered string resource 128.
WQUI_API CString AfxGetAppName();
