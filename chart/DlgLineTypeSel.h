// "绘图设置": colour and line width of a drawing, or of the default style of
// new drawings.
#pragma once

#include "chart/ColorPickButton.h"
#include "platform/ui/Dialog.h"

class CDlgLineTypeSel : public CDialog {
public:
    explicit CDlgLineTypeSel(CWnd* parent = nullptr);
    BOOL OnInitDialog() override;
    void OnOK() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    // The preview bar: right of the width box, as high as the width.
    CRect PreviewRect() const;

    int LineWidth = 1;
    COLORREF Colour = 0;
    CColorPickButton ColourButton;

protected:
    void OnPaint() override;
};
