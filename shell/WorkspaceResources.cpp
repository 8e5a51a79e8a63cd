/*
 * Registers the empty popup templates of the floating frame and the trade panel once per process.
 */
#include "shell/WorkspaceResources.h"

#include "platform/ui/Dialog.h"
#include "platform/ui/Resources.h"

#include <mutex>

namespace {

void RegisterEmptyPopup(UINT id, int cx, int cy, const char* caption = "")
{
    DialogTemplate dlg;
    dlg.id = id;
    dlg.cx = cx;
    dlg.cy = cy;
    dlg.style = WS_POPUP;
    dlg.caption = caption;
    RegisterDialogTemplate(dlg);
}

}  // namespace

void EnsureWorkspaceResources()
{
    EnsureWidgetResources();
    // The widget registration runs on every call; only these two templates sit behind the once
    // flag.
    static std::once_flag once;
    std::call_once(once, [] {
        RegisterEmptyPopup(IDD_FLOAT_FRAME, 500, 300, "行情窗口");
        RegisterEmptyPopup(IDD_TRADE_PANEL, 500, 200);
    });
}
