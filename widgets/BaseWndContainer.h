// A node of the split-window layout tree; as a concrete object the leaf that
// holds (and owns) one pane window.
#pragma once

#include "platform/base/CArchive.h"
#include "platform/ui/Dc.h"
#include "platform/ui/Wnd.h"
#include "widgets/LayoutTreeArchive.h"

#include <vector>

class CSpliterLayout;
class CSplitWndContainer;

class CBaseWndContainer {
public:
    explicit CBaseWndContainer(CSpliterLayout* layout);
    CBaseWndContainer(const CBaseWndContainer&) = delete;
    CBaseWndContainer& operator=(const CBaseWndContainer&) = delete;

    // Appends the panes in reading order; with detach the leaves let go of
    // them, so that deleting the tree no longer destroys them.
    virtual void CollectPanes(std::vector<CWnd*>& panes, bool detach);
    // Writes the node's record (a tree is read by ReadLayoutTree).
    virtual void Store(CArchive& ar);
    virtual void OnButtonDown(int x, int y, CWnd* host);
    virtual void OnButtonUp(int x, int y, CWnd* host);
    virtual void OnMouseMove(int x, int y, CWnd* host);
    virtual void ActivateAt(int x, int y, CSpliterLayout* layout);
    virtual void Paint(CDC* dc);
    virtual ~CBaseWndContainer();
    virtual void SetRect(RECT rect);
    virtual CBaseWndContainer* FindContainer(CWnd* pane);
    virtual void ReplaceChild(CBaseWndContainer* oldChild, CBaseWndContainer* replacement);

    // Destroys the pane the leaf holds, if any, and takes the new one.
    void SetPane(CWnd* pane);

    CSpliterLayout* m_pLayout = nullptr;
    bool m_bActive = false;
    CSplitWndContainer* m_pParent = nullptr;
    CRect m_rect;
    int m_nKind = kLeafNode;
    CWnd* m_pPane = nullptr;
};

// Destroys a pane window and deletes its object.
void DestroyPane(CWnd* pane);

// The node that stands for this subtree in a stored record: a leaf without a
// pane record has nothing to restore and is left out (null), and a split
// node with one child left out is stored as that child.
CBaseWndContainer* StoredNode(CBaseWndContainer* node);
