// CComboBox: a drop-down list (CBS_DROPDOWNLIST) or an editable combo
// (CBS_DROPDOWN). Notifies CBN_SELCHANGE and CBN_EDITCHANGE. As with the
// system's combo boxes, the height a drop-down box is created with is that of
// its open list: the box itself is one field high.
#pragma once

#include "platform/ui/Wnd.h"

constexpr DWORD CBS_SIMPLE = 0x0001;
constexpr DWORD CBS_DROPDOWN = 0x0002;
constexpr DWORD CBS_DROPDOWNLIST = 0x0003;
constexpr DWORD CBS_SORT = 0x0100;
constexpr WORD CBN_SELCHANGE = 1;
constexpr WORD CBN_EDITCHANGE = 5;
constexpr int CB_ERR = -1;

class WQUI_API CComboBox : public CWnd {
public:
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
    int AddString(const char* text);
    int InsertString(int index, const char* text);
    int DeleteString(UINT index);
    void ResetContent();
    int GetCount() const;
    int GetCurSel() const;
    int SetCurSel(int index);
    int GetLBText(int index, CString& text) const;
    int FindStringExact(int start, const char* text) const;
    int SetItemData(int index, DWORD_PTR data);
    DWORD_PTR GetItemData(int index) const;
    // The width at which the widest item shows whole beside the drop arrow.
    int GetIdealWidth() const;

protected:
    NativeWidget* CreateNativeWidget(DWORD style) override;
};
