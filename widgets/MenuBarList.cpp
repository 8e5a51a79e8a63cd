/*
 * Shows one menu-bar entry's commands in a captured pop-up under its item. OnPaint reads the entry
 * from the menu resource on each paint and rebuilds m_rows, which OnLButtonDown hit-tests. Moving
 * over another menu-bar item moves the list there, and any click ends the list, after posting the
 * picked command if there is one.
 */
#include "widgets/MenuBarList.h"

#include "common/draw/MemDC.h"
#include "platform/ui/Input.h"
#include "platform/ui/Menu.h"
#include "platform/ui/UiApp.h"
#include "widgets/MenuBar.h"
#include "widgets/ShellMessages.h"
#include "widgets/WidgetResources.h"

namespace {

constexpr int kWidth = 120;
constexpr int kCommandRow = 30;
constexpr int kSeparatorRow = 16;
constexpr UINT kExit = 32794;
constexpr UINT kLogout = 32805;

}  // namespace

CMenuBarList::CMenuBarList(CMenuBar* bar, int index)
    : CDialog(IDD_MENUBAR_LIST, bar), m_pMenuBar(bar), m_nIndex(index)
{
    EnsureWidgetResources();
}

int CMenuBarList::ListHeight(int index)
{
    int commands = 0, separators = 0;
    CMenuBar::CountRows(index, &commands, &separators);
    // The 16 covers the 8-pixel margins above and below the rows: 5 commands and 1 separator give
    // 16 + 150 + 16 = 182.
    return 16 + commands * kCommandRow + separators * kSeparatorRow;
}

void CMenuBarList::PlaceUnder(int index)
{
    m_nIndex = index;
    CRect item = m_pMenuBar->ItemScreenRect(index);
    // Places the list 4 pixels below the item, 120 wide, at the entry's computed height.
    SetWindowPos(nullptr, item.left, item.bottom + 4, kWidth, ListHeight(index), SWP_NOZORDER);
}

BOOL CMenuBarList::OnInitDialog()
{
    CDialog::OnInitDialog();
    PlaceUnder(m_nIndex);
    SetActiveWindow();
    // The capture brings every move and click here, including those over the menu bar and outside
    // the list.
    SetCapture();
    return TRUE;
}

BOOL CMenuBarList::OnEraseBkgnd(CDC*)
{
    // Nothing is erased, because OnPaint fills the whole client area.
    return TRUE;
}

void CMenuBarList::OnPaint()
{
    CPaintDC paint(this);
    Quenvi::CMemDC dc(&paint);
    CRect rc;
    GetClientRect(&rc);
    dc.FillSolidRect(&rc, RGB(40, 49, 66));
    CFont font;
    font.CreatePointFont(120, "Microsoft YaHei");
    CFont* old = dc.SelectObject(&font);
    dc.SetTextColor(RGB(180, 220, 240));
    dc.SetBkMode(TRANSPARENT);

    CPoint cursor;
    GetCursorPos(&cursor);
    ScreenToClient(&cursor);
    // Rows are rebuilt on each paint, so clicks are tested against the last painted rows.
    // Separators add no row, so a click on one picks nothing.
    m_rows.clear();
    CMenu menu;
    menu.LoadMenu(IDR_MAINFRAME);
    CMenu* sub = menu.GetSubMenu(m_nIndex);
    int y = 8;
    for (int i = 0; sub && i < sub->GetMenuItemCount(); ++i) {
        UINT id = sub->GetMenuItemID(i);
        if (id == 0) {
            // A separator is a 2-pixel etched line in a 16-pixel slot.
            dc.Draw3dRect(16, y + 8, rc.Width() - 32, 2, RGB(40, 40, 40), RGB(66, 70, 73));
            y += kSeparatorRow;
            continue;
        }
        CRect row(0, y, rc.Width(), y + kCommandRow);
        // The row under the cursor gets a highlight inset 16 pixels at the sides and 2 at the top
        // and bottom.
        if (row.PtInRect(cursor))
            dc.FillSolidRect(16, y + 2, rc.Width() - 32, kCommandRow - 4, RGB(40, 90, 120));
        CString text;
        sub->GetMenuString(static_cast<UINT>(i), text, MF_BYPOSITION);
        CRect textRect(24, y, rc.Width(), y + kCommandRow);
        dc.DrawText(text, &textRect, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
        m_rows.push_back({id, row});
        y += kCommandRow;
    }
    dc.SelectObject(old);
}

void CMenuBarList::SwitchTo(int index)
{
    // The capture is released while the list fades out, moves and fades back in, then taken again
    // so moves over the bar still arrive.
    ReleaseCapture();
    AnimateWindow(GetSafeHwnd(), 50, AW_HIDE | AW_BLEND);
    PlaceUnder(index);
    AnimateWindow(GetSafeHwnd(), 100, AW_ACTIVATE | AW_BLEND);
    // The bar repaints at once so its highlight follows the switch.
    m_pMenuBar->Invalidate(FALSE);
    m_pMenuBar->UpdateWindow();
    SetCapture();
    Invalidate(FALSE);
}

void CMenuBarList::OnMouseMove(UINT flags, CPoint point)
{
    Invalidate(FALSE);
    CPoint screen = point;
    ClientToScreen(&screen);
    int index = m_pMenuBar->ItemAtScreen(screen);
    // Moving onto another menu-bar item switches entries; over the current item or off the bar
    // nothing changes.
    if (index >= 0 && index != m_nIndex)
        SwitchTo(index);
    CDialog::OnMouseMove(flags, point);
}

void CMenuBarList::PickCommand(UINT id)
{
    // Commands are posted, not sent, so they run after the list has closed.
    CWnd* main = AfxGetMainWnd();
    if (id == kExit) {
        if (main)
            main->PostMessage(WM_CLOSE);
    } else if (id == kLogout) {
        if (main)
            main->PostMessage(WM_COMMAND, kLogout);
    } else {
        // Other commands go to the bar's notify window, or to its parent if there is none, with
        // the bar as WPARAM and the id as LPARAM.
        CWnd* target = m_pMenuBar->m_pNotifyWnd ? m_pMenuBar->m_pNotifyWnd : m_pMenuBar->GetParent();
        if (target)
            target->PostMessage(UM_TOOLBAR_CLICK, reinterpret_cast<WPARAM>(m_pMenuBar), static_cast<LPARAM>(id));
    }
}

void CMenuBarList::OnLButtonDown(UINT, CPoint point)
{
    for (const Row& row : m_rows) {
        if (row.rect.PtInRect(point)) {
            PickCommand(row.id);
            break;
        }
    }
    // Any click ends the list, whether on a command or elsewhere.
    ReleaseCapture();
    EndDialog(IDCANCEL);
}
