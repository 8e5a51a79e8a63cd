// Top-level windows that will hold embedded web pages. Where a graphics card
// drives the display, the pages are views drawn by it: such a view needs its
// top-level window made for it, and a window made before the first view
// arrives is replaced by a new one (it disappears and comes back under a
// window manager). Marking the window before it first shows makes it right
// from the start. Without a graphics card (a software rasteriser, or no
// OpenGL at all) the pages draw in software like every other window, and the
// top-level windows stay plain: compositing each paint of the whole window
// through a software rasteriser would cost far more than the pages gain.
#pragma once

#include "platform/ui/UiApi.h"

// Marks the top-level window of wnd as the holder of embedded views. Does
// nothing when that window already shows (or was shown) or when the display
// has no graphics card; marking twice is harmless.
WQUI_API void PrepareForEmbeddedViews(HWND wnd);

// Whether a graphics card draws the display: an X server that offers direct
// rendering (or a display other than X), an OpenGL context that can be made
// and a renderer that is not a software rasteriser. Asked once, on the
// user-interface thread, after the application object exists.
WQUI_API bool DisplayHasGraphicsCard();

// Whether a renderer's name (GL_RENDERER) names a software rasteriser.
WQUI_API bool IsSoftwareRenderer(const char* renderer);
