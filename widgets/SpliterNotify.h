// What the split-window layout asks of its owner (the workspace container),
// and what it asks of the pane windows it stores.
#pragma once

#include "platform/base/CArchive.h"

#include <vector>

class CWnd;

class ISpliterNotify {
public:
    // A new pane window, a child of the layout's host (null: none).
    virtual CWnd* CreatePane() = 0;
    // A pane the grid dropped; the layout destroys it afterwards.
    virtual void OnPaneRemoved(CWnd* pane) = 0;
    // The panes of a new grid in reading order; the owner may reorder them.
    virtual void OnPanesArranged(std::vector<CWnd*>& panes) = 0;

protected:
    ~ISpliterNotify() = default;
};

// A pane window that writes and reads its own record in a layout archive.
class ISplitPane {
public:
    virtual void Serialize(CArchive& ar) = 0;

protected:
    ~ISplitPane() = default;
};
