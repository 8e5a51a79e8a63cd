// The small picture of a rows x cols pane grid that the layout choosers show.
#pragma once

#include "platform/ui/Dc.h"

// Three panes show the page's three-pane shape: one wide cell above two.
void DrawGridPreview(int rows, int cols, CDC* dc, COLORREF color, int left, int top, int right, int bottom);
