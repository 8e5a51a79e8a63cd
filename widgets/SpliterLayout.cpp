/*
 * Drives the layout tree of container nodes and keeps its root and active leaf. SetGrid and
 * Serialize replace the tree wholesale, while SplitPane and ClosePane edit it in place. After each
 * change, rectangles are reset through SetRect from m_rcLayout or the affected node, and the host
 * is repainted. New pane windows come from the owner's CreatePane and pass to the leaves. Panes
 * left over after a regrid or a load go through DestroyPane.
 */
#include "widgets/SpliterLayout.h"

#include "platform/ui/Input.h"

CSpliterLayout::~CSpliterLayout()
{
    Clear();
}

void CSpliterLayout::Clear()
{
    // Deleting the root frees the whole tree. m_pActive points into that tree, so it is reset as
    // well.
    delete m_pRoot;
    m_pRoot = nullptr;
    m_pActive = nullptr;
}

CBaseWndContainer* CSpliterLayout::CreateNode(int kind)
{
    // Any other kind yields null.
    if (kind == kLeafNode)
        return new CBaseWndContainer(this);
    if (kind == kSplitNode)
        return new CSplitWndContainer(this);
    return nullptr;
}

CBaseWndContainer* CSpliterLayout::MakeLeaf(CWnd* pane)
{
    CBaseWndContainer* leaf = CreateNode(kLeafNode);
    leaf->SetPane(pane);
    return leaf;
}

void CSpliterLayout::ResetSingle()
{
    // With no owner, the single leaf holds a null pane.
    m_pRoot = MakeLeaf(m_pOwner ? m_pOwner->CreatePane() : nullptr);
    m_pActive = m_pRoot;
    m_pRoot->m_bActive = true;
    m_pRoot->SetRect(m_rcLayout);
}

CWnd* CSpliterLayout::GetActivePane() const
{
    return m_pActive ? m_pActive->m_pPane : nullptr;
}

int CSpliterLayout::GetPaneCount() const
{
    std::vector<CWnd*> panes;
    // Panes are collected without detaching, so counting leaves them in their leaves.
    if (m_pRoot)
        m_pRoot->CollectPanes(panes, false);
    return static_cast<int>(panes.size());
}

void CSpliterLayout::InvalidateHost()
{
    if (m_pHost && m_pHost->GetSafeHwnd())
        m_pHost->Invalidate(FALSE);
}

// Gives the cursor in host client coordinates, or in screen coordinates when there is no host
// window.
CPoint CSpliterLayout::CursorInHost() const
{
    CPoint p;
    GetCursorPos(&p);
    if (m_pHost && m_pHost->GetSafeHwnd())
        m_pHost->ScreenToClient(&p);
    return p;
}

CBaseWndContainer* CSpliterLayout::Chain(const std::vector<CBaseWndContainer*>& nodes, int mode)
{
    // Node j of the chain takes 1 / (n - j) of what is left, so that every
    // member ends up with the same share.
    const int n = static_cast<int>(nodes.size());
    // Example: three nodes in mode 1 build two split nodes. The outer one (j = 0) gets ratio 1/3,
    // and the inner one (j = 1) gets 1/2 of the remaining two thirds, so each member gets a third.
    // A single node is returned unchanged.
    CBaseWndContainer* tail = nodes.back();
    for (int j = n - 2; j >= 0; --j) {
        auto* node = static_cast<CSplitWndContainer*>(CreateNode(kSplitNode));
        node->m_nMode = mode;
        node->m_dRatio = 1.0 / (n - j);
        node->SetChildren(nodes[static_cast<size_t>(j)], tail);
        tail = node;
    }
    return tail;
}

CBaseWndContainer* CSpliterLayout::BuildGrid(const std::vector<CWnd*>& panes, int rows, int cols)
{
    const size_t n = panes.size();
    if (n == 1)
        return MakeLeaf(panes[0]);
    // Three panes make one full-width pane on top and two side by side below, whatever rows and
    // cols say.
    if (n == 3) {
        auto* lower = static_cast<CSplitWndContainer*>(CreateNode(kSplitNode));
        lower->m_nMode = 1;
        lower->SetChildren(MakeLeaf(panes[1]), MakeLeaf(panes[2]));
        auto* root = static_cast<CSplitWndContainer*>(CreateNode(kSplitNode));
        root->m_nMode = 0;
        root->SetChildren(MakeLeaf(panes[0]), lower);
        return root;
    }
    // Otherwise row r takes panes r*cols .. r*cols+cols-1, chained left to right, and the rows are
    // chained top to bottom. For 2x2, panes 0 and 1 form the top row and panes 2 and 3 the bottom
    // row.
    std::vector<CBaseWndContainer*> rowNodes;
    for (int r = 0; r < rows; ++r) {
        std::vector<CBaseWndContainer*> leaves;
        for (int c = 0; c < cols; ++c)
            leaves.push_back(MakeLeaf(panes[static_cast<size_t>(r * cols + c)]));
        rowNodes.push_back(Chain(leaves, 1));
    }
    return Chain(rowNodes, 0);
}

void CSpliterLayout::SetGrid(int rows, int cols)
{
    // Any grid request drops maximisation, even one that returns early.
    m_bMaximized = false;
    if (!m_pRoot || rows <= 0 || cols <= 0)
        return;
    const size_t n = static_cast<size_t>(rows) * static_cast<size_t>(cols);
    std::vector<CWnd*> panes;
    // Detaching takes the panes out of their leaves, so Clear below frees only the nodes and not
    // the windows kept for the new grid.
    m_pRoot->CollectPanes(panes, true);
    // Missing panes are created. Panes beyond rows*cols in reading order are reported to the owner
    // and destroyed, so the first n are kept.
    while (panes.size() < n)
        panes.push_back(m_pOwner ? m_pOwner->CreatePane() : nullptr);
    for (size_t i = n; i < panes.size(); ++i) {
        if (m_pOwner)
            m_pOwner->OnPaneRemoved(panes[i]);
        DestroyPane(panes[i]);
    }
    panes.resize(n);
    // The owner may reorder the panes before they are placed.
    if (m_pOwner)
        m_pOwner->OnPanesArranged(panes);
    Clear();
    m_pRoot = BuildGrid(panes, rows, cols);
    m_pRoot->SetRect(m_rcLayout);
    SetActivePane(panes.front());
}

void CSpliterLayout::SetActivePane(CWnd* pane)
{
    CBaseWndContainer* leaf = m_pRoot ? m_pRoot->FindContainer(pane) : nullptr;
    if (!leaf || leaf->m_nKind != kLeafNode)
        return;
    // A point well off the layout is passed through every node first. Then the chosen leaf is
    // marked active and recorded.
    m_pRoot->ActivateAt(-1000, -1000, this);
    leaf->m_bActive = true;
    m_pActive = leaf;
    if (pane->GetSafeHwnd())
        pane->SetFocus();
    InvalidateHost();
    m_pRoot->SetRect(m_rcLayout);
}

void CSpliterLayout::SplitPane(int mode, CWnd* pane)
{
    // Mode 2 closes the pane instead of splitting it; the host is repainted either way.
    if (mode == 2) {
        ClosePane(pane);
        InvalidateHost();
        return;
    }
    CBaseWndContainer* leaf = m_pRoot ? m_pRoot->FindContainer(pane) : nullptr;
    if (!leaf || leaf->m_nKind != kLeafNode || (mode != 0 && mode != 1))
        return;
    auto* node = static_cast<CSplitWndContainer*>(CreateNode(kSplitNode));
    node->m_nMode = mode;
    // The parent must swap in the new node before SetChildren runs. ReplaceChild nulls the old
    // child's parent link, and SetChildren then sets it to the new node; in the other order the
    // leaf would be left with no parent.
    CSplitWndContainer* parent = leaf->m_pParent;
    const CRect former = leaf->m_rect;
    if (parent)
        parent->ReplaceChild(leaf, node);
    else
        m_pRoot = node;
    node->SetChildren(leaf, MakeLeaf(m_pOwner ? m_pOwner->CreatePane() : nullptr));
    // Laying out the parent again gives the new node exactly the leaf's former part. At the root,
    // the node reuses the saved rect. Both halves start at the default 0.5 ratio.
    if (parent)
        parent->SetRect(parent->m_rect);
    else
        node->SetRect(former);
    InvalidateHost();
}

void CSpliterLayout::ClosePane(CWnd* pane)
{
    CBaseWndContainer* leaf = m_pRoot ? m_pRoot->FindContainer(pane) : nullptr;
    if (!leaf || leaf->m_nKind != kLeafNode)
        return;
    const bool wasActive = leaf == m_pActive;
    if (wasActive)
        m_pActive = nullptr;
    // Closing the last leaf empties the layout entirely, leaving m_pRoot null.
    if (leaf == m_pRoot) {
        Clear();
        return;
    }
    // RemoveChild deletes the leaf and its parent node, so neither pointer is used after this.
    leaf->m_pParent->RemoveChild(leaf);
    if (!m_pRoot || !wasActive)
        return;
    // When the active pane was closed, activity passes to the top-left leaf, found by following
    // first children down from the root.
    CBaseWndContainer* next = m_pRoot;
    while (next->m_nKind == kSplitNode && static_cast<CSplitWndContainer*>(next)->m_pFirst)
        next = static_cast<CSplitWndContainer*>(next)->m_pFirst;
    next->m_bActive = true;
    m_pActive = next;
}

void CSpliterLayout::ToggleMaximize()
{
    const CPoint p = CursorInHost();
    // Ignored when the cursor is outside the layout or the tree is a single leaf.
    if (!m_pRoot || !m_rcLayout.PtInRect(p) || m_pRoot->m_nKind == kLeafNode)
        return;
    m_bMaximized = !m_bMaximized;
    m_pRoot->SetRect(m_rcLayout);
    InvalidateHost();
}

void CSpliterLayout::ActivatePaneAtCursor()
{
    const CPoint p = CursorInHost();
    if (!m_pRoot || !m_pRoot->m_rect.PtInRect(p))
        return;
    // If m_pActive is still null after ActivateAt, no leaf claimed the point, and the leaf that
    // was active before is made active again.
    CBaseWndContainer* remembered = m_pActive;
    m_pActive = nullptr;
    m_pRoot->ActivateAt(p.x, p.y, this);
    if (!m_pActive && remembered) {
        m_pActive = remembered;
        remembered->m_bActive = true;
    }
    InvalidateHost();
}

CBaseWndContainer* CSpliterLayout::BuildLoaded(const LayoutNodeRecord& record, std::vector<CWnd*>& panes)
{
    if (record.Kind == kLeafNode) {
        // record.Pane indexes the panes in the order the reader created them. The slot is nulled
        // so the cleanup loop in Serialize does not destroy a pane the leaf now holds.
        CWnd*& pane = panes[static_cast<size_t>(record.Pane)];
        CBaseWndContainer* leaf = MakeLeaf(pane);
        pane = nullptr;   // the leaf owns it now
        return leaf;
    }
    auto* node = static_cast<CSplitWndContainer*>(CreateNode(kSplitNode));
    node->m_nMode = record.Mode;
    node->m_dRatio = record.Ratio;
    node->SetChildren(BuildLoaded(*record.First, panes), BuildLoaded(*record.Second, panes));
    return node;
}

void CSpliterLayout::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        CBaseWndContainer* root = StoredNode(m_pRoot);
        // The stored record is version 1, a byte saying whether a tree follows, then the root's
        // kind and its subtree.
        ar << 1 << static_cast<BYTE>(root ? 1 : 0);
        if (root) {
            ar << root->m_nKind;
            root->Store(ar);
        }
        return;
    }
    // Loading drops the current tree first, even when the archive turns out to be damaged.
    Clear();
    // Each pane reads its own record where it stands in the archive.
    std::vector<CWnd*> panes;
    const std::unique_ptr<LayoutNodeRecord> tree = ReadLayoutTree(ar, [this, &panes](CArchive& a, int) {
        // Each pane is created before its record is read, so it reads its own data from exactly
        // that point in the stream.
        CWnd* pane = m_pOwner ? m_pOwner->CreatePane() : nullptr;
        panes.push_back(pane);
        if (auto* stored = dynamic_cast<ISplitPane*>(pane))
            stored->Serialize(a);
    });
    // A damaged record leaves no half-built tree behind (the archive is
    // failed, so the records around it are not read out of step).
    if (tree && !ar.IsFailed())
        m_pRoot = BuildLoaded(*tree, panes);
    // Panes not taken by a leaf are destroyed here; after a failed read, that is every pane
    // created.
    for (CWnd* pane : panes)
        DestroyPane(pane);
}
