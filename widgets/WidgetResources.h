// Resource ids of the window kit's pop-ups and layout dialogs, and their
// registration.
#pragma once

#include "platform/ui/UiApi.h"

// The program's menu, registered by the program: the menu bar and its lists
// show it.
constexpr UINT IDR_MAINFRAME = 128;

constexpr UINT IDD_SEL_LAYOUT = 324;
constexpr UINT IDD_MENUBAR_LIST = 325;
constexpr UINT IDD_POPUP_LIST = 330;
constexpr UINT IDD_START_END_TIME = 332;
constexpr UINT IDB_LAYOUT_ICON = 336;
constexpr UINT IDD_SPLITER_TEMPLATE = 338;
constexpr UINT IDD_SAVE_LAYOUT = 353;

constexpr UINT IDC_LAYOUT_NAME = 1000;
constexpr UINT IDC_LAYOUT_LIST = 1005;

// Registers the templates once (the shared pieces of EnsureShellResources
// included); every window of this group calls it before it is created.
void EnsureWidgetResources();
