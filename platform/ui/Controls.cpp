/*
 * Turns Qt control events into WM_COMMAND and WM_NOTIFY messages. Each one is sent to the parent
 * of the CWnd that owns the widget, with that window's id and handle.
 */
#include "platform/ui/Controls.h"

#include "platform/ui/Messaging.h"

void NotifyParentCommand(QWidget* control, WORD code)
{
    WndCore* core = WndCore::OfWidget(control);
    // A widget with no window record, or one with no CWnd, is dropped silently.
    if (!core || !core->wnd)
        return;
    CWnd* parent = core->wnd->GetParent();
    if (parent)
        CallWindowProcOf(parent, WM_COMMAND, MAKEWPARAM(static_cast<int>(core->id), code),
                         reinterpret_cast<LPARAM>(core->hwnd));
}

LRESULT NotifyParent(QWidget* control, UINT code, NMHDR* header)
{
    WndCore* core = WndCore::OfWidget(control);
    if (!core || !core->wnd || !header)
        return 0;
    CWnd* parent = core->wnd->GetParent();
    if (!parent)
        return 0;
    // The sender fields of the header are filled in here, so callers supply only the code and
    // their own payload.
    header->hwndFrom = core->hwnd;
    header->idFrom = core->id;
    header->code = code;
    return CallWindowProcOf(parent, WM_NOTIFY, core->id, reinterpret_cast<LPARAM>(header));
}
