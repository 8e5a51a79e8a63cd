#include "platform/ui/Stacking.h"

#include "platform/ui/Wnd.h"
#include "platform/ui/WndCore.h"
#include "platform/ui/X11Connection.h"

#include <QApplication>
#include <QGuiApplication>
#include <QWidget>
#include <QElapsedTimer>
#include <QTimer>
#include <QWindow>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <vector>

namespace {

// How long a restack waits for the window manager to take the windows just
// shown, and how often it looks.
constexpr qint64 kManagedWaitMs = 2000;
constexpr int kManagedPollMs = 20;
// WM_STATE of a minimised window.
constexpr std::uint32_t kIconicState = 3;
// How long after its requests a restack looks whether they held.
constexpr int kRestackCheckMs = 50;

// Asks the window manager to bring the window to the top, above every other
// (source 2: the manager takes the request as it stands).
void Raise(xcb_connection_t* connection, xcb_window_t root, xcb_atom_t restack, xcb_window_t window)
{
    char buffer[32] = {};
    auto* event = reinterpret_cast<xcb_client_message_event_t*>(buffer);
    event->response_type = XCB_CLIENT_MESSAGE;
    event->format = 32;
    event->window = window;
    event->type = restack;
    event->data.data32[0] = 2;
    event->data.data32[1] = XCB_NONE;
    event->data.data32[2] = XCB_STACK_MODE_ABOVE;
    xcb_send_event(connection, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   buffer);
}

bool OwnedBy(const QWidget* window, const QWidget* owner)
{
    for (const QWidget* w = window; w; w = w->parentWidget() ? w->parentWidget()->window() : nullptr)
        if (w == owner)
            return true;
    return false;
}

// The widget of a shown top-level window that the window system has made.
QWidget* ShownTopLevel(HWND wnd)
{
    WndCore* core = WndCore::Find(wnd);
    QWidget* widget = core ? core->widget : nullptr;
    if (!widget || !widget->isWindow() || !widget->isVisible() || !widget->windowHandle() ||
        !widget->windowHandle()->handle())
        return nullptr;
    return widget;
}

} // namespace

std::vector<HWND> OwnWindowsAbove(HWND wnd)
{
    std::vector<HWND> found;
    xcb_connection_t* connection = X11Connection();
    QWidget* window = ShownTopLevel(wnd);
    if (!connection || !window)
        return found;
    const std::vector<xcb_window_t> order = X11ManagedStacking(connection);
    const auto windowAt = std::find(order.begin(), order.end(), static_cast<xcb_window_t>(window->winId()));
    if (windowAt == order.end())
        return found;
    for (auto it = windowAt + 1; it != order.end(); ++it) {
        for (QWidget* other : QApplication::topLevelWidgets()) {
            if (other->parentWidget() || !other->windowHandle() || !other->windowHandle()->handle() ||
                static_cast<xcb_window_t>(other->winId()) != *it)
                continue;
            if (WndCore* core = WndCore::OfWidget(other))
                found.push_back(core->hwnd);
        }
    }
    return found;
}

bool MinimisedOnScreen(HWND wnd)
{
    WndCore* core = WndCore::Find(wnd);
    QWidget* widget = core ? core->widget : nullptr;
    if (!widget)
        return false;
    xcb_connection_t* connection = X11Connection();
    if (!connection || !widget->isWindow() || !widget->windowHandle() || !widget->windowHandle()->handle())
        return widget->isMinimized();
    const xcb_atom_t property = X11Atom(connection, "WM_STATE");
    if (property == XCB_ATOM_NONE)
        return widget->isMinimized();
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        connection,
        xcb_get_property(connection, 0, static_cast<xcb_window_t>(widget->winId()), property, property, 0, 2),
        nullptr);
    // No WM_STATE: a window the manager does not manage (hidden, or no
    // manager runs); the toolkit's word stands.
    bool minimised = widget->isMinimized();
    if (reply && reply->format == 32 && xcb_get_property_value_length(reply) >= 4)
        minimised = *static_cast<const std::uint32_t*>(xcb_get_property_value(reply)) == kIconicState;
    std::free(reply);
    return minimised;
}

std::vector<HWND> OwnWindowsStacked()
{
    std::vector<HWND> found;
    xcb_connection_t* connection = X11Connection();
    if (!connection)
        return found;
    const std::vector<xcb_window_t> order = X11ManagedStacking(connection);
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (const xcb_window_t id : order)
        for (QWidget* widget : windows) {
            if (!widget->isVisible() || !widget->windowHandle() || !widget->windowHandle()->handle() ||
                static_cast<xcb_window_t>(widget->winId()) != id)
                continue;
            if (WndCore* core = WndCore::OfWidget(widget))
                found.push_back(core->hwnd);
        }
    return found;
}

namespace {

// True once the window manager manages every shown top-level window of the
// program: a window it does not manage yet is not restacked.
bool AllShownManaged(xcb_connection_t* connection)
{
    const std::vector<xcb_window_t> order = X11ManagedStacking(connection);
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->isVisible() && widget->windowHandle() && widget->windowHandle()->handle() &&
            std::find(order.begin(), order.end(), static_cast<xcb_window_t>(widget->winId())) == order.end())
            return false;
    return true;
}

// The windows to raise, each followed by what it owns in the order that
// lies, lowest first: the order they are to end in at the top.
std::vector<xcb_window_t> RaisedOrder(xcb_connection_t* connection, const std::vector<HWND>& windows)
{
    const std::vector<xcb_window_t> order = X11ManagedStacking(connection);
    const auto at = [&](QWidget* w) {
        return std::find(order.begin(), order.end(), static_cast<xcb_window_t>(w->winId()));
    };
    std::vector<xcb_window_t> raised;
    for (HWND wnd : windows) {
        QWidget* widget = ShownTopLevel(wnd);
        if (!widget)
            continue;
        std::vector<QWidget*> owned;
        for (QWidget* other : QApplication::topLevelWidgets())
            if (other != widget && other->isVisible() && other->windowHandle() && other->windowHandle()->handle() &&
                OwnedBy(other, widget))
                owned.push_back(other);
        std::sort(owned.begin(), owned.end(), [&](QWidget* a, QWidget* b) { return at(a) < at(b); });
        raised.push_back(static_cast<xcb_window_t>(widget->winId()));
        for (QWidget* other : owned)
            raised.push_back(static_cast<xcb_window_t>(other->winId()));
    }
    return raised;
}

// True when the windows lie at the top of the stacking in that order.
bool LieOnTop(xcb_connection_t* connection, const std::vector<xcb_window_t>& raised)
{
    const std::vector<xcb_window_t> order = X11ManagedStacking(connection);
    return order.size() >= raised.size() && std::equal(raised.begin(), raised.end(), order.end() - raised.size());
}

// Asks for each window to go to the top, in turn.
void RaiseNow(const std::vector<xcb_window_t>& raised)
{
    xcb_connection_t* connection = X11Connection();
    if (!connection)
        return;
    xcb_window_t root = X11Root(connection);
    const xcb_atom_t restack = X11Atom(connection, "_NET_RESTACK_WINDOW");
    if (restack == XCB_ATOM_NONE)
        return;
    for (const xcb_window_t window : raised)
        Raise(connection, root, restack, window);
    xcb_flush(connection);
}

xcb_window_t ActiveOnServer(xcb_connection_t* connection, xcb_window_t root)
{
    xcb_window_t active = XCB_NONE;
    const xcb_atom_t property = X11Atom(connection, "_NET_ACTIVE_WINDOW");
    if (property == XCB_ATOM_NONE)
        return active;
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, root, property, XCB_ATOM_WINDOW, 0, 1), nullptr);
    if (reply && reply->format == 32 && xcb_get_property_value_length(reply) >= 4)
        active = *static_cast<const xcb_window_t*>(xcb_get_property_value(reply));
    std::free(reply);
    return active;
}

// Runs the step once the condition holds, or after the bound where the
// window manager does not answer; the user-interface thread goes on
// meanwhile.
void WhenTrue(std::function<bool()> holds, std::function<void()> step, QElapsedTimer since = {})
{
    if (!since.isValid())
        since.start();
    if (holds() || since.elapsed() > kManagedWaitMs) {
        step();
        return;
    }
    QTimer::singleShot(kManagedPollMs, qApp, [holds = std::move(holds), step = std::move(step), since] {
        WhenTrue(holds, step, since);
    });
}

} // namespace

namespace {

// Raises the windows and looks again until they lie on top in that order:
// the window manager may still stack a window it has just taken (a tab
// shown with its frame) as it likes after the first requests.
void RaiseUntilOnTop(const std::vector<HWND>& windows, QElapsedTimer since = {})
{
    xcb_connection_t* connection = X11Connection();
    if (!connection)
        return;
    if (!since.isValid())
        since.start();
    const std::vector<xcb_window_t> raised = RaisedOrder(connection, windows);
    if (LieOnTop(connection, raised) || since.elapsed() > kManagedWaitMs)
        return;
    RaiseNow(raised);
    QTimer::singleShot(kRestackCheckMs, qApp, [windows, since] { RaiseUntilOnTop(windows, since); });
}

} // namespace

void RaiseInTurn(const std::vector<HWND>& windows, HWND activate)
{
    xcb_connection_t* connection = X11Connection();
    if (!connection) {
        if (activate && ::IsWindow(activate))
            CWnd::FromHandle(activate)->SetForegroundWindow();
        return;
    }
    // Every window shown is first taken by the window manager; then the one
    // to activate is active (an activation raises that window alone); then
    // the windows go up in turn with what they own.
    const auto root = [] {
        xcb_connection_t* c = X11Connection();
        return c ? X11Root(c) : static_cast<xcb_window_t>(XCB_NONE);
    };
    WhenTrue(
        [] {
            xcb_connection_t* c = X11Connection();
            return !c || AllShownManaged(c);
        },
        [windows, activate, root] {
            CWnd* target = activate && ::IsWindow(activate) ? CWnd::FromHandle(activate) : nullptr;
            QWidget* widget = ShownTopLevel(activate);
            if (!target || !widget) {
                RaiseUntilOnTop(windows);
                return;
            }
            target->SetForegroundWindow();
            const auto native = static_cast<xcb_window_t>(widget->winId());
            WhenTrue(
                [root, native] {
                    xcb_connection_t* c = X11Connection();
                    return !c || ActiveOnServer(c, root()) == native;
                },
                [windows] { RaiseUntilOnTop(windows); });
        });
}

void StackAboveOwner(HWND wnd)
{
    WndCore* core = WndCore::Find(wnd);
    xcb_connection_t* connection = X11Connection();
    if (!connection || !core || !core->widget || !core->widget->isWindow() || !core->widget->isVisible())
        return;
    QWidget* window = core->widget;
    QWidget* owner = window->parentWidget() ? window->parentWidget()->window() : nullptr;
    if (!owner || !owner->windowHandle() || !owner->windowHandle()->handle())
        return;
    // A window manager puts a window that shows on top of the others (or
    // takes "directly above this sibling" for "on top"). The program's other
    // windows that lay above the owner go back above it, lowest first and
    // each with what it owns, so that the new one ends directly above its
    // owner: what asks for it comes after the showing on the same connection.
    xcb_window_t root = X11Root(connection);
    const std::vector<xcb_window_t> order = X11ManagedStacking(connection);
    const auto ownerAt = std::find(order.begin(), order.end(), static_cast<xcb_window_t>(owner->winId()));
    const xcb_atom_t restack = X11Atom(connection, "_NET_RESTACK_WINDOW");
    if (ownerAt == order.end() || restack == XCB_ATOM_NONE)
        return;
    std::vector<QWidget*> above;
    for (QWidget* other : QApplication::topLevelWidgets()) {
        if (other == window || !other->isVisible() || other->isMinimized() || OwnedBy(other, owner) ||
            !other->windowHandle() || !other->windowHandle()->handle())
            continue;
        if (std::find(ownerAt, order.end(), static_cast<xcb_window_t>(other->winId())) != order.end())
            above.push_back(other);
    }
    // Windows owned by another window go up with it.
    above.erase(std::remove_if(above.begin(), above.end(),
                               [](QWidget* w) { return w->parentWidget() != nullptr; }),
                above.end());
    std::sort(above.begin(), above.end(), [&](QWidget* a, QWidget* b) {
        return std::find(order.begin(), order.end(), static_cast<xcb_window_t>(a->winId())) <
               std::find(order.begin(), order.end(), static_cast<xcb_window_t>(b->winId()));
    });
    for (QWidget* other : above)
        Raise(connection, root, restack, static_cast<xcb_window_t>(other->winId()));
    xcb_flush(connection);
}
