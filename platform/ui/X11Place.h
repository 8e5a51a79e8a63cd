// Internal: the toolkit's idea of where a top-level window is on the screen,
// kept equal to the X server's. The toolkit learns a window's place from the
// window system's configure notices, and for a real one asks the server
// where the window is when it handles the notice. A notice that the window
// manager's reparenting overtakes (a hidden window moved just before it
// shows) is then answered with the corner of a frame not yet placed, and
// placing the frame tells the window nothing: a freshly shown pop-up would
// stay at 0,0 for the program, and every screen point it converts would be
// off by its real place. Only on the xcb platform; elsewhere nothing is done.
#pragma once

class QWidget;

// Watches the top-level widget's window: once it is on the screen, and after
// every move the toolkit hears of, its place and size are checked against
// the server's and, where they differ, the toolkit is told the server's.
void X11FollowServerPlace(QWidget* topLevel);
