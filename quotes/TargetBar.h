// A one-line strip of indicator names under a chart; a click asks the chart
// control to show that indicator. Names that do not fit wait behind a chevron
// button at the right end.
#pragma once

#include <vector>

#include "platform/base/CString.h"
#include "platform/ui/GdiObjects.h"
#include "platform/ui/Wnd.h"

struct TargetItem {
    int Id = 0;
    CString Name;
    CString Text1;
    CString Text2;
    int Value = 0;
};

class CTargetBar : public CWnd {
public:
    CTargetBar();

    // The fourteen names every chart control offers.
    void FillDefaults();
    // A copy of the current entry; an index past the list is reset to 0 first.
    TargetItem GetSelectedItem();

    // Menu ids of the overflow menu: first id + index in the overflow list.
    static constexpr UINT OVERFLOW_FIRST_ID = 1524;
    static constexpr UINT OVERFLOW_LAST_ID = 1624;

    const std::vector<TargetItem>& Items() const { return m_items; }
    const std::vector<TargetItem>& Overflow() const { return m_overflow; }
    const std::vector<CRect>& ItemRects() const { return m_itemRects; }
    CRect OverflowButton() const { return m_overflowButton; }
    int Selected() const { return m_selected; }

protected:
    int OnCreate(LPCREATESTRUCT cs) override;
    void OnPaint() override;
    BOOL OnEraseBkgnd(CDC*) override { return TRUE; }
    void OnLButtonDown(UINT flags, CPoint point) override;
    void OnMouseMove(UINT, CPoint) override {}
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    void Paint(CDC* dc, const CRect& client);
    void PaintChevrons(CDC* dc, const CRect& client);
    void PostSelection(WPARAM index);

    CRect m_overflowButton;
    std::vector<CRect> m_itemRects;
    std::vector<TargetItem> m_items;
    CFont m_normalFont;
    CFont m_boldFont;
    int m_selected = -1;
    COLORREF m_backColour = 0;
    COLORREF m_lineColour = RGB(176, 0, 0);
    std::vector<TargetItem> m_overflow;
};
