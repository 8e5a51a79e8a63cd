#include "platform/ui/Dialog.h"

#include "platform/ui/Button.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/DateTimeCtrl.h"
#include "platform/ui/ListBox.h"
#include "platform/ui/ListCtrl.h"
#include "platform/ui/ProgressCtrl.h"
#include "platform/ui/RichEditCtrl.h"
#include "platform/ui/SpinButtonCtrl.h"
#include "platform/ui/TabCtrl.h"
#include "platform/ui/Edit.h"
#include "platform/ui/Input.h"
#include "platform/ui/Messaging.h"
#include "platform/ui/ModalCapture.h"
#include "platform/ui/ScreenChanges.h"
#include "platform/ui/Static.h"
#include "platform/ui/UiApp.h"
#include "platform/ui/WndCore.h"
#include "platform/ui/WorkAreaPlace.h"

#include <QEventLoop>
#include <QPlainTextEdit>

#include <cstring>
#include <vector>

namespace {

// The dialogs whose modal loops run, outermost first.
std::vector<CDialog*>& RunningModals()
{
    static std::vector<CDialog*> dialogs;
    return dialogs;
}

// The dialog whose modal run is being set up (its window made and
// initialised, not yet in its loop), or null.
CDialog* g_modalStarting = nullptr;

bool Holds(const CDialog* dialog, HWND wnd)
{
    if (!dialog || !dialog->m_hWnd)
        return false;
    CWnd* inside = CWnd::FromHandle(wnd);
    return dialog->m_hWnd == wnd || (inside && dialog->IsChild(inside));
}

}  // namespace

bool HeldByModalLoop(HWND wnd)
{
    if (!wnd)
        return false;
    if (Holds(g_modalStarting, wnd))
        return true;
    for (const CDialog* dialog : RunningModals())
        if (Holds(dialog, wnd))
            return true;
    return false;
}

CDialog::CDialog(UINT templateId, CWnd* parent) : m_nIDTemplate(templateId), m_pParentWnd(parent)
{
}

BOOL CDialog::CreateFromTemplate(CWnd* parent)
{
    const DialogTemplate* t = FindDialogTemplate(m_nIDTemplate);
    if (!t)
        return FALSE;
    m_ended = false;
    m_nModalResult = -1;
    CRect px = DialogUnitsToPixels(RECT{0, 0, t->cx, t->cy});
    DWORD style = (t->style | WS_POPUP) & ~(WS_CHILD | WS_VISIBLE);
    if (!CreateWindowObject(t->exStyle, nullptr, t->caption, style, px, parent, 0, nullptr, true))
        return FALSE;
    // The toolkit takes a window's modality only before the window shows,
    // and a pop-up may show itself in its initialisation (a fade-in). A
    // modal loop holds the whole program: every other window waits.
    if (g_modalStarting == this)
        Core()->widget->setWindowModality(Qt::ApplicationModal);
    for (const DialogItemTemplate& item : t->items)
        CreateTemplateControl(item, this);
    CRect before;
    GetWindowRect(&before);
    BOOL focusDefault = static_cast<BOOL>(CallWindowProcOf(this, WM_INITDIALOG, 0, 0));
    if (!m_hWnd)
        return FALSE;
    CRect after;
    GetWindowRect(&after);
    // A dialog that did not place itself is centred on its owner; a modal
    // one that did still lies on the work area, where the user can answer it.
    if (before == after)
        CenterWindow();
    else if (g_modalStarting == this)
        KeepWindowInsideWorkArea(this);
    if (focusDefault) {
        for (CWnd* child = GetWindow(GW_CHILD); child; child = child->GetWindow(GW_HWNDNEXT)) {
            if ((child->GetStyle() & WS_TABSTOP) && child->IsWindowEnabled()) {
                child->SetFocus();
                break;
            }
        }
    }
    return TRUE;
}

BOOL CDialog::Create(UINT templateId, CWnd* parent)
{
    m_nIDTemplate = templateId;
    m_pParentWnd = parent;
    // A dialog made without a parent is owned by the main window (the
    // class library's safe owner), so it stays above it.
    if (!parent) {
        CWnd* main = AfxGetMainWnd();
        if (main && main != this && main->m_hWnd)
            parent = main;
    }
    if (!CreateFromTemplate(parent))
        return FALSE;
    const DialogTemplate* t = FindDialogTemplate(templateId);
    if (t && (t->style & WS_VISIBLE))
        ShowWindow(SW_SHOW);
    return TRUE;
}

INT_PTR CDialog::DoModal()
{
    CWnd* parent = m_pParentWnd ? m_pParentWnd : AfxGetMainWnd();
    if (parent && !parent->m_hWnd)
        parent = nullptr;
    // A modal loop takes the mouse from whoever holds it.
    if (HWND capture = ::GetCapture()) {
        ::SendMessage(capture, WM_CANCELMODE, 0, 0);
        ReleaseCapture();
    }
    // The window the user works in as the dialog opens, which may belong to
    // no other window (a frame of its own on the desktop) and lie above the
    // owner.
    const HWND active = ::GetActiveWindow();
    CDialog* outerStarting = g_modalStarting;
    g_modalStarting = this;
    const BOOL created = CreateFromTemplate(parent);
    g_modalStarting = outerStarting;
    if (!created)
        return -1;
    if (!m_ended && m_hWnd) {
        ShowWindow(SW_SHOW);
        QEventLoop loop;
        m_loop = &loop;
        RunningModals().push_back(this);
        loop.exec(QEventLoop::DialogExec);
        std::erase(RunningModals(), this);
        m_loop = nullptr;
    }
    if (m_hWnd)
        DestroyWindow();
    // The activation goes back to that window, above the owner the window
    // manager may have brought forward with the dialog; else to the owner.
    CWnd* back = active && ::IsWindow(active) ? CWnd::FromHandle(active) : nullptr;
    if (back && back->IsWindowVisible() && !back->IsIconic())
        back->SetForegroundWindow();
    else if (parent && parent->m_hWnd)
        parent->SetForegroundWindow();
    return m_nModalResult;
}

CDialog* CDialog::InnermostModal()
{
    return RunningModals().empty() ? nullptr : RunningModals().back();
}

void CDialog::EndDialog(int result)
{
    m_nModalResult = result;
    m_ended = true;
    if (m_loop)
        m_loop->exit(result);
    // The capture held inside the dialog ends with it, before it hides.
    if (m_hWnd && Holds(this, ::GetCapture()))
        ReleaseCapture();
    ShowWindow(SW_HIDE);
}

BOOL CDialog::OnInitDialog()
{
    return TRUE;
}

void CDialog::OnOK()
{
    EndDialog(IDOK);
}

void CDialog::OnCancel()
{
    EndDialog(IDCANCEL);
}

BOOL CDialog::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    if (message == WM_INITDIALOG) {
        *result = OnInitDialog();
        return TRUE;
    }
    if (message == WM_DISPLAYCHANGE || (message == WM_SETTINGCHANGE && wParam == SPI_SETWORKAREA)) {
        // The screens or their work areas changed under a running modal
        // dialog: it comes back on the work area, where it can be answered.
        if (m_loop)
            KeepWindowInsideWorkArea(this);
        return CWnd::OnWndMsg(message, wParam, lParam, result);
    }
    if (message == WM_CLOSE) {
        // Closing a dialog is its cancel command.
        SendMessage(WM_COMMAND, IDCANCEL, 0);
        return TRUE;
    }
    return CWnd::OnWndMsg(message, wParam, lParam, result);
}

BOOL CDialog::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (CWnd::OnCommand(wParam, lParam))
        return TRUE;
    if (HIWORD(wParam) != 0 && HIWORD(wParam) != 1)
        return FALSE;
    switch (LOWORD(wParam)) {
    case IDOK: OnOK(); return TRUE;
    case IDCANCEL: OnCancel(); return TRUE;
    default: return FALSE;
    }
}

BOOL CDialog::PreTranslateMessage(MSG* msg)
{
    if (msg->message != WM_KEYDOWN || !m_hWnd)
        return FALSE;
    if (msg->hwnd != m_hWnd && !IsChild(CWnd::FromHandle(msg->hwnd)))
        return FALSE;
    if (msg->wParam == VK_ESCAPE) {
        SendMessage(WM_COMMAND, IDCANCEL, 0);
        return TRUE;
    }
    if (msg->wParam == VK_RETURN) {
        CWnd* focus = CWnd::FromHandle(msg->hwnd);
        if (focus && (focus->GetStyle() & ES_WANTRETURN) && focus->Core() &&
            qobject_cast<QPlainTextEdit*>(focus->Core()->widget.data()))
            return FALSE;
        SendMessage(WM_COMMAND, IDOK, 0);
        return TRUE;
    }
    return FALSE;
}

LRESULT CDialog::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_ERASEBKGND) {
        CDC* dc = CDC::FromHandle(reinterpret_cast<HDC>(wParam));
        if (!dc)
            return 0;
        auto brush = reinterpret_cast<HBRUSH>(
            CallWindowProcOf(this, WM_CTLCOLORDLG, wParam, reinterpret_cast<LPARAM>(m_hWnd)));
        CRect rc;
        GetClientRect(&rc);
        if (auto data = SharedGdiData(brush)) {
            CBrush b;
            b.Attach(data);
            dc->FillRect(&rc, &b);
        } else {
            dc->FillSolidRect(&rc, RGB(240, 240, 240));
        }
        return 1;
    }
    return CWnd::DefWindowProc(message, wParam, lParam);
}

// The window object matching a template control's class name.
static CWnd* MakeControlObject(const char* name)
{
    auto is = [name](const char* other) { return std::strcmp(name, other) == 0; };
    if (is("EDIT"))
        return new CEdit;
    if (is("BUTTON"))
        return new CButton;
    if (is("COMBOBOX"))
        return new CComboBox;
    if (is("LISTBOX"))
        return new CListBox;
    if (is("SysListView32"))
        return new CListCtrl;
    if (is("SysTabControl32"))
        return new CTabCtrl;
    if (is("msctls_updown32"))
        return new CSpinButtonCtrl;
    if (is("SysDateTimePick32"))
        return new CDateTimeCtrl;
    if (is("msctls_progress32"))
        return new CProgressCtrl;
    if (std::strncmp(name, "RichEdit", 8) == 0)
        return new CRichEditCtrl;
    return new CStatic;
}

CWnd* CreateTemplateControl(const DialogItemTemplate& item, CWnd* parent)
{
    CRect px = DialogUnitsToPixels(RECT{item.x, item.y, item.x + item.cx, item.y + item.cy});
    DWORD style = item.style | WS_CHILD | WS_VISIBLE;
    CWnd* control = MakeControlObject(item.className);
    BOOL ok = control->CreateEx(item.exStyle, item.className, item.text, style, px, parent, item.id);
    if (!ok) {
        delete control;
        return nullptr;
    }
    control->Core()->autoDelete = true;
    return control;
}
