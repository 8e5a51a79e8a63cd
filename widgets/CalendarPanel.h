// One month calendar of the date-range picker: a year button, a month button
// and, below them, the day grid, the year list or the month list.
#pragma once

#include "platform/ui/Dc.h"

#include <cstdint>
#include <map>

class CalendarPanel {
public:
    CRect area;
    CRect yearButton;
    CRect monthButton;
    std::int64_t date = 0;   // the shown and selected day
    bool yearList = false;
    bool monthList = false;
    // Cells of the last paint; only the map of the mode on screen is filled.
    std::map<int, CRect> yearCells;
    std::map<int, CRect> monthCells;
    std::map<std::int64_t, CRect> dayCells;   // key: the day's 00:00:00

    bool IsShown() const { return !area.IsRectEmpty(); }
    // Buttons and cells for the current mode (painting does it too).
    void Layout(CDC* dc, int currentYear);
    void Paint(CDC* dc, CPoint cursor, int currentYear);
    // A click on a button or cell; true when the panel changed.
    bool OnClick(CPoint point);

private:
    void LayoutList(std::map<int, CRect>& cells, int first, int last, int rowHeight, int rowsEnd);
    void LayoutDays();
    void PaintButtons(CDC* dc, CPoint cursor);
    void PaintList(CDC* dc, CPoint cursor, const std::map<int, CRect>& cells, int marked, bool months);
    void PaintDays(CDC* dc, CPoint cursor);
    std::int64_t GridStart() const;
    int RowCount() const;
    int RowHeight() const;
};
