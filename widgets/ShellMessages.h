// Private messages that toolbars and chart containers exchange across the
// program (plain message numbers).
#pragma once

#include "platform/base/WinTypes.h"

// Posted to a toolbar's owner when the user picks something: word parameter
// the sending toolbar object, long parameter the picked id.
constexpr UINT UM_TOOLBAR_CLICK = 1002;
// Posted by a window inside a chart container to that container: word
// parameter 0 adds a pane below, 1 one to the right, 2 closes the pane,
// 3 maximises or restores the active pane.
constexpr UINT UM_SPLIT_WINDOW = 1014;
// Posted to a quote page by itself when its last workspace was taken out.
constexpr UINT UM_PAGE_EMPTY = 9989;
// Posted to a floating frame to close it (destroy its window, delete it).
constexpr UINT UM_FLOAT_FRAME_CLOSE = 9012;
