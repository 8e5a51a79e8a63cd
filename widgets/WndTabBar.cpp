/*
 * A strip that serves as both the tab bar and the caption of its top-level frame: it draws
 * minimize, maximize and close buttons, an optional layout button, the tabs and an optional add
 * button, and reports clicks to m_pListener. LayoutRects rebuilds the rectangles on size, paint
 * and press, so hit tests use the latest layout. A press captures the mouse and starts one of
 * three states that OnMouseMove and OnLButtonUp carry on: a held window button (m_nPressedButton),
 * a tab drag (m_nDragTab, m_bDragActive) or a frame move (m_bMoving, m_bMoveStarted, m_ptGrab). On
 * release the state is acted on and cleared.
 */
#include "widgets/WndTabBar.h"

#include "common/draw/DrawHelpers.h"
#include "common/draw/FontCache.h"
#include "common/draw/MemDC.h"
#include "platform/ui/Input.h"
#include "platform/ui/Menu.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Screen.h"
#include "widgets/DlgInput.h"
#include "widgets/DlgSelLayout.h"
#include "widgets/WorkAreaFit.h"

#include <algorithm>

namespace {
constexpr COLORREF kBackground = RGB(235, 235, 235);
constexpr COLORREF kButtonHover = RGB(220, 220, 180);
constexpr COLORREF kGlyph = RGB(80, 80, 80);
constexpr COLORREF kTabText = RGB(100, 100, 100);
constexpr COLORREF kTabHover = RGB(220, 240, 255);
constexpr COLORREF kTabLine = RGB(170, 170, 170);
constexpr COLORREF kDropSlot = RGB(160, 220, 255);
// A one-shot timer that each mouse move restarts, giving one more repaint 150 ms later so hover
// marks clear once the pointer has left.
constexpr int kHoverTimer = 1;
// Pixels a held tab must move sideways before it starts dragging.
constexpr int kDragThreshold = 5;
// Pixels the pointer must move before a press on the empty bar starts moving the frame.
constexpr int kMoveThreshold = 3;
// A dragged tab detaches once the pointer goes above the bar or this many pixels below its top.
constexpr int kDetachBand = 30;
constexpr UINT kMenuRename = 1001;
constexpr UINT kMenuClose = 1002;
constexpr UINT kMenuSaveLayout = 1003;

// The work area of the monitor nearest wnd, used when maximizing, restoring and keeping the frame
// on screen.
CRect WorkAreaOf(CWnd* wnd)
{
    MONITORINFO info;
    GetMonitorInfo(MonitorFromWindow(wnd->GetSafeHwnd(), MONITOR_DEFAULTTONEAREST), &info);
    return CRect(info.rcWork);
}

CPoint CursorIn(const CWnd* wnd)
{
    CPoint p;
    GetCursorPos(&p);
    wnd->ScreenToClient(&p);
    return p;
}
}  // namespace

CWndTabBar::CWndTabBar() = default;
CWndTabBar::~CWndTabBar() = default;

// One counter is shared by every bar in the process, so the keys it gives out do not repeat among
// bars; the first is "1".
int CWndTabBar::NextTabKey()
{
    static int counter = 0;
    return ++counter;
}

void CWndTabBar::AddTab(const char* caption)
{
    CString key;
    key.Format("%d", NextTabKey());
    AddTabWithKey(caption, key);
}

void CWndTabBar::AddTabWithKey(const char* caption, const char* key)
{
    m_tabs.push_back(Tab{caption, key});
    // The first tab added becomes current; invalidation waits for the window, so tabs may be added
    // before it is created.
    if (m_tabs.size() == 1)
        m_nCurrent = 0;
    if (m_hWnd)
        Invalidate(FALSE);
}

void CWndTabBar::RemoveTab(int index)
{
    if (index < 0 || index >= GetTabCount())
        return;
    m_tabs.erase(m_tabs.begin() + index);
    // Only a current index left past the end changes and is announced: with three tabs and current
    // 2, removing tab 2 makes tab 1 current and calls OnTabSelect(1). Removing the only tab leaves
    // -1 and announces nothing.
    if (m_nCurrent >= GetTabCount()) {
        m_nCurrent = GetTabCount() - 1;
        if (m_nCurrent >= 0 && m_pListener)
            m_pListener->OnTabSelect(m_nCurrent);
    }
    if (m_hWnd)
        Invalidate(FALSE);
}

// Changes only what is drawn; the listener is not told, so callers do that.
void CWndTabBar::SetCurrentTab(int index)
{
    if (index == m_nCurrent)
        return;
    m_nCurrent = index;
    if (m_hWnd)
        Invalidate(FALSE);
}

CString CWndTabBar::GetTabCaption(int index) const
{
    return m_tabs[static_cast<size_t>(index)].caption;
}

void CWndTabBar::SetTabCaption(int index, const char* caption)
{
    m_tabs[static_cast<size_t>(index)].caption = caption;
    if (m_hWnd)
        Invalidate(FALSE);
}

void CWndTabBar::ClearTabs()
{
    m_tabs.clear();
    m_nCurrent = -1;
    if (m_hWnd)
        Invalidate(FALSE);
}

CWnd* CWndTabBar::GetFrame() const
{
    CWnd* wnd = GetParent();
    // Climbs through child windows to the first one without WS_CHILD, or to the top one with no
    // parent; the result is null when the bar has no parent.
    while (wnd && (wnd->GetStyle() & WS_CHILD) && wnd->GetParent())
        wnd = wnd->GetParent();
    return wnd;
}

void CWndTabBar::BeginFrameMove()
{
    CWnd* frame = GetFrame();
    if (!frame)
        return;
    CPoint cursor;
    GetCursorPos(&cursor);
    CRect rc;
    frame->GetWindowRect(&rc);
    // Starts the move at once, without the threshold, keeping the pointer on the same spot of the
    // frame.
    m_ptGrab = CPoint(cursor.x - rc.left, cursor.y - rc.top);
    m_bMoving = true;
    m_bMoveStarted = true;
    SetCapture();
}

int CWndTabBar::TabsStart() const
{
    return m_bLayoutButton ? m_rcLayout.right : 0;
}

// Only tabs with a caption share the width, and 200 pixels stay clear: 800 wide with tabs starting
// at 30 and 4 named tabs gives (800-30-200)/4 = 142, capped at 100; with 10 named tabs it gives
// 57.
int CWndTabBar::TabWidth(int clientWidth) const
{
    int named = 0;
    for (const Tab& t : m_tabs)
        if (!t.caption.IsEmpty())
            ++named;
    if (named == 0)
        return 100;
    // A bar too narrow for its tabs still gives each a width.
    return std::clamp((clientWidth - TabsStart() - 200) / named, 1, 100);
}

// For an 800 by 30 client the window buttons are 20 by 20 at top 5: close at x 774-794, maximize
// 30 to its left at 744, minimize at 714. The layout button is a square of the bar's height at the
// left, the tabs follow it, and each tab's close box is the 20 pixels at its right edge.
void CWndTabBar::LayoutRects(const CRect& client)
{
    const int w = client.Width();
    const int h = client.Height();
    const int top = (h - 20) / 2;
    m_rcClose = CRect(w - 26, top, w - 6, top + 20);
    m_rcMax = m_rcClose;
    m_rcMax.OffsetRect(-30, 0);
    m_rcMin = m_rcMax;
    m_rcMin.OffsetRect(-30, 0);
    m_rcLayout = m_bLayoutButton ? CRect(0, 0, h, h) : CRect(0, 0, 0, 0);
    const int start = TabsStart();
    const int width = TabWidth(w);
    m_tabRects.clear();
    m_closeRects.clear();
    for (int i = 0; i < GetTabCount(); ++i) {
        CRect tab(start + i * width, 0, start + (i + 1) * width, h);
        m_tabRects.push_back(tab);
        const int boxTop = (h - 20) / 2;
        m_closeRects.emplace_back(tab.right - 20, boxTop, tab.right, boxTop + 20);
    }
    m_rcAdd.SetRectEmpty();
    if (m_bAddButton) {
        // The add button sits 4 pixels after the last tab and 2 pixels in from the top and bottom.
        const int left = start + GetTabCount() * width + 4;
        m_rcAdd = CRect(left, 2, left + h - 4, h - 2);
    }
}

// Maps x to a tab index at the current width, clamped to an existing tab: with tabs starting at 30
// and 100 wide, x 275 gives slot 2, and anything past the end gives the last tab.
int CWndTabBar::DropSlot(int x) const
{
    CRect client;
    GetClientRect(&client);
    const int width = std::max(1, TabWidth(client.Width()));
    const int slot = (x - TabsStart()) / width;
    return std::clamp(slot, 0, std::max(0, GetTabCount() - 1));
}

// Nothing is erased, because OnPaint covers the whole client through a memory DC.
BOOL CWndTabBar::OnEraseBkgnd(CDC*)
{
    return TRUE;
}

void CWndTabBar::OnPaint()
{
    CPaintDC paint(this);
    Quenvi::CMemDC dc(&paint);
    Draw(dc);
}

void CWndTabBar::Draw(CDC* dc)
{
    CRect client;
    GetClientRect(&client);
    LayoutRects(client);
    dc->FillSolidRect(&client, kBackground);
    const CPoint cursor = CursorIn(this);
    DrawWindowButtons(dc, cursor);
    if (m_bLayoutButton)
        DrawLayoutButton(dc, cursor);
    DrawTabs(dc, cursor, client.Height());
    if (m_bAddButton)
        DrawAddButton(dc, cursor);
    // While m_bDropTarget is set the whole bar is darkened and the slot just after the last tab is
    // tinted blue.
    if (m_bDropTarget) {
        FillRectAlpha(dc, client, RGB(0, 0, 0), RGB(0, 0, 0), 0, 100);
        const int width = TabWidth(client.Width());
        const int left = TabsStart() + GetTabCount() * width;
        FillRectAlpha(dc, CRect(left, 0, left + width, client.Height()), RGB(0, 0, 200), RGB(100, 100, 200), 1,
                      100);
    }
}

void CWndTabBar::DrawWindowButtons(CDC* dc, CPoint cursor)
{
    CWnd* frame = GetFrame();
    // The maximize glyph is one frame, or two overlapping frames while the frame is maximized.
    const bool zoomed = frame && frame->IsZoomed();
    const CRect* buttons[3] = {&m_rcMin, &m_rcMax, &m_rcClose};
    for (int i = 0; i < 3; ++i) {
        const CRect& r = *buttons[i];
        const bool hover = r.PtInRect(cursor) != FALSE;
        if (hover)
            dc->FillSolidRect(&r, kButtonHover);
        const COLORREF glyph = hover ? (i == 2 ? RGB(244, 0, 0) : RGB(215, 0, 0)) : kGlyph;
        const CPoint c = r.CenterPoint();
        if (i == 2) {
            DrawLineAA(dc, CPoint(c.x - 4, c.y - 4), CPoint(c.x + 4, c.y + 4), glyph, 2);
            DrawLineAA(dc, CPoint(c.x + 4, c.y - 4), CPoint(c.x - 4, c.y + 4), glyph, 2);
        } else if (i == 0) {
            dc->FillSolidRect(r.left + 5, r.top + 12, 10, 2, glyph);
        } else if (!zoomed) {
            CBrush brush(glyph);
            dc->FrameRect(CRect(r.left + 5, r.top + 5, r.right - 5, r.bottom - 5), &brush);
            dc->FillSolidRect(r.left + 5, r.top + 5, r.Width() - 10, 2, glyph);
        } else {
            CBrush brush(glyph);
            dc->FrameRect(CRect(r.left + 7, r.top + 4, r.right - 4, r.bottom - 7), &brush);
            // Filling the front frame's area hides the back frame's lines behind it, which gives
            // the overlap.
            dc->FillSolidRect(r.left + 4, r.top + 7, r.Width() - 11, r.Height() - 11, hover ? kButtonHover : kBackground);
            dc->FrameRect(CRect(r.left + 4, r.top + 7, r.right - 7, r.bottom - 4), &brush);
        }
    }
}

void CWndTabBar::DrawLayoutButton(CDC* dc, CPoint cursor)
{
    const bool hover = m_rcLayout.PtInRect(cursor) != FALSE;
    const COLORREF normal = hover ? RGB(20, 30, 40) : RGB(110, 110, 120);
    const COLORREF marked = hover ? RGB(130, 130, 0) : RGB(180, 180, 0);
    const int side = m_rcLayout.Width();
    // A 2 by 2 grid with the last cell marked: in a 30-pixel square each cell is 10 pixels, with a
    // 2-pixel gap, starting 4 pixels in.
    const int cell = std::max(2, (side - 10) / 2);
    const int x0 = m_rcLayout.left + (side - 2 * cell - 2) / 2;
    const int y0 = m_rcLayout.top + (m_rcLayout.Height() - 2 * cell - 2) / 2;
    for (int i = 0; i < 4; ++i) {
        const int x = x0 + (i % 2) * (cell + 2);
        const int y = y0 + (i / 2) * (cell + 2);
        const COLORREF color = i == 3 ? marked : normal;
        DrawRoundRectAA(dc, x, y, cell, cell, 2, color, 1, color, TRUE, 255);
    }
}

void CWndTabBar::DrawTabs(CDC* dc, CPoint cursor, int height)
{
    CFont* old = dc->SelectObject(GetAppFont(90, 400));
    dc->SetBkMode(TRANSPARENT);
    dc->SetTextColor(kTabText);
    // All tabs share one width, so the first rectangle gives it.
    const int width = m_tabRects.empty() ? 0 : m_tabRects[0].Width();
    const bool dragging = m_bDragActive && m_nDragTab >= 0 && m_nDragTab < GetTabCount();
    const int target = dragging ? DropSlot(cursor.x) : -1;
    for (int i = 0; i < GetTabCount(); ++i) {
        if (dragging && i == m_nDragTab)
            continue;
        CRect tab = m_tabRects[static_cast<size_t>(i)];
        // Tabs between the dragged tab and the slot under the pointer shift one width to close the
        // gap: dragging tab 1 to slot 3 moves tabs 2 and 3 left, and dragging tab 3 to slot 1
        // moves tabs 1 and 2 right.
        if (dragging) {
            if (m_nDragTab < i && i <= target)
                tab.OffsetRect(-width, 0);
            else if (target <= i && i < m_nDragTab)
                tab.OffsetRect(width, 0);
        }
        // Hover is off during a drag, so only the drop slot stands out.
        const bool hover = !dragging && tab.PtInRect(cursor);
        const COLORREF fill = i == m_nCurrent ? RGB(255, 255, 255) : hover ? kTabHover : kBackground;
        dc->FillSolidRect(&tab, fill);
        dc->FillSolidRect(tab.right - 1, tab.top, 1, tab.Height(), kTabLine);
        CRect text(tab.left + 6, tab.top, tab.right - 16, tab.bottom);
        dc->DrawText(m_tabs[static_cast<size_t>(i)].caption, &text, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        // The cross is drawn only on a hovered tab, inside the close box that OnLButtonDown tests.
        if (m_bCloseMarks && hover) {
            const CRect& box = m_closeRects[static_cast<size_t>(i)];
            const COLORREF mark = box.PtInRect(cursor) ? RGB(160, 0, 0) : kTabText;
            const int cy = tab.top + height / 2;
            DrawLineAA(dc, CPoint(tab.right - 14, cy - 4), CPoint(tab.right - 6, cy + 4), mark, 1);
            DrawLineAA(dc, CPoint(tab.right - 6, cy - 4), CPoint(tab.right - 14, cy + 4), mark, 1);
        }
    }
    if (dragging) {
        // The slot is painted over its tab's own place, and the dragged tab is drawn centered on
        // the pointer but never left of where the tabs start.
        CRect slot = m_tabRects[static_cast<size_t>(target)];
        dc->FillSolidRect(&slot, kDropSlot);
        const int left = std::max(TabsStart(), static_cast<int>(cursor.x) - width / 2);
        CRect moving(left, 0, left + width, height);
        dc->FillSolidRect(&moving, kTabHover);
        CRect text(moving.left + 6, 0, moving.right - 16, height);
        dc->DrawText(m_tabs[static_cast<size_t>(m_nDragTab)].caption, &text, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    }
    dc->SelectObject(old);
}

void CWndTabBar::DrawAddButton(CDC* dc, CPoint cursor)
{
    const bool hover = m_rcAdd.PtInRect(cursor) != FALSE;
    if (hover)
        DrawRoundRectAA(dc, m_rcAdd.left, m_rcAdd.top, m_rcAdd.Width(), m_rcAdd.Height(), 3, RGB(255, 255, 255), 1,
                        RGB(255, 255, 255), TRUE, 255);
    const COLORREF plus = hover ? RGB(130, 150, 210) : RGB(160, 170, 180);
    const CPoint c = m_rcAdd.CenterPoint();
    dc->FillSolidRect(c.x - 8, c.y - 2, 16, 4, plus);
    dc->FillSolidRect(c.x - 2, c.y - 8, 4, 16, plus);
}

int CWndTabBar::HitTab(CPoint point) const
{
    // Bounded by both vectors, since tabs can be added or removed after the last layout.
    for (size_t i = 0; i < m_tabRects.size() && i < m_tabs.size(); ++i)
        if (m_tabRects[i].PtInRect(point))
            return static_cast<int>(i);
    return -1;
}

int CWndTabBar::HitWindowButton(CPoint point) const
{
    // Returns 1 for close, 2 for maximize, 3 for minimize and 0 for none; callers treat any
    // nonzero code as true.
    if (m_rcClose.PtInRect(point))
        return 1;
    if (m_rcMax.PtInRect(point))
        return 2;
    if (m_rcMin.PtInRect(point))
        return 3;
    return 0;
}

void CWndTabBar::RunWindowButton(int button)
{
    CWnd* frame = GetFrame();
    if (!frame)
        return;
    if (button == 1)
        frame->SendMessage(WM_CLOSE);
    else if (button == 2)
        ToggleFrame(200, 100);
    else if (button == 3)
        frame->ShowWindow(SW_MINIMIZE);
}

void CWndTabBar::ToggleFrame(int insetX, int insetY)
{
    CWnd* frame = GetFrame();
    if (!frame)
        return;
    // Restoring sets the frame to the work area shrunk by the insets on each side, so a 1920 by
    // 1040 work area with insets 200 and 100 gives 1520 by 840. Maximizing also moves the frame
    // onto the work area.
    CRect work = WorkAreaOf(frame);
    if (frame->IsZoomed()) {
        frame->ShowWindow(SW_RESTORE);
        work.DeflateRect(insetX, insetY);
    } else {
        frame->ShowWindow(SW_MAXIMIZE);
    }
    frame->MoveWindow(&work);
}

void CWndTabBar::OnSize(UINT type, int cx, int cy)
{
    CWnd::OnSize(type, cx, cy);
    // Lays out now, so clicks before the next paint hit the new rectangles.
    LayoutRects(CRect(0, 0, cx, cy));
}

void CWndTabBar::OnLButtonDown(UINT flags, CPoint point)
{
    CRect client;
    GetClientRect(&client);
    LayoutRects(client);
    // A window button acts when it is released over it, as a caption's
    // buttons do: the bar holds the mouse from the press on, so that neither
    // the press nor the release reaches what the window's new size puts
    // under the pointer.
    if (const int button = HitWindowButton(point)) {
        if (GetFrame()) {
            m_nPressedButton = button;
            SetCapture();
        }
        return;
    }
    // After the window buttons come, in order, add, a tab's close box, the layout button and the
    // tab itself; last, the empty bar starts a frame move.
    if (m_bAddButton && m_rcAdd.PtInRect(point)) {
        if (m_pListener)
            m_pListener->OnTabAdd();
        return;
    }
    const int tab = HitTab(point);
    if (tab >= 0 && m_closeRects[static_cast<size_t>(tab)].PtInRect(point)) {
        if (m_pListener)
            m_pListener->OnTabClose(tab);
        return;
    }
    if (m_bLayoutButton && m_rcLayout.PtInRect(point)) {
        RunLayoutPicker();
        return;
    }
    if (tab >= 0) {
        SetCurrentTab(tab);
        if (m_pListener)
            m_pListener->OnTabSelect(tab);
        // Tab dragging is set up only in workspace mode with two or more tabs; OnMouseMove makes
        // it active once the threshold is passed.
        if (m_bWorkspaceMode && GetTabCount() >= 2) {
            m_nDragTab = tab;
            m_ptPress = point;
            m_bDragActive = false;
            SetCapture();
        }
        Invalidate(FALSE);
        return;
    }
    CWnd* frame = GetFrame();
    if (!frame)
        return;
    CPoint cursor;
    GetCursorPos(&cursor);
    CRect rc;
    frame->GetWindowRect(&rc);
    // The grab keeps the pointer over the same column of the frame, while y is fixed at 10, so the
    // frame follows with its top 10 pixels above the pointer.
    m_ptGrab = CPoint(cursor.x - rc.left, 10);
    m_ptPress = cursor;
    m_bMoving = true;
    // The move waits for the pointer to pass kMoveThreshold, so a plain click leaves the frame
    // where it is.
    m_bMoveStarted = false;
    SetCapture();
    CWnd::OnLButtonDown(flags, point);
}

// Opens the picker just below the bar's left edge, passes m_layouts in place of its own list when
// set, and on OK reports the chosen rows and columns.
void CWndTabBar::RunLayoutPicker()
{
    CRect rc;
    GetWindowRect(&rc);
    CDlgSelLayout picker(this);
    picker.m_nX = rc.left;
    picker.m_nY = rc.bottom;
    if (!m_layouts.empty())
        picker.m_templates = m_layouts;
    if (picker.DoModal() == IDOK && m_pListener)
        m_pListener->OnSplitLayout(picker.m_nRows, picker.m_nCols);
}

void CWndTabBar::StartMaximisedDrag(CPoint cursor)
{
    CWnd* frame = GetFrame();
    // Dragging out of the maximized state restores the frame at the virtual desktop size less 200
    // by 100, at x 100 and y 0. The grab moves to the middle of its width, with its height kept
    // inside the new frame.
    frame->ShowWindow(SW_RESTORE);
    const int desktopWidth = GetSystemMetrics(SM_CXVIRTUALSCREEN);
    const int desktopHeight = GetSystemMetrics(SM_CYVIRTUALSCREEN);
    const int width = desktopWidth - 200;
    const int height = desktopHeight - 100;
    frame->MoveWindow(100, 0, width, height);
    m_ptGrab = CPoint(width / 2, std::clamp(static_cast<int>(m_ptGrab.y), 0, height));
    (void)cursor;
}

void CWndTabBar::MoveFrameTo(CPoint cursor)
{
    CWnd* frame = GetFrame();
    CRect rc;
    frame->GetWindowRect(&rc);
    // The frame's top-left becomes the pointer minus m_ptGrab; its size stays the same.
    frame->MoveWindow(cursor.x - m_ptGrab.x, cursor.y - m_ptGrab.y, rc.Width(), rc.Height());
}

void CWndTabBar::OnMouseMove(UINT flags, CPoint point)
{
    if (m_nDragTab >= 0 && GetCapture() == this) {
        // A tab drag becomes active only after more than 5 pixels sideways; vertical movement
        // alone does not start it.
        if (!m_bDragActive && std::abs(point.x - m_ptPress.x) > kDragThreshold)
            m_bDragActive = true;
        // The drag state and capture are cleared before the listener is called, so the bar is idle
        // whatever the listener does.
        if (m_bDragActive && (point.y < 0 || point.y >= kDetachBand) && m_pListener) {
            const int index = m_nDragTab;
            m_nDragTab = -1;
            m_bDragActive = false;
            ReleaseCapture();
            m_pListener->OnTabDetach(index);
            return;
        }
    } else if (m_bMoving && GetCapture() == this) {
        CWnd* frame = GetFrame();
        CPoint cursor;
        GetCursorPos(&cursor);
        if (frame && !m_bMoveStarted) {
            const int dx = std::abs(cursor.x - m_ptPress.x);
            const int dy = cursor.y - m_ptPress.y;
            const bool zoomed = frame->IsZoomed() != FALSE;
            // A maximized frame starts moving only when pulled down more than 3 pixels, and
            // pulling up does nothing; a normal frame starts after more than 3 pixels in any
            // direction.
            if (zoomed ? dy > kMoveThreshold : (dx > kMoveThreshold || std::abs(dy) > kMoveThreshold)) {
                m_bMoveStarted = true;
                if (zoomed)
                    StartMaximisedDrag(cursor);
            }
        }
        if (frame && m_bMoveStarted) {
            MoveFrameTo(cursor);
            OnFrameMove(false);
        }
    }
    // Repaints for hover on every move and restarts the 150 ms timer for one later repaint.
    Invalidate(FALSE);
    SetTimer(kHoverTimer, 150);
    CWnd::OnMouseMove(flags, point);
}

void CWndTabBar::OnLButtonUp(UINT flags, CPoint point)
{
    if (const int button = m_nPressedButton) {
        m_nPressedButton = 0;
        if (GetCapture() == this)
            ReleaseCapture();
        // A held window button acts only if released over the same button, so sliding off cancels
        // it.
        if (HitWindowButton(point) == button)
            RunWindowButton(button);
        return;
    }
    // Ending a frame move lets OnFrameMove pull the frame back into the work area.
    if (m_bMoving)
        OnFrameMove(true);
    if (GetCapture() == this)
        ReleaseCapture();
    if (m_nDragTab >= 0 && m_bDragActive && m_pListener) {
        const int from = m_nDragTab;
        const int to = DropSlot(point.x);
        // Reorders by removing and reinserting: tabs A B C D with from 0 and to 2 become B C A D,
        // and the moved tab becomes current.
        if (to != from) {
            const Tab moved = m_tabs[static_cast<size_t>(from)];
            m_tabs.erase(m_tabs.begin() + from);
            m_tabs.insert(m_tabs.begin() + to, moved);
            m_nCurrent = to;
            m_pListener->OnTabMove(from, to);
        }
    }
    m_nDragTab = -1;
    m_bDragActive = false;
    m_bMoving = false;
    m_bMoveStarted = false;
    Invalidate(FALSE);
    CWnd::OnLButtonUp(flags, point);
}

void CWndTabBar::OnLButtonDblClk(UINT, CPoint point)
{
    // Double clicks from 10 pixels left of the minimize button rightwards are ignored, so they
    // never toggle the frame.
    if (point.x >= m_rcMin.left - 10)
        return;
    // On a tab a double click renames it; on the empty bar it toggles maximize with insets of 100
    // and 50.
    const int tab = HitTab(point);
    if (tab >= 0)
        RenameTab(tab);
    else
        ToggleFrame(100, 50);
}

void CWndTabBar::RenameTab(int index)
{
    CDlgInput input(this);
    input.m_strTitle = "输入名称";
    input.m_strValue = GetTabCaption(index);
    if (input.DoModal() != IDOK)
        return;
    CString name = input.m_strValue;
    name.Trim();
    if (name.IsEmpty()) {
        MessageBox(m_hWnd, "名称不能为空", nullptr, MB_OK);
        return;
    }
    // The modal dialog lets other code run, so the index is checked again before writing.
    if (index < GetTabCount())
        SetTabCaption(index, name);
}

void CWndTabBar::OnRButtonDown(UINT, CPoint point)
{
    const int tab = HitTab(point);
    if (tab < 0)
        return;
    SetCurrentTab(tab);
    if (m_pListener)
        m_pListener->OnTabSelect(tab);
    // The menu is offered only in workspace mode; otherwise a right click only selects.
    if (!m_bWorkspaceMode)
        return;
    CMenu menu;
    menu.CreatePopupMenu();
    menu.AppendMenu(MF_STRING, kMenuRename, "重命名");
    menu.AppendMenu(MF_STRING, kMenuSaveLayout, "保存布局");
    menu.AppendMenu(MF_SEPARATOR);
    menu.AppendMenu(MF_STRING, kMenuClose, "关闭");
    CPoint screen = point;
    ClientToScreen(&screen);
    // TPM_RETURNCMD makes the call return the chosen id, or 0 when the menu is dismissed, instead
    // of posting it.
    const UINT command = static_cast<UINT>(menu.TrackPopupMenu(TPM_RETURNCMD | TPM_LEFTALIGN, screen.x, screen.y, this));
    // The tab may have been removed while the menu was open.
    if (tab >= GetTabCount())
        return;
    if (command == kMenuRename)
        RenameTab(tab);
    else if (command == kMenuSaveLayout && m_pListener)
        m_pListener->OnSaveLayout(GetTabCaption(tab));
    else if (command == kMenuClose && m_pListener)
        m_pListener->OnTabClose(tab);
}

void CWndTabBar::OnTimer(UINT_PTR id)
{
    if (id != kHoverTimer)
        return;
    // Killed at once, so each restart gives a single delayed repaint.
    KillTimer(kHoverTimer);
    Invalidate(FALSE);
}

void CWndTabBar::OnKillFocus(CWnd* newWnd)
{
    CWnd::OnKillFocus(newWnd);
    // Losing focus abandons a frame move or a held window button; the capture is released only
    // when one of them holds it.
    if ((m_bMoving || m_nPressedButton) && GetCapture() == this)
        ReleaseCapture();
    m_nPressedButton = 0;
    m_bMoving = false;
    m_bMoveStarted = false;
}

void CWndTabBar::OnFrameMove(bool released)
{
    // Only the release is corrected; moves on the way are left where the hand puts them.
    if (!released)
        return;
    CPoint cursor;
    GetCursorPos(&cursor);
    KeepFrameInWorkArea(cursor, 0);
}

void CWndTabBar::KeepFrameInWorkArea(CPoint cursor, int lowestCut)
{
    // The frame went with the hand, wherever it went; let go, it lies
    // inside the work area, its strip and its workspaces' marks on the
    // screen.
    CWnd* frame = GetFrame();
    // There is nothing to correct when the frame never moved or is maximized.
    if (!m_bMoveStarted || !frame || frame->IsZoomed())
        return;
    // Where the hand took it, as the last move asked: the window system may
    // not have told the program of the moves still on their way.
    CRect rc;
    frame->GetWindowRect(&rc);
    const CRect asked(CPoint(cursor.x - m_ptGrab.x, cursor.y - m_ptGrab.y), rc.Size());
    const CRect inside =
        lowestCut > 0 ? InsideWorkAreaKeepingTop(asked, cursor, lowestCut) : InsideWorkArea(asked, cursor);
    // No move is made when the asked rectangle already fits and matches where the frame is.
    if (inside == asked && inside == rc)
        return;
    frame->MoveWindow(&inside);
    // What goes with the frame (the tabs on its workspaces' edges) follows
    // it now, as after every move of the frame.
    frame->SendMessage(WM_MOVE, 0, MAKELPARAM(inside.left, inside.top));
}
