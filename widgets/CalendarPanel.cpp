/*
 * Lays out and paints one month panel and turns clicks into a new date or a new mode. Paint always
 * calls Layout first, so the cell maps hold what was last drawn, and OnClick hit-tests against
 * them. A click before the first paint finds no cells. yearList and monthList pick the mode: day
 * grid, year list or month list.
 */
#include "widgets/CalendarPanel.h"

#include "common/draw/DrawHelpers.h"
#include "common/draw/FontCache.h"
#include "widgets/LocalTimeParts.h"

#include <algorithm>

namespace {
constexpr int kDay = 86400;
constexpr int kGridTop = 64;
constexpr COLORREF kBack = RGB(37, 44, 63);
constexpr COLORREF kPanel = RGB(45, 57, 83);
constexpr COLORREF kText = RGB(200, 205, 210);
constexpr COLORREF kCellText = RGB(169, 182, 186);
constexpr COLORREF kMarked = RGB(255, 255, 1);
constexpr COLORREF kListHover = RGB(30, 70, 160);

// Asks for day 0 of the following month at noon and returns the day part of the split result as
// the month's length.
int DaysInMonth(int year, int month)
{
    const LocalTimeParts last = SplitLocalTime(MakeLocalTime(year, month + 1, 0, 12));
    return last.day;
}
}  // namespace

// Steps back from the 1st of the shown month to weekday 0, the first column (headed Su). Each step
// subtracts a day, adds an hour and snaps to the day start, so a 23- or 25-hour local day still
// lands on the previous midnight. For a 23-hour day: midnight minus 86400 is 23:00 two days back,
// and plus 3600 is the previous midnight.
std::int64_t CalendarPanel::GridStart() const
{
    const LocalTimeParts p = SplitLocalTime(date);
    std::int64_t day = MakeLocalTime(p.year, p.month, 1);
    while (SplitLocalTime(day).weekday != 0)
        day = LocalDayStart(day - kDay + 3600);
    return day;
}

int CalendarPanel::RowCount() const
{
    // Five rows hold most months; a month whose last days spill into a
    // sixth row gets it, so that every day can be picked.
    const LocalTimeParts p = SplitLocalTime(date);
    // lead counts the cells before the 1st. A 31-day month starting on weekday 6 needs 37 cells,
    // more than 35, so six rows. A 28-day month starting on weekday 0 needs 28, so five rows.
    const int lead = SplitLocalTime(MakeLocalTime(p.year, p.month, 1)).weekday;
    return lead + DaysInMonth(p.year, p.month) > 35 ? 6 : 5;
}

int CalendarPanel::RowHeight() const
{
    // Six rows of 20 and five rows of 24 are both 120 pixels, so the grid height never changes.
    return RowCount() == 6 ? 20 : 24;
}

void CalendarPanel::Layout(CDC*, int currentYear)
{
    yearButton = CRect(area.left + 10, 4, area.left + 90, 30);
    monthButton = CRect(yearButton.right + 10, 4, yearButton.right + 70, 30);
    // All three maps are cleared and only the current mode's map is refilled, so OnClick cannot
    // hit a cell of a hidden mode.
    yearCells.clear();
    monthCells.clear();
    dayCells.clear();
    if (yearList) {
        // Example: with currentYear 2025, 2024 minus 12 gives a first year of 2012, so the list
        // holds 14 years. The rounding drops at most 3, so there are never more than 16 years.
        // Four rows of four fit above 160.
        const int first = std::max(currentYear / 4 * 4 - 12, 2010);
        LayoutList(yearCells, first, currentYear, 24, 160);
    } else if (monthList) {
        // Twelve months in rows of 30 from y 40 give three rows of four, all above 130.
        LayoutList(monthCells, 1, 12, 30, 130);
    } else {
        LayoutDays();
    }
}

// Places values four to a row from y 40, each column (width - 16) / 4 wide. Values left over when
// a row would start at rowsEnd get no cell and cannot be clicked.
void CalendarPanel::LayoutList(std::map<int, CRect>& cells, int first, int last, int rowHeight, int rowsEnd)
{
    const double w = (area.Width() - 16) / 4.0;
    int value = first;
    for (int y = 40; y < rowsEnd && value <= last; y += rowHeight) {
        for (int k = 0; k < 4 && value <= last; ++k, ++value) {
            cells[value] = CRect(area.left + static_cast<int>(k * w), y, area.left + static_cast<int>(k * w + w),
                                 y + rowHeight);
        }
    }
}

// Walks the same grid as PaintDays but records cells only for days of the shown month. Spill-in
// days from neighbouring months therefore cannot be picked.
void CalendarPanel::LayoutDays()
{
    const LocalTimeParts shown = SplitLocalTime(date);
    const double w = (area.Width() - 16) / 7.0;
    const int rowHeight = RowHeight();
    std::int64_t day = GridStart();
    for (int r = 0; r < RowCount(); ++r) {
        for (int j = 0; j < 7; ++j) {
            const int x = area.left + static_cast<int>(j * w);
            const int y = kGridTop + rowHeight * r;
            const LocalTimeParts p = SplitLocalTime(day);
            if (p.month == shown.month && p.year == shown.year)
                dayCells[day] = CRect(x + 6, y, area.left + static_cast<int>((j + 1) * w), y + rowHeight);
            // One day plus an hour, snapped to the day start, advances exactly one date across DST
            // changes.
            day = LocalDayStart(day + kDay + 3600);
        }
    }
}

void CalendarPanel::Paint(CDC* dc, CPoint cursor, int currentYear)
{
    if (!IsShown())
        return;
    Layout(dc, currentYear);
    DrawRoundRectAA(dc, area.left, area.top, area.Width(), area.Height(), 4, kPanel, 1, kPanel, TRUE, 255);
    dc->SetBkMode(TRANSPARENT);
    PaintButtons(dc, cursor);
    const LocalTimeParts p = SplitLocalTime(date);
    if (yearList)
        PaintList(dc, cursor, yearCells, p.year, false);
    else if (monthList)
        PaintList(dc, cursor, monthCells, p.month, true);
    else
        PaintDays(dc, cursor);
}

void CalendarPanel::PaintButtons(CDC* dc, CPoint cursor)
{
    const LocalTimeParts p = SplitLocalTime(date);
    CString texts[2];
    texts[0].Format("%d年", p.year);
    texts[1].Format("%02d月", p.month);
    const CRect* buttons[2] = {&yearButton, &monthButton};
    int size = 105;
    CFont* old = dc->SelectObject(GetCachedFont(size, 400));
    // Shrinks the font in steps of 5, down to 50, until the year text fits the button less its
    // 16-pixel arrow strip and 6 more. For the 80-pixel button that leaves 58 pixels. The month
    // text reuses the same size.
    while (size > 50 && dc->GetTextExtent(texts[0]).cx > yearButton.Width() - 16 - 6) {
        size -= 5;
        dc->SelectObject(GetCachedFont(size, 400));
    }
    for (int i = 0; i < 2; ++i) {
        const CRect& b = *buttons[i];
        const bool hover = b.PtInRect(cursor) != FALSE;
        DrawRoundRectAA(dc, b.left, b.top, b.Width(), b.Height(), 4, hover ? RGB(200, 200, 0) : kBack, 1, kBack, TRUE,
                        255);
        // y 17 is the middle of the buttons, which span 4 to 30.
        DrawDropArrow(dc, hover ? RGB(210, 210, 0) : RGB(160, 180, 190), b.right - 8, 17);
        dc->SetTextColor(kText);
        CRect textRect(b.left, b.top, b.right - 16, b.bottom);
        dc->DrawText(texts[i], &textRect, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    }
    dc->SelectObject(old);
}

void CalendarPanel::PaintList(CDC* dc, CPoint cursor, const std::map<int, CRect>& cells, int marked, bool months)
{
    CFont* old = dc->SelectObject(GetCachedFont(105, 700));
    for (const auto& [value, cell] : cells) {
        if (cell.PtInRect(cursor))
            dc->FillSolidRect(&cell, kListHover);
        // marked is the year or month of date.
        dc->SetTextColor(value == marked ? kMarked : kCellText);
        CString text;
        if (months)
            text.Format("%d月", value);
        else
            text.Format("%d", value);
        CRect r = cell;
        dc->DrawText(text, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    }
    dc->SelectObject(old);
}

// Out-of-month days are dimmed and get no hover fill. The selected day gets a 28-pixel-wide circle
// centred in its cell, with dark text on it.
void CalendarPanel::PaintDays(CDC* dc, CPoint cursor)
{
    CFont* old = dc->SelectObject(GetCachedFont(105, 500));
    const double w = (area.Width() - 16) / 7.0;
    const char* titles[7] = {"Su", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    dc->SetTextColor(RGB(219, 223, 14));
    for (int j = 0; j < 7; ++j) {
        CRect title(area.left + static_cast<int>(j * w) + 6, 30, area.left + static_cast<int>((j + 1) * w), 50);
        dc->DrawText(titles[j], &title, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    }
    const LocalTimeParts shown = SplitLocalTime(date);
    const int rowHeight = RowHeight();
    std::int64_t day = GridStart();
    for (int r = 0; r < RowCount(); ++r) {
        for (int j = 0; j < 7; ++j) {
            const int x = area.left + static_cast<int>(j * w);
            CRect cell(x + 6, kGridTop + rowHeight * r, area.left + static_cast<int>((j + 1) * w),
                       kGridTop + rowHeight * (r + 1));
            const LocalTimeParts p = SplitLocalTime(day);
            const bool inMonth = p.month == shown.month && p.year == shown.year;
            COLORREF color = inMonth ? kCellText : RGB(81, 97, 136);
            if (inMonth && cell.PtInRect(cursor))
                dc->FillSolidRect(&cell, RGB(80, 120, 160));
            if (inMonth && p.day == shown.day) {
                const int cx = (cell.left + cell.right) / 2;
                FillCircleAA(dc, cx - 14, cell.top + 2, 28, rowHeight - 4);
                color = RGB(110, 110, 5);
            }
            CString text;
            text.Format("%d", p.day);
            dc->SetTextColor(color);
            dc->DrawText(text, &cell, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
            day = LocalDayStart(day + kDay + 3600);
        }
    }
    dc->SelectObject(old);
}

// The buttons are checked first, and each cell map is tried only in its own mode. A year pick
// keeps month and day and opens the month list. A month pick keeps year and day and returns to the
// grid.
bool CalendarPanel::OnClick(CPoint point)
{
    if (!IsShown())
        return false;
    if (yearButton.PtInRect(point)) {
        yearList = true;
        monthList = false;
        return true;
    }
    if (monthButton.PtInRect(point)) {
        monthList = true;
        yearList = false;
        return true;
    }
    const LocalTimeParts p = SplitLocalTime(date);
    for (const auto& [day, cell] : dayCells) {
        if (cell.PtInRect(point) && !yearList && !monthList) {
            date = day;
            return true;
        }
    }
    for (const auto& [year, cell] : yearCells) {
        if (cell.PtInRect(point) && yearList) {
            date = MakeLocalTime(year, p.month, p.day);
            yearList = false;
            monthList = true;
            return true;
        }
    }
    for (const auto& [month, cell] : monthCells) {
        if (cell.PtInRect(point) && monthList) {
            date = MakeLocalTime(p.year, month, p.day);
            monthList = false;
            return true;
        }
    }
    return false;
}
