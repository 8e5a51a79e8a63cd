/*
 * Implements a spin button's value logic and drawing itself. It keeps lower, upper and position
 * fields, clamps the position on every set and can mirror the position into a buddy window's text.
 * A press in the top or bottom half calls Step. Step lets the parent cancel or change the move
 * through UDN_DELTAPOS, applies wrapping, stores the position and reports it to the parent as
 * WM_VSCROLL.
 */
#include "platform/ui/SpinButtonCtrl.h"

#include "platform/ui/Controls.h"
#include "platform/ui/Messaging.h"

BOOL CSpinButtonCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    return CreateEx(0, "msctls_updown32", nullptr, style | WS_CHILD, rect, parent, id);
}

void CSpinButtonCtrl::SetRange32(int lower, int upper)
{
    m_lower = lower;
    m_upper = upper;
    // Re-clamps the current position into the new range and refreshes the buddy text.
    SetPos(m_pos);
}

void CSpinButtonCtrl::GetRange32(int& lower, int& upper) const
{
    lower = m_lower;
    upper = m_upper;
}

int CSpinButtonCtrl::SetPos(int pos)
{
    int old = m_pos;
    // The range may be reversed; with lower 10 and upper 0, a position of 15 still clamps to 10.
    int lo = std::min(m_lower, m_upper), hi = std::max(m_lower, m_upper);
    m_pos = std::clamp(pos, lo, hi);
    // The buddy shows the clamped value only with UDS_SETBUDDYINT; the return value is the
    // position held before this call.
    if (CWnd* buddy = GetBuddy(); buddy && (GetStyle() & UDS_SETBUDDYINT)) {
        CString text;
        text.Format("%d", m_pos);
        buddy->SetWindowText(text);
    }
    return old;
}

int CSpinButtonCtrl::GetPos() const
{
    return m_pos;
}

CWnd* CSpinButtonCtrl::SetBuddy(CWnd* buddy)
{
    CWnd* old = GetBuddy();
    // Kept as a handle, not a pointer; GetBuddy looks the window up again on each call.
    m_buddy = buddy ? buddy->m_hWnd : nullptr;
    return old;
}

CWnd* CSpinButtonCtrl::GetBuddy() const
{
    return CWnd::FromHandle(m_buddy);
}

void CSpinButtonCtrl::Step(BOOL up)
{
    // The upper arrow moves towards the upper end of the range.
    int delta = (m_upper >= m_lower) == static_cast<bool>(up) ? 1 : -1;
    NMUPDOWN n;
    n.iPos = m_pos;
    n.iDelta = delta;
    // A nonzero reply from the parent cancels the step; the parent may also rewrite iDelta, which
    // is read below.
    if (Core() && Core()->widget && NotifyParent(Core()->widget, UDN_DELTAPOS, &n.hdr) != 0)
        return;
    int lo = std::min(m_lower, m_upper), hi = std::max(m_lower, m_upper);
    int next = m_pos + n.iDelta;
    if (GetStyle() & UDS_WRAP)
        next = next > hi ? lo : next < lo ? hi : next;
    SetPos(next);
    if (CWnd* parent = GetParent())
        CallWindowProcOf(parent, WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, m_pos), reinterpret_cast<LPARAM>(m_hWnd));
    Invalidate();
}

void CSpinButtonCtrl::Paint()
{
    CPaintDC dc(this);
    CRect rc;
    GetClientRect(&rc);
    // The top half is the up arrow and the bottom half the down arrow; m_pressed is 1 or -1 for
    // them.
    int mid = rc.Height() / 2;
    CRect halves[2] = {CRect(0, 0, rc.right, mid), CRect(0, mid, rc.right, rc.bottom)};
    for (int i = 0; i < 2; ++i) {
        bool pressed = m_pressed == (i == 0 ? 1 : -1);
        dc.FillSolidRect(&halves[i], pressed ? RGB(200, 200, 200) : RGB(240, 240, 240));
        dc.Draw3dRect(&halves[i], RGB(255, 255, 255), RGB(160, 160, 160));
        CPoint c = halves[i].CenterPoint();
        CPen pen(PS_SOLID, 1, RGB(60, 60, 60));
        CBrush brush(RGB(60, 60, 60));
        CPen* oldPen = dc.SelectObject(&pen);
        CBrush* oldBrush = dc.SelectObject(&brush);
        // Triangles about 6 pixels wide, pointing up in the top half and down in the bottom half.
        POINT up[3] = {{c.x - 3, c.y + 1}, {c.x + 3, c.y + 1}, {c.x, c.y - 2}};
        POINT down[3] = {{c.x - 3, c.y - 1}, {c.x + 3, c.y - 1}, {c.x, c.y + 2}};
        dc.Polygon(i == 0 ? up : down, 3);
        // Restores the previous pen and brush before the local ones go out of scope.
        dc.SelectObject(oldPen);
        dc.SelectObject(oldBrush);
    }
}

LRESULT CSpinButtonCtrl::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_PAINT:
        Paint();
        return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
        CRect rc;
        GetClientRect(&rc);
        // Same split as Paint: a press above half the height steps up.
        m_pressed = GET_Y_LPARAM(lParam) < rc.Height() / 2 ? 1 : -1;
        Step(m_pressed > 0);
        return 0;
    }
    case WM_LBUTTONUP:
        // Release only clears the pressed look; it does not change the value.
        m_pressed = 0;
        Invalidate();
        return 0;
    default:
        return CWnd::DefWindowProc(message, wParam, lParam);
    }
}
