/*
 * Runs the program's single pop-up web window. A dialog template is registered once, a dialog
 * object for the whole process is made on first use, and ShowWebDialog creates the window on its
 * first call; after that it only retitles, navigates and raises it. The embedded web view fills
 * the client area when created and on every resize. Keyboard messages skip dialog handling so that
 * the page receives them.
 */
#include "shell/DlgPagelens.h"

#include "platform/ui/Resources.h"
#include "platform/ui/UiApp.h"

#include <mutex>

namespace {

constexpr UINT kViewId = 101;
constexpr int kStartWidth = 1024;
constexpr int kStartHeight = 768;

void RegisterTemplate()
{
    // call_once keeps the template from being registered again when more dialog objects are
    // constructed.
    static std::once_flag once;
    std::call_once(once, [] {
        DialogTemplate dialog;
        dialog.id = IDD_DLG_PAGELENS;
        dialog.cx = 683;
        dialog.cy = 473;
        dialog.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME;
        RegisterDialogTemplate(dialog);
    });
}

}  // namespace

CDlgPagelens::CDlgPagelens() : CDialog(IDD_DLG_PAGELENS, nullptr)
{
    RegisterTemplate();
}

CDlgPagelens& CDlgPagelens::Instance()
{
    // Kept for the life of the process; its window goes when the message
    // loop ends, while the user interface still stands.
    static CDlgPagelens* dialog = [] {
        auto* d = new CDlgPagelens;
        UiAtMessageLoopEnd([d] {
            // The check covers the case where ShowWebDialog was never called and no window exists
            // to destroy.
            if (d->GetSafeHwnd())
                d->DestroyWindow();
        });
        return d;
    }();
    return *dialog;
}

BOOL CDlgPagelens::OnInitDialog()
{
    CDialog::OnInitDialog();
    SetWindowPos(nullptr, 0, 0, kStartWidth, kStartHeight, SWP_NOMOVE | SWP_NOZORDER);
    CenterWindow();
    CRect rc;
    GetClientRect(&rc);
    m_view.Create(nullptr, "", WS_CHILD | WS_VISIBLE, rc, this, kViewId);
    return TRUE;
}

void CDlgPagelens::OnSize(UINT type, int cx, int cy)
{
    CDialog::OnSize(type, cx, cy);
    if (m_view.GetSafeHwnd())
        m_view.MoveWindow(0, 0, cx, cy);
}

BOOL CDlgPagelens::PreTranslateMessage(MSG* msg)
{
    // Keys belong to the page: Enter and Escape must not end the dialog.
    if (msg->message == WM_KEYDOWN || msg->message == WM_CHAR)
        return FALSE;
    return CDialog::PreTranslateMessage(msg);
}

void ShowWebDialog(const CString& title, const CString& url)
{
    CDlgPagelens& dialog = CDlgPagelens::Instance();
    // Only the first call creates the window. Later calls reuse it, so each new address replaces
    // the page shown before.
    if (!dialog.GetSafeHwnd())
        dialog.Create(IDD_DLG_PAGELENS, AfxGetMainWnd());
    dialog.SetWindowText(title);
    dialog.m_view.Navigate(url);
    dialog.ShowWindow(SW_SHOWNORMAL);
    dialog.SetForegroundWindow();
}
