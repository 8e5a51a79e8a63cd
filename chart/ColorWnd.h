// The drop-down palette of CColorPickButton: 32 colour cells of 18 x 18
// pixels, seven a row, and the entry "其他颜色..." below them.
#pragma once

#include "platform/ui/Wnd.h"

#include <vector>

class CColorPickButton;

struct ColorName {
    const char* Name;
    COLORREF Colour;
};

// The palette's colours in cell order.
const std::vector<ColorName>& ColorPaletteTable();

class CColorWnd : public CWnd {
public:
    struct tagCOLORITEM {
        COLORREF Colour = 0;  // (COLORREF)-1 for "其他颜色..."
        CRect Rect;
        bool Current = false;
    };

    // Builds and shows the palette below the owner button.
    BOOL Create(CColorPickButton* owner, COLORREF current);
    int ItemAt(CPoint point) const;

    CColorPickButton* Owner = nullptr;
    COLORREF Initial = 0;
    std::vector<tagCOLORITEM> Items;
    int HoverIndex = -1;
    int PressedIndex = -1;
    bool Tracking = false;

protected:
    BOOL OnEraseBkgnd(CDC*) override { return TRUE; }
    void OnPaint() override;
    void OnMouseMove(UINT flags, CPoint point) override;
    void OnMouseLeave() override;
    void OnLButtonDown(UINT flags, CPoint point) override;
    void OnLButtonUp(UINT flags, CPoint point) override;
    void OnActivate(UINT state, CWnd* other, BOOL minimized) override;
    void OnDestroy() override;

private:
    void DrawItem(CDC* dc, int index);
    void Choose(int index);
};
