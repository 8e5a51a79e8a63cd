#include "trade/TradeResources.h"

#include <mutex>

#include "platform/ui/Dialog.h"
#include "platform/ui/Edit.h"
#include "platform/ui/ListBox.h"
#include "platform/ui/ListCtrl.h"
#include "platform/ui/Resources.h"
#include "platform/ui/SpinButtonCtrl.h"

namespace {

// Template styles the window layer does not name; kept so that the template
// reads as designed.
constexpr DWORD kUdsAutoBuddy = 0x0010;
constexpr DWORD kTcsFixedWidth = 0x0400;
constexpr DWORD kSsEtchedFrame = 0x0012;
constexpr DWORD kLbsNoIntegralHeight = 0x0100;
constexpr DWORD kLvsAlignLeft = 0x0800;
// The entry labels hold two characters of the dialog font; the window layer's
// dialog units are narrower than that font's characters, so the labels are
// wider than the designed 15 units to keep both characters on their one line.
constexpr int kLabelWidth = 22;

}  // namespace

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
        const DWORD edit = WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL;
        const DWORD listView = LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | kLvsAlignLeft | WS_BORDER | WS_TABSTOP;
        panel.items = {
            {"EDIT", 3000, "", 13, 34, 67, 14, edit | ES_UPPERCASE, 0},
            {"EDIT", 3001, "", 82, 34, 38, 14, edit, 0},
            {"msctls_updown32", 3005, "", 120, 34, 10, 14, UDS_SETBUDDYINT | UDS_ALIGNRIGHT | kUdsAutoBuddy | UDS_ARROWKEYS, 0},
            {"EDIT", 3003, "", 130, 34, 51, 14, edit, 0},
            {"msctls_updown32", 3006, "", 181, 34, 10, 14, UDS_ALIGNRIGHT | kUdsAutoBuddy | UDS_ARROWKEYS, 0},
            {"SysTabControl32", 3007, "", 246, 16, 152, 13, kTcsFixedWidth, 0},
            {"STATIC", 3009, "", 7, 18, 237, 110, kSsEtchedFrame, 0},
            {"LISTBOX", 3011, "", 7, 132, 237, 86,
             WS_BORDER | WS_VSCROLL | WS_TABSTOP | LBS_NOTIFY | LBS_SORT | kLbsNoIntegralHeight, 0},
            {"STATIC", static_cast<UINT>(-1), "合约", 14, 23, kLabelWidth, 8, 0, 0},
            {"STATIC", static_cast<UINT>(-1), "数量", 84, 23, kLabelWidth, 8, 0, 0},
            {"STATIC", static_cast<UINT>(-1), "价格", 131, 23, kLabelWidth, 8, 0, 0},
            {"SysTabControl32", 3013, "", 411, 16, 152, 13, kTcsFixedWidth, 0},
            {"SysListView32", 3014, "", 246, 32, 316, 50, listView, 0},
            {"SysListView32", 3015, "", 246, 86, 316, 50, listView, 0},
            {"SysListView32", 3016, "", 247, 141, 316, 50, listView, 0},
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
