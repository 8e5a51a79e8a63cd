/*
 * Maps the bar indexes of a K-line series to pixels along a horizontal band and paints that band:
 * date and time labels, day separators, the scroll thumb and the crosshair date box. Min and Max
 * hold the visible index range, and UpdateVisibleRange moves them as bars arrive. Pixels,
 * ValueToPixel and PixelToValue all convert through a slot width of the band width over at least
 * 10 slots. BuildLabels builds the labels, and Draw reuses them until LabelsKey changes. DrawThumb
 * reads the ThumbRect that Draw last computed.
 */
#include "chart/TimeAxis.h"

#include "chart/AxisChart.h"
#include "chart/ChartDrawHelpers.h"
#include "chart/ChartFormat.h"
#include "chart/ChartStyle.h"
#include "chart/MyStatic.h"
#include "chart/SplitChartBrowser.h"
#include "common/draw/DrawHelpers.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <ctime>

namespace {

// Converts a count of seconds to local calendar fields; every label and date box goes through
// here.
std::tm LocalTm(std::int64_t t)
{
    std::time_t tt = static_cast<std::time_t>(t);
    std::tm out{};
    localtime_r(&tt, &out);
    return out;
}

} // namespace

CTimeAxis::CTimeAxis(CAxisChart* pane, int periodKind, int periodCount) : CAxis(pane)
{
    Horizontal = 1;
    PeriodKind = periodKind;
    PeriodCount = periodCount;
    // With both at -1, Max - Min is 0, which is below 5, so the first UpdateVisibleRange resets
    // the view; GetMin and GetMax also report -1 while no data is attached.
    Min = Max = -1;
}

void CTimeAxis::SetRange(double min, double max)
{
    CAxis::SetRange(min, max);
    // The panes recompute their ranges for the new view at the next paint.
    if (Pane && Pane->Browser)
        Pane->Browser->Dirty = true;
}

double CTimeAxis::GetMin() const
{
    return Data ? Min : -1;
}

double CTimeAxis::GetMax() const
{
    return Data ? Max : -1;
}

double CTimeAxis::GetTotal() const
{
    // This is the last index the view may scroll to: the bar count plus the right margin of empty
    // slots, less one, so 500 bars with the default margin of 5 give 504.
    return BarCount() + GetRightMargin() - 1;
}

const DC_KData& CTimeAxis::Bar(int index) const
{
    // This is returned for any index while no data is attached, so callers get a reference either
    // way.
    static const DC_KData empty{};
    return Data ? Data->GetItem(index) : empty;
}

void CTimeAxis::SetContract(const DC_Contract* contract)
{
    // A null contract leaves everything unchanged; MinStep takes the breed's tick only when the
    // tick exceeds 1e-7.
    if (!contract)
        return;
    Contract = *contract;
    MonthText = contract->Month;
    if (contract->Breed) {
        Decimals = contract->Breed->Decimals;
        if (contract->Breed->Tick > 1e-7)
            MinStep = contract->Breed->Tick;
    }
}

int CTimeAxis::ValueToPixel(double index) const
{
    return Pixels()(index);
}

CTimeAxis::BarPixels CTimeAxis::Pixels() const
{
    // The slot width is the band width over max(10, visible bars), so fewer than 10 bars never get
    // slots wider than a tenth of the band. With left 0, right 600, Min 100 and Max 159, n is 60
    // and Step is 10, so index 105 lands at 1 + 10 * 5 = 51.
    int n = std::max(10, static_cast<int>(Max - Min + 1));
    return {left + 1, static_cast<double>(right - left) / n, Min};
}

double CTimeAxis::PixelToValue(int x, bool snap) const
{
    int width = right - left;
    if (width <= 0)
        return Min;
    int n = std::max(10, static_cast<int>(Max - Min + 1));
    // Snapping adds half a slot when slots are wider than 3 pixels, which moves a point past a
    // slot's middle onto the next bar; with 10-pixel slots, x 55 becomes 60.
    if (snap) {
        int w = std::max(1, width / n);
        if (w > 3)
            x += w / 2;
    }
    // In the view above, x 55 without snapping maps to trunc(55 * 60 / 600) + 100 = 105; below 5
    // slots the divisor is a fixed 10 slots instead.
    if (SlotCount >= 5)
        return std::trunc((x - left) * (Max - Min + 1) / width) + Min;
    return std::trunc((x - left) * 10.0 / width) + Min;
}

int CTimeAxis::BarSpacing() const
{
    int visible = std::max(10, static_cast<int>(GetMax() - GetMin() + 1));
    return std::max(1, static_cast<int>(Width()) / visible);
}

void CTimeAxis::UpdateVisibleRange()
{
    int c = BarCount();
    int margin = GetRightMargin();
    // The view resets to the newest VisibleBars slots when nothing was counted yet, when the
    // series shrank, or when the view is narrower than 5 bars. With 500 bars, margin 5 and 120
    // default bars, first is 385 and the range is 385..504; with 50 bars, first would be -65, so
    // all 55 slots are shown from 0.
    if (LastCount == 0 || c < LastCount || Max - Min < 5) {
        double defaultCount = Pane && Pane->Browser ? Pane->Browser->DefaultBarCount : 120.0;
        VisibleBars = std::max(10, static_cast<int>(defaultCount));
        int first = c + margin - VisibleBars;
        if (first < 0) {
            VisibleBars = c + margin;
            first = 0;
        }
        SetRange(first, c + margin - 1);
    } else if (int d = c - LastCount; d > 0) {
        bool showedLast = Max >= LastCount - 1;
        if (Min != 0 && showedLast)
            SetRange(Min + d, Max + d);
        else if (Min == 0) {
            // A view that starts at bar 0 widens to span 0..c + 4 while each bar would still get
            // more than 10 pixels; otherwise it follows the new bars like any other view.
            if (c > 0 && static_cast<double>(right - left) / c > 10)
                SetRange(0, c + 4);
            else if (showedLast)
                SetRange(Min + d, Max + d);
        }
    }
    // The next call compares against LastCount to detect growth or shrinkage; SlotCount is left
    // untouched when PeriodKind is 0.
    LastCount = c;
    if (PeriodKind != 0)
        SlotCount = c;
}

std::int64_t CTimeAxis::BarDate(const DC_KData& bar) const
{
    // Bars below period kind 5 are dated by their own time, the others by their trading day
    // through DateToTime; a negative field yields -1, which BuildLabels skips.
    if (PeriodKind < 5)
        return bar.Time < 0 ? -1 : bar.Time;
    return bar.TradingDay < 0 ? -1 : DateToTime(bar.TradingDay);
}

CString CTimeAxis::FormatBarLabel(std::int64_t current, std::int64_t previous, bool first, double pixelsPerBar,
                                  double daySpan) const
{
    // Picks the coarsest unit that changed since the previous dated bar: the year, then the month,
    // then the hour or day. An empty result means no label, and a single space is a placeholder
    // that BuildLabels also skips. Month and hour labels appear only when bars get enough pixels
    // for the period kind.
    std::tm c = LocalTm(current), p = LocalTm(previous);
    CString text;
    if (first || c.tm_year != p.tm_year) {
        text.Format("%d", c.tm_year + 1900);
    } else if (c.tm_mon != p.tm_mon) {
        int month = c.tm_mon + 1;
        if (PeriodKind < 5 || (PeriodKind == 5 && pixelsPerBar >= 2))
            text.Format("%d月", month);
        else if (PeriodKind == 6 && (pixelsPerBar > 10 || month % 3 == 1))
            text.Format("%d", month);
        else if (PeriodKind >= 7)
            text = " ";
    } else if (c.tm_hour != p.tm_hour || c.tm_mday != p.tm_mday) {
        if (PeriodKind < 3 && pixelsPerBar > 2)
            text.Format("%d:00", c.tm_hour);
        else if (PeriodKind == 3 && PeriodCount < 5 && pixelsPerBar > 4)
            text.Format(daySpan > 0 && Width() / daySpan > 400 ? "%d:00" : " ", c.tm_hour);
    }
    return text;
}

std::uint64_t CTimeAxis::LabelsKey() const
{
    // FNV-1a over the raw bytes of the view, the band, the period, the bar count and the small
    // font, so a change in any of them gives a new key.
    std::uint64_t hash = 1469598103934665603ull;
    auto mix = [&hash](const void* data, std::size_t size) {
        const auto* bytes = static_cast<const unsigned char*>(data);
        for (std::size_t i = 0; i < size; ++i)
            hash = (hash ^ bytes[i]) * 1099511628211ull;
    };
    const double view[] = {Min, Max};
    const int band[] = {left, top, right, bottom, PeriodKind, PeriodCount, BarCount()};
    mix(view, sizeof(view));
    mix(band, sizeof(band));
    mix(&GetChartStyle().SmallFont, sizeof(LOGFONT));
    const int first = std::max(0, static_cast<int>(Min)), last = std::min(static_cast<int>(Max), BarCount() - 1);
    // A word at a time for the thousands of visible bars: each step is one
    // to one, so bars that differ in one time or day give another key.
    for (int i = first; i <= last; ++i) {
        const DC_KData& bar = Bar(i);
        hash = (hash ^ static_cast<std::uint64_t>(bar.Time)) * 1099511628211ull;
        hash = (hash ^ static_cast<std::uint64_t>(static_cast<std::uint32_t>(bar.TradingDay))) * 1099511628211ull;
    }
    return hash;
}

std::vector<TimeLabel> CTimeAxis::BuildLabels(CDC* dc, std::vector<int>* separators) const
{
    std::vector<TimeLabel> labels;
    int count = BarCount();
    int first = std::max(0, static_cast<int>(Min)), last = std::min(static_cast<int>(Max), count - 1);
    // w is the slot width, the same as BarSpacing, and pushes hour labels one slot right. p is
    // pixels per unit of range for FormatBarLabel, and daySpan is the number of days between the
    // first and the last visible bar.
    int w = std::max(1, static_cast<int>(Width()) / std::max(10, static_cast<int>(Max) - static_cast<int>(Min) + 1));
    double p = Max - Min > 0 ? Width() / (Max - Min) : Width();
    double daySpan = last > first ? (BarDate(Bar(last)) - BarDate(Bar(first))) / 86400.0 : 0;
    // This starting value never shapes a label, since the first dated bar always takes the year.
    std::int64_t previous = DateToTime(19800101) - 8 * 3600;
    int previousDay = -1, lastLabelled = -10;
    bool firstDone = false;
    for (int i = first; i <= last; ++i) {
        const DC_KData& bar = Bar(i);
        std::int64_t date = BarDate(bar);
        // Undated bars leave previous and previousDay as they were, so the next dated bar compares
        // against the last dated one.
        if (date < 0)
            continue;
        // The first dated bar reports no day change, since it has no earlier day.
        bool dayChanged = previousDay != -1 && bar.TradingDay != previousDay;
        CString label = FormatBarLabel(date, previous, !firstDone, p, daySpan);
        previous = date;
        previousDay = bar.TradingDay;
        bool hour = label.Find(':') >= 0;
        int x = ValueToPixel(i);
        if (dayChanged && PeriodKind < 5 && PeriodCount < 15 && separators)
            separators->push_back(x);
        // The first dated bar is always labelled, with its year, at the band's left edge.
        if (!firstDone) {
            firstDone = true;
            labels.push_back({CRect(left + 4, top, left + 4 + dc->GetTextExtent(label).cx, bottom), label, 'y'});
            lastLabelled = i;
            continue;
        }
        char kind = hour ? 'h' : 'y';
        // A new trading day replaces any text with an MM/DD date and skips the blank and neighbour
        // checks below.
        if (dayChanged && PeriodKind < 5) {
            std::tm t = LocalTm(date);
            label.Format("%02d/%02d", t.tm_mon + 1, t.tm_mday);
            hour = false;
            kind = 'd';
        } else if (label.IsEmpty() || label == " " || i == lastLabelled + 1) {
            continue;
        }
        if (hour)
            x += w;
        if (x + 4 <= 64)
            continue;
        CRect r(x + 4, top, x + 4 + dc->GetTextExtent(label).cx, bottom);
        if (!labels.empty() && r.left <= labels.back().Rect.right + 5) {
            // A date beats the time it collides with; anything else gives way.
            if (hour || kind == labels.back().Kind || labels.back().Kind != 'h')
                continue;
            // Here the previous label is an hour and the new one is a date or year, so the hour is
            // removed and the new label takes its place.
            labels.pop_back();
        }
        labels.push_back({r, label, kind});
        lastLabelled = i;
    }
    return labels;
}

void CTimeAxis::Draw(CDC* dc)
{
    const ChartStyle& style = GetChartStyle();
    // The fill runs 100 pixels past right, clearing space beyond the band as well.
    dc->FillSolidRect(left, top, right + 100 - left, Height(), style.BackColour);
    // With no bars only the background is painted; UpdateVisibleRange does not run, so LastCount
    // keeps its last value.
    if (BarCount() == 0)
        return;
    UpdateVisibleRange();
    CFont* oldFont = dc->SelectObject(&GetChartStyleObjects().SmallFontObj);
    const std::uint64_t key = LabelsKey();
    // An empty cache is rebuilt even when the key matches.
    if (key != CachedLabelsKey || CachedLabels.empty()) {
        CachedSeparators.clear();
        CachedLabels = BuildLabels(dc, &CachedSeparators);
        CachedLabelsKey = key;
    }
    const std::vector<int>& separators = CachedSeparators;
    std::vector<TimeLabel> labels = CachedLabels;
    // Each day separator runs from the pane's plot top down to this band.
    if (style.TimeGrid && Pane)
        for (int x : separators)
            DrawDottedLineW(dc, x, Pane->PlotRect.top, x, top, style.AxisColour, 1);
    dc->SetTextColor(style.AxisTextColour);
    dc->SetBkMode(TRANSPARENT);
    for (TimeLabel& label : labels)
        dc->DrawText(label.Text, &label.Rect, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
    dc->SelectObject(oldFont);
    double total = GetTotal(), span = Max - Min;
    // The thumb appears only when the view differs from the whole range by about a bar or more.
    if (std::fabs(span - total) > 0.999 && total - span != 0) {
        // The thumb's width is the visible share of the band, at least 50, and its left edge moves
        // in proportion to Min. For 385..504 of 504 on a 600-pixel band: t = 120 * 600 / 505 =
        // 142, and thumbLeft = 458 * 385 / 385 = 458, so the thumb ends at the right edge.
        int t = std::max(50, static_cast<int>((Max + 1 - Min) * (right - left) / (total + 1)));
        int thumbLeft = left + static_cast<int>((right - left - t) * Min / (total - span));
        ThumbRect = CRect(thumbLeft, top + 1, thumbLeft + t, bottom);
    } else {
        ThumbRect.SetRectEmpty();
    }
}

bool CTimeAxis::CrosshairOutsideBand(int& x) const
{
    if (!Pane || !Pane->Browser)
        return false;
    CSplitChartBrowser* b = Pane->Browser;
    CPoint p(b->MouseX, b->MouseY);
    // True only while the crosshair is shown and the mouse is inside the chart but off this band;
    // x is written before the span check even when false follows.
    if (!b->CrosshairShown || PtInRect(p) || !b->PointInChart(p))
        return false;
    x = p.x;
    return x > left && x <= right;
}

void CTimeAxis::DrawDateBox(CDC* dc, const CString& text, int x)
{
    const ChartStyle& style = GetChartStyle();
    // The box is 12 pixels wider than its text and is shifted left so that it ends at the band's
    // right edge.
    int width = dc->GetTextExtent(text).cx + 12;
    CRect box(x, top, x + width, bottom - 1);
    if (box.right > right)
        box.OffsetRect(right - box.right, 0);
    if (Pane && Pane->Browser)
        Pane->Browser->NoteOverlay(box);
    FillRectAlpha(dc, box, style.BackColour, style.BoxBorderColour, 1, 200);
    dc->SetTextColor(style.HighlightTextColour);
    dc->SetBkMode(TRANSPARENT);
    dc->DrawText(text, &box, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
}

void CTimeAxis::DrawThumbAndDragBoxes(CDC* dc)
{
    if (ThumbRect.IsRectEmpty())
        return;
    // The thumb is opaque while dragged and translucent otherwise.
    const int alpha = Dragging ? 255 : 150;
    const CRect thumb(ThumbRect.left, ThumbRect.top + 1, ThumbRect.right, ThumbRect.bottom - 4);
    auto drawThumb = [&](CDC* target) {
        DrawRoundRectAA(target, thumb.left, thumb.top, thumb.Width(), thumb.Height(), 3, RGB(220, 200, 0), 1,
                        RGB(220, 200, 0), TRUE, alpha);
    };
    if (!Dragging) {
        // The anti-aliased thumb is as costly as many candles; over the
        // same pixels it leaves the same pixels. Its one-pixel pen reaches
        // half a pixel out of its rectangle.
        CRect reach = thumb;
        reach.InflateRect(2, 2);
        ThumbMemo.Draw(dc, reach, static_cast<std::uint64_t>(alpha), drawThumb);
        return;
    }
    drawThumb(dc);
    const ChartStyle& style = GetChartStyle();
    CString text;
    // The drag box shows the first visible index, the last visible index capped at the last bar,
    // and the bar count.
    text.Format("%.0f:%.0f %d", Min, std::min(Max, static_cast<double>(BarCount() - 1)), BarCount());
    int width = dc->GetTextExtent(text).cx + 12, height = Height();
    // The box is centred on the thumb but never starts left of x 0; it sits just above the band.
    int boxLeft = std::max(0, static_cast<int>(ThumbRect.CenterPoint().x - width / 2));
    CRect box(boxLeft, top - 2 - height, boxLeft + width, top - 2);
    dc->FillSolidRect(&box, style.BackColour);
    FillRectAlpha(dc, box, 1, style.BoxBorderColour, 1, 255);
    dc->SetTextColor(style.HighlightTextColour);
    dc->DrawText(text, &box, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    // The first visible bar's date is boxed at the band's left edge while dragging.
    std::tm t = LocalTm(BarDate(Bar(static_cast<int>(Min))));
    text.Format("%04d-%02d-%02d", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday);
    CRect dateBox(left, top, left + dc->GetTextExtent(text).cx + 10, bottom);
    FillRectAlpha(dc, dateBox, style.BackColour, style.BoxBorderColour, 1, 200);
    dc->DrawText(text, &dateBox, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
}

void CTimeAxis::DrawThumb(CDC* dc)
{
    // Selects the small font for the drag boxes' text and restores the caller's font afterwards.
    CFont* old = dc->SelectObject(&GetChartStyleObjects().SmallFontObj);
    dc->SetBkMode(TRANSPARENT);
    DrawThumbAndDragBoxes(dc);
    dc->SelectObject(old);
}

void CTimeAxis::DrawCursorLabel(CDC* dc)
{
    CFont* old = dc->SelectObject(&GetChartStyleObjects().SmallFontObj);
    dc->SetBkMode(TRANSPARENT);
    int x = 0;
    if (CrosshairOutsideBand(x)) {
        // The crosshair x maps to a bar without snapping, the same bar that IndexAt gives.
        int index = static_cast<int>(PixelToValue(x, false));
        const DC_KData& bar = Bar(index);
        // Nothing is drawn past either end of the series or for a bar with a negative time.
        if (index >= 0 && index < BarCount() && bar.Time >= 0) {
            CString text;
            if (PeriodKind >= 5) {
                // The trading day is a yyyymmdd integer: d / 10000 is the year, d / 100 % 100 the
                // month and d % 100 the day. Mid(2) then drops the first two digits of the year,
                // and only kind 5 adds the weekday name.
                int d = bar.TradingDay;
                std::tm t = LocalTm(DateToTime(d));
                if (PeriodKind == 5)
                    text.Format("%d/%02d/%02d %s", d / 10000, d / 100 % 100, d % 100,
                                static_cast<const char*>(GetWeekdayName(t.tm_wday + 1)));
                else
                    text.Format("%d/%02d/%02d", d / 10000, d / 100 % 100, d % 100);
                text = text.Mid(2);
            } else {
                std::tm t = LocalTm(bar.Time);
                text.Format("%d/%02d/%02d %02d:%02d:%02d", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour,
                            t.tm_min, t.tm_sec);
            }
            DrawDateBox(dc, text, x);
        }
    }
    dc->SelectObject(old);
}
