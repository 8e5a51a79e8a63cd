// Internal: the toolkit's own connection to the X server, for the requests
// it has no words for. Requests sent on it keep their order with the
// toolkit's own (a window's map, its properties).
#pragma once

#include <xcb/xcb.h>

#include <vector>

// The connection, or null off the xcb platform.
xcb_connection_t* X11Connection();
// The root window of the connection's first screen.
xcb_window_t X11Root(xcb_connection_t* connection);
// The atom of the name, made when the server does not know it yet; none on
// an error.
xcb_atom_t X11Atom(xcb_connection_t* connection, const char* name);
// The windows the window manager manages, in the order it stacks them,
// bottom first (_NET_CLIENT_LIST_STACKING); empty where no manager keeps it.
std::vector<xcb_window_t> X11ManagedStacking(xcb_connection_t* connection);
