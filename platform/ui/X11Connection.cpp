/*
 * Gets the toolkit's xcb connection and answers small queries on it: the root window, an atom by
 * name and the window manager's stacking list, each a blocking round trip whose reply is freed
 * here.
 */
#include "platform/ui/X11Connection.h"

#include <QGuiApplication>

#include <cstdint>
#include <cstdlib>
#include <cstring>

xcb_connection_t* X11Connection()
{
    // The platform is checked first, so the X11 native interface is asked for only on xcb.
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return nullptr;
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

xcb_window_t X11Root(xcb_connection_t* connection)
{
    // Only the first screen the server setup lists is used.
    return xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
}

xcb_atom_t X11Atom(xcb_connection_t* connection, const char* name)
{
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
    // Replies are allocated by xcb and must be freed, and freeing null does nothing, so a failed
    // request needs no extra branch.
    std::free(reply);
    return atom;
}

std::vector<xcb_window_t> X11ManagedStacking(xcb_connection_t* connection)
{
    std::vector<xcb_window_t> order;
    const xcb_atom_t property = X11Atom(connection, "_NET_CLIENT_LIST_STACKING");
    if (property == XCB_ATOM_NONE)
        return order;
    // The length is given in 32-bit units, so at most 65536 windows are read.
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, X11Root(connection), property, XCB_ATOM_WINDOW, 0, 1 << 16),
        nullptr);
    if (reply && reply->format == 32) {
        const auto* ids = static_cast<const xcb_window_t*>(xcb_get_property_value(reply));
        // The value length is in bytes, so 12 bytes give three windows.
        order.assign(ids, ids + xcb_get_property_value_length(reply) / 4);
    }
    std::free(reply);
    return order;
}
