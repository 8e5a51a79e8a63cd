/*
 * Keeps menus as plain data and turns them into a Qt menu only while one is shown. Each MenuData
 * holds items, and sub-menus are shared pointers to further MenuData. An HMENU is the data's
 * address, and owner points back to the wrapping CMenu, which FromHandle returns. A sub-menu's
 * data is shared by the parent's item and its own CMenu, and GetSubMenu makes a wrapper, owned by
 * the parent's data, for one that has none. TrackPopupMenu rebuilds the QMenu on each call, so
 * flag changes show at the next display.
 */
#include "platform/ui/Menu.h"

#include "platform/ui/Input.h"
#include "platform/ui/Messaging.h"
#include "platform/ui/QtText.h"
#include "platform/ui/Resources.h"
#include "platform/ui/WndCore.h"

#include <QAction>
#include <QMenu>

#include <vector>

// A non-null popup makes the item a sub-menu whose id goes unused.
struct MenuItem {
    UINT flags = 0;
    UINT id = 0;
    CString text;
    std::shared_ptr<MenuData> popup;
};

struct MenuData {
    std::vector<MenuItem> items;
    // Wrappers handed out by GetSubMenu, alive as long as this data.
    std::vector<std::unique_ptr<CMenu>> subWrappers;
    CMenu* owner = nullptr;
};

namespace {

MenuData* DataOf(HMENU h)
{
    return reinterpret_cast<MenuData*>(h);
}

int IndexOf(const MenuData& d, UINT item, UINT flags)
{
    // By position the item is the index itself; by command the first plain item with that id wins,
    // skipping sub-menus and separators. MF_BYCOMMAND is 0, so this is the default.
    if (flags & MF_BYPOSITION)
        return item < d.items.size() ? static_cast<int>(item) : -1;
    for (size_t i = 0; i < d.items.size(); ++i)
        if (!d.items[i].popup && d.items[i].id == item && !(d.items[i].flags & MF_SEPARATOR))
            return static_cast<int>(i);
    return -1;
}

void Build(QMenu& menu, const MenuData& d)
{
    for (const MenuItem& item : d.items) {
        if (item.flags & MF_SEPARATOR) {
            menu.addSeparator();
        } else if (item.popup) {
            QMenu* sub = menu.addMenu(ToQ(item.text));
            Build(*sub, *item.popup);
            sub->setEnabled(!(item.flags & (MF_GRAYED | MF_DISABLED)));
        } else {
            // Ampersands are stripped from command texts; the id rides in the action's data, where
            // TrackPopupMenu reads it back.
            QAction* a = menu.addAction(ToQ(item.text).replace(u'&', QString()));
            a->setData(item.id);
            a->setEnabled(!(item.flags & (MF_GRAYED | MF_DISABLED)));
            if (item.flags & MF_CHECKED) {
                a->setCheckable(true);
                a->setChecked(true);
            }
        }
    }
}

std::shared_ptr<MenuData> FromTemplate(const std::vector<MenuItemTemplate>& items)
{
    auto d = std::make_shared<MenuData>();
    for (const MenuItemTemplate& t : items) {
        MenuItem item;
        // A null text makes a separator, a non-empty popup list a sub-menu built the same way, and
        // anything else a command with its id.
        if (!t.text) {
            item.flags = MF_SEPARATOR;
        } else if (!t.popup.empty()) {
            item.flags = MF_POPUP;
            item.text = t.text;
            item.popup = FromTemplate(t.popup);
        } else {
            item.id = t.id;
            item.text = t.text;
        }
        d->items.push_back(std::move(item));
    }
    return d;
}

} // namespace

CMenu::CMenu() = default;

CMenu::~CMenu()
{
    DestroyMenu();
}

CMenu* CMenu::FromHandle(HMENU menu)
{
    return menu ? DataOf(menu)->owner : nullptr;
}

BOOL CMenu::CreatePopupMenu()
{
    DestroyMenu();
    m_data = std::make_shared<MenuData>();
    m_data->owner = this;
    m_hMenu = reinterpret_cast<HMENU>(m_data.get());
    return TRUE;
}

BOOL CMenu::LoadMenu(UINT resourceId)
{
    const std::vector<MenuItemTemplate>* t = FindMenuTemplate(resourceId);
    if (!t)
        return FALSE;
    DestroyMenu();
    m_data = FromTemplate(*t);
    m_data->owner = this;
    m_hMenu = reinterpret_cast<HMENU>(m_data.get());
    return TRUE;
}

BOOL CMenu::DestroyMenu()
{
    if (!m_data)
        return FALSE;
    // owner is cleared only when it is this object, so data that parent items still share no
    // longer points here.
    if (m_data->owner == this)
        m_data->owner = nullptr;
    m_data.reset();
    m_hMenu = nullptr;
    return TRUE;
}

BOOL CMenu::AppendMenu(UINT flags, UINT_PTR id, const char* text)
{
    // Position -1 with MF_BYPOSITION matches no index, so the item goes to the end.
    return InsertMenu(static_cast<UINT>(-1), flags | MF_BYPOSITION, id, text);
}

BOOL CMenu::InsertMenu(UINT position, UINT flags, UINT_PTR id, const char* text)
{
    if (!m_data)
        return FALSE;
    MenuItem item;
    item.flags = flags & ~MF_BYPOSITION;
    item.text = text ? text : "";
    if (flags & MF_POPUP) {
        // id is cast back to the sub-menu's data, and a null id fails; a sub-menu without a CMenu
        // has its contents moved into new shared data.
        MenuData* sub = DataOf(reinterpret_cast<HMENU>(id));
        if (!sub)
            return FALSE;
        // The sub-menu's contents are shared with its own object.
        CMenu* subOwner = sub->owner;
        item.popup = subOwner ? subOwner->m_data : std::make_shared<MenuData>(std::move(*sub));
    } else {
        item.id = static_cast<UINT>(id);
    }
    // The position is always read as an index here; an index past the end appends.
    int at = IndexOf(*m_data, position, flags | MF_BYPOSITION);
    if (at < 0 || position == static_cast<UINT>(-1))
        m_data->items.push_back(std::move(item));
    else
        m_data->items.insert(m_data->items.begin() + at, std::move(item));
    return TRUE;
}

BOOL CMenu::RemoveMenu(UINT position, UINT flags)
{
    if (!m_data)
        return FALSE;
    int at = IndexOf(*m_data, position, flags);
    if (at < 0)
        return FALSE;
    // A removed sub-menu's data lives on while its CMenu or another item still holds it.
    m_data->items.erase(m_data->items.begin() + at);
    return TRUE;
}

int CMenu::GetMenuItemCount() const
{
    return m_data ? static_cast<int>(m_data->items.size()) : -1;
}

UINT CMenu::GetMenuItemID(int position) const
{
    if (!m_data || position < 0 || position >= static_cast<int>(m_data->items.size()))
        return static_cast<UINT>(-1);
    const MenuItem& item = m_data->items[static_cast<size_t>(position)];
    if (item.popup)
        return static_cast<UINT>(-1);
    return (item.flags & MF_SEPARATOR) ? 0 : item.id;
}

int CMenu::GetMenuString(UINT item, CString& text, UINT flags) const
{
    text.Empty();
    int at = m_data ? IndexOf(*m_data, item, flags) : -1;
    if (at < 0)
        return 0;
    text = m_data->items[static_cast<size_t>(at)].text;
    // Returns the text's length, or 0 with text emptied when the item is not found.
    return text.GetLength();
}

CMenu* CMenu::GetSubMenu(int position) const
{
    if (!m_data || position < 0 || position >= static_cast<int>(m_data->items.size()))
        return nullptr;
    const auto& popup = m_data->items[static_cast<size_t>(position)].popup;
    if (!popup)
        return nullptr;
    // Otherwise a wrapper is made once, and later calls find it through owner.
    if (popup->owner)
        return popup->owner;
    auto wrapper = std::make_unique<CMenu>();
    wrapper->m_data = popup;
    wrapper->m_hMenu = reinterpret_cast<HMENU>(popup.get());
    popup->owner = wrapper.get();
    CMenu* result = wrapper.get();
    m_data->subWrappers.push_back(std::move(wrapper));
    return result;
}

UINT CMenu::CheckMenuItem(UINT item, UINT check)
{
    // check carries both the lookup mode and the new state: CheckMenuItem(2, MF_BYPOSITION |
    // MF_CHECKED) checks the third item. The old MF_CHECKED bit is returned, or -1 when the item
    // is missing.
    int at = m_data ? IndexOf(*m_data, item, check) : -1;
    if (at < 0)
        return static_cast<UINT>(-1);
    UINT& flags = m_data->items[static_cast<size_t>(at)].flags;
    UINT old = flags & MF_CHECKED;
    flags = (flags & ~MF_CHECKED) | (check & MF_CHECKED);
    return old;
}

UINT CMenu::EnableMenuItem(UINT item, UINT enable)
{
    // Likewise, enable carries the lookup mode, and only the MF_GRAYED and MF_DISABLED bits are
    // replaced.
    int at = m_data ? IndexOf(*m_data, item, enable) : -1;
    if (at < 0)
        return static_cast<UINT>(-1);
    UINT& flags = m_data->items[static_cast<size_t>(at)].flags;
    UINT old = flags & (MF_GRAYED | MF_DISABLED);
    flags = (flags & ~(MF_GRAYED | MF_DISABLED)) | (enable & (MF_GRAYED | MF_DISABLED));
    return old;
}

UINT CMenu::GetMenuState(UINT item, UINT flags) const
{
    int at = m_data ? IndexOf(*m_data, item, flags) : -1;
    return at < 0 ? static_cast<UINT>(-1) : m_data->items[static_cast<size_t>(at)].flags;
}

BOOL CMenu::TrackPopupMenu(UINT flags, int x, int y, CWnd* owner, const RECT*)
{
    if (!m_data)
        return FALSE;
    // A pop-up menu takes the mouse from whoever holds it.
    if (HWND capture = ::GetCapture()) {
        ::SendMessage(capture, WM_CANCELMODE, 0, 0);
        // The capture is released here too, even if its holder ignores WM_CANCELMODE.
        ReleaseCapture();
    }
    QMenu menu(WidgetOf(owner ? owner->m_hWnd : nullptr));
    Build(menu, *m_data);
    QSize size = menu.sizeHint();
    QPoint at(x, y);
    // The point is shifted by the size hint: with width 120, x at 500 and TPM_RIGHTALIGN, the left
    // edge lands at 380.
    if (flags & TPM_RIGHTALIGN)
        at.rx() -= size.width();
    else if (flags & TPM_CENTERALIGN)
        at.rx() -= size.width() / 2;
    if (flags & TPM_BOTTOMALIGN)
        at.ry() -= size.height();
    else if (flags & TPM_VCENTERALIGN)
        at.ry() -= size.height() / 2;
    // exec blocks until the menu closes; a dismissed menu, or an entry without an id, gives
    // command 0.
    QAction* chosen = menu.exec(at);
    UINT command = chosen && chosen->data().isValid() ? chosen->data().toUInt() : 0;
    if (flags & TPM_RETURNCMD)
        return static_cast<BOOL>(command);
    // The command is posted as WM_COMMAND with the id in wParam, and TRUE means one was picked.
    if (command && owner && owner->m_hWnd)
        owner->PostMessage(WM_COMMAND, command, 0);
    return command != 0;
}
