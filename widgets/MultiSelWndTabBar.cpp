#include "widgets/MultiSelWndTabBar.h"

#include "platform/ui/Input.h"
#include "widgets/WndSpliterTemplate.h"
#include "widgets/WorkAreaFit.h"

namespace {
bool ShownWithAncestors(const CWnd* wnd)
{
    for (const CWnd* w = wnd; w; w = w->GetParent()) {
        if (!w->IsWindowVisible())
            return false;
        if (!(w->GetStyle() & WS_CHILD))
            break;
    }
    return true;
}

void SetDropMode(CMultiSelWndTabBar* bar, bool on)
{
    if (!bar)
        return;
    bar->m_bDropTarget = on;
    if (bar->GetSafeHwnd())
        bar->Invalidate(FALSE);
}
}  // namespace

CMultiSelWndTabBar::CMultiSelWndTabBar()
{
    m_bWorkspaceMode = true;
    m_bAddButton = true;
    AllBars().insert(this);
}

CMultiSelWndTabBar::~CMultiSelWndTabBar()
{
    AllBars().erase(this);
    if (DropTarget() == this)
        DropTarget() = nullptr;
}

std::set<CMultiSelWndTabBar*>& CMultiSelWndTabBar::AllBars()
{
    static std::set<CMultiSelWndTabBar*> bars;
    return bars;
}

CMultiSelWndTabBar*& CMultiSelWndTabBar::DropTarget()
{
    static CMultiSelWndTabBar* target = nullptr;
    return target;
}

void CMultiSelWndTabBar::ClearTabs()
{
    CWndTabBar::ClearTabs();
}

CMultiSelWndTabBar* CMultiSelWndTabBar::FindDropTarget(CPoint screenPoint) const
{
    for (CMultiSelWndTabBar* bar : AllBars()) {
        if (bar == this || !bar->GetSafeHwnd() || !ShownWithAncestors(bar))
            continue;
        CRect rc;
        bar->GetWindowRect(&rc);
        rc.bottom += 80;
        if (rc.PtInRect(screenPoint))
            return bar;
    }
    return nullptr;
}

void CMultiSelWndTabBar::OnFrameMove(bool released)
{
    CPoint cursor;
    GetCursorPos(&cursor);
    CMultiSelWndTabBar* target = FindDropTarget(cursor);
    if (target != DropTarget()) {
        SetDropMode(DropTarget(), false);
        DropTarget() = target;
        SetDropMode(target, true);
    }
    if (!released)
        return;
    if (!target) {
        KeepFrameInWorkArea(cursor);
        return;
    }
    MoveTabsTo(target);
    SetDropMode(target, false);
    DropTarget() = nullptr;
}

void CMultiSelWndTabBar::KeepFrameInWorkArea(CPoint cursor)
{
    // The frame went with the hand, wherever it went; let go, it lies
    // inside the work area, its strip and its workspaces' marks on the
    // screen.
    CWnd* frame = GetFrame();
    if (!m_bMoveStarted || !frame || frame->IsZoomed())
        return;
    // Where the hand took it, as the last move asked: the window system may
    // not have told the program of the moves still on their way.
    CRect rc;
    frame->GetWindowRect(&rc);
    const CRect asked(CPoint(cursor.x - m_ptGrab.x, cursor.y - m_ptGrab.y), rc.Size());
    const CRect inside = InsideWorkArea(asked, cursor);
    if (inside == asked && inside == rc)
        return;
    frame->MoveWindow(&inside);
    // What goes with the frame (the tabs on its workspaces' edges) follows
    // it now, as after every move of the frame.
    frame->SendMessage(WM_MOVE, 0, MAKELPARAM(inside.left, inside.top));
}

void CMultiSelWndTabBar::MoveTabsTo(CMultiSelWndTabBar* target)
{
    if (!m_pListener || !target || !target->m_pListener)
        return;
    while (!m_tabs.empty()) {
        const CString caption = m_tabs.front().caption;
        m_tabs.erase(m_tabs.begin());
        m_nCurrent = m_tabs.empty() ? -1 : 0;
        CWnd* window = m_pListener->RemoveTab(0);
        target->m_pListener->OnTabAttach(caption, window);
    }
    if (GetSafeHwnd())
        Invalidate(FALSE);
}

void CMultiSelWndTabBar::RunLayoutPicker()
{
    CRect rc;
    GetWindowRect(&rc);
    CWndSpliterTemplate chooser(this);
    chooser.m_nX = rc.left;
    chooser.m_nY = rc.bottom;
    if (chooser.DoModal() != IDOK || !m_pListener)
        return;
    if (chooser.m_nResult == 1)
        m_pListener->OnSplitLayout(chooser.m_nRows, chooser.m_nCols);
    else if (chooser.m_nResult == 3)
        m_pListener->OnLoadLayout(chooser.m_strName);
}
