/*
 * Shows a semi-transparent "data loading" percentage window centred on the main window while the
 * data centre prepares a replay. One dialog per process is created on first use by
 * ShowBuffingDialog, and every show restarts a 50 ms poll. Each poll reads the centre's replay
 * state, stores the position, re-centres the window and repaints. When the centre reports that no
 * replay is loading, or the user cancels, the poll stops and the window is hidden but kept for the
 * next replay.
 */
#include "replay/DlgBackPlayBuffing.h"

#include "common/draw/DrawHelpers.h"
#include "common/draw/FontCache.h"
#include "common/draw/MemDC.h"
#include "include/ITickvault.h"
#include "platform/ui/AboveProgram.h"
#include "platform/ui/UiApp.h"
#include "replay/ReplayResources.h"

namespace {

constexpr int kWidth = 400;
constexpr int kHeight = 200;
constexpr UINT kPollMs = 50;
constexpr BYTE kAlpha = 200;  // the window's one opacity

}  // namespace

CDlgBackPlayBuffing::CDlgBackPlayBuffing() : CDialog(IDD_BACKPLAY_BUFFING, AfxGetMainWnd()) {}

CString CDlgBackPlayBuffing::ProgressText(int position)
{
    CString text;
    text.Format("数据加载中，请稍后...  %d%%", position);
    return text;
}

void CDlgBackPlayBuffing::PlaceOverMainWindow()
{
    if (!GetSafeHwnd())
        return;
    CRect main(0, 0, kWidth, kHeight);
    // Without a main window the dialog's own size is used, which centres it at (0, 0).
    if (CWnd* frame = AfxGetMainWnd(); frame && frame->GetSafeHwnd())
        frame->GetWindowRect(&main);
    // For a main window spanning 0 to 1920 across, x = 960 - 200 = 760.
    const int x = (main.left + main.right) / 2 - kWidth / 2;
    const int y = (main.top + main.bottom) / 2 - kHeight / 2;
    MoveWindow(x, y, kWidth, kHeight, TRUE);
}

BOOL CDlgBackPlayBuffing::OnInitDialog()
{
    CDialog::OnInitDialog();
    // The layered style must be set before SetLayeredWindowAttributes, and alpha 200 of 255 leaves
    // the window partly see-through.
    ModifyStyleEx(0, WS_EX_LAYERED);
    SetLayeredWindowAttributes(GetSafeHwnd(), 0, kAlpha, LWA_ALPHA);
    StartPolling();
    return TRUE;
}

void CDlgBackPlayBuffing::StartPolling()
{
    // SetTimer with the same id replaces a running timer, so repeated calls keep a single 50 ms
    // poll.
    SetTimer(kPollTimer, kPollMs);
}

void CDlgBackPlayBuffing::OnCancel()
{
    // The window stays for the next replay; only the polling stops.
    KillTimer(kPollTimer);
    ShowWindow(SW_HIDE);
}

void CDlgBackPlayBuffing::OnTimer(UINT_PTR id)
{
    if (id != kPollTimer)
        return CDialog::OnTimer(id);
    int position = 0;
    // A false state ends the loading window just as a cancel does.
    if (!GetTickvault()->GetReplayState(&position)) {
        OnCancel();
        return;
    }
    m_position = position;
    // The window is re-centred on every poll, so it follows the main window when that moves.
    PlaceOverMainWindow();
    Invalidate(FALSE);
}

BOOL CDlgBackPlayBuffing::OnEraseBkgnd(CDC*)
{
    return TRUE;
}

void CDlgBackPlayBuffing::OnPaint()
{
    CPaintDC paint(this);
    Quenvi::CMemDC dc(&paint);
    CRect client;
    GetClientRect(&client);
    dc.FillSolidRect(&client, RGB(28, 36, 47));
    LOGFONT font{};
    GetAppFont(140, 600)->GetLogFont(&font);
    DrawTextAA(&dc, ProgressText(m_position), RGB(220, 225, 235), client, 1, &font);
}

CDlgBackPlayBuffing& BuffingDialog()
{
    static CDlgBackPlayBuffing dialog;
    return dialog;
}

void ShowBuffingDialog()
{
    EnsureReplayResources();
    CDlgBackPlayBuffing& dialog = BuffingDialog();
    if (!dialog.GetSafeHwnd()) {
        if (!dialog.Create(IDD_BACKPLAY_BUFFING, AfxGetMainWnd()))
            return;
        // Over the program, under its dialogs (the exit confirmation) and
        // under another program's window that the user brings up.
        KeepAboveProgramWindows(dialog.GetSafeHwnd());
    }
    dialog.PlaceOverMainWindow();
    dialog.ShowWindow(SW_SHOWNOACTIVATE);
    // The timer is restarted here because the last hide killed it. On first creation OnInitDialog
    // has already started it.
    dialog.StartPolling();
}
