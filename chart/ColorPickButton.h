// A push button that shows the current colour and drops down a palette of 32
// named colours plus "其他颜色..." for the system colour chooser.
#pragma once

#include "platform/ui/Button.h"

#include <memory>

class CColorWnd;

// Posted by the palette to its button: open the system colour chooser.
constexpr UINT WM_COLOR_MORE = WM_APP + 100;
// Notification code (high word of WM_COMMAND) of a changed colour.
constexpr WORD CPN_COLOR_CHANGED = 100;

class CColorPickButton : public CButton {
public:
    CColorPickButton();
    ~CColorPickButton() override;

    void SetColor(COLORREF colour);
    bool PaletteOpen() const;
    CColorWnd* Palette() const { return m_palette.get(); }
    BOOL SubclassDlgItem(UINT id, CWnd* parent);

    COLORREF m_color = 0;
    bool m_hot = false;
    bool m_pushed = false;
    bool m_disabled = false;
    bool m_tracking = false;

protected:
    BOOL OnEraseBkgnd(CDC*) override { return TRUE; }
    void OnPaint() override;
    void OnMouseMove(UINT flags, CPoint point) override;
    void OnMouseHover(UINT flags, CPoint point) override;
    void OnMouseLeave() override;
    void OnLButtonDown(UINT flags, CPoint point) override;
    void OnLButtonUp(UINT flags, CPoint point) override;
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

private:
    void TogglePalette();
    void ChooseOtherColour();
    std::unique_ptr<CColorWnd> m_palette;
};

// The button face colour the picker and its palette are drawn on.
constexpr COLORREF COLOR_PICK_FACE = RGB(240, 240, 240);
