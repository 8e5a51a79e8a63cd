// Internal: minimising a shown top-level window under an X window manager.
// The window is asked of the window manager (the ICCCM iconify request), and
// the toolkit learns that it is minimised from the manager's answer, as when
// the user minimises it there. The toolkit's own minimise first takes the
// maximised state off and puts it back, and when it reads the window's state
// between the two it forgets that a minimised window was maximised: the
// window then came back at its normal size.
// A window the toolkit does not yet have on the screen (the window
// manager's map of it not yet handled) is asked for once it is: until then
// the toolkit holds back an activation asked of the window (a focus set in
// it as it is filled) and sends it as it handles the map, and the manager
// restores a minimised window that it is asked to activate.
// The window counts as minimised from the request on, until the manager
// has dealt with it and does not have the window minimised. Only on the xcb
// platform; elsewhere, and for a window not shown, nothing is done here.
#pragma once

class QWidget;

// True when the minimise of the top-level window is asked of the window
// manager; false when the toolkit is to minimise it.
bool X11Minimise(QWidget* topLevel);
// True while a minimise asked of the window manager is on its way, or the
// manager has dealt with it and has the window minimised before the toolkit
// has heard so.
bool X11MinimisePending(const QWidget* topLevel);
// Drops a minimise not yet answered: the window was shown, restored or
// hidden since.
void X11DropPendingMinimise(QWidget* topLevel);
// The state a hidden top-level window asks the window manager to take it in
// as it is shown next (WM_HINTS initial state): iconic or normal. The
// toolkit writes it only when it changes the window's state itself, so that
// a window the manager minimised or brought back keeps the hint of before.
void X11SetInitialState(QWidget* topLevel, bool iconic);
