/*
 * Wraps a CCustomToolbar: creates it as a visible child with selection turned on, forwards items
 * to it, looks up an item's tip by id, and sets its colours and padding before repainting.
 */
#include "quotes/CustomQuoteBar.h"

BOOL CustomQuoteBar::CreateBar(const char* windowName, CWnd* parent, UINT id)
{
    m_bar.m_bSelection = true;
    return m_bar.Create(nullptr, windowName, WS_CHILD | WS_VISIBLE, CRect(0, 0, 0, 0), parent, id);
}

void CustomQuoteBar::AddItem(int id, const CString& caption, int data, const CString& tip)
{
    m_bar.AddItem(id, caption, data, tip);
}

CString CustomQuoteBar::GetItemTip(int id)
{
    // The tip is read from the item's key field, and an unknown id gives an empty string.
    for (const CCustomToolbar::Item& item : m_bar.m_items)
        if (item.id == id)
            return item.key;
    return CString();
}

void CustomQuoteBar::SetLook(COLORREF background, int padding, bool separators, COLORREF separatorColour)
{
    m_bar.m_clrBk = background;
    m_bar.m_nPadding = padding;
    m_bar.m_bSeparator = separators;
    m_bar.m_clrSeparator = separatorColour;
    m_bar.Invalidate();
}
