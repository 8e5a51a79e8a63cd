// The hour:minute:second editor of the date-range picker: three painted
// fields, one of them selected at a time, filled by typed digits.
#pragma once

#include "platform/ui/Dc.h"

#include <cstdint>

class CWnd;

class TimeOfDayEditor {
public:
    std::int64_t value = 0;   // only its time of day is edited
    CString typed;            // at most two digits
    CWnd* owner = nullptr;
    CRect fields[3];          // hour, minute, second
    CRect area;               // empty: the editor is hidden
    int selected = -1;
    COLORREF clrText = RGB(200, 205, 210);
    COLORREF clrBack = RGB(37, 44, 63);
    COLORREF clrSelected = RGB(20, 95, 130);
    COLORREF clrHover = RGB(40, 55, 70);

    // Places the editor for a calendar whose area begins at x = left.
    void Place(int left);
    void Hide();
    bool IsShown() const { return !area.IsRectEmpty(); }
    int HitField(CPoint point) const;
    // Clears the selection; a click on a field selects it: true then.
    bool OnClick(CPoint point);
    void ClearSelection();
    // A digit or Backspace (8); only with a selected field.
    void OnChar(UINT ch);
    void Paint(CDC* dc, CPoint cursor, unsigned tickCount) const;

private:
    void Apply();
};
