/*
 * Paints and handles the main frame's caption strip. OnCreate lays the menu bar over the strip's
 * left part and sizes it through LayoutMenuBar. Each paint redraws the background, then the close,
 * maximise and minimise marks, which LayoutMarks places again from the client width, then the
 * avatar, the name and two text entries to their left; a mark under the cursor is highlighted. A
 * left press in the drag area records the cursor and its offset in m_pMainWnd; later mouse moves
 * move that window, and a release or a double click acts on the mark or area it lands on. The
 * owner must set m_pMainWnd: while it is null no drag starts and no mark acts.
 */
#include "shell/CaptionBar.h"

#include "common/Paths.h"
#include "common/draw/DrawHelpers.h"
#include "common/draw/MemDC.h"
#include "include/ITickvault.h"
#include "platform/base/FileSystem.h"
#include "platform/ui/Input.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ShellApi.h"
#include "shell/AppResources.h"

#include <algorithm>
#include <cstdlib>

namespace {

constexpr COLORREF kBack = RGB(36, 44, 63);
constexpr COLORREF kText = RGB(200, 220, 230);
constexpr COLORREF kMark = RGB(165, 180, 230);
constexpr UINT kMenuBarId = 101;

}  // namespace

// Falls back to the primary work area when wnd is null or GetMonitorInfo fails.
CRect WorkAreaOf(CWnd* wnd)
{
    MONITORINFO info;
    if (wnd && GetMonitorInfo(MonitorFromWindow(wnd->GetSafeHwnd(), MONITOR_DEFAULTTONEAREST), &info))
        return info.rcWork;
    CRect work;
    SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0);
    return work;
}

// A null centre means the process-wide one that GetTickvault returns.
CCaptionBar::CCaptionBar(ITickvault* centre) : m_pCentre(centre ? centre : GetTickvault()) {}

int CCaptionBar::OnCreate(LPCREATESTRUCT cs)
{
    if (CWnd::OnCreate(cs) == -1)
        return -1;
    CRect rc;
    GetClientRect(&rc);
    m_menuBar.Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(rc.left + 50, rc.top, rc.right - 100, rc.bottom), this,
                     kMenuBarId);
    m_menuBar.m_clrBk = kBack;
    m_menuBar.m_clrText = kText;
    EnsureAppResources();   // the program's menu, which the bar shows
    m_menuBar.LoadMenuItems();
    // The menu bar's notifications go to the parent window, not to this bar.
    m_menuBar.m_pNotifyWnd = GetParent();
    LayoutMenuBar(rc.Width(), rc.Height());
    return 0;
}

void CCaptionBar::LayoutMenuBar(int cx, int cy)
{
    if (!m_menuBar.GetSafeHwnd())
        return;
    // The bar leaves at least 200 px on its right for the marks and entries. If that leaves 100 px
    // or less, the bar keeps its previous place. Example: cx 900 with items 1200 wide gives width
    // 700; the height is 80 % of cy.
    int width = std::min(m_menuBar.GetTotalWidth(), cx - 200);
    if (width > 100)
        m_menuBar.MoveWindow(0, 0, width, cy * 80 / 100);
}

void CCaptionBar::OnSize(UINT type, int cx, int cy)
{
    CWnd::OnSize(type, cx, cy);
    LayoutMenuBar(cx, cy);
}

BOOL CCaptionBar::OnEraseBkgnd(CDC*)
{
    // Returning TRUE skips erasing; OnPaint fills the whole client area itself.
    return TRUE;
}

void CCaptionBar::OnPaint()
{
    CPaintDC paint(this);
    Quenvi::CMemDC dc(&paint);
    Draw(&dc);
}

void CCaptionBar::LayoutMarks(int width)
{
    // Close is 16 x 12 px and ends 5 px from the right edge; max and min each sit 22 px further
    // left. For width 1000 that gives close 979-995, max 957-973 and min 935-951.
    m_rcClose = CRect(width - 21, 3, width - 5, 15);
    m_rcMax = m_rcClose;
    m_rcMax.OffsetRect(-22, 0);
    m_rcMin = m_rcMax;
    m_rcMin.OffsetRect(-22, 0);
}

CString CCaptionBar::UserName()
{
    DC_LoginInfo user;
    m_pCentre->GetUserInfo(&user);
    // The server account wins when it is non-empty.
    return CString(user.ServerAccount.empty() ? user.Account : user.ServerAccount);
}

CString CCaptionBar::AvatarPath()
{
    CString own = GetModuleDir() + "\\user\\logo\\" + UserName() + ".png";
    // A picture named after the user under the module directory, else the shared default picture.
    if (FileExists(own))
        return own;
    return GetModuleDir() + "\\icon\\frame\\头像.png";
}

void CCaptionBar::DrawMarks(CDC* dc, CPoint cursor)
{
    COLORREF close = m_rcClose.PtInRect(cursor) ? RGB(255, 0, 0) : kMark;
    CPoint c = m_rcClose.CenterPoint();
    CPen closePen(PS_SOLID, 1, close);
    CPen* old = dc->SelectObject(&closePen);
    dc->MoveTo(c.x - 5, c.y - 5);
    dc->LineTo(c.x + 5, c.y + 5);
    dc->MoveTo(c.x + 5, c.y - 5);
    dc->LineTo(c.x - 5, c.y + 5);

    COLORREF mark = m_rcMax.PtInRect(cursor) ? RGB(255, 250, 0) : kMark;
    CBrush frame(mark);
    CPoint m = m_rcMax.CenterPoint();
    // When zoomed, two overlapping frames are drawn, and the front one is filled with the
    // background so it hides the back one's corner. Otherwise one box is drawn with a 2-px bar
    // along its top.
    if (m_pMainWnd && m_pMainWnd->IsZoomed()) {
        CRect back(m.x - 3, m.y - 6, m.x + 6, m.y + 3);
        CRect front(m.x - 6, m.y - 3, m.x + 3, m.y + 6);
        dc->FrameRect(&back, &frame);
        dc->FillSolidRect(&front, kBack);
        dc->FrameRect(&front, &frame);
    } else {
        CRect box(m.x - 6, m.y - 6, m.x + 6, m.y + 6);
        dc->FrameRect(&box, &frame);
        dc->FillSolidRect(box.left, box.top, box.Width(), 2, mark);
    }
    COLORREF min = m_rcMin.PtInRect(cursor) ? RGB(255, 250, 0) : kMark;
    CPoint n = m_rcMin.CenterPoint();
    dc->FillSolidRect(n.x - 5, n.y + 3, 11, 2, min);
    dc->SelectObject(old);
}

void CCaptionBar::Draw(CDC* dc)
{
    CRect rc;
    GetClientRect(&rc);
    const int w = rc.Width();
    CPoint cursor;
    GetCursorPos(&cursor);
    ScreenToClient(&cursor);
    dc->FillSolidRect(&rc, kBack);
    LayoutMarks(w);
    DrawMarks(dc, cursor);

    CFont font;
    font.CreatePointFont(105, "MicroSoft YaHei");
    CFont* old = dc->SelectObject(&font);
    dc->SetTextColor(kText);
    dc->SetBkMode(TRANSPARENT);
    const UINT oneLine = DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS;

    // The avatar, the name and the two entries are laid out from 460 px left of the minimise mark,
    // so LayoutMarks must have run first.
    int x = m_rcMin.left - 460;
    m_rcAvatar = CRect(x, 2, x + 28, 30);
    DrawImageFile(dc, AvatarPath(), m_rcAvatar);
    x = m_rcAvatar.right + 4;
    CRect name(x, 0, x + 80, rc.bottom);
    dc->DrawText(UserName(), &name, oneLine);
    x = name.right + 20;
    DrawImageFile(dc, GetModuleDir() + "\\icon\\frame\\消息.png", CRect(x, (rc.Height() - 24) / 2, x + 24,
                                                                        (rc.Height() + 24) / 2));
    CRect message(x + 24, 0, x + 64, rc.bottom);
    dc->DrawText("消息", -1, &message, oneLine);
    x = message.right + 8;
    DrawImageFile(dc, GetModuleDir() + "\\icon\\frame\\客服.png", CRect(x, (rc.Height() - 24) / 2, x + 24,
                                                                        (rc.Height() + 24) / 2));
    CRect service(x + 24, 0, x + 104, rc.bottom);
    dc->DrawText("在线客服", -1, &service, oneLine);
    dc->SelectObject(old);
}

bool CCaptionBar::InDragArea(CPoint point) const
{
    // The drag area is left of the minimise mark and below y 2, so a press on a mark never starts
    // a drag.
    return !m_rcClose.PtInRect(point) && point.x < m_rcMin.left && point.y > 2;
}

void CCaptionBar::HandleLButtonDown(CPoint point)
{
    CRect rc;
    GetClientRect(&rc);
    // Marks are laid out again here so the test uses the current width even when no paint has
    // followed the last resize.
    LayoutMarks(rc.Width());
    if (!InDragArea(point) || !m_pMainWnd)
        return;
    m_bDragging = true;
    SetCapture();
    GetCursorPos(&m_ptDown);
    CRect window;
    m_pMainWnd->GetWindowRect(&window);
    // m_ptGrab is the cursor's offset from the main window's top-left corner in screen
    // coordinates; each move keeps that offset.
    m_ptGrab = CPoint(m_ptDown.x - window.left, m_ptDown.y - window.top);
}

void CCaptionBar::OnMenuBarPress(CPoint screenPoint)
{
    // The menu bar reports a screen point, but HandleLButtonDown expects client coordinates.
    ScreenToClient(&screenPoint);
    HandleLButtonDown(screenPoint);
}

void CCaptionBar::OnLButtonDown(UINT, CPoint point)
{
    HandleLButtonDown(point);
}

void CCaptionBar::OnMouseMove(UINT flags, CPoint point)
{
    // Every move repaints so that the highlighted mark follows the cursor.
    Invalidate(FALSE);
    if (m_bDragging && m_pMainWnd) {
        CPoint now;
        GetCursorPos(&now);
        // A 5-px dead zone on each axis keeps a plain click from moving the window.
        if (std::abs(now.x - m_ptDown.x) <= 5 && std::abs(now.y - m_ptDown.y) <= 5)
            return;
        // Dragging a maximised window first restores it, with capture released around the restore
        // and taken again. A grab point within 200 px of either end of the restored width is moved
        // to the middle. Example: grab x 1700 on a restored width of 1200 exceeds 1000, so it
        // becomes 600.
        if (m_pMainWnd->IsZoomed()) {
            ReleaseCapture();
            m_pMainWnd->ShowWindow(SW_RESTORE);
            SetCapture();
            m_bDragging = true;
            CRect restored;
            m_pMainWnd->GetWindowRect(&restored);
            if (m_ptGrab.x < 200 || m_ptGrab.x > restored.Width() - 200)
                m_ptGrab.x = restored.Width() / 2;
        }
        // The window is placed so that the grab offset stays under the cursor, 4 px higher.
        m_pMainWnd->SetWindowPos(nullptr, now.x - m_ptGrab.x, now.y - m_ptGrab.y - 4, 0, 0,
                                 SWP_NOSIZE | SWP_NOZORDER);
        return;
    }
    CWnd::OnMouseMove(flags, point);
}

void CCaptionBar::RestoreToShrunkDesktop()
{
    // The desktop's rectangle: the whole primary screen.
    CRect desktop(0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
    // The window fills the primary screen less 200 px on each side and 100 px at top and bottom.
    // On 1920 x 1080 that gives 200,100 to 1720,980.
    desktop.DeflateRect(200, 100);
    m_pMainWnd->ShowWindow(SW_RESTORE);
    m_pMainWnd->MoveWindow(&desktop);
}

void CCaptionBar::MaximiseToWorkArea()
{
    m_pMainWnd->ShowWindow(SW_MAXIMIZE);
    // After SW_MAXIMIZE the window is moved to the work area of its own monitor, which leaves the
    // taskbar uncovered.
    m_pMainWnd->MoveWindow(WorkAreaOf(m_pMainWnd));
}

void CCaptionBar::OnLButtonUp(UINT flags, CPoint point)
{
    // Capture ends on every release, whether or not a drag ran. The marks act on release and use
    // the rectangles of the last layout.
    if (m_bDragging) {
        m_bDragging = false;
        ReleaseCapture();
    }
    if (!m_pMainWnd) {
        CWnd::OnLButtonUp(flags, point);
        return;
    }
    if (m_rcClose.PtInRect(point)) {
        m_pMainWnd->SendMessage(WM_CLOSE);
    } else if (m_rcMax.PtInRect(point)) {
        if (m_pMainWnd->IsZoomed())
            RestoreToShrunkDesktop();
        else
            MaximiseToWorkArea();
    } else if (m_rcMin.PtInRect(point)) {
        m_pMainWnd->SendMessage(WM_SYSCOMMAND, SC_MINIMIZE);
    }
}

void CCaptionBar::OnLButtonDblClk(UINT, CPoint point)
{
    // A double click in the drag area toggles the window the same way as the maximise mark.
    if (!m_pMainWnd || !InDragArea(point))
        return;
    if (m_pMainWnd->IsZoomed())
        RestoreToShrunkDesktop();
    else
        MaximiseToWorkArea();
}
