/*
 * Registers the shell's title string and its three dialog templates with the platform's resource
 * table, so that dialogs created later by id can find them. The call_once guard runs the body only
 * on the first call, so later or concurrent calls do nothing.
 */
#include "widgets/ShellResources.h"

#include "platform/ui/Button.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/Edit.h"
#include "platform/ui/Resources.h"

#include <mutex>

void EnsureShellResources()
{
    static std::once_flag once;
    std::call_once(once, [] {
        RegisterStringResource(IDS_APP_TITLE, "WQClient");

        DialogTemplate input;
        input.id = IDD_DLG_INPUT;
        input.cx = 158;
        input.cy = 47;
        input.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
        // The edit control and the default push button carry IDC_EDIT_INPUT and IDOK, the ids a
        // dialog built from this template uses to reach them.
        input.items = {
            {"EDIT", IDC_EDIT_INPUT, "", 7, 8, 144, 14, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 0},
            {"BUTTON", IDOK, "确定", 101, 29, 50, 14, BS_DEFPUSHBUTTON | WS_TABSTOP, 0},
        };
        RegisterDialogTemplate(input);

        DialogTemplate box;
        box.id = IDD_MYMESSAGEBOX;
        box.cx = 191;
        box.cy = 117;
        box.style = WS_POPUP;
        RegisterDialogTemplate(box);

        DialogTemplate tip;
        tip.id = IDD_ZOLVA_TIP;
        tip.cx = 92;
        tip.cy = 34;
        tip.style = WS_POPUP;
        // This template and the message-box template are bare popups with no controls. The
        // extended styles keep the tip off the taskbar and stop it taking activation when it is
        // shown.
        tip.exStyle = WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE;
        RegisterDialogTemplate(tip);
    });
}
