/*
 * Registers the window kit's dialog templates, once: five bare tool-window popups defined by size
 * alone, and the save-layout dialog with its list, name edit and two buttons. The shell's own
 * resources are ensured first on every call.
 */
#include "widgets/WidgetResources.h"

#include "platform/ui/Button.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/Edit.h"
#include "platform/ui/ListCtrl.h"
#include "platform/ui/Resources.h"
#include "widgets/ShellResources.h"

#include <mutex>

namespace {

// Builds templates with no controls or caption; windows made from them are plain popups.
void RegisterEmptyPopup(UINT id, int cx, int cy, DWORD exStyle = 0)
{
    DialogTemplate dlg;
    dlg.id = id;
    dlg.cx = cx;
    dlg.cy = cy;
    dlg.style = WS_POPUP;
    dlg.exStyle = exStyle;
    RegisterDialogTemplate(dlg);
}

void RegisterSaveLayout()
{
    DialogTemplate dlg;
    dlg.id = IDD_SAVE_LAYOUT;
    dlg.cx = 284;
    dlg.cy = 186;
    dlg.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
    dlg.caption = "保存布局";
    // The label takes 0xFFFF, the id used for controls a dialog never looks up.
    dlg.items = {
        {"SysListView32", IDC_LAYOUT_LIST, "", 7, 7, 270, 131,
         LVS_ICON | LVS_SINGLESEL | LVS_SHOWSELALWAYS | WS_BORDER | WS_TABSTOP, 0},
        {"STATIC", 0xFFFF, "布局名称:", 7, 143, 34, 8, 0, 0},
        {"EDIT", IDC_LAYOUT_NAME, "", 42, 140, 235, 14, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 0},
        {"BUTTON", IDOK, "确定", 173, 166, 50, 14, BS_DEFPUSHBUTTON | WS_TABSTOP, 0},
        {"BUTTON", IDCANCEL, "取消", 227, 166, 50, 14, BS_PUSHBUTTON | WS_TABSTOP, 0},
    };
    RegisterDialogTemplate(dlg);
}

}  // namespace

void EnsureWidgetResources()
{
    // Called outside the once block on every call; it has its own once guard.
    EnsureShellResources();
    static std::once_flag once;
    std::call_once(once, [] {
        RegisterEmptyPopup(IDD_POPUP_LIST, 125, 202, WS_EX_TOOLWINDOW);
        RegisterEmptyPopup(IDD_SEL_LAYOUT, 127, 200, WS_EX_TOOLWINDOW);
        RegisterEmptyPopup(IDD_SPLITER_TEMPLATE, 400, 222, WS_EX_TOOLWINDOW);
        RegisterEmptyPopup(IDD_START_END_TIME, 352, 135, WS_EX_TOOLWINDOW);
        RegisterEmptyPopup(IDD_MENUBAR_LIST, 80, 100, WS_EX_TOOLWINDOW);
        RegisterSaveLayout();
    });
}
