// Where a window lies among the screen's top-level windows.
#pragma once

#include "platform/ui/UiApi.h"

// Puts an owned top-level window directly above its owner, below every other
// window that lies above the owner: a small window that goes with one frame
// (a tab on its edge) stays covered, with its frame, by the windows the user
// brought above that frame, also when it shows again without activation.
// Nothing for a window without owner, or where the window system keeps no
// stacking order.
WQUI_API void StackAboveOwner(HWND wnd);
