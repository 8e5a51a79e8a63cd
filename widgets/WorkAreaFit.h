// Where a top-level window placed or let go by the user must lie: inside the
// work area of the screen it is on, so that it shows whole, its title strip
// included.
#pragma once

#include "platform/base/Geometry.h"

// The rectangle moved (and, where larger, cut) into the work area of the
// screen under the point, or nearest to it.
CRect InsideWorkArea(CRect rc, CPoint point);
