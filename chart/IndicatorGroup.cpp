/*
 * Owns one indicator's output lines and keeps them in step with a SeriesGroup through SetData. It
 * merges their ranges into one value range and draws them in layers: plain lines first, then icon
 * and symbol marks, then selected lines, then text boxes. It also draws the title row with each
 * line's value at the crosshair bar and hit-tests names, title and lines. Pane->ColourSeries may
 * point into Lines, so this class clears it before deleting that line and sets it from the first
 * Kind 4 line.
 */
#include "chart/IndicatorGroup.h"

#include "chart/ChartDrawHelpers.h"
#include "chart/ChartFormat.h"
#include "chart/ChartStyle.h"
#include "chart/KChart.h"
#include "chart/MyStatic.h"
#include "chart/SplitChartBrowser.h"
#include "chart/TimeAxis.h"
#include "common/draw/DrawHelpers.h"

#include <algorithm>
#include <cmath>

CIndicatorGroup::CIndicatorGroup()
{
    StyleValue = 4;
}

CIndicatorGroup::~CIndicatorGroup()
{
    // The lines are created and deleted only here, so the group owns them.
    for (CIndicatorSeries* line : Lines)
        delete line;
}

void CIndicatorGroup::SetPane(CKChart* pane)
{
    CSeriesObject::SetPane(pane);
    for (CIndicatorSeries* line : Lines)
        line->SetPane(pane);
}

void CIndicatorGroup::SetData(const SeriesGroup* data)
{
    if (!data)
        return;
    OwnScale = data->OwnScale;
    SecondName = data->Name.c_str();
    size_t count = data->Lines.size();
    // ColourSeries is cleared before the delete so the pane never keeps a pointer to a freed line.
    while (Lines.size() > count) {
        if (Pane && Pane->ColourSeries == Lines.back())
            Pane->ColourSeries = nullptr;
        delete Lines.back();
        Lines.pop_back();
    }
    while (Lines.size() < count) {
        auto* line = new CIndicatorSeries;
        // New lines only get the time axis here; the loop below gives every line the pane.
        line->TimeAxis = TimeAxis;
        Lines.push_back(line);
    }
    for (size_t j = 0; j < count; ++j) {
        CIndicatorSeries* line = Lines[j];
        line->SetPane(Pane);
        // A null entry in data leaves that line's previous values in place.
        if (data->Lines[j])
            line->SetLine(*data->Lines[j], data->Reset);
        // Only the first Kind 4 line becomes the pane's colour series, and only when none is set.
        // Draw never draws Kind 4 lines.
        if (line->Kind == 4 && Pane && !Pane->ColourSeries)
            Pane->ColourSeries = line;
    }
    Texts = data->Texts;
}

// Reads only the first own-scale line. With no such line, or one without data, it returns false
// and leaves min above max.
bool CIndicatorGroup::GetOwnScaleRange(double* min, double* max)
{
    *min = 1e8;
    *max = -1e8;
    for (CIndicatorSeries* line : Lines)
        if (line->OwnScale)
            return line->GetValueRange(min, max);
    return false;
}

// The result is the union of the shared-scale lines. An own-scale line counts only when no shared
// line has data, and then only the first one. Example: A [1,5], own-scale B [100,200] and C [3,8]
// give [1,8]; B alone gives [100,200].
bool CIndicatorGroup::GetValueRange(double* min, double* max)
{
    double lo = 1e8, hi = -1e8, ownLo = 0, ownHi = 0;
    bool found = false, ownFound = false;
    for (CIndicatorSeries* line : Lines) {
        double a, b;
        if (!line->GetValueRange(&a, &b))
            continue;
        if (line->OwnScale) {
            if (!ownFound) {
                ownLo = a;
                ownHi = b;
                ownFound = true;
            }
            continue;
        }
        lo = std::min(lo, a);
        hi = std::max(hi, b);
        found = true;
    }
    if (!found && ownFound) {
        lo = ownLo;
        hi = ownHi;
        found = true;
    }
    if (!found)
        return false;
    CacheMin = *min = lo;
    CacheMax = *max = hi;
    return true;
}

double CIndicatorGroup::GetBaseValue()
{
    if (!TimeAxis || Lines.empty())
        return 0;
    // An own-scale first line has an unrelated scale, so the second line supplies the base.
    if (Lines[0]->OwnScale && Lines.size() > 1)
        return Lines[1]->GetBaseValue();
    return Lines[0]->GetBaseValue();
}

// Selecting only records the line; Draw passes the selection on to each line. Deselecting clears
// every line at once.
void CIndicatorGroup::SetSelected(bool selected, int line)
{
    Selected = selected ? 1 : 0;
    if (!selected) {
        SelectedLine = -1;
        for (CIndicatorSeries* l : Lines)
            l->SetSelected(false, -1);
        return;
    }
    SelectedLine = line;
}

CAxis* CIndicatorGroup::GetValueAxis()
{
    // When the whole group is selected (line -1) there is no single axis, so the result is null.
    if (SelectedLine >= 0 && SelectedLine < static_cast<int>(Lines.size()))
        return Lines[static_cast<size_t>(SelectedLine)]->ValueAxis;
    return nullptr;
}

void CIndicatorGroup::Draw(CDC* dc)
{
    std::vector<CIndicatorSeries*> marks, selected;
    bool inverted = Pane && Pane->Browser && Pane->Browser->Inverted && Pane->IsMainPane;
    for (size_t j = 0; j < Lines.size(); ++j) {
        CIndicatorSeries* line = Lines[j];
        line->Group = this;
        line->TimeAxis = TimeAxis;
        // SelectedLine -1 means every line of a selected group is drawn as selected.
        bool isSelected = Selected && (SelectedLine == -1 || SelectedLine == static_cast<int>(j));
        line->SetSelected(isSelected, -1);
        line->ValueAxis->SetBand(*ValueAxis);
        line->ValueAxis->Inverted = inverted ? 1 : 0;
        double lo, hi;
        if (line->OwnScale && line->GetValueRange(&lo, &hi)) {
            // A flat range is widened so the axis has height, e.g. 5..5 becomes 4.5..5.5.
            if (std::fabs(hi - lo) < 0.0001) {
                hi *= 1.1;
                lo *= 0.9;
            }
            double m = FillMargin(lo, hi);
            line->ValueAxis->SetRange(lo - m, hi + m);
            line->ValueAxis->Base = line->GetBaseValue();
        } else if (!line->OwnScale) {
            line->ValueAxis->SetRange(ValueAxis->Min, ValueAxis->Max);
            line->ValueAxis->Base = ValueAxis->Base;
        }
        if (line->Kind == 4)
            continue;
        if (isSelected)
            selected.push_back(line);
        else if (line->Kind == 6 || line->Kind == 7)
            marks.insert(marks.begin(), line);
        else if (TimeAxis)
            line->Draw(dc);
    }
    if (TimeAxis) {
        for (CIndicatorSeries* line : marks)
            line->Draw(dc);
        for (CIndicatorSeries* line : selected)
            line->Draw(dc);
        DrawTexts(dc);
    }
}

void CIndicatorGroup::DrawTexts(CDC* dc)
{
    if (Texts.empty())
        return;
    const ChartStyle& style = GetChartStyle();
    dc->SetTextColor(style.HighlightTextColour);
    dc->SetBkMode(TRANSPARENT);
    int first = std::max(0, FirstVisible()), last = LastVisible();
    int middle = (ValueAxis->top + ValueAxis->bottom) / 2;
    for (const SeriesText& mark : Texts) {
        if (mark.BarIndex < first || mark.BarIndex > last || IsEmptyValue(mark.Price) || mark.Text.empty())
            continue;
        int x = BarX(mark.BarIndex), y = ValueY(mark.Price);
        CSize size = dc->GetTextExtent(mark.Text.c_str());
        int w = size.cx, h = size.cy;
        int boxWidth = w + 10;
        // Text wider than 140 px wraps inside a 140 px box, and the height grows by the number of
        // wrapped rows. Example: w 300 gives h multiplied by 300 / 140 + 1 = 3.
        if (boxWidth > 140) {
            boxWidth = 140;
            h *= w / 140 + 1;
        }
        CRect box;
        POINT corner;
        // When a box above the point would end above the pane's middle, it is placed above-right
        // and pushed down to stay 3 px inside the top. Otherwise it goes below-right and is pushed
        // up to stay inside the bottom. The leader line runs to the box corner nearest the point.
        if (y - h - 15 < middle) {
            box = CRect(x + 15, y - h - 15 - 1, x + 15 + boxWidth, y - 15 + 1);
            if (box.top < ValueAxis->top + 3)
                box.OffsetRect(0, ValueAxis->top + 3 - box.top);
            corner = {box.left, box.bottom};
        } else {
            box = CRect(x + 15, y + 15 - 1, x + 15 + boxWidth, y + 15 + h + 1);
            if (box.bottom > ValueAxis->bottom - 3)
                box.OffsetRect(0, ValueAxis->bottom - 3 - box.bottom);
            corner = {box.left, box.top};
        }
        DrawLineAlpha(dc, {x, y}, corner, style.AxisColour, 1, 255);
        FillRectAlpha(dc, box, style.BackColour, style.AxisColour, 1, 230);
        CRect textRect(box.left + 5, box.top + 1, box.right, box.bottom);
        dc->DrawText(mark.Text.c_str(), -1, &textRect, DT_LEFT | DT_WORDBREAK | DT_END_ELLIPSIS);
    }
}

int CIndicatorGroup::HitTest(CPoint point)
{
    // NameRect lies inside TitleRect, so it must be tested first for -3 to be returned.
    if (NameRect.PtInRect(point))
        return -3;
    if (TitleRect.PtInRect(point))
        return -2;
    for (size_t j = 0; j < Lines.size(); ++j)
        if (Lines[j]->HitTest(point) != -1)
            return static_cast<int>(j);
    return -1;
}

CString CIndicatorGroup::ValueText(const CString& name, double value, int decimals)
{
    CString text;
    // A value that is not a number shows as no value, like the axis markers.
    if (!std::isfinite(value))
        return name + ":  ";
    int whole = static_cast<int>(value);
    if (whole == AXIS_TOP_MARKER || whole == AXIS_BOTTOM_MARKER)
        return name + ":  ";
    int shown = 2;
    // Fewer decimals are shown as the value has more integer digits: decimals minus the digit
    // count, clamped to 0..6. Example: decimals 4 and value 123.456 give 3 digits, so 1 decimal
    // and "123.5". Values up to 1 always use 2.
    if (value > 1)
        shown = std::clamp(decimals - static_cast<int>(std::log10(std::fabs(value)) + 1.0001), 0, 6);
    text.Format("%s:%.*f", static_cast<const char*>(name), shown, value);
    // Only text with a dot is trimmed, so a whole number such as 100 keeps its zeros.
    if (text.Find('.') >= 0) {
        TrimTrailing(text, '0');
        TrimTrailing(text, '.');
    }
    return text + "  ";
}

int CIndicatorGroup::TitleBar() const
{
    if (!TimeAxis)
        return -1;
    int last = TimeAxis->LastDataBar();
    CSplitChartBrowser* b = Pane ? Pane->Browser : nullptr;
    // The crosshair bar is used only while the crosshair is shown, inside the chart and over a bar
    // that has data.
    if (b && b->CrosshairShown && b->PointInChart(CPoint(b->MouseX, b->MouseY))) {
        int under = TimeAxis->IndexAt(b->MouseX);
        if (under >= 0 && under <= last)
            return under;
    }
    return last;
}

int CIndicatorGroup::DrawTitle(CDC* dc, const RECT& area)
{
    const ChartStyle& style = GetChartStyle();
    NameRect.SetRectEmpty();
    dc->SetBkMode(TRANSPARENT);
    CFont* old = dc->SelectObject(&GetChartStyleObjects().CaptionFontObj);
    CString text0 = Name + SecondName;
    int w0 = dc->GetTextExtent(text0).cx;
    CRect r(area);
    dc->SetTextColor(style.CaptionTextColour);
    dc->DrawText(text0, &r, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
    DrawChartDropArrow(dc, area.left + w0 + 11, (area.top + area.bottom) / 2);
    // NameRect covers the name and its drop arrow; HitTest reports it as -3.
    NameRect = CRect(area.left, area.top, area.left + w0 + 16, area.bottom);
    int used = w0 + 20;
    if (!Lines.empty()) {
        used += 10;
        int bar = TitleBar();
        for (CIndicatorSeries* line : Lines) {
            int k = line->Kind;
            // Only these kinds show a value in the title row.
            if (k != 1 && k != 2 && k != 3 && k != 5 && k != 7 && k != 9)
                continue;
            const SeriesItem& item = line->Items.GetItem(bar);
            CString text = ValueText(line->Name, item.Value, line->Items.Decimals());
            // Column kinds (2 and 3) take the colour of the shown item; other kinds use the line's
            // colour.
            dc->SetTextColor(k == 2 || k == 3 ? CIndicatorSeries::ColourOf(item.Colour) : line->LineColour());
            CRect tr(area.left + used, area.top, area.right, area.bottom);
            dc->DrawText(text, &tr, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
            used += dc->GetTextExtent(text).cx;
        }
    }
    dc->SelectObject(old);
    // The title box is padded by 3 px and cut at the area's right edge. It is the hit box for -2,
    // the tip area and the selection frame.
    TitleRect = CRect(area.left - 3, area.top + 1, area.left + used + 3, area.bottom - 2);
    if (TitleRect.right > area.right)
        TitleRect.right = area.right;
    // A tip only says what the title row does not: with neither an
    // identifier nor a title text there is none (a bare "ID:" would only
    // cover the line values).
    CString tip;
    if (!IdText.IsEmpty())
        tip = "ID: " + IdText;
    if (!TitleText.IsEmpty())
        tip += tip.IsEmpty() ? TitleText : " " + TitleText;
    if (!tip.IsEmpty() && Pane && Pane->Browser)
        Pane->Browser->AddTip(TitleRect, tip);
    if (Selected) {
        CPen pen(PS_SOLID, 1, style.AxisColour);
        CPen* oldPen = dc->SelectObject(&pen);
        dc->SelectStockObject(NULL_BRUSH);
        dc->Rectangle(&TitleRect);
        dc->SelectObject(oldPen);
    }
    return used;
}
