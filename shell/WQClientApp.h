// The application object: single instance, hand-over to the updater at
// start, the login dialog, then the main frame; it also pre-filters the
// messages of the user-interface thread.
#pragma once

#include "platform/base/CString.h"
#include "platform/ui/WinUser.h"

class CMainFrame;

class CWQClientApp {
public:
    CWQClientApp();

    // The start-up sequence; FALSE ends the process through ExitInstance.
    BOOL InitInstance();
    // The end of the program: every window destroyed (the main frame
    // deleted), the replay's workers ended, the market-data centre stopped.
    int ExitInstance();
    // Wheel messages go to the window under the cursor.
    BOOL PreTranslateMessage(MSG* msg);

    // True when the command line asks to skip the updater ("noinvoke",
    // case-sensitive, anywhere).
    static bool SkipsUpdater(const CString& commandLine);

    const char* m_pszAppID = "WQClient.AppID.NoVersion";
    DWORD m_dwRestartManagerSupportFlags = 1;
    CMainFrame* m_pMainWnd = nullptr;

    // Destroys every window of the program and waits for the workers the
    // windows let go of; the first step of ExitInstance, before the centre
    // stops. Done once more it finds nothing left.
    void CloseAllWindows();

private:
    int m_filterToken = 0;
};
