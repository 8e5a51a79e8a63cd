#include "platform/ui/Stacking.h"

#include "platform/ui/Input.h"
#include "platform/ui/Wnd.h"
#include "platform/ui/WndCore.h"
#include "platform/ui/X11Connection.h"
#include "platform/ui/X11ManagerSync.h"

#include <QApplication>
#include <QGuiApplication>
#include <QWidget>
#include <QWindow>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <vector>

namespace {

// How many times a restack asks the window manager to put the windows
// back, each time once the manager has dealt with the last, before it
// leaves them as the manager has them.
constexpr int kRestackRounds = 6;

// Asks the window manager to bring the window to the top, above every other
// of its layer, or down to the bottom (source 2: the manager takes the
// request as it stands).
void Restack(xcb_connection_t* connection, xcb_window_t root, xcb_atom_t restack, xcb_window_t window,
             std::uint32_t mode = XCB_STACK_MODE_ABOVE)
{
    char buffer[32] = {};
    auto* event = reinterpret_cast<xcb_client_message_event_t*>(buffer);
    event->response_type = XCB_CLIENT_MESSAGE;
    event->format = 32;
    event->window = window;
    event->type = restack;
    event->data.data32[0] = 2;
    event->data.data32[1] = XCB_NONE;
    event->data.data32[2] = mode;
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

bool MinimisedOnScreen(HWND wnd)
{
    WndCore* core = WndCore::Find(wnd);
    QWidget* widget = core ? core->widget : nullptr;
    if (!widget)
        return false;
    xcb_connection_t* connection = X11Connection();
    if (!connection || !widget->isWindow() || !widget->windowHandle() || !widget->windowHandle()->handle())
        return widget->isMinimized();
    // No WM_STATE: a window the manager does not manage (hidden, or no
    // manager runs); the toolkit's word stands.
    return X11ManagerHasIconic(connection, static_cast<xcb_window_t>(widget->winId()))
        .value_or(widget->isMinimized());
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

} // namespace

HWND ActiveOnDesktop()
{
    xcb_connection_t* connection = X11Connection();
    const xcb_atom_t property = connection ? X11Atom(connection, "_NET_ACTIVE_WINDOW") : XCB_ATOM_NONE;
    if (property == XCB_ATOM_NONE)
        return ::GetActiveWindow();
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, X11Root(connection), property, XCB_ATOM_WINDOW, 0, 1), nullptr);
    // No such property on the root: no window manager says which window is
    // active.
    const bool said = reply && reply->type == XCB_ATOM_WINDOW;
    const xcb_window_t active = said && reply->format == 32 && xcb_get_property_value_length(reply) >= 4
                                    ? *static_cast<const xcb_window_t*>(xcb_get_property_value(reply))
                                    : XCB_NONE;
    std::free(reply);
    if (!said)
        return ::GetActiveWindow();
    if (active == XCB_NONE)
        return nullptr;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->windowHandle() && widget->windowHandle()->handle() &&
            static_cast<xcb_window_t>(widget->winId()) == active)
            if (WndCore* core = WndCore::OfWidget(widget))
                return core->hwnd;
    return nullptr;
}

void RaiseWhileProgramActive(HWND wnd)
{
    xcb_connection_t* connection = X11Connection();
    QWidget* widget = ShownTopLevel(wnd);
    const xcb_atom_t restack = connection ? X11Atom(connection, "_NET_RESTACK_WINDOW") : XCB_ATOM_NONE;
    if (!widget || restack == XCB_ATOM_NONE || !ActiveOnDesktop())
        return;
    Restack(connection, X11Root(connection), restack, static_cast<xcb_window_t>(widget->winId()));
    xcb_flush(connection);
}

StackingRecord TakeStacking()
{
    StackingRecord record;
    xcb_connection_t* connection = X11Connection();
    if (!connection)
        return record;
    record.all = X11ManagedStacking(connection);
    record.active = ActiveOnServer(connection, X11Root(connection));
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (const xcb_window_t id : record.all)
        for (QWidget* widget : windows) {
            if (!widget->windowHandle() || !widget->windowHandle()->handle() ||
                static_cast<xcb_window_t>(widget->winId()) != id)
                continue;
            if (WndCore* core = WndCore::OfWidget(widget))
                record.own.emplace_back(core->hwnd, id);
        }
    return record;
}

std::vector<HWND> ShowingOrder(const StackingRecord& record, std::vector<HWND> windows)
{
    const auto at = [&](HWND wnd) {
        const auto it = std::find_if(record.own.begin(), record.own.end(),
                                     [wnd](const std::pair<HWND, std::uint32_t>& each) { return each.first == wnd; });
        return it - record.own.begin();
    };
    std::stable_sort(windows.begin(), windows.end(), [&](HWND a, HWND b) { return at(a) < at(b); });
    std::vector<HWND> order;
    const std::function<void(HWND)> add = [&](HWND wnd) {
        if (std::find(order.begin(), order.end(), wnd) != order.end())
            return;
        WndCore* core = WndCore::Find(wnd);
        QWidget* widget = core ? core->widget : nullptr;
        QWidget* owner = widget && widget->parentWidget() ? widget->parentWidget()->window() : nullptr;
        WndCore* ownerCore = owner ? WndCore::OfWidget(owner) : nullptr;
        if (ownerCore && std::find(windows.begin(), windows.end(), ownerCore->hwnd) != windows.end())
            add(ownerCore->hwnd);
        order.push_back(wnd);
    };
    for (HWND wnd : windows)
        add(wnd);
    return order;
}

namespace {

std::ptrdiff_t PlaceIn(const std::vector<xcb_window_t>& order, xcb_window_t window)
{
    const auto it = std::find(order.begin(), order.end(), window);
    return it == order.end() ? -1 : it - order.begin();
}

// True when both lie in the order and the first lies below the second.
bool LiesBelow(const std::vector<xcb_window_t>& order, xcb_window_t lower, xcb_window_t upper)
{
    const std::ptrdiff_t low = PlaceIn(order, lower), up = PlaceIn(order, upper);
    return low >= 0 && up >= 0 && low < up;
}

// The recorded windows that are up again (shown, taken by the window manager
// and not minimised), lowest first as they lay.
std::vector<xcb_window_t> UpAgain(const StackingRecord& record, const std::vector<xcb_window_t>& now)
{
    std::vector<xcb_window_t> up;
    for (const auto& [wnd, id] : record.own) {
        QWidget* widget = ShownTopLevel(wnd);
        if (widget && static_cast<xcb_window_t>(widget->winId()) == id && PlaceIn(now, id) >= 0 &&
            !MinimisedOnScreen(wnd))
            up.push_back(id);
    }
    return up;
}

// The other programs' recorded windows that the window manager still stacks.
std::vector<xcb_window_t> OthersStill(const StackingRecord& record, const std::vector<xcb_window_t>& now)
{
    std::vector<xcb_window_t> others;
    for (const xcb_window_t id : record.all)
        if (PlaceIn(now, id) >= 0 &&
            std::none_of(record.own.begin(), record.own.end(),
                         [id](const std::pair<HWND, std::uint32_t>& each) { return each.second == id; }))
            others.push_back(id);
    return others;
}

bool InTheirOrder(const std::vector<xcb_window_t>& now, const std::vector<xcb_window_t>& own)
{
    for (std::size_t i = 1; i < own.size(); ++i)
        if (!LiesBelow(now, own[i - 1], own[i]))
            return false;
    return true;
}

// True when each window lies above every other program's window it lay above.
bool AboveWhatTheyLayAbove(const StackingRecord& record, const std::vector<xcb_window_t>& own,
                           const std::vector<xcb_window_t>& others, const std::vector<xcb_window_t>& now)
{
    for (const xcb_window_t window : own)
        for (const xcb_window_t other : others)
            if (LiesBelow(record.all, other, window) && !LiesBelow(now, other, window))
                return false;
    return true;
}

// The windows that lie above another program's window they lay under, with
// every window of the program that lay below them, lowest first: those go
// back down.
std::vector<xcb_window_t> ToGoDown(const StackingRecord& record, const std::vector<xcb_window_t>& own,
                                   const std::vector<xcb_window_t>& others, const std::vector<xcb_window_t>& now)
{
    std::size_t count = 0;
    for (std::size_t i = 0; i < own.size(); ++i)
        for (const xcb_window_t other : others)
            if (LiesBelow(record.all, own[i], other) && LiesBelow(now, other, own[i]))
                count = i + 1;
    return std::vector<xcb_window_t>(own.begin(), own.begin() + static_cast<std::ptrdiff_t>(count));
}

// The window manager raises a window only to the top and lowers it only to
// the bottom (of its layer). So the windows go up in turn as they lay, each
// over the ones before; then those that came over another program's window
// they lay under go down in turn, the highest first, with every window that
// lay below them. The raising is asked again until it holds (the manager may
// still stack a window it has just taken as it likes), for a few rounds at
// most; every look at the stacking waits until the manager has dealt with
// what was asked before it, the program's own raises and activations
// included, so that a busy manager takes as many rounds as an idle one.
// Restores under way.
int g_restoring = 0;

void RestackLooked(const StackingRecord& record, int round);

void RestackAsRecorded(const StackingRecord& record, int round = 0)
{
    X11AfterManager([record, round] { RestackLooked(record, round); });
}

void RestackLooked(const StackingRecord& record, int round)
{
    xcb_connection_t* connection = X11Connection();
    const xcb_atom_t restack = connection ? X11Atom(connection, "_NET_RESTACK_WINDOW") : XCB_ATOM_NONE;
    if (restack == XCB_ATOM_NONE) {
        --g_restoring;
        return;
    }
    const std::vector<xcb_window_t> now = X11ManagedStacking(connection);
    const std::vector<xcb_window_t> own = UpAgain(record, now);
    const std::vector<xcb_window_t> others = OthersStill(record, now);
    const xcb_window_t root = X11Root(connection);
    if (!(InTheirOrder(now, own) && AboveWhatTheyLayAbove(record, own, others, now)) &&
        round < kRestackRounds) {
        for (const xcb_window_t window : own)
            Restack(connection, root, restack, window);
        RestackAsRecorded(record, round + 1);
        return;
    }
    // Asked once: the windows lie as the manager took them by now, and a
    // window the user brings up from here on stays up.
    const std::vector<xcb_window_t> lower = ToGoDown(record, own, others, now);
    for (auto it = lower.rbegin(); it != lower.rend(); ++it)
        Restack(connection, root, restack, *it, XCB_STACK_MODE_BELOW);
    xcb_flush(connection);
    --g_restoring;
}

} // namespace

namespace {

// Asks the window manager to activate again another program's window that
// was the desktop's active one when the record was taken, while it still
// stacks it.
void ActivateAgain(const StackingRecord& record)
{
    xcb_connection_t* connection = X11Connection();
    const xcb_atom_t property = connection ? X11Atom(connection, "_NET_ACTIVE_WINDOW") : XCB_ATOM_NONE;
    if (property == XCB_ATOM_NONE || record.active == XCB_NONE ||
        std::any_of(record.own.begin(), record.own.end(),
                    [&](const std::pair<HWND, std::uint32_t>& each) { return each.second == record.active; }))
        return;
    // Asked whatever the active window reads now: the manager may hand the
    // keys to a window it has just taken after the property was read.
    const xcb_window_t root = X11Root(connection);
    if (PlaceIn(X11ManagedStacking(connection), record.active) < 0)
        return;
    char buffer[32] = {};
    auto* event = reinterpret_cast<xcb_client_message_event_t*>(buffer);
    event->response_type = XCB_CLIENT_MESSAGE;
    event->format = 32;
    event->window = record.active;
    event->type = property;
    event->data.data32[0] = 2;
    event->data.data32[1] = XCB_CURRENT_TIME;
    xcb_send_event(connection, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   buffer);
    xcb_flush(connection);
}

} // namespace

bool RestoringStacking()
{
    return g_restoring > 0;
}

void RestoreStacking(const StackingRecord& record, HWND activate)
{
    xcb_connection_t* connection = X11Connection();
    if (!connection) {
        if (activate && ::IsWindow(activate))
            CWnd::FromHandle(activate)->SetForegroundWindow();
        return;
    }
    // Every window shown is first taken by the window manager (one it does
    // not manage yet would come on top afterwards), and the toolkit has seen
    // the one to activate come on the screen (until then it holds back an
    // activation, which would come after any the user asks meanwhile); then
    // that one is active (an activation raises that window alone); then the
    // windows go back to where they lay.
    ++g_restoring;
    X11WhenTrue(
        [activate] {
            xcb_connection_t* c = X11Connection();
            QWidget* widget = ShownTopLevel(activate);
            return !c || (AllShownManaged(c) && (!widget || widget->windowHandle()->isExposed()));
        },
        [record, activate] {
            CWnd* target = activate && ::IsWindow(activate) ? CWnd::FromHandle(activate) : nullptr;
            QWidget* widget = ShownTopLevel(activate);
            if (!target || !widget) {
                ActivateAgain(record);
                RestackAsRecorded(record);
                return;
            }
            target->SetForegroundWindow();
            const auto native = static_cast<xcb_window_t>(widget->winId());
            X11WhenTrue(
                [native] {
                    xcb_connection_t* c = X11Connection();
                    return !c || ActiveOnServer(c, X11Root(c)) == native;
                },
                [record] { RestackAsRecorded(record); });
        });
}

namespace {

void StackAboveOwnerNow(HWND wnd)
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
    // windows that lay above the owner, the owner's own other windows among
    // them, go back above it, lowest first and each with what it owns, so
    // that the new one ends directly above its owner, where it lay before it
    // went off the screen with the owner: what asks for it comes after the
    // showing on the same connection.
    xcb_window_t root = X11Root(connection);
    const std::vector<xcb_window_t> order = X11ManagedStacking(connection);
    const auto ownerAt = std::find(order.begin(), order.end(), static_cast<xcb_window_t>(owner->winId()));
    const xcb_atom_t restack = X11Atom(connection, "_NET_RESTACK_WINDOW");
    if (ownerAt == order.end() || restack == XCB_ATOM_NONE)
        return;
    const auto ownerOf = [](const QWidget* w) { return w->parentWidget() ? w->parentWidget()->window() : nullptr; };
    std::vector<QWidget*> above;
    for (QWidget* other : QApplication::topLevelWidgets()) {
        if (other == window || other == owner || OwnedBy(other, window) || !other->isVisible() ||
            !other->windowHandle() || !other->windowHandle()->handle())
            continue;
        // A window down with its owner as the manager has it stays down;
        // one it has up again goes up, whatever the toolkit has heard yet.
        WndCore* otherCore = WndCore::OfWidget(other);
        if (otherCore ? MinimisedOnScreen(otherCore->hwnd) : other->isMinimized())
            continue;
        // Windows owned by another window go up with it.
        if (ownerOf(other) && ownerOf(other) != owner)
            continue;
        if (std::find(ownerAt, order.end(), static_cast<xcb_window_t>(other->winId())) != order.end())
            above.push_back(other);
    }
    std::sort(above.begin(), above.end(), [&](QWidget* a, QWidget* b) {
        return std::find(order.begin(), order.end(), static_cast<xcb_window_t>(a->winId())) <
               std::find(order.begin(), order.end(), static_cast<xcb_window_t>(b->winId()));
    });
    for (QWidget* other : above)
        Restack(connection, root, restack, static_cast<xcb_window_t>(other->winId()));
    xcb_flush(connection);
}

} // namespace

void StackAboveOwner(HWND wnd)
{
    // Looked at once the window manager has dealt with what was asked
    // before: the window's own showing, and its owner brought back up with
    // the owner's other windows.
    X11AfterManager([wnd] { StackAboveOwnerNow(wnd); });
}
