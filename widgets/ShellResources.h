// Resource ids of the shell's dialogs and strings, and their registration.
#pragma once

#include "platform/ui/UiApi.h"

constexpr UINT IDS_APP_TITLE = 128;
constexpr UINT IDD_DLG_INPUT = 331;
constexpr UINT IDD_MYMESSAGEBOX = 335;
constexpr UINT IDD_ZOLVA_TIP = 336;
constexpr UINT IDC_EDIT_INPUT = 1000;

// Registers the shell's dialog templates and strings once; every dialog of
// the shell calls it before it is created.
void EnsureShellResources();
