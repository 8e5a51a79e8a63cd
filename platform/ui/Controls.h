// Internal helpers shared by the control wrappers.
#pragma once

#include "platform/ui/WndCore.h"

struct NativeWidget;

inline NativeWidget* AsNative(QWidget* w)
{
    return reinterpret_cast<NativeWidget*>(w);
}

template <class T>
T* NativeOf(const CWnd* wnd)
{
    return wnd && wnd->Core() ? qobject_cast<T*>(wnd->Core()->widget.data()) : nullptr;
}

// Sends WM_COMMAND (control id, code) from the control to its parent.
void NotifyParentCommand(QWidget* control, WORD code);
// Sends WM_NOTIFY with the header filled in; returns the parent's answer.
LRESULT NotifyParent(QWidget* control, UINT code, NMHDR* header);
