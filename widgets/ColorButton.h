// A push button drawn as a rounded rectangle in its own colours, with a hover
// colour and a lighter tint while it has the keyboard focus.
#pragma once

#include "platform/ui/Button.h"

class CColorButton : public CButton {
public:
    COLORREF m_clrNormal = RGB(200, 210, 220);
    COLORREF m_clrHover = RGB(30, 210, 255);
    COLORREF m_clrText = RGB(0, 0, 0);
    COLORREF m_clrBk = RGB(0, 0, 0);
    int m_nFontSize = 100;   // tenths of a point
    int m_nFontWeight = 500;
    int m_nRadius = 0;

    // The colour the button is drawn in now (hover and focus applied).
    COLORREF CurrentColor();

protected:
    BOOL OnEraseBkgnd(CDC* dc) override;
    void OnPaint() override;
    void OnMouseMove(UINT flags, CPoint point) override;
    void OnTimer(UINT_PTR id) override;
    void OnSetFocus(CWnd* oldWnd) override;
    void OnKillFocus(CWnd* newWnd) override;

private:
    bool CursorInside();
};
