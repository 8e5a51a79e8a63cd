/*
 * Paints the button double-buffered as a rounded rectangle with centred text. Hover is found by
 * polling the cursor: a mouse move starts a 15 ms timer, which repaints and stops once the cursor
 * leaves. Focus changes only repaint.
 */
#include "widgets/ColorButton.h"

#include "common/draw/DrawHelpers.h"
#include "common/draw/MemDC.h"
#include "platform/ui/Input.h"

namespace {
constexpr UINT_PTR kHoverTimer = 1;
}

bool CColorButton::CursorInside()
{
    CPoint cursor;
    GetCursorPos(&cursor);
    ScreenToClient(&cursor);
    CRect rc;
    GetClientRect(&rc);
    return rc.PtInRect(cursor) != FALSE;
}

COLORREF CColorButton::CurrentColor()
{
    COLORREF color = CursorInside() ? m_clrHover : m_clrNormal;
    if (GetFocus() == this)
        ShadeColor(color, 50);
    return color;
}

BOOL CColorButton::OnEraseBkgnd(CDC*)
{
    // The background is not erased, because OnPaint fills the whole client area; this avoids
    // flicker.
    return TRUE;
}

void CColorButton::OnPaint()
{
    CPaintDC paint(this);
    Quenvi::CMemDC dc(&paint);
    CRect rc;
    GetClientRect(&rc);
    dc.FillSolidRect(&rc, m_clrBk);
    COLORREF color = CurrentColor();
    // One pixel is taken off the width and height so the outline stays inside the client area.
    DrawRoundRectAA(&dc, rc.left, rc.top, rc.Width() - 1, rc.Height() - 1, m_nRadius, color, 1, color, TRUE, 255);

    // The font is rebuilt on every paint: the point size fixes the height, then the LOGFONT weight
    // is replaced.
    CFont point;
    point.CreatePointFont(m_nFontSize, "Microsoft YaHei");
    LOGFONT lf;
    point.GetLogFont(&lf);
    lf.lfWeight = m_nFontWeight;
    CFont font;
    font.CreateFontIndirect(&lf);
    CFont* old = dc.SelectObject(&font);
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(m_clrText);
    CString text;
    GetWindowText(text);
    dc.DrawText(text, &rc, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    dc.SelectObject(old);
}

void CColorButton::OnMouseMove(UINT flags, CPoint point)
{
    SetTimer(kHoverTimer, 15);
    Invalidate(FALSE);
    CButton::OnMouseMove(flags, point);
}

void CColorButton::OnTimer(UINT_PTR id)
{
    if (id != kHoverTimer) {
        CButton::OnTimer(id);
        return;
    }
    if (!CursorInside()) {
        KillTimer(kHoverTimer);
        Invalidate(FALSE);
    }
}

void CColorButton::OnSetFocus(CWnd* oldWnd)
{
    CButton::OnSetFocus(oldWnd);
    Invalidate(FALSE);
}

void CColorButton::OnKillFocus(CWnd* newWnd)
{
    CButton::OnKillFocus(newWnd);
    Invalidate(FALSE);
}
