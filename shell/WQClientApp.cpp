#include "shell/WQClientApp.h"

#include "include/ITickvault.h"
#include "platform/base/Process.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/Edit.h"
#include "platform/ui/Input.h"
#include "platform/ui/RichEditCtrl.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Messaging.h"
#include "platform/ui/ShellApi.h"
#include "platform/ui/UiApp.h"
#include "platform/ui/Wnd.h"
#include "replay/DlgTimeCenter.h"
#include "replay/KLineCache.h"
#include "replay/PendingNotePosts.h"
#include "shell/AppResources.h"
#include "shell/DlgLogin.h"
#include "shell/MainFrame.h"
#include "shell/Updater.h"

#include <cstdlib>

namespace {
constexpr UINT WM_MOUSEHWHEEL = 0x020E;

// A text field: Space types a space there.
bool TakesText(HWND hwnd)
{
    CWnd* wnd = hwnd ? CWnd::FromHandle(hwnd) : nullptr;
    return dynamic_cast<CEdit*>(wnd) || dynamic_cast<CRichEditCtrl*>(wnd);
}
}

CWQClientApp::CWQClientApp() = default;

bool CWQClientApp::SkipsUpdater(const CString& commandLine)
{
    return commandLine.Find("noinvoke") >= 0;
}

BOOL CWQClientApp::InitInstance()
{
    EnsureAppResources();
    if (!AcquireSingleInstance()) {
        MessageBox(nullptr, "程序已经启动", nullptr, MB_OK);
        std::exit(0);
    }
    if (!SkipsUpdater(GetCommandLineA()))
        HandOffToUpdater(false, false);

    m_filterToken = AddMessageFilter([this](MSG* msg) { return PreTranslateMessage(msg); });

    {
        CDlgLogin login;
        if (login.DoModal() != IDOK)
            return FALSE;
    }

    m_pMainWnd = new CMainFrame;
    AfxSetMainWnd(m_pMainWnd);
    if (!m_pMainWnd->CreateFrame())
        return FALSE;
    m_pMainWnd->SendMessage(WM_SYSCOMMAND, SC_MAXIMIZE);
    m_pMainWnd->LoadLayout();
    return TRUE;
}

int CWQClientApp::ExitInstance()
{
    if (m_filterToken)
        RemoveMessageFilter(m_filterToken);
    m_filterToken = 0;
    CloseAllWindows();
    GetTickvault()->Shutdown();
    return 0;
}

void CWQClientApp::CloseAllWindows()
{
    // Every window goes while the centre and the application object that
    // its end may use are still there, static objects' windows included
    // (their destructors would otherwise reach a window system that is gone).
    // The replay's windows that no other window holds (the market-replay
    // bar) go first.
    CloseTimeCenter();
    if (CMainFrame* frame = m_pMainWnd) {
        m_pMainWnd = nullptr;
        delete frame;
        AfxSetMainWnd(nullptr);
    }
    UiDestroyAllWindows();
    // Workers that the windows released end before the centre does: the
    // centre's history loads end at once, so the caches' workers end within
    // their poll interval, whatever the store still holds back.
    GetTickvault()->StopHistoryLoads();
    KLineCache::WaitForWorkers(10000);
    // Notes saved while their attachment uploaded go once it is stored.
    WaitForPendingNotes(10000);
}

BOOL CWQClientApp::PreTranslateMessage(MSG* msg)
{
    if ((msg->message == WM_KEYDOWN || msg->message == WM_CHAR) && msg->wParam == VK_SPACE) {
        // While the market-replay bar exists Space plays or pauses the
        // replay and reaches no window, unless a text field has the focus
        // (there it types a space) or a modal dialog runs: its keys are its
        // own, and the replay behind it stays as it is.
        if (TakesText(msg->hwnd) || TakesText(::GetFocus()) || CDialog::InnermostModal())
            return FALSE;
        CDlgTimeCenter* bar = TimeCenterInstance;
        if (!bar)
            return FALSE;
        if (bar->m_state == CDlgTimeCenter::Playing)
            PauseMarketReplay();
        else
            bar->DoCommand(CDlgTimeCenter::CmdPlay);
        return TRUE;
    }
    if (msg->message != WM_MOUSEWHEEL && msg->message != WM_MOUSEHWHEEL)
        return FALSE;
    CPoint cursor;
    GetCursorPos(&cursor);
    HWND target = WindowFromPoint(cursor);
    if (!target || target == msg->hwnd)
        return FALSE;
    // The wheel scrolls what the mouse points at, not what has the focus.
    SendMessage(target, msg->message, msg->wParam, msg->lParam);
    return TRUE;
}
