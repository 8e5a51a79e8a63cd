// CListCtrl: a list view in report mode (columns) or icon/list mode
// (pictures from an image list). Notifies NM_CLICK, NM_DBLCLK, NM_RCLICK and
// LVN_ITEMCHANGED through WM_NOTIFY.
#pragma once

#include "platform/ui/ImageList.h"
#include "platform/ui/Wnd.h"

// View modes take the two low bits read through LVS_TYPEMASK; the other values are single bits
// combined with them in the Create style.
constexpr DWORD LVS_ICON = 0x0000;
constexpr DWORD LVS_REPORT = 0x0001;
constexpr DWORD LVS_SMALLICON = 0x0002;
constexpr DWORD LVS_LIST = 0x0003;
constexpr DWORD LVS_TYPEMASK = 0x0003;
constexpr DWORD LVS_SINGLESEL = 0x0004;
constexpr DWORD LVS_SHOWSELALWAYS = 0x0008;
constexpr DWORD LVS_NOCOLUMNHEADER = 0x4000;
// Extended styles go to SetExtendedStyle, not to Create, so their values may reuse bits of the
// plain styles.
constexpr DWORD LVS_EX_GRIDLINES = 0x0001;
// Report rows get a check box; the owner sets and reads it (a click on the
// row is the owner's to interpret).
constexpr DWORD LVS_EX_CHECKBOXES = 0x0004;
constexpr DWORD LVS_EX_FULLROWSELECT = 0x0020;
constexpr int LVCFMT_LEFT = 0;
constexpr int LVCFMT_RIGHT = 1;
constexpr int LVCFMT_CENTER = 2;
// LVNI_ALL (0) makes GetNextItem return the next row whatever its state.
constexpr int LVNI_ALL = 0;
constexpr int LVNI_SELECTED = 2;
// State bits combine: a row that is both selected and current reads as 3.
constexpr UINT LVIS_FOCUSED = 1;
constexpr UINT LVIS_SELECTED = 2;
constexpr int LVSIL_NORMAL = 0;
constexpr int LVSIL_SMALL = 1;
// Notification codes are negative numbers stored as UINT, so they wrap to values near the top of
// the range.
constexpr UINT NM_CLICK = static_cast<UINT>(-2);
constexpr UINT NM_DBLCLK = static_cast<UINT>(-3);
constexpr UINT NM_RCLICK = static_cast<UINT>(-5);
constexpr UINT LVN_ITEMCHANGED = static_cast<UINT>(-101);
constexpr UINT LVIF_STATE = 0x0008;

// Sent with LVN_ITEMCHANGED, one per row, with LVIS_SELECTED in whichever of uNewState or
// uOldState holds the selected side and uChanged set to LVIF_STATE. hdr comes first, so its
// address is that of the whole record.
struct NMLISTVIEW {
    NMHDR hdr;
    int iItem = -1;
    int iSubItem = 0;
    UINT uNewState = 0;
    UINT uOldState = 0;
    UINT uChanged = 0;
    POINT ptAction;
    LPARAM lParam = 0;
};
// Sent with NM_CLICK, NM_DBLCLK and NM_RCLICK; iItem stays -1 when no row was hit, and ptAction is
// filled only for NM_RCLICK.
struct NMITEMACTIVATE {
    NMHDR hdr;
    int iItem = -1;
    int iSubItem = 0;
    UINT uNewState = 0;
    UINT uOldState = 0;
    UINT uChanged = 0;
    POINT ptAction;
    LPARAM lParam = 0;
    UINT uKeyFlags = 0;
};

class WQUI_API CListCtrl : public CWnd {
public:
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
    int InsertColumn(int column, const char* heading, int format = LVCFMT_LEFT, int width = -1);
    BOOL DeleteColumn(int column);
    BOOL SetColumnWidth(int column, int width);
    int InsertItem(int index, const char* text, int image = -1);
    BOOL SetItemText(int item, int subItem, const char* text);
    CString GetItemText(int item, int subItem) const;
    BOOL DeleteItem(int item);
    BOOL DeleteAllItems();
    int GetItemCount() const;
    BOOL SetItemData(int item, DWORD_PTR data);
    DWORD_PTR GetItemData(int item) const;
    int GetNextItem(int start, int flags) const;
    int GetSelectionMark() const;
    POSITION GetFirstSelectedItemPosition() const;
    int GetNextSelectedItem(POSITION& pos) const;
    BOOL SetItemState(int item, UINT state, UINT mask);
    UINT GetItemState(int item, UINT mask) const;
    DWORD SetExtendedStyle(DWORD exStyle);
    CImageList* SetImageList(CImageList* list, int kind);
    BOOL EnsureVisible(int item, BOOL partialOk);
    BOOL SetCheck(int item, BOOL check = TRUE);
    BOOL GetCheck(int item) const;

protected:
    NativeWidget* CreateNativeWidget(DWORD style) override;

private:
    // Not owned: InsertItem reads pictures from it, so it must outlive the inserts.
    CImageList* m_images = nullptr;
    DWORD m_exStyle = 0;
};
