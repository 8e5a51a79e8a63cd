// Resizing of the borderless frames (the main frame and the floating frames)
// by their own 3-pixel borders: which border a point is on, the cursor that
// border shows, and the window rectangle a drag from it gives.
#pragma once

#include "platform/base/Geometry.h"

// HTLEFT ... HTBOTTOMRIGHT for a point (window coordinates) on a border of a
// window of that size, HTCLIENT elsewhere.
int BorderHitTest(CSize window, CPoint point);
// The sizing cursor of a border, null for HTCLIENT.
const char* BorderCursor(int hitTest);
// The window rectangle after dragging that border by delta from start; the
// window keeps at least 200 x 100 pixels.
CRect DragBorder(const CRect& start, int hitTest, CSize delta);
