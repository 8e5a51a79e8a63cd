// Resource ids of the shell's pop-ups, workspace dialogs and trade-panel host,
// and their registration.
#pragma once

#include "platform/ui/UiApi.h"

constexpr UINT IDD_SEL_LAYOUT = 324;
constexpr UINT IDD_POPUP_LIST = 330;
constexpr UINT IDD_START_END_TIME = 332;
constexpr UINT IDB_LAYOUT_ICON = 336;
constexpr UINT IDD_SPLITER_TEMPLATE = 338;
constexpr UINT IDD_FLOAT_FRAME = 352;
constexpr UINT IDD_SAVE_LAYOUT = 353;
constexpr UINT IDD_TRADE_PANEL = 354;

constexpr UINT IDC_LAYOUT_NAME = 1000;
constexpr UINT IDC_LAYOUT_LIST = 1005;

// Registers the templates once (the shared pieces of EnsureShellResources
// included); every window of this group calls it before it is created.
void EnsureWorkspaceResources();
