#include "trade/TradeResources.h"

#include <mutex>

#include "platform/ui/Dialog.h"
#include "platform/ui/Edit.h"
#include "platform/ui/Resources.h"

void EnsureTradeResources()
{
    static std::once_flag once;
    std::call_once(once, [] {
        // The host lays the panel out; the panel places the list under its
        // contract edit.
        DialogTemplate panel;
        panel.id = IDD_TRADE_PANEL;
        panel.cx = 585;
        panel.cy = 224;
        panel.style = WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_SYSMENU;
        panel.items = {
            {"EDIT", 3000, "", 13, 34, 67, 14, WS_BORDER | WS_TABSTOP | ES_UPPERCASE | ES_AUTOHSCROLL, 0},
        };
        RegisterDialogTemplate(panel);

        DialogTemplate list;
        list.id = IDD_CONTRACT_LIST;
        list.cx = 80;
        list.cy = 123;
        list.style = WS_POPUP | WS_BORDER;
        list.exStyle = WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE;
        RegisterDialogTemplate(list);
    });
}
