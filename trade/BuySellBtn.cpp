/*
 * Draws a windowless button into a DC supplied by its owner. The button is a rounded rectangle in
 * the back colour, shaded while the cursor is over it with the left button up, with its caption
 * centred. Buttons built with showsPrice also draw the price and volume in a top band above a
 * white line. The hot state is read from the live cursor and key state on each Draw, so nothing is
 * stored between paints.
 */
#include "trade/BuySellBtn.h"

#include "common/draw/DrawHelpers.h"
#include "common/draw/FontCache.h"
#include "platform/ui/Input.h"

BuySellBtn::BuySellBtn(CWnd* owner, COLORREF back, COLORREF text, const char* caption, bool showsPrice)
    : m_pOwner(owner), m_crBack(back), m_crText(text), m_strCaption(caption), m_bShowsPrice(showsPrice)
{
}

bool BuySellBtn::IsHot() const
{
    if (!m_pOwner || !m_pOwner->GetSafeHwnd())
        return false;
    CPoint cursor;
    GetCursorPos(&cursor);
    m_pOwner->ScreenToClient(&cursor);
    // GetKeyState is negative while the left button is held, so a pressed button is not drawn hot.
    return CRect(m_rect).PtInRect(cursor) && GetKeyState(VK_LBUTTON) >= 0;
}

void BuySellBtn::Draw(CDC* dc)
{
    CRect r(m_rect);
    COLORREF fill = m_crBack;
    if (IsHot())
        ShadeColor(fill, 50);
    DrawRoundRectAA(dc, r.left, r.top, r.Width(), r.Height(), 4, fill, 1, fill, TRUE, 255);
    dc->SetBkMode(TRANSPARENT);
    CRect caption = r;
    if (m_bShowsPrice) {
        // The price band takes the top 40%: a button 50 px tall from top 0 puts the line at y 20,
        // and the caption fills the rest.
        int y = r.top + static_cast<int>((r.bottom - r.top) * 0.4);
        CFont* old = dc->SelectObject(GetAppFont(105, 600));
        dc->FillSolidRect(r.left + 2, y - 1, r.Width() - 4, 2, RGB(255, 255, 255));
        CRect row(r.left + 10, r.top, r.right - 10, y);
        dc->SetTextColor(RGB(240, 240, 240));
        dc->DrawText(m_strPrice, &row, DT_LEFT | DT_SINGLELINE | DT_VCENTER);
        dc->SetTextColor(RGB(250, 250, 100));
        dc->DrawText(m_strVolume, &row, DT_RIGHT | DT_SINGLELINE | DT_VCENTER);
        dc->SelectObject(old);
        caption.top = y;
    }
    CFont* old = dc->SelectObject(GetAppFont(160, 700));
    dc->SetTextColor(m_crText);
    dc->DrawText(m_strCaption, &caption, DT_CENTER | DT_SINGLELINE | DT_VCENTER);
    dc->SelectObject(old);
}
