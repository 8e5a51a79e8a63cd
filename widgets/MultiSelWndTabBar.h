// The workspace tab strip of the quote pages and floating frames: tabs can be
// renamed, saved as layouts, dragged to reorder or out of the bar, added, and
// a floating frame's bar dropped onto another workspace bar hands its
// workspaces over to it.
#pragma once

#include "widgets/WndTabBar.h"

#include <set>

class CMultiSelWndTabBar : public CWndTabBar {
public:
    CMultiSelWndTabBar();
    ~CMultiSelWndTabBar() override;

    void ClearTabs() override;

    // Every workspace tab bar of the process, and the one shown as drop target.
    static std::set<CMultiSelWndTabBar*>& AllBars();
    static CMultiSelWndTabBar*& DropTarget();
    // The other bar, shown on screen, whose rectangle (80 pixels deeper)
    // holds the screen point and which the user sees there: where the
    // window system stacks the windows, the bar's window is the topmost
    // of the program's windows at the point, the moving frame left out.
    CMultiSelWndTabBar* FindDropTarget(CPoint screenPoint) const;
    // Hands every tab with its window over to the target bar's owner.
    void MoveTabsTo(CMultiSelWndTabBar* target);

protected:
    void OnFrameMove(bool released) override;
    void RunLayoutPicker() override;

private:
    // Only a floating frame's bar hands its tabs over: the main window is
    // not a frame that merges, its page never ends empty.
    bool HandsOverItsTabs() const;
    static bool DropZoneHolds(const CMultiSelWndTabBar* bar, CPoint screenPoint);
    // The bars the pointer lay over, hidden under the moving frame, when
    // the carry began: none takes the frame until the pointer has left it.
    std::set<CMultiSelWndTabBar*> m_coveredAtStart;
    bool m_bCarrying = false;
};
