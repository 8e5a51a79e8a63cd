/*
 * Draws the intraday time axis. It prints the first minute's time at the left and the end of the
 * last minute at the right, places half-hour and session-break labels in between, draws separator
 * lines at breaks up through the plot, and shows the trading day's date in the label column. Bar
 * times are seconds converted with localtime_r. Only indexes below both SlotCount and BarCount are
 * read.
 */
#include "chart/DynaTimeAxis.h"

#include "chart/AxisChart.h"
#include "chart/ChartFormat.h"
#include "chart/ChartResources.h"
#include "chart/ChartStyle.h"
#include "chart/SplitChartBrowser.h"
#include "common/draw/DrawHelpers.h"
#include "platform/ui/Resources.h"

#include <algorithm>
#include <ctime>

namespace {

CString HourMinute(std::int64_t t)
{
    std::time_t tt = static_cast<std::time_t>(t);
    std::tm tm{};
    localtime_r(&tt, &tm);
    CString text;
    text.Format("%02d:%02d", tm.tm_hour, tm.tm_min);
    return text;
}

} // namespace

// Lower-bound binary search, which relies on bar times ascending. Example: times 0, 60, 120 and a
// time of 90 give slot 2. A time past the last bar gives 0, the same as a match at the first slot.
int CDynaTimeAxis::FindSlot(std::int64_t time) const
{
    int lo = 0, hi = std::min(SlotCount, BarCount());
    if (hi <= 0)
        return 0;
    while (lo < hi) {
        int mid = (lo + hi) / 2;
        if (Bar(mid).Time < time)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo < std::min(SlotCount, BarCount()) ? lo : 0;
}

std::vector<TimeLabel> CDynaTimeAxis::BuildSessionLabels(CDC* dc, int previousRight, std::vector<int>* breaks) const
{
    std::vector<TimeLabel> labels;
    int count = std::min(SlotCount, BarCount());
    int w = dc->GetTextExtent("00:00").cx;
    // The first and last minutes are skipped because Draw labels them. A gap of more than 60
    // seconds is a session break. Its label joins the end of the minute before the gap to the
    // minute after it, so bars at 11:29 and 13:00 give "11:30/13:00".
    for (int m = 1; m < count - 1; ++m) {
        std::int64_t t = Bar(m).Time, next = Bar(m + 1).Time;
        int x = ValueToPixel(m);
        CString text;
        if (next - t > 60) {
            text = HourMinute(t + 60) + "/" + HourMinute(next);
            if (breaks)
                breaks->push_back(x);
        } else {
            std::time_t tt = static_cast<std::time_t>(t);
            std::tm tm{};
            localtime_r(&tt, &tm);
            if (tm.tm_min != 0 && tm.tm_min != 30)
                continue;
            text = HourMinute(t);
        }
        int tw = dc->GetTextExtent(text).cx;
        CRect r(x - tw / 2, top, x - tw / 2 + tw, bottom);
        // A label is kept only if it clears the previous one by 10 px and stays out of the
        // right-edge label's room ("00:00" wide plus 5 px). previousRight advances only for labels
        // that are kept.
        if (r.left > previousRight + 10 && r.right < right - w - 5) {
            labels.push_back({r, text, 'h'});
            previousRight = r.right;
        }
    }
    return labels;
}

void CDynaTimeAxis::Draw(CDC* dc)
{
    const ChartStyle& style = GetChartStyle();
    // The fill runs 100 px past the axis so that earlier text on the right is erased.
    dc->FillSolidRect(0, top, right + 100, Height(), style.BackColour);
    int count = std::min(SlotCount, BarCount());
    if (count <= 0)
        return;
    CFont* oldFont = dc->SelectObject(&GetChartStyleObjects().SmallFontObj);
    dc->SetTextColor(style.HighlightTextColour);
    dc->SetBkMode(TRANSPARENT);
    CString text = HourMinute(Bar(0).Time);
    CRect r(left + 2, top, right, bottom);
    dc->DrawText(text, &r, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
    int previousRight = left + 2 + dc->GetTextExtent(text).cx;
    // Bar times mark the start of a minute, so the right label adds 60 seconds to show when the
    // last minute ends.
    text = HourMinute(Bar(count - 1).Time + 60);
    r = CRect(left, top, right, bottom);
    dc->DrawText(text, &r, DT_RIGHT | DT_VCENTER | DT_SINGLELINE);
    std::vector<int> breaks;
    for (TimeLabel& label : BuildSessionLabels(dc, previousRight, &breaks))
        dc->DrawText(label.Text, &label.Rect, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    if (Pane) {
        CPen pen(PS_SOLID, 1, style.AxisColour);
        CPen* old = dc->SelectObject(&pen);
        for (int x : breaks) {
            dc->MoveTo(x, Pane->PlotRect.top);
            dc->LineTo(x, top);
        }
        dc->SelectObject(old);
    }
    // The date appears only when the first and last bars share one positive trading day. Its two
    // numbers are the day value's hundreds pair (day / 100 % 100) and its last two digits.
    if (Bar(0).TradingDay == Bar(count - 1).TradingDay && Bar(0).TradingDay > 0 && Pane && Pane->Browser) {
        int day = Bar(0).TradingDay;
        RegisterChartResources();
        text.Format(LoadStringResource(IDS_CHART_DAY_OF_MONTH), day / 100 % 100, day % 100);
        CRect dr(0, top, Pane->Browser->AxisLabelWidth, bottom);
        dc->DrawText(text, &dr, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    }
    dc->SelectObject(oldFont);
}

void CDynaTimeAxis::DrawCursorLabel(CDC* dc)
{
    int x = 0;
    if (!CrosshairOutsideBand(x))
        return;
    // The crosshair pixel is mapped to a slot, and slots outside the drawn range get no label.
    int index = static_cast<int>(PixelToValue(x, false));
    if (index < 0 || index >= std::min(SlotCount, BarCount()))
        return;
    CFont* old = dc->SelectObject(&GetChartStyleObjects().SmallFontObj);
    std::time_t tt = static_cast<std::time_t>(Bar(index).Time);
    std::tm tm{};
    localtime_r(&tt, &tm);
    CString text;
    text.Format("%d/%02d/%02d %02d:%02d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min);
    DrawDateBox(dc, text, x);
    dc->SelectObject(old);
}
