/*
 * Implements the leaf of the split layout, which owns one pane window and deletes it when the pane
 * is replaced or the leaf goes. A click position activates the leaf and records it as the layout's
 * active node, and Paint then draws a frame around the active leaf. SetRect places the pane, or,
 * while the layout is maximised, shows only the active pane over the whole layout. StoredNode
 * walks a layout tree for the nodes that have pane records to store.
 */
#include "widgets/BaseWndContainer.h"

#include "widgets/SpliterLayout.h"

namespace {
constexpr COLORREF kActiveFrame = RGB(190, 160, 0);
}  // namespace

// Destroying the window before deleting the object tears down its handle while the object is still
// whole.
void DestroyPane(CWnd* pane)
{
    if (!pane)
        return;
    pane->DestroyWindow();
    delete pane;
}

CBaseWndContainer::CBaseWndContainer(CSpliterLayout* layout) : m_pLayout(layout)
{
}

CBaseWndContainer::~CBaseWndContainer()
{
    DestroyPane(m_pPane);
}

void CBaseWndContainer::SetPane(CWnd* pane)
{
    // Setting the same pane again must not destroy the window that stays in use.
    if (pane == m_pPane)
        return;
    DestroyPane(m_pPane);
    m_pPane = pane;
}

void CBaseWndContainer::CollectPanes(std::vector<CWnd*>& panes, bool detach)
{
    if (!m_pPane)
        return;
    panes.push_back(m_pPane);
    // Detaching hands ownership to the caller, so the destructor no longer deletes the pane.
    if (detach)
        m_pPane = nullptr;
}

void CBaseWndContainer::Store(CArchive& ar)
{
    // Only a leaf with a pane record is stored (StoredNode): a leaf is
    // always read with one.
    ar << 1;
    if (auto* pane = dynamic_cast<ISplitPane*>(m_pPane))
        pane->Serialize(ar);
}

void CBaseWndContainer::OnButtonDown(int, int, CWnd*)
{
}

void CBaseWndContainer::OnButtonUp(int, int, CWnd*)
{
}

void CBaseWndContainer::OnMouseMove(int, int, CWnd*)
{
}

void CBaseWndContainer::ActivateAt(int x, int y, CSpliterLayout* layout)
{
    // The flag is cleared first, so a click that misses leaves this leaf inactive.
    m_bActive = false;
    CRect hit = m_rect;
    // A shown pane is hit-tested by its real window rectangle, in host client coordinates.
    if (m_pPane && m_pPane->GetSafeHwnd() && layout->m_pHost) {
        m_pPane->GetWindowRect(&hit);
        layout->m_pHost->ScreenToClient(&hit);
    }
    if (!hit.PtInRect(CPoint(x, y)))
        return;
    if (m_pPane && m_pPane->GetSafeHwnd())
        m_pPane->SetFocus();
    layout->m_pActive = this;
    m_bActive = true;
}

void CBaseWndContainer::Paint(CDC* dc)
{
    if (!m_pParent || !m_bActive)
        return;
    CRect frame = m_rect;
    // Growing the rectangle by one pixel each way leaves a one-pixel frame visible around the pane
    // that covers the inside.
    frame.InflateRect(1, 1);
    dc->FillSolidRect(&frame, kActiveFrame);
}

void CBaseWndContainer::SetRect(RECT rect)
{
    // While maximised, m_rect keeps its value. The active pane fills the layout, and every other
    // pane is sized to nothing.
    if (!m_pLayout->m_bMaximized) {
        m_rect = rect;
        if (m_pPane && m_pPane->GetSafeHwnd()) {
            m_pPane->MoveWindow(&m_rect, TRUE);
            m_pPane->Invalidate();
        }
        return;
    }
    if (!m_pPane || !m_pPane->GetSafeHwnd())
        return;
    if (m_pLayout->m_pActive == this)
        m_pPane->MoveWindow(&m_pLayout->m_rcLayout, TRUE);
    else
        m_pPane->MoveWindow(0, 0, 0, 0, TRUE);
}

CBaseWndContainer* CBaseWndContainer::FindContainer(CWnd* pane)
{
    return pane && m_pPane == pane ? this : nullptr;
}

void CBaseWndContainer::ReplaceChild(CBaseWndContainer*, CBaseWndContainer*)
{
}

// A split is returned only when both of its halves store something; otherwise the one half that
// does is returned, or null. For a split whose first leaf has no ISplitPane and whose second leaf
// has one, the second leaf is returned.
CBaseWndContainer* StoredNode(CBaseWndContainer* node)
{
    if (!node)
        return nullptr;
    if (node->m_nKind != kSplitNode)
        return dynamic_cast<ISplitPane*>(node->m_pPane) ? node : nullptr;
    auto* split = static_cast<CSplitWndContainer*>(node);
    CBaseWndContainer* first = StoredNode(split->m_pFirst);
    CBaseWndContainer* second = StoredNode(split->m_pSecond);
    if (first && second)
        return node;
    return first ? first : second;
}
