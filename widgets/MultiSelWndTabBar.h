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
    // holds the screen point.
    CMultiSelWndTabBar* FindDropTarget(CPoint screenPoint) const;
    // Hands every tab with its window over to the target bar's owner.
    void MoveTabsTo(CMultiSelWndTabBar* target);

protected:
    void OnFrameMove(bool released) override;
    void RunLayoutPicker() override;

private:
    // A frame the bar moved, let go where no bar takes it, goes inside the
    // work area of the screen under the cursor.
    void KeepFrameInWorkArea(CPoint cursor);
};
