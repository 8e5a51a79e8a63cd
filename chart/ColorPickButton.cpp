/*
 * Paints an owner-drawn colour button and drops a CColorWnd palette below it when clicked. Mouse
 * and enable messages set the hot, pushed and disabled flags that painting reads. The palette
 * calls back SetColor, or posts WM_COLOR_MORE to open the system colour dialog, and every actual
 * change posts CPN_COLOR_CHANGED to the parent.
 */
#include "chart/ColorPickButton.h"

#include "chart/ColorWnd.h"
#include "common/draw/MemDC.h"
#include "platform/ui/ColorDialog.h"
#include "platform/ui/Input.h"

namespace {

void TrackHoverAndLeave(CWnd* wnd)
{
    TRACKMOUSEEVENT track;
    track.dwFlags = TME_HOVER | TME_LEAVE;
    track.hwndTrack = wnd->GetSafeHwnd();
    // Hover is reported after 50 ms. TrackMouseEvent requests end with the leave report, so they
    // must be made again after each leave.
    track.dwHoverTime = 50;
    TrackMouseEvent(&track);
}

} // namespace

CColorPickButton::CColorPickButton() = default;

// Closes a palette that is still on screen so that its window does not outlive the button.
CColorPickButton::~CColorPickButton()
{
    if (m_palette && m_palette->GetSafeHwnd())
        m_palette->DestroyWindow();
}

BOOL CColorPickButton::SubclassDlgItem(UINT id, CWnd* parent)
{
    if (!CWnd::SubclassDlgItem(id, parent))
        return FALSE;
    // Later enable changes arrive as WM_ENABLE in OnWndMsg; this captures the state at the moment
    // of subclassing.
    m_disabled = !IsWindowEnabled();
    return TRUE;
}

void CColorPickButton::SetColor(COLORREF colour)
{
    // Setting the same colour repaints and notifies nothing. Without a window, the colour is only
    // stored.
    if (colour == m_color)
        return;
    m_color = colour;
    if (!GetSafeHwnd())
        return;
    Invalidate(FALSE);
    UpdateWindow();
    // The notification takes the usual control form: control ID and CPN_COLOR_CHANGED in wParam,
    // and the button's window handle in lParam.
    if (CWnd* parent = GetParent())
        parent->PostMessage(WM_COMMAND, MAKELONG(static_cast<WORD>(GetDlgCtrlID()), CPN_COLOR_CHANGED),
                            reinterpret_cast<LPARAM>(GetSafeHwnd()));
}

bool CColorPickButton::PaletteOpen() const
{
    return m_palette && m_palette->GetSafeHwnd();
}

void CColorPickButton::OnPaint()
{
    CPaintDC paint(this);
    Quenvi::CMemDC dc(&paint);
    CRect rc;
    GetClientRect(&rc);
    dc.FillSolidRect(&rc, COLOR_PICK_FACE);
    // A push-button frame in the state of the button: sunken while pushed,
    // lighter while hot, grey when disabled.
    COLORREF light = m_pushed ? RGB(160, 160, 160) : RGB(255, 255, 255);
    COLORREF dark = m_pushed ? RGB(255, 255, 255) : RGB(160, 160, 160);
    if (m_hot && !m_pushed)
        dc.FillSolidRect(1, 1, rc.Width() - 2, rc.Height() - 2, RGB(229, 241, 251));
    dc.Draw3dRect(&rc, m_disabled ? dark : light, dark);
    // The swatch box leaves 17 pixels on the right for the drop-down arrow.
    CRect box(4, 4, rc.Width() - 17, rc.Height() - 4);
    dc.FillSolidRect(&box, RGB(255, 255, 255));
    dc.Draw3dRect(&box, RGB(100, 100, 100), RGB(100, 100, 100));
    CRect swatch = box;
    swatch.DeflateRect(2, 2);
    dc.FillSolidRect(&swatch, m_color);
    CPen pen(PS_SOLID, 1, m_disabled ? RGB(160, 160, 160) : RGB(0, 0, 0));
    CPen* old = dc.SelectObject(&pen);
    // The arrow is four rows of 7, 5, 3 and 1 pixels, each one pixel right of and below the last,
    // forming a downward triangle that starts at x = width - 14.
    int x = rc.Width() - 14, y = (rc.Height() - 4) / 2;
    for (int length : {7, 5, 3, 1}) {
        dc.MoveTo(x, y);
        dc.LineTo(x + length, y);
        ++x;
        ++y;
    }
    dc.SelectObject(old);
}

void CColorPickButton::OnMouseMove(UINT flags, CPoint point)
{
    // m_tracking keeps a single tracking request pending; OnMouseLeave clears it, so the next move
    // makes a new request.
    if (!m_tracking) {
        TrackHoverAndLeave(this);
        m_tracking = true;
    }
    m_hot = true;
    CButton::OnMouseMove(flags, point);
}

void CColorPickButton::OnMouseHover(UINT, CPoint)
{
    m_hot = true;
    Invalidate(FALSE);
}

void CColorPickButton::OnMouseLeave()
{
    m_hot = false;
    m_tracking = false;
    Invalidate(FALSE);
}

void CColorPickButton::OnLButtonDown(UINT flags, CPoint point)
{
    m_pushed = true;
    Invalidate(FALSE);
    CButton::OnLButtonDown(flags, point);
}

void CColorPickButton::OnLButtonUp(UINT flags, CPoint point)
{
    m_pushed = false;
    Invalidate(FALSE);
    CButton::OnLButtonUp(flags, point);
}

BOOL CColorPickButton::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    // A BN_CLICKED reflected back to the button toggles the palette open or shut.
    if (message == WM_COMMAND && HIWORD(wParam) == BN_CLICKED) {
        TogglePalette();
        return FALSE;  // the owner may still act on the click
    }
    return CButton::OnChildNotify(message, wParam, lParam, result);
}

void CColorPickButton::TogglePalette()
{
    if (PaletteOpen()) {
        m_palette->DestroyWindow();
        return;
    }
    // Replaces any earlier palette object, whose window has already been destroyed by this point.
    m_palette = std::make_unique<CColorWnd>();
    m_palette->Create(this, m_color);
}

void CColorPickButton::ChooseOtherColour()
{
    // The dialog opens on the current colour with the custom-colour part shown; only OK changes
    // the colour.
    CColorDialog dialog(m_color, CC_RGBINIT | CC_FULLOPEN, this);
    if (dialog.DoModal() == IDOK)
        SetColor(dialog.GetColor());
}

BOOL CColorPickButton::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    if (message == WM_COLOR_MORE) {
        ChooseOtherColour();
        return TRUE;
    }
    if (message == WM_ENABLE) {
        // WM_ENABLE's wParam is zero when the window is being disabled; the message still goes on
        // to the base class.
        m_disabled = wParam == 0;
        Invalidate(FALSE);
        UpdateWindow();
    }
    return CButton::OnWndMsg(message, wParam, lParam, result);
}
