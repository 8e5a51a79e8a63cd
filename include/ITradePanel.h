// The boundary of the trade panel library: the interface its host drives and
// the two exported entry points. Required: the shell links libTrade.so and
// its trade-panel host makes the panel with CreateTradePanel.
#pragma once

#include "include/Export.h"
#include "platform/ui/UiApi.h"

// Sent to the host window when the user clicks the pop-out icon: word
// parameter 1 while the panel floats (dock it), 2 while docked (float it).
constexpr UINT UM_TRADE_PANEL_DOCK = 7123;
// Sent to the host window with a notice for the user ("select a row first"):
// long parameter the text, valid during the call. A host that shows it in the
// program's own message box answers 1; on 0 the panel shows the system box.
constexpr UINT UM_TRADE_PANEL_NOTICE = 7124;

// Every operation runs on the user-interface thread. Slot order is fixed.
class ITradePanel {
public:
    // Only DeleteTradePanel destroys a panel.
    virtual ~ITradePanel() = default;
    // Moves the panel window inside its parent's client area; nothing without a window.
    virtual void Move(int x, int y, int cx, int cy) = 0;
    // Creates the panel window as a child of parent (null: no parent) and shows it.
    virtual void Create(HWND parent) = 0;
    // Closes the account's batch and destroys the window; the object stays.
    virtual void Close() = 0;
    // Shows the contract of the key ("exchange breed month"); null or an unknown key changes nothing.
    virtual void SetContract(const char* key) = 0;
    // Closes the batch (positions at their last price) and starts a new one from the equity.
    virtual void ResetAccount() = 0;
};

// Null when the panel could not be allocated.
extern "C" WQ_EXPORT ITradePanel* CreateTradePanel();
// Closes and frees the panel; never pass null.
extern "C" WQ_EXPORT void DeleteTradePanel(ITradePanel* panel);
