/*
 * Edits the time of day of a stored timestamp through three painted fields. A click selects a
 * field. Each typed digit is checked against 23 or 59 and written into the timestamp at once, and
 * a second digit moves the selection on to the next field. Paint shows the raw typed digits in the
 * selected field, the other fields as two-digit numbers, and a blinking caret.
 */
#include "widgets/TimeOfDayEditor.h"

#include "common/draw/DrawHelpers.h"
#include "common/draw/FontCache.h"
#include "widgets/LocalTimeParts.h"

#include <cstdlib>

void TimeOfDayEditor::Place(int left)
{
    // Example: left = 0 gives an area from x 170 to 260 and 22-pixel fields at x 174, 202 and 230,
    // leaving 6-pixel gaps for the colons.
    area = CRect(left + 170, 4, left + 260, 28);
    for (int i = 0; i < 3; ++i)
        fields[i] = CRect(left + 174 + 28 * i, 6, left + 196 + 28 * i, 26);
}

void TimeOfDayEditor::Hide()
{
    area.SetRectEmpty();
    for (CRect& f : fields)
        f.SetRectEmpty();
    selected = -1;
}

int TimeOfDayEditor::HitField(CPoint point) const
{
    for (int i = 0; i < 3; ++i)
        if (!fields[i].IsRectEmpty() && fields[i].PtInRect(point))
            return i;
    return -1;
}

bool TimeOfDayEditor::OnClick(CPoint point)
{
    // Every click, hit or miss, drops the selection and the typed digits.
    ClearSelection();
    const int hit = HitField(point);
    if (hit < 0)
        return false;
    selected = hit;
    return true;
}

void TimeOfDayEditor::ClearSelection()
{
    selected = -1;
    typed.Empty();
}

void TimeOfDayEditor::OnChar(UINT ch)
{
    if (selected < 0)
        return;
    if (ch == 8) {
        // With one digit typed, Backspace clears it without changing the value. With two, the
        // remaining digit is applied.
        if (typed.GetLength() == 1) {
            typed.Empty();
        } else if (typed.GetLength() == 2) {
            typed.Truncate(1);
            Apply();
        }
        return;
    }
    // Example: in the hour field with "2" typed, '3' gives 23 and is accepted, while '5' gives 25
    // > 23 and is rejected. A third digit is never taken.
    if (ch < '0' || ch > '9' || typed.GetLength() >= 2)
        return;
    CString candidate = typed;
    candidate.AppendChar(static_cast<char>(ch));
    const int limit = selected == 0 ? 23 : 59;
    if (std::atoi(candidate) > limit)
        return;
    typed = candidate;
    Apply();
    // A field is complete after two digits. Hours and minutes pass the selection on; seconds stays
    // selected.
    if (typed.GetLength() == 2 && selected < 2) {
        ++selected;
        typed.Empty();
    }
}

void TimeOfDayEditor::Apply()
{
    // The timestamp is rebuilt from its parts, so the date is kept and only the selected part
    // changes. Typing "5" in the minute field sets minute 5 at once.
    LocalTimeParts p = SplitLocalTime(value);
    const int number = std::atoi(typed);
    int* parts[3] = {&p.hour, &p.minute, &p.second};
    *parts[selected] = number;
    value = MakeLocalTime(p.year, p.month, p.day, p.hour, p.minute, p.second);
}

void TimeOfDayEditor::Paint(CDC* dc, CPoint cursor, unsigned tickCount) const
{
    if (!IsShown())
        return;
    DrawRoundRectAA(dc, area.left, area.top, area.Width(), area.Height(), 4, clrBack, 1, clrBack, TRUE, 255);
    int size = 105;
    CFont* font = GetCachedFont(size, 400);
    CFont* old = dc->SelectObject(font);
    // The size steps down by 5, to no lower than 50, until two digits measure under 60.
    while (size > 50 && dc->GetTextExtent("88").cx >= 60) {
        size -= 5;
        dc->SelectObject(GetCachedFont(size, 400));
    }
    const LocalTimeParts p = SplitLocalTime(value);
    const int parts[3] = {p.hour, p.minute, p.second};
    dc->SetBkMode(TRANSPARENT);
    dc->SetTextColor(clrText);
    for (int i = 0; i < 3; ++i) {
        const CRect& f = fields[i];
        const COLORREF fill = i == selected ? clrSelected : f.PtInRect(cursor) ? clrHover : clrBack;
        dc->FillSolidRect(&f, fill);
        CString text = typed;
        // The selected field shows the typed digits, even none, rather than the stored value.
        if (i != selected)
            text.Format("%02d", parts[i]);
        CRect textRect(f.left, f.top, f.right - 2, f.bottom);
        dc->DrawText(text, &textRect, DT_RIGHT | DT_VCENTER | DT_SINGLELINE);
        if (i < 2) {
            CRect gap(f.right, f.top, f.right + 6, f.bottom);
            dc->DrawText(":", &gap, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        }
        // The caret is shown for 800 ms and hidden for the next 800 ms, going by tickCount.
        if (i == selected && (tickCount / 800) % 2 == 0)
            DrawLineAA(dc, CPoint(f.right - 2, f.top + 2), CPoint(f.right - 2, f.bottom - 2), RGB(230, 240, 255), 1);
    }
    dc->SelectObject(old);
}
