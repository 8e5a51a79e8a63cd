// Top-level windows that will hold views drawn by the graphics card (the
// embedded web pages): such a view needs its top-level window made for it,
// and a window made before the first view arrives is replaced by a new one
// (it disappears and comes back under a window manager). Marking the window
// before it first shows makes it right from the start.
#pragma once

#include "platform/ui/UiApi.h"

// Marks the top-level window of wnd as the holder of embedded views. Does
// nothing when that window already shows (or was shown) or when the display
// cannot draw such views; marking twice is harmless.
WQUI_API void PrepareForEmbeddedViews(HWND wnd);
