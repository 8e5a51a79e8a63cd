// Resizing of the borderless frames (the main frame and the floating frames)
// by their own 3-pixel borders: which border a point is on, the cursor that
// border shows, and the window rectangle a drag from it gives.
#pragma once

#include "platform/base/Geometry.h"
#include "platform/ui/Wnd.h"

// HTLEFT ... HTBOTTOMRIGHT for a point (window coordinates) on a border of a
// window of that size, HTCLIENT elsewhere.
int BorderHitTest(CSize window, CPoint point);
// The sizing cursor of a border, null for HTCLIENT.
const char* BorderCursor(int hitTest);
// The window rectangle after dragging that border by delta from start; the
// window keeps at least 200 x 100 pixels.
CRect DragBorder(const CRect& start, int hitTest, CSize delta);

// The cursor position in the window's own coordinates.
CPoint CursorInWindow(const CWnd& window);
// Shows the sizing cursor of a border; false for HTCLIENT, which keeps the
// window's own cursor.
bool ShowBorderCursor(int hitTest);

// One drag of a frame's border with the mouse captured.
class CBorderSizer {
public:
    // Starts dragging the border hitTest names; false for HTCLIENT.
    bool Begin(CWnd& window, int hitTest);
    // Moves the window with the mouse; false when no drag runs.
    bool Drag(CWnd& window) const;
    // Ends the drag; false when none ran.
    bool End();

private:
    int m_border = 0;
    CPoint m_cursorStart;
    CRect m_windowStart;
};
