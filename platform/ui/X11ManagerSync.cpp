/*
 * Waits on the X window manager by polling through the user-interface thread's timers rather than
 * blocking. X11WhenTrue starts a clock, and WhenTrueSince re-arms a 20 ms single shot until the
 * condition holds or 2000 ms have passed, then runs the step once. X11AfterManager asks the
 * manager for the frame extents of a new unmapped probe window and treats the property's arrival
 * as the manager's answer, destroying the probe before the step. X11ManagerHasIconic reads
 * WM_STATE directly.
 */
#include "platform/ui/X11ManagerSync.h"

#include "platform/ui/X11Connection.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <cstdint>
#include <cstdlib>
#include <utility>

namespace {

// How long a wait on the window manager lasts at most, and how often it
// looks.
constexpr qint64 kManagerWaitMs = 2000;
constexpr int kManagerPollMs = 20;
// WM_STATE of a minimised window.
constexpr std::uint32_t kIconicState = 3;

// The timer is passed by value into each re-armed call, so the elapsed time counts from the first
// call; the step runs once, when the condition holds or after the bound.
void WhenTrueSince(std::function<bool()> holds, std::function<void()> step, QElapsedTimer since)
{
    if (holds() || since.elapsed() > kManagerWaitMs) {
        step();
        return;
    }
    // The single shot is parented to qApp, so it fires on the application's event loop and is
    // dropped if the application goes away.
    QTimer::singleShot(kManagerPollMs, qApp, [holds = std::move(holds), step = std::move(step), since] {
        WhenTrueSince(holds, step, since);
    });
}

// A window of the program's own that nobody maps, one for each wait: the
// window manager answers a request for its frame extents by writing them
// on it, and an answer to an earlier wait's request is never taken for
// this one's.
xcb_window_t NewProbe(xcb_connection_t* connection)
{
    const xcb_window_t window = xcb_generate_id(connection);
    xcb_create_window(connection, XCB_COPY_FROM_PARENT, window, X11Root(connection), 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
    return window;
}

bool HasProperty(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t property)
{
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 1), nullptr);
    const bool has = reply && reply->type != XCB_ATOM_NONE;
    std::free(reply);
    return has;
}

} // namespace

void X11WhenTrue(std::function<bool()> holds, std::function<void()> step)
{
    QElapsedTimer since;
    since.start();
    WhenTrueSince(std::move(holds), std::move(step), since);
}

void X11AfterManager(std::function<void()> step)
{
    xcb_connection_t* connection = X11Connection();
    // No connection, or an empty stacking list, means there is no manager to wait for, so the step
    // runs at once.
    if (!connection || X11ManagedStacking(connection).empty()) {
        step();
        return;
    }
    const xcb_atom_t extents = X11Atom(connection, "_NET_FRAME_EXTENTS");
    const xcb_window_t probe = NewProbe(connection);
    char buffer[32] = {};
    auto* event = reinterpret_cast<xcb_client_message_event_t*>(buffer);
    event->response_type = XCB_CLIENT_MESSAGE;
    event->format = 32;
    event->window = probe;
    event->type = X11Atom(connection, "_NET_REQUEST_FRAME_EXTENTS");
    // Sent to the root with substructure redirect, the request reaches the window manager, which
    // answers by writing _NET_FRAME_EXTENTS on the probe.
    xcb_send_event(connection, 0, X11Root(connection),
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY, buffer);
    xcb_flush(connection);
    X11WhenTrue(
        [probe, extents] {
            xcb_connection_t* c = X11Connection();
            // A lost connection counts as done, so the wait ends and the step still runs.
            return !c || HasProperty(c, probe, extents);
        },
        [probe, step = std::move(step)] {
            if (xcb_connection_t* c = X11Connection()) {
                // The probe is destroyed whether the manager answered or the wait timed out.
                xcb_destroy_window(c, probe);
                xcb_flush(c);
            }
            step();
        });
}

std::optional<bool> X11ManagerHasIconic(xcb_connection_t* connection, xcb_window_t window)
{
    const xcb_atom_t property = X11Atom(connection, "WM_STATE");
    if (property == XCB_ATOM_NONE)
        return std::nullopt;
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, window, property, property, 0, 2), nullptr);
    std::optional<bool> iconic;
    // The state is the first 32-bit field, so at least 4 bytes are needed to read it; a shorter or
    // missing reply leaves nullopt.
    if (reply && reply->format == 32 && xcb_get_property_value_length(reply) >= 4)
        iconic = *static_cast<const std::uint32_t*>(xcb_get_property_value(reply)) == kIconicState;
    std::free(reply);
    return iconic;
}
