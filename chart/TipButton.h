// A small pop-up tip with a title band and a wrapped text, shown below a
// pane button while the cursor rests on it and hidden soon after it leaves.
#pragma once

#include "platform/ui/Wnd.h"

constexpr UINT TIP_BUTTON_ID = 257;
constexpr UINT_PTR TIP_BUTTON_TIMER = 1;

class CTipButton : public CWnd {
public:
    // Shows the tip below the anchor (screen coordinates); title and text are
    // set before.
    void Show(const CRect& anchor);
    // Where the tip goes for an anchor: below it, right-aligned to it when it
    // would pass the desktop's right edge.
    CRect PlaceFor(const CRect& anchor, CSize textSize) const;
    CSize MeasureText();

    CString Title;
    CString Text;
    CRect Anchor;

protected:
    BOOL OnEraseBkgnd(CDC*) override { return TRUE; }
    void OnPaint() override;
    void OnTimer(UINT_PTR id) override;

private:
    void SelectTipFont(CDC* dc);
    CFont m_font;
};
