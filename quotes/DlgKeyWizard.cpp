/*
 * Runs a child-window key wizard. A printable character reaching FilterMessage opens it at the
 * bottom-right of its parent, and the edit text filters a list built by Entries. Enter or a double
 * click hands the chosen item to the page through PageInterface. FilterMessage is the one decision
 * point, reached from PreTranslateMessage and, for mouse clicks, from a message filter added in
 * OnInitDialog. Clicks outside its own controls hide it. Items are built on a zero-delay timer, or
 * at once by a first keystroke that comes sooner.
 */
#include "quotes/DlgKeyWizard.h"

#include "common/draw/DrawHelpers.h"
#include "common/draw/FontCache.h"
#include "common/draw/MemDC.h"
#include "platform/ui/Input.h"
#include "platform/ui/Messaging.h"
#include "platform/ui/Resources.h"
#include "widgets/PageInterface.h"

#include <algorithm>

CDlgKeyWizard* KeyWizardInstance = nullptr;

namespace {

constexpr UINT_PTR BUILD_TIMER = 1;
constexpr COLORREF WIZARD_BACK = 0xFAE696;
constexpr COLORREF CLOSE_HOT = 0x320000;
constexpr COLORREF CLOSE_NORMAL = 0x5A4632;

void RegisterWizardTemplate()
{
    static bool registered = false;
    if (registered)
        return;
    registered = true;
    DialogTemplate dialog;
    dialog.id = IDD_KEY_WIZARD;
    dialog.cx = 150;
    dialog.cy = 190;
    dialog.style = WS_CHILD | WS_BORDER | WS_CLIPCHILDREN;
    dialog.items = {{"EDIT", IDC_KEY_WIZARD_EDIT, "", 2, 160, 146, 18, WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, 0},
                    {"LISTBOX", IDC_KEY_WIZARD_LIST, "", 2, 14, 146, 140, WS_CHILD | WS_VISIBLE | WS_VSCROLL | LBS_NOTIFY, 0}};
    RegisterDialogTemplate(dialog);
}

}  // namespace

CDlgKeyWizard::CDlgKeyWizard(CWnd* parent) : CDialog((RegisterWizardTemplate(), IDD_KEY_WIZARD), parent)
{
    KeyWizardInstance = this;
}

CDlgKeyWizard::~CDlgKeyWizard()
{
    // Each registration is undone only if it is still held. OnDestroy clears both flags after
    // undoing them, so neither is removed twice.
    if (m_clickFilter)
        RemoveMessageFilter(m_clickFilter);
    if (m_listening)
        RemoveBackPlayListener(this);
    if (KeyWizardInstance == this)
        KeyWizardInstance = nullptr;
    DestroyWindow();
}

BOOL CDlgKeyWizard::OnInitDialog()
{
    CDialog::OnInitDialog();
    Edit.SubclassDlgItem(IDC_KEY_WIZARD_EDIT, this);
    List.SubclassDlgItem(IDC_KEY_WIZARD_LIST, this);
    CFont* font = GetCachedFont(105, 550);
    Edit.SetFont(font);
    List.SetFont(font);
    AddBackPlayListener(this);
    m_listening = true;
    // The filter passes only left presses and right double clicks to FilterMessage, and it always
    // returns FALSE, so it never reports the click as handled.
    m_clickFilter = AddMessageFilter([this](MSG* msg) -> BOOL {
        if (msg->message == WM_LBUTTONDOWN || msg->message == WM_RBUTTONDBLCLK)
            FilterMessage(msg);
        return FALSE;
    });
    CRect client;
    GetClientRect(&client);
    // Runs the layout once with the current client size, so the controls are placed before any
    // resize.
    OnSize(0, client.Width(), client.Height());
    // A zero delay defers building the items until the message loop delivers the timer, after
    // initialization has returned.
    SetTimer(BUILD_TIMER, 0);
    return TRUE;
}

void CDlgKeyWizard::OnDestroy()
{
    if (m_clickFilter)
        RemoveMessageFilter(m_clickFilter);
    m_clickFilter = 0;
    if (m_listening)
        RemoveBackPlayListener(this);
    m_listening = false;
    CDialog::OnDestroy();
}

void CDlgKeyWizard::OnSize(UINT type, int cx, int cy)
{
    CDialog::OnSize(type, cx, cy);
    if (List.GetSafeHwnd())
        List.MoveWindow(3, 23, cx - 6, cy - 33 - 23);
    if (Edit.GetSafeHwnd())
        Edit.MoveWindow(3, cy - 33, cx - 6, 30);
    // The close box is 16 pixels square, 4 pixels in from the right edge.
    CloseRect.SetRect(cx - 20, 2, cx - 4, 18);
}

void CDlgKeyWizard::OnTimer(UINT_PTR id)
{
    if (id != BUILD_TIMER) {
        CDialog::OnTimer(id);
        return;
    }
    KillTimer(BUILD_TIMER);
    BuildItems();
}

void CDlgKeyWizard::BuildItems()
{
    Entries.BuildItems();
}

void CDlgKeyWizard::FindContracts(std::vector<DC_Contract>& out, const CString& text) const
{
    Entries.FindContracts(out, text);
}

void CDlgKeyWizard::UpdateList()
{
    // The first key may come before the build timer's first tick.
    if (Entries.Items().empty()) {
        KillTimer(BUILD_TIMER);
        BuildItems();
    }
    List.ResetContent();
    CString text;
    Edit.GetWindowText(text);
    text.Trim();
    // Each row's item data is its index in Entries.Items(), so Pick can find the item even though
    // the list shows only the matches.
    for (int index : Entries.Match(text)) {
        const int row = List.AddString(Entries.Items()[static_cast<size_t>(index)].Display);
        List.SetItemData(row, static_cast<DWORD_PTR>(index));
    }
    if (List.GetCount() > 0)
        List.SetCurSel(0);
}

void CDlgKeyWizard::Pick()
{
    const int row = List.GetCurSel();
    if (List.GetCount() <= 0 || row < 0)
        return;
    const size_t index = static_cast<size_t>(List.GetItemData(row));
    if (index >= Entries.Items().size())
        return;
    // The item is held by value, so it stays valid whatever the page does to Entries during the
    // call.
    const KeyWizardItem item = Entries.Items()[index];
    if (auto* page = dynamic_cast<PageInterface*>(Page))
        page->OnKeyWizardItem(item);
}

void CDlgKeyWizard::MoveSelection(int step)
{
    const int count = List.GetCount();
    if (count <= 0)
        return;
    const int current = List.GetCurSel();
    // With nothing selected, either arrow selects row 0. Otherwise the move stops at the ends: of
    // 5 rows, Down on row 4 stays at 4.
    List.SetCurSel(current < 0 ? 0 : std::clamp(current + step, 0, count - 1));
}

void CDlgKeyWizard::HideWizard()
{
    ShowWindow(SW_HIDE);
}

bool CDlgKeyWizard::IsOwnControl(HWND wnd) const
{
    return wnd && (wnd == Edit.GetSafeHwnd() || wnd == List.GetSafeHwnd());
}

void CDlgKeyWizard::PlaceAndShow()
{
    CRect own;
    GetWindowRect(&own);
    if (CWnd* parent = GetParent()) {
        CRect frame;
        parent->GetClientRect(&frame);
        // Places the wizard 4 pixels from the right and 34 from the bottom of the parent's client
        // area, with its size unchanged.
        MoveWindow(frame.right - 4 - own.Width(), frame.bottom - 34 - own.Height(), own.Width(), own.Height());
    }
    ShowWindow(SW_SHOW);
    SetWindowPos(&CWnd::wndTop, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    Edit.SetWindowText("");
    // The text and any pending lead byte are cleared, so half a character from before is not
    // joined to the new one.
    m_leadByte = 0;
    Edit.SetFocus();
}

// Characters arrive one byte at a time; a GBK character's lead byte waits
// for its trail byte.
void CDlgKeyWizard::InsertChar(BYTE ch)
{
    if (m_leadByte) {
        const char text[3] = {static_cast<char>(m_leadByte), static_cast<char>(ch), 0};
        m_leadByte = 0;
        Edit.ReplaceSel(text);
        return;
    }
    if (ch >= 0x80) {
        m_leadByte = ch;
        return;
    }
    const char text[2] = {static_cast<char>(ch), 0};
    Edit.ReplaceSel(text);
}

bool CDlgKeyWizard::FilterMessage(MSG* msg)
{
    if (!GetSafeHwnd())
        return false;
    const bool own = IsOwnControl(msg->hwnd);
    // Keys are handled only while they are aimed at the wizard's own edit or list; returning true
    // consumes them.
    if (msg->message == WM_KEYDOWN && own) {
        if (msg->wParam == VK_RETURN) {
            Pick();
            HideWizard();
            return true;
        }
        if (msg->wParam == VK_ESCAPE) {
            HideWizard();
            return true;
        }
        if (msg->wParam == VK_UP || msg->wParam == VK_DOWN) {
            List.SetFocus();
            // In the list the arrow key goes on to the list box itself.
            if (msg->hwnd == List.GetSafeHwnd())
                return false;
            // From the edit box the key moves the list's selection on from
            // the highlighted row, as it would in the list itself.
            MoveSelection(msg->wParam == VK_DOWN ? 1 : -1);
            return true;
        }
        return false;
    }
    // Control characters (Delete among them) are keys, not text: they go on
    // to their window and never open the wizard.
    if (msg->message == WM_CHAR && (msg->wParam < 0x20 || msg->wParam == 0x7F))
        return false;
    if (msg->message == WM_CHAR) {
        // Characters already going to the focused edit box are left for the edit.
        if (own && ::GetFocus() == Edit.GetSafeHwnd())
            return false;
        // A character from anywhere else opens the wizard when it is hidden or unfocused, and that
        // character becomes its first text.
        if (!IsWindowVisible() || ::GetFocus() != Edit.GetSafeHwnd())
            PlaceAndShow();
        InsertChar(static_cast<BYTE>(msg->wParam));
        return true;
    }
    if ((msg->message == WM_LBUTTONDOWN || msg->message == WM_RBUTTONDBLCLK) && !own && msg->hwnd != GetSafeHwnd() &&
        IsWindowVisible())
        HideWizard();
    return false;
}

BOOL CDlgKeyWizard::PreTranslateMessage(MSG* msg)
{
    if (FilterMessage(msg))
        return TRUE;
    return CDialog::PreTranslateMessage(msg);
}

BOOL CDlgKeyWizard::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT id = LOWORD(wParam);
    const UINT code = HIWORD(wParam);
    // Every text change, including the one InsertChar makes, rebuilds the matching rows.
    if (id == IDC_KEY_WIZARD_EDIT && code == EN_CHANGE) {
        UpdateList();
        return TRUE;
    }
    if (id == IDC_KEY_WIZARD_LIST && code == LBN_DBLCLK) {
        Pick();
        HideWizard();
        return TRUE;
    }
    return CDialog::OnCommand(wParam, lParam);
}

void CDlgKeyWizard::OnPaint()
{
    CPaintDC paint(this);
    Quenvi::CMemDC mem(&paint);
    CRect client;
    GetClientRect(&client);
    mem.FillSolidRect(&client, WIZARD_BACK);
    CPoint cursor;
    ::GetCursorPos(&cursor);
    ScreenToClient(&cursor);
    // Bit 0x8000 set means the left button is down, so the close mark is drawn hot only on hover
    // without a press.
    const bool hot = CloseRect.PtInRect(cursor) && !(::GetKeyState(VK_LBUTTON) & 0x8000);
    DrawCloseX(&mem, 0, hot ? CLOSE_HOT : CLOSE_NORMAL, CloseRect);
}

void CDlgKeyWizard::OnMouseMove(UINT flags, CPoint point)
{
    InvalidateRect(&CloseRect, FALSE);
    CDialog::OnMouseMove(flags, point);
}

void CDlgKeyWizard::OnLButtonDown(UINT flags, CPoint point)
{
    if (CloseRect.PtInRect(point)) {
        HideWizard();
        return;
    }
    Invalidate();
    CDialog::OnLButtonDown(flags, point);
}
