/*
 * Builds the menu bar from the main menu resource and handles presses on it. LoadMenuItems makes
 * one toolbar item per top-level entry, and CountRows sizes an entry's drop-down. A press inside
 * an item opens that entry's CMenuBarList; a press near an item's ends or off the items goes to an
 * IMenuBarHost parent.
 */
#include "widgets/MenuBar.h"

#include "platform/ui/Menu.h"
#include "widgets/MenuBarList.h"
#include "widgets/WidgetResources.h"

void CMenuBar::LoadMenuItems()
{
    EnsureWidgetResources();
    CMenu menu;
    if (menu.LoadMenu(IDR_MAINFRAME)) {
        for (int i = 0; i < menu.GetMenuItemCount(); ++i) {
            CString text;
            menu.GetMenuString(static_cast<UINT>(i), text, MF_BYPOSITION);
            // Each item keeps the top-level entry's id and text; the remaining arguments are left
            // empty.
            AddItem(static_cast<int>(menu.GetMenuItemID(i)), text, 0, "");
        }
    }
    m_clrHover = RGB(40, 49, 66);
    m_nPadding = 60;
}

CRect CMenuBar::ItemScreenRect(int index)
{
    CRect rc = m_items[static_cast<size_t>(index)].rect;
    ClientToScreen(&rc);
    return rc;
}

int CMenuBar::ItemAtScreen(CPoint screenPoint)
{
    ScreenToClient(&screenPoint);
    return HitItem(screenPoint);
}

void CMenuBar::CountRows(int index, int* commands, int* separators)
{
    EnsureWidgetResources();
    *commands = 0;
    *separators = 0;
    CMenu menu;
    if (!menu.LoadMenu(IDR_MAINFRAME))
        return;
    CMenu* sub = menu.GetSubMenu(index);
    for (int i = 0; sub && i < sub->GetMenuItemCount(); ++i) {
        // Items with id 0 count as separators and every other id as a command row. A menu that
        // fails to load leaves both counts at 0.
        if (sub->GetMenuItemID(i) == 0)
            ++*separators;
        else
            ++*commands;
    }
}

void CMenuBar::OpenList(int index)
{
    CMenuBarList list(this, index);
    list.DoModal();
    Invalidate(FALSE);
}

void CMenuBar::OnLButtonDown(UINT, CPoint point)
{
    CRect client;
    GetClientRect(&client);
    // Layout runs before hit testing so the item rectangles match the current client size.
    Layout(client);
    int index = HitItem(point);
    if (index >= 0) {
        CRect inner = m_items[static_cast<size_t>(index)].rect;
        // Only the middle of an item opens its list. The 20 outer pixels on either side fall
        // through to the host, as do points on no item.
        inner.DeflateRect(20, 0);
        if (inner.PtInRect(point)) {
            OpenList(index);
            return;
        }
    }
    // The ends of the items belong to the window that carries the bar (the
    // caption bar: a drag there moves the main window).
    if (auto* host = dynamic_cast<IMenuBarHost*>(GetParent())) {
        CPoint p = point;
        ClientToScreen(&p);
        host->OnMenuBarPress(p);
    }
}
