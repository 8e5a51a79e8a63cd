// A one-line owner-drawn text toolbar: items in order of addition, a
// left-hand and a right-hand run, selectable items, drop-down items and an
// overflow button (">") listing the items that do not fit. Picks reach the
// owner as UM_TOOLBAR_CLICK.
#pragma once

#include "platform/ui/GdiObjects.h"
#include "platform/ui/Menu.h"
#include "platform/ui/Wnd.h"

#include <vector>

class CCustomToolbar : public CWnd {
public:
    struct DropEntry {
        int id;
        CString text;
    };
    struct Item {
        int id = 0;
        CString text;
        int right = 0;          // non-zero: the right-hand run
        CRect rect;
        bool selected = false;
        int unused = -1;
        CString key;
        std::vector<DropEntry> drops;
    };

    CCustomToolbar();
    ~CCustomToolbar() override;

    void AddItem(int id, const char* text, int right, const char* key);
    int FindItem(const char* key) const;
    void SelectItem(int id);
    void SelectIndex(int index);
    int GetTotalWidth() const;
    void RemoveAllItems();

    bool m_bSelection = false;
    CWnd* m_pNotifyWnd = nullptr;
    bool m_bUnderline = false;
    COLORREF m_clrUnderline = RGB(255, 200, 0);
    COLORREF m_clrHover = 9999;   // 9999: no hover fill, yellow text instead
    bool m_bSeparator = false;
    COLORREF m_clrSeparator = RGB(30, 48, 70);
    CFont m_font;
    std::vector<Item> m_items;
    COLORREF m_clrBk = RGB(0, 0, 0);
    COLORREF m_clrText = RGB(200, 240, 255);
    int m_nPadding = 20;
    int m_nFirstHidden = -1;
    CRect m_rcMore;
    CMenu m_moreMenu;
    bool m_bPressed = false;

    // Lays the items out for a client width as painting does (rectangles,
    // first hidden item and overflow button).
    void Layout(const CRect& client);
    // Index of the placed item containing the point, -1 for none.
    int HitItem(CPoint point) const;

protected:
    BOOL OnEraseBkgnd(CDC* dc) override;
    void OnPaint() override;
    void OnLButtonDown(UINT flags, CPoint point) override;
    void OnLButtonUp(UINT flags, CPoint point) override;
    void OnMouseMove(UINT flags, CPoint point) override;
    void OnTimer(UINT_PTR id) override;
    void OnSize(UINT type, int cx, int cy) override;

    CWnd* NotifyTarget();
    void ShowOverflowMenu();
    void ShowDropMenu(int index);
    int TextWidth(const CString& text) const;
};
