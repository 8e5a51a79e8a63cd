/*
 * Lets a floating frame hand all its tabs to another tab bar by dragging. Every bar registers
 * itself in a shared set, and one shared pointer marks the bar currently highlighted as the drop
 * target. While the frame moves, OnFrameMove picks the topmost visible bar whose drop zone holds
 * the cursor, skipping bars that were under the cursor when the carry began. On release the tabs
 * move through both bars' listeners; with no target, the frame is kept in the work area.
 */
#include "widgets/MultiSelWndTabBar.h"

#include "platform/ui/Input.h"
#include "platform/ui/Stacking.h"
#include "platform/ui/UiApp.h"
#include "widgets/WndSpliterTemplate.h"

namespace {
// A frame let go low is cut at the work area's bottom, its strip staying
// where the hand left it, down to this height; lower still, it moves up.
constexpr int kLowestCutFrame = 300;

bool ShownWithAncestors(const CWnd* wnd)
{
    // Walks up through child windows and stops at the first top-level window, whose visibility
    // still counts.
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
    // The flag is set even before the window exists; only a live window is repainted.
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
    // The shared target is cleared so it never names a destroyed bar.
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

bool CMultiSelWndTabBar::DropZoneHolds(const CMultiSelWndTabBar* bar, CPoint screenPoint)
{
    CRect rc;
    bar->GetWindowRect(&rc);
    // The zone reaches 80 pixels below the bar: with the bar's bottom at y 100, points down to y
    // 179 count.
    rc.bottom += 80;
    return rc.PtInRect(screenPoint) != FALSE;
}

CMultiSelWndTabBar* CMultiSelWndTabBar::FindDropTarget(CPoint screenPoint) const
{
    std::vector<CMultiSelWndTabBar*> candidates;
    for (CMultiSelWndTabBar* bar : AllBars()) {
        // Bars that were under the cursor when the carry started stay out until the cursor has
        // left their zone.
        if (bar == this || !bar->GetSafeHwnd() || !ShownWithAncestors(bar) || m_coveredAtStart.count(bar))
            continue;
        if (DropZoneHolds(bar, screenPoint))
            candidates.push_back(bar);
    }
    if (candidates.empty())
        return nullptr;
    const std::vector<HWND> stacked = OwnWindowsStacked();
    // Without a stacking order, the first candidate in the set's pointer order is taken.
    if (stacked.empty())
        return candidates.front();
    // From the top down, the first of the program's windows at the point
    // (the moving frame left out) is what the user sees there.
    const CWnd* moving = GetFrame();
    for (auto it = stacked.rbegin(); it != stacked.rend(); ++it) {
        CWnd* window = CWnd::FromHandle(*it);
        if (!window || window == moving)
            continue;
        CRect rc;
        window->GetWindowRect(&rc);
        bool holds = rc.PtInRect(screenPoint) != FALSE;
        for (CMultiSelWndTabBar* bar : candidates)
            if (bar->GetFrame() == window) {
                // A candidate's frame matches when the point is in the frame or in the bar's zone,
                // which can reach below the frame.
                if (holds || DropZoneHolds(bar, screenPoint))
                    return bar;
            }
        // A window of the program that holds the point but has no candidate hides the windows
        // below it, so there is no target.
        if (holds)
            return nullptr;
    }
    return nullptr;
}

bool CMultiSelWndTabBar::HandsOverItsTabs() const
{
    const CWnd* frame = GetFrame();
    // Only a top-level frame other than the main window hands its tabs over.
    return frame && frame != AfxGetMainWnd() && !(frame->GetStyle() & WS_CHILD);
}

void CMultiSelWndTabBar::OnFrameMove(bool released)
{
    CPoint cursor;
    GetCursorPos(&cursor);
    // Before a move starts, the carry state is reset. On the first move event, the bars whose
    // zones already hold the cursor are recorded.
    if (!m_bMoveStarted) {
        m_bCarrying = false;
        m_coveredAtStart.clear();
    } else if (!m_bCarrying) {
        m_bCarrying = true;
        for (CMultiSelWndTabBar* bar : AllBars())
            if (bar != this && bar->GetSafeHwnd() && DropZoneHolds(bar, cursor))
                m_coveredAtStart.insert(bar);
    }
    // A recorded bar is dropped once the cursor is out of its zone, so coming back to it later
    // makes it a target.
    for (auto it = m_coveredAtStart.begin(); it != m_coveredAtStart.end();)
        it = DropZoneHolds(*it, cursor) ? std::next(it) : m_coveredAtStart.erase(it);
    // A press let go without a carry moves nothing anywhere.
    CMultiSelWndTabBar* target = m_bMoveStarted && HandsOverItsTabs() ? FindDropTarget(cursor) : nullptr;
    // The highlight moves from the old target to the new one only when the target changes.
    if (target != DropTarget()) {
        SetDropMode(DropTarget(), false);
        DropTarget() = target;
        SetDropMode(target, true);
    }
    if (!released)
        return;
    m_bCarrying = false;
    m_coveredAtStart.clear();
    if (!target) {
        // Only a floating frame is cut: the main window keeps its size.
        KeepFrameInWorkArea(cursor, HandsOverItsTabs() ? kLowestCutFrame : 0);
        return;
    }
    MoveTabsTo(target);
    SetDropMode(target, false);
    DropTarget() = nullptr;
}

void CMultiSelWndTabBar::MoveTabsTo(CMultiSelWndTabBar* target)
{
    // Both listeners are needed; without them nothing moves.
    if (!m_pListener || !target || !target->m_pListener)
        return;
    while (!m_tabs.empty()) {
        // The caption is copied before the tab entry is erased.
        const CString caption = m_tabs.front().caption;
        m_tabs.erase(m_tabs.begin());
        // The current index is reset before the listener removes the window: 0 while tabs remain,
        // -1 after the last.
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
    // The chooser opens at the bar's bottom-left corner, in screen coordinates.
    chooser.m_nX = rc.left;
    chooser.m_nY = rc.bottom;
    if (chooser.DoModal() != IDOK || !m_pListener)
        return;
    // Result 1 asks for a rows x cols split and 3 for a layout by name; any other result does
    // nothing.
    if (chooser.m_nResult == 1)
        m_pListener->OnSplitLayout(chooser.m_nRows, chooser.m_nCols);
    else if (chooser.m_nResult == 3)
        m_pListener->OnLoadLayout(chooser.m_strName);
}
