/*
 * A pop-up tip window that is created on the first Show, sized from its text and placed under a
 * screen-space anchor. A 200 ms timer hides it once the cursor leaves the anchor.
 */
#include "chart/TipButton.h"

#include "common/draw/MemDC.h"
#include "platform/ui/AboveProgram.h"
#include "platform/ui/Input.h"
#include "platform/ui/Screen.h"

void CTipButton::SelectTipFont(CDC* dc)
{
    // The font is created once and serves both measuring and painting, so the measured size
    // matches what OnPaint draws.
    if (!m_font.GetSafeHandle())
        m_font.CreatePointFont(90, "simsun");
    dc->SelectObject(&m_font);
}

CSize CTipButton::MeasureText()
{
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    SelectTipFont(&dc);
    // Text wraps at 400 pixels; DT_CALCRECT grows the height to fit and draws nothing.
    CRect r(0, 0, 400, 0);
    dc.DrawText(Text, &r, DT_WORDBREAK | DT_CALCRECT);
    return CSize(r.Width(), r.Height());
}

CRect CTipButton::PlaceFor(const CRect& anchor, CSize textSize) const
{
    int desktopRight = GetSystemMetrics(SM_CXSCREEN);
    // The extra 12 and 30 pixels are the 6-pixel body margins on each side plus, for the height,
    // OnPaint's 18-pixel title band.
    int w = textSize.cx + 12, h = textSize.cy + 30;
    CRect r(anchor.left, anchor.bottom + 4, anchor.left + w, anchor.bottom + 4 + h);
    if (r.right > desktopRight)
        r.OffsetRect(anchor.right - r.right, 0);
    return r;
}

void CTipButton::Show(const CRect& anchor)
{
    // Showing the same anchor again while visible does nothing, so repeated hover calls do not
    // re-layout or restart the timer.
    if (GetSafeHwnd() && IsWindowVisible() && anchor == Anchor)
        return;
    Anchor = anchor;
    if (!GetSafeHwnd() && CreateEx(WS_EX_TOOLWINDOW, nullptr, "TipWnd", WS_POPUP,
                                   CRect(0, 0, 10, 10), nullptr, TIP_BUTTON_ID))
        KeepAboveProgramWindows(GetSafeHwnd());
    CRect r = PlaceFor(anchor, MeasureText());
    SetWindowPos(nullptr, r.left, r.top, r.Width(), r.Height(), SWP_NOACTIVATE | SWP_NOZORDER);
    ShowWindow(SW_SHOWNOACTIVATE);
    Invalidate(FALSE);
    UpdateWindow();
    SetTimer(TIP_BUTTON_TIMER, 200);
}

void CTipButton::OnTimer(UINT_PTR id)
{
    if (id != TIP_BUTTON_TIMER)
        return CWnd::OnTimer(id);
    KillTimer(TIP_BUTTON_TIMER);
    CPoint cursor;
    GetCursorPos(&cursor);
    // The timer fires once and is re-armed while the cursor, in screen coordinates like Anchor,
    // stays inside.
    if (Anchor.PtInRect(cursor))
        SetTimer(TIP_BUTTON_TIMER, 200);
    else
        ShowWindow(SW_HIDE);
}

void CTipButton::OnPaint()
{
    CPaintDC paint(this);
    Quenvi::CMemDC dc(&paint);
    CRect rc;
    GetClientRect(&rc);
    dc.FillSolidRect(&rc, RGB(255, 255, 100));
    CRect band(rc.left, rc.top, rc.right, rc.top + 18);
    dc.FillSolidRect(&band, RGB(0, 0, 255));
    SelectTipFont(&dc);
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(RGB(255, 255, 255));
    dc.DrawText(Title, &band, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    CRect body(rc.left, band.bottom, rc.right, rc.bottom);
    body.DeflateRect(6, 6);
    dc.SetTextColor(RGB(0, 0, 0));
    dc.DrawText(Text, &body, DT_WORDBREAK);
    dc.Draw3dRect(&rc, RGB(0, 0, 200), RGB(0, 0, 200));
}
