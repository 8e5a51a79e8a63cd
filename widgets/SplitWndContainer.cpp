/*
 * Implements the split node of the layout tree. It owns two child containers and gives each a part
 * of its own rectangle according to m_nMode and m_dRatio, with a kSplitterWidth strip between them
 * as the bar. Painting, mouse events, activation, pane collection and searches recurse into both
 * children. A press on the bar captures the mouse, so that moves resize the split until the button
 * is released. RemoveChild collapses the node when one child goes, handing its place to the
 * surviving sibling in the parent, or making the sibling the layout's root.
 */
#include "widgets/SplitWndContainer.h"

#include "platform/ui/Input.h"
#include "widgets/SpliterLayout.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr COLORREF kSplitter = RGB(36, 44, 63);
}  // namespace

CSplitWndContainer::CSplitWndContainer(CSpliterLayout* layout) : CBaseWndContainer(layout)
{
    // The kind tag lets the layout and the archive tell split nodes from leaves.
    m_nKind = kSplitNode;
}

CSplitWndContainer::~CSplitWndContainer()
{
    // Deleting the children frees the whole subtree below, leaves included.
    delete m_pFirst;
    delete m_pSecond;
}

// Earlier children are not freed here; the new ones are only linked back to this node.
void CSplitWndContainer::SetChildren(CBaseWndContainer* first, CBaseWndContainer* second)
{
    m_pFirst = first;
    m_pSecond = second;
    if (first)
        first->m_pParent = this;
    if (second)
        second->m_pParent = this;
}

void CSplitWndContainer::CollectPanes(std::vector<CWnd*>& panes, bool detach)
{
    if (m_pFirst)
        m_pFirst->CollectPanes(panes, detach);
    if (m_pSecond)
        m_pSecond->CollectPanes(panes, detach);
}

void CSplitWndContainer::Store(CArchive& ar)
{
    // Stored only with both children standing (StoredNode).
    CBaseWndContainer* first = StoredNode(m_pFirst);
    CBaseWndContainer* second = StoredNode(m_pSecond);
    // The record is version 1, then mode, ratio and each child's kind (0 for a child StoredNode
    // drops), followed by the stored children in order.
    ar << 1 << m_nMode << m_dRatio << (first ? first->m_nKind : 0) << (second ? second->m_nKind : 0);
    if (first)
        first->Store(ar);
    if (second)
        second->Store(ar);
}

void CSplitWndContainer::OnButtonDown(int x, int y, CWnd* host)
{
    // A press on the bar starts a drag and is not passed on to the children. Capture keeps mouse
    // moves arriving even after the cursor leaves the host.
    if (m_rcSplitter.PtInRect(CPoint(x, y))) {
        m_bDragging = true;
        if (host)
            host->SetCapture();
        return;
    }
    if (m_pFirst)
        m_pFirst->OnButtonDown(x, y, host);
    if (m_pSecond)
        m_pSecond->OnButtonDown(x, y, host);
}

void CSplitWndContainer::OnButtonUp(int x, int y, CWnd* host)
{
    // The release that ends a drag stays here; any other release goes to the children.
    if (m_bDragging) {
        m_bDragging = false;
        ReleaseCapture();
        return;
    }
    if (m_pFirst)
        m_pFirst->OnButtonUp(x, y, host);
    if (m_pSecond)
        m_pSecond->OnButtonUp(x, y, host);
}

void CSplitWndContainer::OnMouseMove(int x, int y, CWnd* host)
{
    if (m_bDragging || m_rcSplitter.PtInRect(CPoint(x, y)))
        SetCursor(LoadCursor(nullptr, m_nMode == 0 ? IDC_SIZENS : IDC_SIZEWE));
    if (!m_bDragging) {
        if (m_pFirst)
            m_pFirst->OnMouseMove(x, y, host);
        if (m_pSecond)
            m_pSecond->OnMouseMove(x, y, host);
        return;
    }
    // Example: in mode 0 a rect 204 pixels tall leaves 200 usable. A cursor 50 pixels below the
    // top gives ratio 0.25, clamped to kMinSplitRatio..kMaxSplitRatio. A usable size of zero or
    // less is ignored, so the division never runs on it.
    const double usable = (m_nMode == 0 ? m_rect.Height() : m_rect.Width()) - kSplitterWidth;
    if (usable <= 0)
        return;
    const double offset = m_nMode == 0 ? y - m_rect.top : x - m_rect.left;
    m_dRatio = std::clamp(offset / usable, kMinSplitRatio, kMaxSplitRatio);
    // Laying out again from the same rect pushes the new ratio down to the children. The host then
    // repaints at once, so the bar follows the cursor.
    SetRect(m_rect);
    if (host) {
        host->Invalidate(FALSE);
        host->UpdateWindow();
    }
}

void CSplitWndContainer::ActivateAt(int x, int y, CSpliterLayout* layout)
{
    // A split node clears its own active flag; the flag can only be set on the leaves the
    // recursion reaches.
    m_bActive = false;
    if (m_pFirst)
        m_pFirst->ActivateAt(x, y, layout);
    if (m_pSecond)
        m_pSecond->ActivateAt(x, y, layout);
}

void CSplitWndContainer::Paint(CDC* dc)
{
    // The whole node is filled with the splitter colour first. The bar strip lies outside both
    // child rects set by SetRect, so it keeps this colour.
    dc->FillSolidRect(&m_rect, kSplitter);
    if (m_pFirst)
        m_pFirst->Paint(dc);
    if (m_pSecond)
        m_pSecond->Paint(dc);
}

void CSplitWndContainer::SetRect(RECT rect)
{
    m_rect = rect;
    const CRect& r = m_rect;
    if (m_nMode == 0) {
        // Example: a 104-pixel-tall rect at ratio 0.5 gives d = 50. The first child spans 0..50,
        // the bar 50..54 and the second child 54..104. The cast truncates.
        const int d = static_cast<int>((r.Height() - kSplitterWidth) * m_dRatio);
        m_rcSplitter = CRect(r.left, r.top + d, r.right, r.top + d + kSplitterWidth);
        if (m_pFirst)
            m_pFirst->SetRect(CRect(r.left, r.top, r.right, r.top + d));
        if (m_pSecond)
            m_pSecond->SetRect(CRect(r.left, r.top + d + kSplitterWidth, r.right, r.bottom));
    } else {
        const int d = static_cast<int>((r.Width() - kSplitterWidth) * m_dRatio);
        m_rcSplitter = CRect(r.left + d, r.top, r.left + d + kSplitterWidth, r.bottom);
        if (m_pFirst)
            m_pFirst->SetRect(CRect(r.left, r.top, r.left + d, r.bottom));
        if (m_pSecond)
            m_pSecond->SetRect(CRect(r.left + d + kSplitterWidth, r.top, r.right, r.bottom));
    }
}

CBaseWndContainer* CSplitWndContainer::FindContainer(CWnd* pane)
{
    // Depth-first search, first child before the second; null when neither subtree holds the pane.
    CBaseWndContainer* found = m_pFirst ? m_pFirst->FindContainer(pane) : nullptr;
    if (!found && m_pSecond)
        found = m_pSecond->FindContainer(pane);
    return found;
}

// Nothing happens when oldChild is not a direct child. The old child is unlinked but not deleted.
void CSplitWndContainer::ReplaceChild(CBaseWndContainer* oldChild, CBaseWndContainer* replacement)
{
    if (m_pFirst == oldChild)
        m_pFirst = replacement;
    else if (m_pSecond == oldChild)
        m_pSecond = replacement;
    else
        return;
    if (oldChild)
        oldChild->m_pParent = nullptr;
    if (replacement)
        replacement->m_pParent = this;
}

void CSplitWndContainer::RemoveChild(CBaseWndContainer* child)
{
    // A child not held directly by this node is ignored.
    CBaseWndContainer* sibling = child == m_pFirst ? m_pSecond : child == m_pSecond ? m_pFirst : nullptr;
    if (!sibling)
        return;
    if (m_pParent) {
        m_pParent->ReplaceChild(this, sibling);
    } else {
        // With no parent this node is the root, so the sibling becomes the layout's root.
        m_pLayout->m_pRoot = sibling;
        sibling->m_pParent = nullptr;
    }
    // The surviving sibling takes over the whole of this node's rectangle.
    sibling->SetRect(m_rect);
    // Both pointers are cleared so that deleting this node does not also delete the sibling; the
    // removed child is deleted on its own. After delete this, no member may be touched.
    m_pFirst = nullptr;
    m_pSecond = nullptr;
    delete child;
    delete this;
}
