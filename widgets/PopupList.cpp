/*
 * Shows a borderless modal list at a screen point. Popup stores the position and width and runs
 * DoModal, and OnInitDialog lays out the entries, fades the window in and captures the mouse so
 * every click reaches it. A click on an entry ends with IDOK and its index in m_nChosen. A click
 * elsewhere, or losing focus, ends with IDCANCEL. A click on a delete mark asks m_pListener and
 * lays the list out again if the entry is removed. m_bClosing and m_bInListener keep OnKillFocus
 * from cancelling while the list closes itself or the listener runs.
 */
#include "widgets/PopupList.h"

#include "common/draw/DrawHelpers.h"
#include "common/draw/FontCache.h"
#include "common/draw/MemDC.h"
#include "platform/ui/Input.h"
#include "widgets/WidgetResources.h"

#include <algorithm>

namespace {
constexpr int kTopMargin = 10;
constexpr int kBottomMargin = 10;
constexpr int kSeparatorHeight = 10;
constexpr int kTextInset = 16;
constexpr COLORREF kBackground = RGB(20, 28, 38);
constexpr COLORREF kSeparator = RGB(30, 40, 50);
constexpr COLORREF kText = RGB(200, 210, 220);
constexpr COLORREF kHoverFill = RGB(50, 80, 130);
constexpr COLORREF kHoverText = RGB(220, 220, 0);
constexpr COLORREF kMarkHover = RGB(255, 0, 0);

CFont* ListFont()
{
    // The same font measures and draws the entries, so the widths fit the text.
    return GetCachedFont(105, 500);
}
}  // namespace

CPopupList::CPopupList(CWnd* parent) : CDialog(IDD_POPUP_LIST, parent)
{
    EnsureWidgetResources();
}

void CPopupList::AddItem(int kind, const char* key, const char* text, bool deletable)
{
    Entry entry;
    entry.kind = kind;
    entry.key = key;
    entry.text = text;
    entry.deletable = deletable ? 1 : 0;
    m_items.push_back(entry);
}

CString CPopupList::Popup(int x, int y, CString& text, int fixedWidth)
{
    m_nX = x;
    m_nY = y;
    m_nFixedWidth = fixedWidth;
    // Reset on each run, so a list shown a second time cannot return the earlier pick.
    m_nChosen = -1;
    m_bClosing = false;
    // Any end other than IDOK, or an index out of range, returns an empty key and leaves text
    // untouched.
    if (DoModal() != IDOK || m_nChosen < 0 || m_nChosen >= static_cast<int>(m_items.size()))
        return CString();
    text = m_items[static_cast<size_t>(m_nChosen)].text;
    return m_items[static_cast<size_t>(m_nChosen)].key;
}

void CPopupList::Layout()
{
    int width = 0;
    {
        CClientDC dc(this);
        CFont* old = dc.SelectObject(ListFont());
        for (const Entry& e : m_items)
            width = std::max(width, static_cast<int>(dc.GetTextExtent(e.text).cx));
        dc.SelectObject(old);
    }
    // The +32 covers the 16-pixel text inset on both sides, with a floor of 100. A widest text of
    // 50 gives 100; one of 90 gives 122.
    width = std::max(width + 32, 100);
    // A fixed width wins even when the text would not fit.
    if (m_nFixedWidth > 0)
        width = m_nFixedWidth;

    int y = kTopMargin;
    for (Entry& e : m_items) {
        // With the default height of 30, an entry, a separator and an entry get tops 10, 40 and
        // 50, and the list is 80 + 10 = 90 tall.
        const int h = e.kind == 1 ? kSeparatorHeight : m_nItemHeight;
        e.rect = CRect(0, y, width, y + h);
        e.deleteRect.SetRectEmpty();
        if (e.deletable && e.kind == 0)
            e.deleteRect = CRect(e.rect.right - h + 2, e.rect.top + 2, e.rect.right - 2, e.rect.bottom - 2);
        y += h;
    }
    const int height = y + kBottomMargin;
    // Direction 2 puts the list's bottom at the point, so it opens upwards.
    const int top = m_nDirection == 2 ? m_nY - height : m_nY;
    MoveWindow(m_nX, top, width, height);
    Invalidate(FALSE);
}

int CPopupList::HitEntry(CPoint point) const
{
    for (size_t i = 0; i < m_items.size(); ++i)
        if (m_items[i].rect.PtInRect(point))
            return static_cast<int>(i);
    return -1;
}

int CPopupList::HitDeleteMark(CPoint point) const
{
    for (size_t i = 0; i < m_items.size(); ++i)
        if (!m_items[i].deleteRect.IsRectEmpty() && m_items[i].deleteRect.PtInRect(point))
            return static_cast<int>(i);
    return -1;
}

BOOL CPopupList::OnInitDialog()
{
    CDialog::OnInitDialog();
    Layout();
    // A 200 ms fade-in that also activates the window.
    AnimateWindow(m_hWnd, 200, AW_BLEND | AW_ACTIVATE);
    SetActiveWindow();
    SetFocus();
    // With the capture, a click outside the list also arrives here and cancels it.
    SetCapture();
    // FALSE because the focus has already been set above.
    return FALSE;
}

BOOL CPopupList::OnEraseBkgnd(CDC*)
{
    return TRUE;
}

void CPopupList::OnPaint()
{
    CPaintDC paint(this);
    Quenvi::CMemDC dc(&paint);
    CRect client;
    GetClientRect(&client);
    dc.FillSolidRect(&client, kBackground);
    CFont* old = dc.SelectObject(ListFont());
    dc.SetBkMode(TRANSPARENT);
    CPoint cursor;
    GetCursorPos(&cursor);
    // Hover is read from the live cursor, so every repaint shows it.
    ScreenToClient(&cursor);
    for (const Entry& e : m_items) {
        if (e.kind == 1) {
            const int mid = (e.rect.top + e.rect.bottom) / 2;
            DrawLineAA(dc, CPoint(e.rect.left + 16, mid), CPoint(e.rect.right - 16, mid), kSeparator, 1);
            continue;
        }
        const bool hover = e.rect.PtInRect(cursor) != FALSE;
        if (hover)
            dc.FillSolidRect(&e.rect, kHoverFill);
        dc.SetTextColor(hover ? kHoverText : kText);
        CRect textRect = e.rect;
        textRect.DeflateRect(kTextInset, 0);
        dc.DrawText(e.text, &textRect, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
        if (!e.deleteRect.IsRectEmpty()) {
            // The mark turns red under the cursor.
            const COLORREF mark = e.deleteRect.PtInRect(cursor) ? kMarkHover : kText;
            const CPoint c = e.deleteRect.CenterPoint();
            DrawLineAA(dc, CPoint(c.x - 4, c.y - 4), CPoint(c.x + 4, c.y + 4), mark, 1);
            DrawLineAA(dc, CPoint(c.x + 4, c.y - 4), CPoint(c.x - 4, c.y + 4), mark, 1);
        }
    }
    dc.SelectObject(old);
}

void CPopupList::OnMouseMove(UINT, CPoint)
{
    // Moves anywhere arrive because of the capture; each one repaints to update the hover.
    Invalidate(FALSE);
}

void CPopupList::DeleteAt(int index)
{
    // Released so the listener's own windows get the mouse; the capture is taken back at the end.
    ReleaseCapture();
    const Entry entry = m_items[static_cast<size_t>(index)];
    // The listener may run its own modal confirmation; the focus it takes
    // must not cancel the list.
    m_bInListener = true;
    const bool removed = m_pListener->OnDeleteItem(entry.key, entry.text);
    m_bInListener = false;
    // The index is checked against the size again after the listener has run.
    if (removed && index < static_cast<int>(m_items.size())) {
        m_items.erase(m_items.begin() + index);
        Layout();
    }
    SetCapture();
}

void CPopupList::OnLButtonDown(UINT, CPoint point)
{
    // Delete marks lie inside entry rectangles, so they are tested first.
    const int mark = HitDeleteMark(point);
    if (mark >= 0) {
        // Without a listener a click on a mark does nothing, and the list stays open.
        if (m_pListener)
            DeleteAt(mark);
        return;
    }
    const int hit = HitEntry(point);
    CRect client;
    GetClientRect(&client);
    if (hit >= 0 && client.PtInRect(point)) {
        // A click on a separator keeps the list open.
        if (m_items[static_cast<size_t>(hit)].kind == 1)
            return;
        m_nChosen = hit;
        // Set before releasing the capture and ending, so the focus loss during closing is not
        // taken as a cancel.
        m_bClosing = true;
        ReleaseCapture();
        EndDialog(IDOK);
        return;
    }
    // A click outside every entry cancels.
    ReleaseCapture();
    EndDialog(IDCANCEL);
}

void CPopupList::OnKillFocus(CWnd* newWnd)
{
    CDialog::OnKillFocus(newWnd);
    // Focus loss is ignored while the list closes itself, while the listener runs, or once the
    // window is gone.
    if (m_bClosing || m_bInListener || !m_hWnd)
        return;
    // Focus moving within the list keeps it open.
    if (newWnd && (newWnd == this || IsChild(newWnd)))
        return;
    ReleaseCapture();
    EndDialog(IDCANCEL);
}
