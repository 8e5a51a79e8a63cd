#include "replay/ReplayResources.h"

#include <mutex>

#include "platform/ui/Dialog.h"
#include "platform/ui/Resources.h"

namespace {

void RegisterEmptyPopup(UINT id, int cx, int cy, DWORD exStyle)
{
    DialogTemplate popup;
    popup.id = id;
    popup.cx = cx;
    popup.cy = cy;
    popup.style = WS_POPUP;
    popup.exStyle = exStyle;
    RegisterDialogTemplate(popup);
}

}  // namespace

void EnsureReplayResources()
{
    static std::once_flag once;
    std::call_once(once, [] {
        // Sizes in dialog units; every window places itself after creation.
        RegisterEmptyPopup(IDD_TIME_CENTER, 500, 37, WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE);
        RegisterEmptyPopup(IDD_BACKPLAY_BUFFING, 267, 123, WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE);
        RegisterEmptyPopup(IDD_GJ_FILTER, 213, 98, WS_EX_TOOLWINDOW);
        // The annotation dialog lives inside its owner window.
        DialogTemplate notes;
        notes.id = IDD_BIAOZHU;
        // Wide enough that the caption of a trade ends before the close mark
        // and the editor's bottom band (voice button, "重要度", stars, save)
        // lies side by side.
        notes.cx = 230;
        notes.cy = 246;
        notes.style = WS_CHILD;
        RegisterDialogTemplate(notes);
    });
}
