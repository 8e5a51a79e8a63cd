// The owner-drawn transport buttons of the replay bar: one glyph each, drawn
// around the button's centre in a colour that follows its state.
#pragma once

#include "platform/base/Geometry.h"
#include "platform/base/WinTypes.h"

class CDC;

class CGidButton {
public:
    virtual ~CGidButton() = default;
    virtual void draw(CDC* dc) = 0;

    // Pressed before hovered before normal; a disabled button is always grey.
    COLORREF DrawColor() const;

    CRect m_rect;
    COLORREF m_normal = RGB(160, 200, 215);
    COLORREF m_hovered = RGB(230, 230, 0);
    COLORREF m_pressedColor = RGB(210, 210, 0);
    COLORREF m_disabled = RGB(50, 55, 60);
    bool m_enabled = true;
    bool m_pressed = false;
    bool m_visible = true;
    bool m_hover = false;

protected:
    CPoint Centre() const { return CPoint((m_rect.left + m_rect.right) / 2, (m_rect.top + m_rect.bottom) / 2); }
};

class CButtonBackward : public CGidButton {
public:
    void draw(CDC* dc) override;
};
class CButtonPlay : public CGidButton {
public:
    void draw(CDC* dc) override;
};
class CButtonPause : public CGidButton {
public:
    void draw(CDC* dc) override;
};
class CButtonStop : public CGidButton {
public:
    void draw(CDC* dc) override;
};
class CButtonForward : public CGidButton {
public:
    void draw(CDC* dc) override;
};
