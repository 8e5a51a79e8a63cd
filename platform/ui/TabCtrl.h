// CTabCtrl: a row of tabs. Notifies TCN_SELCHANGE through WM_NOTIFY when the
// user picks a tab.
#pragma once

#include "platform/ui/Wnd.h"

constexpr UINT TCN_SELCHANGE = static_cast<UINT>(-551);
// Every tab takes exactly the width of SetItemSize; without it a caption
// wider than that widens its tab.
constexpr DWORD TCS_FIXEDWIDTH = 0x0400;

class WQUI_API CTabCtrl : public CWnd {
public:
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
    LONG InsertItem(int index, const char* text);
    BOOL DeleteItem(int index);
    BOOL DeleteAllItems();
    int GetItemCount() const;
    int GetCurSel() const;
    // From code: no notification, as in the system.
    int SetCurSel(int index);
    BOOL GetItemRect(int index, LPRECT rect) const;
    // Every tab gets this height and at least this width in pixels (exactly
    // this width with TCS_FIXEDWIDTH); the old size is returned, (0, 0)
    // while tabs size to text.
    CSize SetItemSize(CSize size);

protected:
    NativeWidget* CreateNativeWidget(DWORD style) override;
};
