#include "platform/ui/X11HotKeys.h"

#include <QAbstractNativeEventFilter>
#include <QGuiApplication>

#include <xcb/xcb.h>
// Xlib last: its macros (None, Status, ...) must not reach the headers above.
#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <vector>

namespace {

constexpr UINT kAlt = 0x0001, kControl = 0x0002, kShift = 0x0004;

struct Grab {
    UINT modifiers;
    UINT key;
    unsigned keycode;
    unsigned mask;
    // Pressed, with no release seen since.
    bool down = false;
    bool released = false;
    uint32_t lastRelease = 0;  // server time of the last release
};

std::vector<Grab> g_grabs;
std::function<void(UINT, UINT, bool)> g_handler;

Display* X11Display()
{
    auto* app = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return app ? app->display() : nullptr;
}

KeySym KeySymOf(UINT vk)
{
    if (vk >= 'A' && vk <= 'Z')
        return XK_a + (vk - 'A');
    if (vk >= '0' && vk <= '9')
        return XK_0 + (vk - '0');
    if (vk >= 0x60 && vk <= 0x69)
        return XK_KP_0 + (vk - 0x60);
    if (vk >= 0x70 && vk <= 0x7B)
        return XK_F1 + (vk - 0x70);
    switch (vk) {
    case 0x6A: return XK_KP_Multiply;
    case 0x6B: return XK_KP_Add;
    case 0x6D: return XK_KP_Subtract;
    case 0x6E: return XK_KP_Decimal;
    case 0x6F: return XK_KP_Divide;
    default: return NoSymbol;
    }
}

unsigned MaskOf(UINT modifiers)
{
    unsigned mask = 0;
    if (modifiers & kControl)
        mask |= ControlMask;
    if (modifiers & kAlt)
        mask |= Mod1Mask;
    if (modifiers & kShift)
        mask |= ShiftMask;
    return mask;
}

// Caps Lock and Num Lock must not stop a hot key: each is grabbed with every
// combination of the two.
const unsigned kLockMasks[] = {0, LockMask, Mod2Mask, LockMask | Mod2Mask};

class KeyFilter : public QAbstractNativeEventFilter {
public:
    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override
    {
        if (type != "xcb_generic_event_t")
            return false;
        auto* event = static_cast<xcb_generic_event_t*>(message);
        const uint8_t kind = event->response_type & 0x7F;
        if (kind != XCB_KEY_PRESS && kind != XCB_KEY_RELEASE)
            return false;
        auto* key = reinterpret_cast<xcb_key_press_event_t*>(event);
        if (kind == XCB_KEY_RELEASE) {
            // A release counts whatever modifiers are still held: the hand
            // often lets Ctrl go first.
            for (Grab& g : g_grabs) {
                if (g.keycode != key->detail)
                    continue;
                g.down = false;
                g.released = true;
                g.lastRelease = key->time;
            }
            return false;
        }
        const unsigned state = key->state & (ControlMask | Mod1Mask | ShiftMask);
        for (Grab& g : g_grabs) {
            if (g.keycode != key->detail || g.mask != state)
                continue;
            // A key held down repeats with presses and no release between
            // them, or, where the server reports a release before each
            // repeat, with a release of the same time as the press.
            const bool repeat = g.down || (g.released && key->time == g.lastRelease);
            g.down = true;
            if (g_handler)
                g_handler(g.modifiers, g.key, repeat);
            return true;
        }
        return false;
    }
};

void InstallFilter()
{
    static KeyFilter* filter = nullptr;
    if (!filter) {
        filter = new KeyFilter;
        qGuiApp->installNativeEventFilter(filter);
    }
}

}  // namespace

bool X11GrabHotKey(UINT modifiers, UINT virtualKey)
{
    Display* display = X11Display();
    const KeySym sym = KeySymOf(virtualKey);
    if (!display || sym == NoSymbol)
        return false;
    const KeyCode code = XKeysymToKeycode(display, sym);
    if (code == 0)
        return false;
    const unsigned mask = MaskOf(modifiers);
    for (unsigned lock : kLockMasks)
        XGrabKey(display, code, mask | lock, DefaultRootWindow(display), True, GrabModeAsync, GrabModeAsync);
    XFlush(display);
    g_grabs.push_back({modifiers, virtualKey, code, mask});
    InstallFilter();
    return true;
}

void X11UngrabHotKey(UINT modifiers, UINT virtualKey)
{
    Display* display = X11Display();
    if (!display)
        return;
    for (auto it = g_grabs.begin(); it != g_grabs.end();) {
        if (it->modifiers != modifiers || it->key != virtualKey) {
            ++it;
            continue;
        }
        for (unsigned lock : kLockMasks)
            XUngrabKey(display, it->keycode, it->mask | lock, DefaultRootWindow(display));
        it = g_grabs.erase(it);
    }
    XFlush(display);
}

void X11SetHotKeyHandler(std::function<void(UINT, UINT, bool)> handler)
{
    g_handler = std::move(handler);
}
