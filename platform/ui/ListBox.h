// CListBox: a list of texts with item data. Notifies LBN_SELCHANGE and
// LBN_DBLCLK.
#pragma once

#include "platform/ui/Wnd.h"

// Style bits for Create, one bit each, so they combine with |.
constexpr DWORD LBS_NOTIFY = 0x0001;
constexpr DWORD LBS_SORT = 0x0002;
// Distinct codes, so a parent's handler can tell a selection change from a double click.
constexpr WORD LBN_SELCHANGE = 1;
constexpr WORD LBN_DBLCLK = 2;
// Returned where no item can be named; -1 cannot be mistaken for a non-negative index.
constexpr int LB_ERR = -1;

class WQUI_API CListBox : public CWnd {
public:
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
    int AddString(const char* text);
    int InsertString(int index, const char* text);
    int DeleteString(UINT index);
    void ResetContent();
    int GetCount() const;
    int GetCurSel() const;
    int SetCurSel(int index);
    int GetText(int index, CString& text) const;
    int FindStringExact(int start, const char* text) const;
    int SetItemData(int index, DWORD_PTR data);
    DWORD_PTR GetItemData(int index) const;
    int GetTopIndex() const;
    int SetTopIndex(int index);

protected:
    NativeWidget* CreateNativeWidget(DWORD style) override;
};
