// Where a top-level window placed or let go by the user must lie: inside the
// work area of the screen it is on, so that it shows whole, its title strip
// included.
#pragma once

#include "platform/base/Geometry.h"
#include "platform/ui/WorkAreaPlace.h"

// InsideWorkArea, but a rectangle whose top lies inside the work area keeps
// its top: its bottom is cut at the work area's bottom, down to minHeight
// (or its own height where that is less: a short window never grows); only
// then does it move up. Windows let go low by the hand so keep their title
// strips where the hand left them instead of all meeting at one height.
CRect InsideWorkAreaKeepingTop(CRect rc, CPoint point, int minHeight);
