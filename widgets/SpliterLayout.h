// The pane-layout tree of a workspace: lays the panes out, drags splitters,
// splits and closes panes, maximises the active one, rebuilds the tree as a
// grid and stores it in the workspace's archive. Pane windows come from the
// owner (ISpliterNotify); the leaves own them once placed.
#pragma once

#include "widgets/SpliterNotify.h"
#include "widgets/SplitWndContainer.h"

class CSpliterLayout {
public:
    CSpliterLayout() = default;
    CSpliterLayout(const CSpliterLayout&) = delete;
    CSpliterLayout& operator=(const CSpliterLayout&) = delete;
    ~CSpliterLayout();

    void Clear();
    void ResetSingle();
    void SetGrid(int rows, int cols);
    void Serialize(CArchive& ar);
    // Mode 0 a new pane below, 1 to the right, 2 closes the pane.
    void SplitPane(int mode, CWnd* pane);
    void ClosePane(CWnd* pane);
    void SetActivePane(CWnd* pane);
    void ToggleMaximize();
    void ActivatePaneAtCursor();
    CBaseWndContainer* CreateNode(int kind);

    // The active leaf's pane, or null.
    CWnd* GetActivePane() const;
    int GetPaneCount() const;
    void InvalidateHost();
    ISpliterNotify* m_pOwner = nullptr;
    CWnd* m_pHost = nullptr;
    bool m_bMaximized = false;
    CRect m_rcLayout;
    CBaseWndContainer* m_pRoot = nullptr;
    CBaseWndContainer* m_pActive = nullptr;

private:
    CBaseWndContainer* MakeLeaf(CWnd* pane);
    CBaseWndContainer* BuildGrid(const std::vector<CWnd*>& panes, int rows, int cols);
    CBaseWndContainer* Chain(const std::vector<CBaseWndContainer*>& nodes, int mode);
    CPoint CursorInHost() const;
    CBaseWndContainer* BuildLoaded(const LayoutNodeRecord& record, std::vector<CWnd*>& panes);
};
