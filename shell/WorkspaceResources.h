// Resource ids of the program's floating frames and trade-panel host, and
// their registration (with the window kit's).
#pragma once

#include "platform/ui/UiApi.h"
#include "widgets/WidgetResources.h"

constexpr UINT IDD_FLOAT_FRAME = 352;
constexpr UINT IDD_TRADE_PANEL = 354;

// Registers the templates once (the window kit's included); every window of
// this group calls it before it is created.
void EnsureWorkspaceResources();
