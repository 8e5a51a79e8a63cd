// Keyboard layouts as the system listed them: a plain layout (the X keyboard,
// no input method) and, when the session runs an input method, a layout that
// types through it. Activating the plain layout switches the input method off
// for the focused window; activating the other switches it on again.
#pragma once

#include "platform/ui/UiApi.h"

struct HKL__;
using HKL = HKL__*;

// Sent to the focused window when the user asks for another input language;
// an answer of 0 without default handling refuses it.
constexpr UINT WM_INPUTLANGCHANGEREQUEST = 0x0050;
constexpr UINT KLF_ACTIVATE = 0x0001;

// With a null list or a count of 0, the number of layouts; otherwise fills up
// to count handles and returns how many it filled.
WQUI_API int GetKeyboardLayoutList(int count, HKL* list);
// The layout of the user-interface thread (the thread id is ignored).
WQUI_API HKL GetKeyboardLayout(DWORD threadId);
// Returns the previous layout, or null for a handle that is not in the list.
WQUI_API HKL ActivateKeyboardLayout(HKL layout, UINT flags);
