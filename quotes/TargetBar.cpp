/*
 * Shows a one-line bar of named entries, laid out left to right by text width; entries that do not
 * fit before the chevron space go to an overflow list, reached through a popup menu. Paint
 * rebuilds the item rectangles and the overflow list, and the click and menu handlers read them,
 * so a click maps to the last paint's layout. A choice sets the selected index, posts
 * UM_TARGET_SELECTED to the parent and repaints.
 */
#include "quotes/TargetBar.h"

#include "common/draw/DrawHelpers.h"
#include "common/draw/MemDC.h"
#include "platform/ui/Input.h"
#include "platform/ui/Menu.h"
#include "platform/ui/Messaging.h"
#include "quotes/ChartMessages.h"

namespace {
constexpr int CHEVRON_WIDTH = 16;
constexpr int ITEM_PADDING = 30;
constexpr COLORREF TEXT_COLOUR = RGB(200, 255, 255);

struct DefaultEntry {
    int Id;
    const char* Name;
};
constexpr DefaultEntry DEFAULT_ENTRIES[] = {
    {38733, "MACD"}, {38734, "DMI"}, {38736, "DMA"}, {38738, "WR"},  {38740, "CR"},
    {38742, "VR"},   {38743, "ASI"}, {38744, "VOL"}, {38745, "KDJ"}, {38746, "RSI"},
    {38747, "CCI"},  {38748, "ROC"}, {38749, "MTM"}, {38750, "PSY"},
};
}  // namespace

CTargetBar::CTargetBar() = default;

// Appends the built-in entries in table order; the last ones are the first to overflow.
void CTargetBar::FillDefaults()
{
    for (const DefaultEntry& entry : DEFAULT_ENTRIES) {
        TargetItem item;
        item.Id = entry.Id;
        item.Name = entry.Name;
        m_items.push_back(item);
    }
}

TargetItem CTargetBar::GetSelectedItem()
{
    // An index past the end falls back to the first entry; a negative index or an empty list gives
    // a default item.
    if (m_selected >= static_cast<int>(m_items.size()))
        m_selected = 0;
    if (m_selected < 0 || m_items.empty())
        return TargetItem();
    return m_items[static_cast<std::size_t>(m_selected)];
}

int CTargetBar::OnCreate(LPCREATESTRUCT cs)
{
    if (CWnd::OnCreate(cs) == -1)
        return -1;
    m_normalFont.CreatePointFont(80, "Microsoft YaHei");
    LOGFONT bold = {};
    m_normalFont.GetLogFont(&bold);
    bold.lfWeight = FW_BOLD;
    // Built from the normal font's LOGFONT, so only the weight differs.
    m_boldFont.CreateFontIndirect(&bold);
    return 0;
}

void CTargetBar::OnPaint()
{
    CPaintDC paint(this);
    Quenvi::CMemDC mem(&paint);
    CRect client;
    GetClientRect(&client);
    Paint(&mem, client);
}

void CTargetBar::Paint(CDC* dc, const CRect& client)
{
    m_itemRects.clear();
    m_overflow.clear();
    m_overflowButton.SetRectEmpty();
    dc->SetTextColor(TEXT_COLOUR);
    dc->FillSolidRect(&client, m_backColour);
    dc->SetBkMode(TRANSPARENT);
    // The chevron's width is reserved even when every item fits.
    const int room = client.Width() - CHEVRON_WIDTH;
    CPoint cursor;
    ::GetCursorPos(&cursor);
    ScreenToClient(&cursor);
    CFont* old = dc->SelectObject(&m_normalFont);
    int x = 0;
    bool overflowing = false;
    for (std::size_t i = 0; i < m_items.size(); ++i) {
        const TargetItem& item = m_items[i];
        // Reselected on each pass because a selected item leaves the bold font in, so widths are
        // measured in the normal font.
        dc->SelectObject(&m_normalFont);
        const int width = dc->GetTextExtent(item.Name).cx;
        CRect box(x, client.top, x + width + ITEM_PADDING, client.bottom);
        // Once one item overflows, every later one does too, even a shorter one, so the shown
        // items stay a prefix of the list. Example: width 200 leaves 184; boxes 70 wide fill 0–70
        // and 70–140, and a third would end at 210, so it and all after it overflow.
        if (overflowing || box.right > room) {
            overflowing = true;
            m_overflow.push_back(item);
        } else {
            // An overflowed item is not highlighted in the bar, even when it is the selected one.
            const bool selected = static_cast<int>(i) == m_selected;
            if (selected || box.PtInRect(cursor)) {
                COLORREF shade = m_backColour;
                ShadeColor(shade, 30);
                dc->FillSolidRect(&box, shade);
            }
            if (selected)
                dc->SelectObject(&m_boldFont);
            CRect text = box;
            dc->DrawText(item.Name, &text, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
            m_itemRects.push_back(box);
            x = box.right;
        }
        DrawLineAA(dc, CPoint(box.right - 1, client.top), CPoint(box.right - 1, client.bottom), m_lineColour, 1);
    }
    dc->SelectObject(old);
    DrawLineAA(dc, CPoint(client.left, client.top), CPoint(client.right, client.top), m_lineColour, 1);
    if (!m_overflow.empty())
        PaintChevrons(dc, client);
}

void CTargetBar::PaintChevrons(CDC* dc, const CRect& client)
{
    m_overflowButton.SetRect(client.right - CHEVRON_WIDTH, client.top, client.right, client.bottom);
    CPoint cursor;
    ::GetCursorPos(&cursor);
    ScreenToClient(&cursor);
    if (m_overflowButton.PtInRect(cursor))
        dc->FillSolidRect(&m_overflowButton, m_backColour);
    const int right = client.right;
    // Two V shapes, each drawn on two adjacent rows so its strokes are two pixels thick.
    for (int dy : {6, 7, 10, 11}) {
        const int y = client.top + dy;
        DrawLineAA(dc, CPoint(right - 10, y), CPoint(right - 7, y + 3), TEXT_COLOUR, 1);
        DrawLineAA(dc, CPoint(right - 7, y + 3), CPoint(right - 4, y), TEXT_COLOUR, 1);
    }
}

void CTargetBar::OnLButtonDown(UINT, CPoint point)
{
    if (!m_overflowButton.IsRectEmpty() && m_overflowButton.PtInRect(point)) {
        CMenu menu;
        menu.CreatePopupMenu();
        for (std::size_t i = 0; i < m_overflow.size(); ++i)
            menu.AppendMenu(MF_STRING, OVERFLOW_FIRST_ID + i, m_overflow[i].Name);
        CPoint at(m_overflowButton.right - 4, m_overflowButton.bottom + 2);
        ClientToScreen(&at);
        // The chosen entry comes back to this window as a command and is handled in OnCommand.
        menu.TrackPopupMenu(TPM_RIGHTALIGN, at.x, at.y, this);
    } else {
        for (std::size_t i = 0; i < m_itemRects.size(); ++i) {
            if (m_itemRects[i].PtInRect(point)) {
                m_selected = static_cast<int>(i);
                PostSelection(i);
                break;
            }
        }
    }
    Invalidate();
}

BOOL CTargetBar::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT id = LOWORD(wParam);
    if (id < OVERFLOW_FIRST_ID || id > OVERFLOW_LAST_ID)
        return CWnd::OnCommand(wParam, lParam);
    const std::size_t k = id - OVERFLOW_FIRST_ID;
    if (k < m_overflow.size()) {
        // Overflow entries follow the shown ones in m_items, so the shown count plus the menu
        // position is the item's index: with 5 shown, menu entry 2 is item 7.
        m_selected = static_cast<int>(m_itemRects.size() + k);
        PostSelection(0);
        Invalidate();
    }
    return TRUE;
}

void CTargetBar::PostSelection(WPARAM index)
{
    if (CWnd* parent = GetParent())
        parent->PostMessage(UM_TARGET_SELECTED, index, 0);
}
