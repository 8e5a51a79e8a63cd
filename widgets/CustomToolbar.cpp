/*
 * Owner-drawn text toolbar. Each paint runs Layout for the current width, then draws selection,
 * hover, separators and the ">" button into a memory bitmap. Clicks post UM_TOOLBAR_CLICK with the
 * toolbar pointer and the item or menu id. Hover is polled by a 100 ms timer started on mouse
 * move.
 */
#include "widgets/CustomToolbar.h"

#include "common/draw/DrawHelpers.h"
#include "platform/ui/Input.h"
#include "widgets/ShellMessages.h"

namespace {

constexpr UINT_PTR kHoverTimer = 1;
constexpr int kMoreWidth = 20;

LOGFONT ToolbarFont()
{
    CFont point;
    point.CreatePointFont(105, "microsoft yahei");
    LOGFONT lf;
    point.GetLogFont(&lf);
    lf.lfWeight = 550;
    return lf;
}

}  // namespace

CCustomToolbar::CCustomToolbar()
{
    LOGFONT lf = ToolbarFont();
    m_font.CreateFontIndirect(&lf);
}

CCustomToolbar::~CCustomToolbar() = default;

void CCustomToolbar::AddItem(int id, const char* text, int right, const char* key)
{
    Item item;
    item.id = id;
    item.text = text;
    item.right = right;
    item.key = key ? key : "";
    m_items.push_back(item);
}

// Returns the id, not the index, of the first item with the key; returns -1 if none matches.
int CCustomToolbar::FindItem(const char* key) const
{
    for (const Item& item : m_items)
        if (item.key == key)
            return item.id;
    return -1;
}

// Both select methods switch on m_bSelection, so clicks keep moving the selection from then on.
void CCustomToolbar::SelectItem(int id)
{
    m_bSelection = true;
    for (Item& item : m_items)
        item.selected = item.id == id;
    if (GetSafeHwnd())
        Invalidate(FALSE);
}

void CCustomToolbar::SelectIndex(int index)
{
    m_bSelection = true;
    for (size_t i = 0; i < m_items.size(); ++i)
        m_items[i].selected = static_cast<int>(i) == index;
    if (GetSafeHwnd())
        Invalidate(FALSE);
}

int CCustomToolbar::TextWidth(const CString& text) const
{
    LOGFONT lf;
    m_font.GetLogFont(&lf);
    return MeasureText(text, lf).cx;
}

// Uses the same per-item width as Layout, plus 20.
int CCustomToolbar::GetTotalWidth() const
{
    int total = 0;
    for (const Item& item : m_items)
        total += m_nPadding + TextWidth(item.text);
    return total + 20;
}

void CCustomToolbar::RemoveAllItems()
{
    m_items.clear();
    m_nFirstHidden = -1;
    if (GetSafeHwnd())
        Invalidate(FALSE);
}

// Right-hand items are laid out left to right from width - 60. At 200 pixels or less they start at
// the right edge, so they lie outside the client area. Left-hand items must end before the
// 20-pixel ">" strip. Once one does not fit, it and every later left item are hidden, even
// narrower ones. Example: at width 300 with widths 120, 120 and 80, the third item would end at
// 320, past 280. It becomes m_nFirstHidden, and ">" covers 280 to 300.
void CCustomToolbar::Layout(const CRect& client)
{
    m_nFirstHidden = -1;
    int leftX = 0;
    int rightX = client.Width() > 200 ? client.Width() - 60 : client.Width();
    for (size_t i = 0; i < m_items.size(); ++i) {
        Item& item = m_items[i];
        int width = TextWidth(item.text) + m_nPadding;
        if (item.right) {
            item.rect = CRect(rightX, client.top, rightX + width, client.bottom);
            rightX += width;
            continue;
        }
        if (m_nFirstHidden >= 0 || leftX + width > client.Width() - kMoreWidth) {
            if (m_nFirstHidden < 0)
                m_nFirstHidden = static_cast<int>(i);
            item.rect.SetRectEmpty();
            continue;
        }
        item.rect = CRect(leftX, client.top, leftX + width, client.bottom);
        leftX += width;
    }
    if (m_nFirstHidden >= 0)
        m_rcMore = CRect(client.Width() - kMoreWidth, client.top, client.Width(), client.bottom);
    else
        m_rcMore.SetRectEmpty();
}

int CCustomToolbar::HitItem(CPoint point) const
{
    for (size_t i = 0; i < m_items.size(); ++i)
        if (!m_items[i].rect.IsRectEmpty() && m_items[i].rect.PtInRect(point))
            return static_cast<int>(i);
    return -1;
}

BOOL CCustomToolbar::OnEraseBkgnd(CDC*)
{
    return TRUE;
}

// Draws into a compatible bitmap, then copies it in one BitBlt to avoid flicker.
void CCustomToolbar::OnPaint()
{
    CPaintDC paint(this);
    CRect client;
    GetClientRect(&client);
    CDC dc;
    dc.CreateCompatibleDC(&paint);
    CBitmap bitmap;
    bitmap.CreateCompatibleBitmap(&paint, client.Width(), client.Height());
    CBitmap* oldBitmap = dc.SelectObject(&bitmap);
    dc.FillSolidRect(&client, m_clrBk);
    CFont* oldFont = dc.SelectObject(&m_font);
    dc.SetBkMode(TRANSPARENT);

    Layout(client);
    CPoint cursor;
    GetCursorPos(&cursor);
    ScreenToClient(&cursor);
    for (size_t i = 0; i < m_items.size(); ++i) {
        Item& item = m_items[i];
        if (item.rect.IsRectEmpty())
            continue;
        COLORREF text = m_clrText;
        bool filled = false;
        // A selected item gets either a 2-pixel underline or a dark fill. The fill reaches one
        // pixel left to cover the previous item's separator.
        if (item.selected) {
            if (m_bUnderline) {
                dc.FillSolidRect(item.rect.left, item.rect.bottom - 3, item.rect.Width(), 2, m_clrUnderline);
            } else {
                CRect fill = item.rect;
                if (i > 0)
                    fill.left -= 1;
                dc.FillSolidRect(&fill, RGB(15, 30, 50));
                filled = true;
            }
        }
        // Hover is drawn after selection, so it covers it. A press with no underline style gets a
        // darker fill. The colour 9999 means no fill, and the text turns yellow instead.
        if (item.rect.PtInRect(cursor)) {
            if (m_bPressed && !m_bUnderline)
                dc.FillSolidRect(&item.rect, RGB(50, 60, 80));
            else if (m_clrHover != 9999)
                dc.FillSolidRect(&item.rect, m_clrHover);
            else
                text = RGB(250, 250, 0);
        }
        dc.SetTextColor(text);
        CRect textRect = item.rect;
        dc.DrawText(item.text, &textRect, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS);
        if (m_bSeparator && !filled)
            dc.FillSolidRect(item.rect.right, item.rect.top + 6, 1, item.rect.Height() - 12, m_clrSeparator);
    }
    if (!m_rcMore.IsRectEmpty()) {
        if (m_rcMore.PtInRect(cursor))
            dc.FillSolidRect(&m_rcMore, RGB(100, 100, 0));
        dc.SetTextColor(m_clrText);
        CRect more = m_rcMore;
        dc.DrawText(">", 1, &more, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    }
    paint.BitBlt(0, 0, client.Width(), client.Height(), &dc, 0, 0, SRCCOPY);
    dc.SelectObject(oldFont);
    dc.SelectObject(oldBitmap);
}

CWnd* CCustomToolbar::NotifyTarget()
{
    return m_pNotifyWnd ? m_pNotifyWnd : GetParent();
}

void CCustomToolbar::ShowOverflowMenu()
{
    m_moreMenu.DestroyMenu();
    m_moreMenu.CreatePopupMenu();
    // Lists hidden left-hand items from m_nFirstHidden on; right-hand items are skipped. With
    // TPM_RETURNCMD the call returns the picked id, or 0 when dismissed.
    for (size_t i = static_cast<size_t>(m_nFirstHidden); i < m_items.size(); ++i)
        if (!m_items[i].right)
            m_moreMenu.AppendMenu(MF_STRING, static_cast<UINT_PTR>(m_items[i].id), m_items[i].text);
    CPoint at(m_rcMore.left, m_rcMore.top);
    ClientToScreen(&at);
    int picked = m_moreMenu.TrackPopupMenu(TPM_RETURNCMD | TPM_BOTTOMALIGN | TPM_LEFTALIGN, at.x, at.y, this);
    if (picked != 0 && NotifyTarget())
        NotifyTarget()->PostMessage(UM_TOOLBAR_CLICK, reinterpret_cast<WPARAM>(this), picked);
}

// Opens the item's entries below it and posts the pick to the parent window. The item is then
// retitled with the picked entry's text followed by a down arrow.
void CCustomToolbar::ShowDropMenu(int index)
{
    Item& item = m_items[static_cast<size_t>(index)];
    CMenu menu;
    menu.CreatePopupMenu();
    for (const DropEntry& e : item.drops)
        menu.AppendMenu(MF_STRING, static_cast<UINT_PTR>(e.id), e.text);
    CPoint at(item.rect.left, item.rect.bottom);
    ClientToScreen(&at);
    int picked = menu.TrackPopupMenu(TPM_RETURNCMD | TPM_LEFTALIGN | TPM_TOPALIGN, at.x, at.y, this);
    if (picked == 0)
        return;
    if (GetParent())
        GetParent()->PostMessage(UM_TOOLBAR_CLICK, reinterpret_cast<WPARAM>(this), picked);
    for (const DropEntry& e : item.drops)
        if (e.id == picked)
            item.text = e.text + "▼";
    Invalidate(FALSE);
}

void CCustomToolbar::OnLButtonDown(UINT flags, CPoint point)
{
    // Capture and the pressed look come before the hit test. OnLButtonUp releases them.
    SetCapture();
    m_bPressed = true;
    Invalidate(FALSE);
    if (!m_rcMore.IsRectEmpty() && m_rcMore.PtInRect(point)) {
        ShowOverflowMenu();
        return;
    }
    int index = HitItem(point);
    if (index < 0) {
        CWnd::OnLButtonDown(flags, point);
        return;
    }
    // A plain item posts its id, then moves the selection if selection is on. A drop item only
    // opens its menu.
    if (m_items[static_cast<size_t>(index)].drops.empty()) {
        if (NotifyTarget())
            NotifyTarget()->PostMessage(UM_TOOLBAR_CLICK, reinterpret_cast<WPARAM>(this),
                                        m_items[static_cast<size_t>(index)].id);
        if (m_bSelection)
            SelectIndex(index);
        return;
    }
    ShowDropMenu(index);
}

void CCustomToolbar::OnLButtonUp(UINT flags, CPoint point)
{
    m_bPressed = false;
    ReleaseCapture();
    Invalidate(FALSE);
    CWnd::OnLButtonUp(flags, point);
}

void CCustomToolbar::OnMouseMove(UINT flags, CPoint point)
{
    Invalidate(FALSE);
    // No leave message is tracked. The timer lets OnTimer clear the hover look once the cursor is
    // outside.
    SetTimer(kHoverTimer, 100);
    CWnd::OnMouseMove(flags, point);
}

void CCustomToolbar::OnTimer(UINT_PTR id)
{
    if (id != kHoverTimer) {
        CWnd::OnTimer(id);
        return;
    }
    CPoint cursor;
    GetCursorPos(&cursor);
    ScreenToClient(&cursor);
    CRect rc;
    GetClientRect(&rc);
    if (!rc.PtInRect(cursor)) {
        Invalidate(FALSE);
        KillTimer(kHoverTimer);
    }
}

// Layout depends on the width, so a resize repaints.
void CCustomToolbar::OnSize(UINT type, int cx, int cy)
{
    CWnd::OnSize(type, cx, cy);
    Invalidate(FALSE);
}
