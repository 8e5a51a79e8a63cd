// A split node of the layout tree: two children stacked (mode 0) or side by
// side (mode 1) with a 4-pixel splitter bar between them that can be dragged.
#pragma once

#include "widgets/BaseWndContainer.h"

constexpr int kSplitterWidth = 4;

class CSplitWndContainer : public CBaseWndContainer {
public:
    explicit CSplitWndContainer(CSpliterLayout* layout);
    ~CSplitWndContainer() override;

    void CollectPanes(std::vector<CWnd*>& panes, bool detach) override;
    void Store(CArchive& ar) override;
    void OnButtonDown(int x, int y, CWnd* host) override;
    void OnButtonUp(int x, int y, CWnd* host) override;
    void OnMouseMove(int x, int y, CWnd* host) override;
    void ActivateAt(int x, int y, CSpliterLayout* layout) override;
    void Paint(CDC* dc) override;
    void SetRect(RECT rect) override;
    CBaseWndContainer* FindContainer(CWnd* pane) override;
    void ReplaceChild(CBaseWndContainer* oldChild, CBaseWndContainer* replacement) override;

    // The sibling takes this node's place; the child (with its pane) and
    // this node are deleted.
    void RemoveChild(CBaseWndContainer* child);
    void SetChildren(CBaseWndContainer* first, CBaseWndContainer* second);

    int m_nMode = 0;
    double m_dRatio = 0.5;
    CRect m_rcSplitter;
    bool m_bDragging = false;
    CBaseWndContainer* m_pFirst = nullptr;
    CBaseWndContainer* m_pSecond = nullptr;
};
