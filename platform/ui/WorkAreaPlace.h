// Where a top-level window may lie: inside the work area of its screen (the
// screen less the panels the window manager keeps free), so that it shows
// whole, its title strip and its marks included.
#pragma once

#include "platform/ui/UiApi.h"
#include "platform/base/Geometry.h"

class CWnd;

// The rectangle moved (and, where larger, cut) into the work area of the
// screen under the point, or nearest to it.
WQUI_API CRect InsideWorkArea(CRect rc, CPoint point);
// Moves a restored top-level window into the work area of the screen its
// centre lies on (or the nearest), cut only where it is larger. A maximised
// window, which the window manager keeps on its work area, and a child
// window stay. True when the window was moved.
WQUI_API bool KeepWindowInsideWorkArea(CWnd* wnd);
