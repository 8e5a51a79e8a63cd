// Dialog templates and private messages of the trade panel library.
#pragma once

#include "platform/ui/WinUser.h"

constexpr UINT IDD_TRADE_PANEL = 3000;
constexpr UINT IDD_CONTRACT_LIST = 3002;

// Posted to the panel window by its quote listener; the handler reads the
// current contract's snapshot on the user-interface thread.
constexpr UINT UM_TRADE_PANEL_QUOTE = 3215;

// Registers the library's dialog templates once.
void EnsureTradeResources();
