// Internal: hot keys grabbed from the X server, so that they act while
// another program (or none of ours) has the keyboard. Only on the xcb
// platform; elsewhere every call answers false.
#pragma once

#include "platform/ui/UiApi.h"

#include <functional>

// Grabs the key (virtual-key code) with the hot-key modifiers on the root
// window; false when the platform has no X server or the key has no code.
bool X11GrabHotKey(UINT modifiers, UINT virtualKey);
void X11UngrabHotKey(UINT modifiers, UINT virtualKey);
// Called on the user-interface thread for a grabbed key press (not for its
// auto-repeats when the registration asked for none).
void X11SetHotKeyHandler(std::function<void(UINT modifiers, UINT virtualKey, bool repeat)> handler);
