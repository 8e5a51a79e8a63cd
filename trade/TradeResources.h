// Dialog templates, control ids and private messages of the trade panel library.
#pragma once

#include "platform/ui/WinUser.h"

constexpr UINT IDD_TRADE_PANEL = 3000;
constexpr UINT IDD_CONTRACT_LIST = 3002;

// Controls of the panel template.
constexpr UINT IDC_CONTRACT_EDIT = 3000;
constexpr UINT IDC_QUANTITY_EDIT = 3001;
constexpr UINT IDC_PRICE_EDIT = 3003;
constexpr UINT IDC_QUANTITY_SPIN = 3005;
constexpr UINT IDC_PRICE_SPIN = 3006;
constexpr UINT IDC_ORDER_TAB = 3007;
constexpr UINT IDC_ENTRY_FRAME = 3009;
constexpr UINT IDC_MESSAGE_LIST = 3011;
constexpr UINT IDC_SIDE_TAB = 3013;
constexpr UINT IDC_ORDER_LIST = 3014;
constexpr UINT IDC_FILL_LIST = 3015;
constexpr UINT IDC_POSITION_LIST = 3016;

// Posted to the panel window by its quote listener; the handler reads the
// current contract's snapshot on the user-interface thread.
constexpr UINT UM_TRADE_PANEL_QUOTE = 3215;
// Posted by the price edit to the panel when it gets the focus.
constexpr UINT UM_PRICE_EDIT_FOCUS = 3860;
// Posted to the panel window when the market-data centre's quotes change
// their source (a market replay starts, stops or steps back): the handler
// names the contract for the market's date and drops the old source's prices.
constexpr UINT UM_TRADE_PANEL_SOURCE = 3216;

// Registers the library's dialog templates once.
void EnsureTradeResources();
