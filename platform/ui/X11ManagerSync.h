// Internal: waiting on the X window manager without holding up the
// user-interface thread.
#pragma once

#include <xcb/xcb.h>

#include <functional>
#include <optional>

// Runs the step once the condition holds, or once the bound has passed
// where the window manager does not answer (the condition is looked at
// again every few milliseconds); the user-interface thread goes on
// meanwhile.
void X11WhenTrue(std::function<bool()> holds, std::function<void()> step);
// Runs the step once the window manager has dealt with every request the
// program sent before it (a raise, an activation or a minimise it has yet
// to carry out would change the windows after any look at them): the
// manager deals with its requests in turn, and it answers one more last.
// At once where no manager stacks the windows; up to the bound where it
// does not answer.
void X11AfterManager(std::function<void()> step);
// True while the window manager has the window minimised (WM_STATE
// iconic); nullopt where the window carries no WM_STATE (the manager does
// not manage it, or none runs).
std::optional<bool> X11ManagerHasIconic(xcb_connection_t* connection, xcb_window_t window);
