/*
 * Opens files and addresses through QDesktopServices and keeps the program's hot keys in one
 * shared list. Each registration goes into g_hotKeys, and the first one also installs FilterHotKey
 * to turn matching key presses into posted WM_HOTKEY messages. A combination not yet in the list
 * is also grabbed from the X server, with OnGrabbedKey as its handler. Unregistering drops the
 * matching entries and releases a grab only once no remaining entry uses that combination.
 */
#include "platform/ui/ShellApi.h"

#include "platform/ui/Input.h"
#include "platform/ui/Messaging.h"
#include "platform/ui/QtText.h"
#include "platform/ui/X11HotKeys.h"

#include <QDesktopServices>
#include <QUrl>

#include <vector>

namespace {

struct HotKey {
    HWND wnd;
    int id;
    UINT modifiers;
    UINT key;
};

// Order matters: the filter posts only to the first matching entry, while a grabbed key posts to
// every match.
std::vector<HotKey> g_hotKeys;
// Nonzero once the filter is installed; nothing here removes it, so later registrations reuse it.
int g_filterToken = 0;

UINT CurrentModifiers()
{
    UINT mods = 0;
    // GetKeyState is negative while the key is held down.
    if (GetKeyState(VK_CONTROL) < 0)
        mods |= MOD_CONTROL;
    if (GetKeyState(VK_MENU) < 0)
        mods |= MOD_ALT;
    if (GetKeyState(VK_SHIFT) < 0)
        mods |= MOD_SHIFT;
    return mods;
}

BOOL FilterHotKey(MSG* msg)
{
    if (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN)
        return FALSE;
    // Bit 30 of lParam is set when the key was already down, which marks an auto-repeat.
    const bool repeat = (static_cast<std::uintptr_t>(msg->lParam) & 0x40000000u) != 0;
    const UINT mods = CurrentModifiers();
    // Walks a copy, so registrations changed while messages are posted do not disturb the loop.
    for (const HotKey& k : std::vector<HotKey>(g_hotKeys)) {
        if (k.key != msg->wParam || (k.modifiers & ~MOD_NOREPEAT) != mods)
            continue;
        // A repeat of a MOD_NOREPEAT key is still swallowed, just without a message.
        if (repeat && (k.modifiers & MOD_NOREPEAT))
            return TRUE;
        // The low word of lParam holds the modifiers without MOD_NOREPEAT and the high word holds
        // the key; Ctrl+Shift gives 0x0006.
        PostMessage(k.wnd, WM_HOTKEY, static_cast<WPARAM>(k.id),
                    MAKELPARAM(static_cast<int>(k.modifiers & ~MOD_NOREPEAT), static_cast<int>(k.key)));
        return TRUE;
    }
    return FALSE;
}

// A key grabbed from the X server: every registration of that combination
// gets its message.
void OnGrabbedKey(UINT modifiers, UINT key, bool repeat)
{
    for (const HotKey& k : std::vector<HotKey>(g_hotKeys)) {
        if (k.key != key || (k.modifiers & ~MOD_NOREPEAT) != modifiers)
            continue;
        // Unlike the filter, a repeat skips only this registration and keeps looking at the
        // others.
        if (repeat && (k.modifiers & MOD_NOREPEAT))
            continue;
        PostMessage(k.wnd, WM_HOTKEY, static_cast<WPARAM>(k.id),
                    MAKELPARAM(static_cast<int>(modifiers), static_cast<int>(key)));
    }
}

bool CombinationInUse(UINT modifiers, UINT key)
{
    for (const HotKey& k : g_hotKeys)
        if (k.key == key && (k.modifiers & ~MOD_NOREPEAT) == modifiers)
            return true;
    return false;
}

}  // namespace

INT_PTR ShellExecute(HWND, const char*, const char* file, const char*, const char*, int)
{
    // 2 is the failure value; a successful hand-over always returns 42, which is above 32.
    if (!file || !*file)
        return 2;
    // fromUserInput turns a plain local path into a file URL.
    QUrl url = QUrl::fromUserInput(ToQ(file));
    if (!url.isValid())
        return 2;
    return QDesktopServices::openUrl(url) ? 42 : 2;
}

BOOL RegisterHotKey(HWND wnd, int id, UINT modifiers, UINT virtualKey)
{
    if (!wnd)
        return FALSE;
    // MOD_NOREPEAT is not part of the combination, so registrations with and without it share one
    // grab.
    const UINT combination = modifiers & ~MOD_NOREPEAT;
    // Keys grabbed from the X server act while the program is hidden too;
    // elsewhere the program's own key filter serves them.
    if (!CombinationInUse(combination, virtualKey) && X11GrabHotKey(combination, virtualKey))
        X11SetHotKeyHandler(OnGrabbedKey);
    // Added even when the grab fails, so the filter still serves the key while the program has the
    // keyboard.
    g_hotKeys.push_back({wnd, id, modifiers, virtualKey});
    if (!g_filterToken)
        g_filterToken = AddMessageFilter(FilterHotKey);
    return TRUE;
}

BOOL UnregisterHotKey(HWND wnd, int id)
{
    // Collected before erasing, so their combinations can be checked against the registrations
    // that remain.
    std::vector<HotKey> removed;
    for (const HotKey& k : g_hotKeys)
        if (k.wnd == wnd && k.id == id)
            removed.push_back(k);
    std::erase_if(g_hotKeys, [&](const HotKey& k) { return k.wnd == wnd && k.id == id; });
    // A combination is ungrabbed only when no registration of any window still uses it.
    for (const HotKey& k : removed)
        if (!CombinationInUse(k.modifiers & ~MOD_NOREPEAT, k.key))
            X11UngrabHotKey(k.modifiers & ~MOD_NOREPEAT, k.key);
    return removed.empty() ? FALSE : TRUE;
}
