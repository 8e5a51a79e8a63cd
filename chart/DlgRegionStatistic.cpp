/*
 * Shows the statistics of a selected bar range. Refresh writes the caption, the start and end
 * times, nine values into consecutive controls and the bar count, all from Stats. The two up-downs
 * reach MoveRange through OnNotify. MoveRange shifts one edge by a bar, has the browser recompute
 * the range, copies the browser's Stats back and refreshes. Key presses are swallowed in
 * PreTranslateMessage.
 */
#include "chart/DlgRegionStatistic.h"

#include "chart/ChartFormat.h"
#include "chart/ChartResources.h"
#include "platform/ui/SpinButtonCtrl.h"

#include <ctime>

CDlgRegionStatistic::CDlgRegionStatistic(const RegionStats& stats, CSplitChartBrowser* browser, CWnd* parent)
    : CDialog(IDD_CHART_REGION_STATS, parent), Stats(stats), Browser(browser)
{
    RegisterChartResources();
}

BOOL CDlgRegionStatistic::OnInitDialog()
{
    CDialog::OnInitDialog();
    Refresh();
    return TRUE;
}

CString CDlgRegionStatistic::FormatRangeTime(bool end) const
{
    // If either time is unset, a fixed placeholder text is returned instead of a formatted time.
    if (Stats.FirstTime <= 0 || Stats.LastTime <= 0)
        return "1980-01-01 00:00:00";
    const char* format = nullptr;
    // Kinds 0 to 2 show seconds. Any other kind up to 4, negatives included, shows minutes. Kinds
    // 5 to 8 show the date only, and kinds above 8 give an empty text.
    if (Stats.PeriodKind >= 0 && Stats.PeriodKind <= 2)
        format = "%Y-%m-%d %H:%M:%S";
    else if (Stats.PeriodKind <= 4)
        format = "%Y-%m-%d %H:%M";
    else if (Stats.PeriodKind <= 8)
        format = "%Y-%m-%d";
    if (!format)
        return CString();
    auto t = static_cast<std::time_t>(static_cast<unsigned>(end ? Stats.LastTime : Stats.FirstTime));
    std::tm local{};
    localtime_r(&t, &local);
    char text[64] = {};
    std::strftime(text, sizeof text, format, &local);
    return text;
}

void CDlgRegionStatistic::Refresh()
{
    SetWindowText(CString(Stats.Contract.Name) + LoadStringResource(IDS_CHART_REGION_CAPTION));
    SetDlgItemText(IDC_CHART_REGION_START, FormatRangeTime(false));
    SetDlgItemText(IDC_CHART_REGION_END, FormatRangeTime(true));
    auto price = [&](double v) { return FormatPrice(v, Stats.Decimals, Stats.Denominator, true); };
    auto ratio = [](double v) {
        CString text;
        text.Format("%.2f%%", v * 100);
        return text;
    };
    // The order must match the control ids counted from IDC_CHART_REGION_OPEN, because the loop
    // adds the index to that id. Volume and interest change use no decimals and a denominator of
    // 1. Ratios are fractions shown as percent: 0.0123 gives "1.23%".
    const CString values[] = {price(Stats.FirstOpen),
                              price(Stats.Highest),
                              price(Stats.Lowest),
                              price(Stats.LastClose),
                              FormatPrice(static_cast<double>(Stats.TotalVolume), 0, 1, true),
                              FormatPrice(static_cast<double>(Stats.OpenInterestChange), 0, 1, true),
                              price(Stats.AverageClose),
                              ratio(Stats.ChangeRatio),
                              ratio(Stats.Amplitude)};
    for (UINT i = 0; i < 9; ++i)
        SetDlgItemText(IDC_CHART_REGION_OPEN + i, values[i]);
    CString count = LoadStringResource(IDS_CHART_REGION_NONE);
    // If FirstIndex is not below LastIndex, the "none" text stays. Indices 3 to 7, for example,
    // give a count of 5.
    if (Stats.FirstIndex < Stats.LastIndex)
        count.Format(LoadStringResource(IDS_CHART_REGION_COUNT), Stats.LastIndex - Stats.FirstIndex + 1);
    SetDlgItemText(IDC_CHART_REGION_PERIOD, count);
}

void CDlgRegionStatistic::MoveRange(bool end, int delta)
{
    // Copies are changed so that a move blocked at a limit can be detected and nothing is
    // recomputed.
    int first = Stats.FirstIndex, last = Stats.LastIndex;
    if (!end) {
        // For the start, +1 moves one bar earlier and stops at bar 0. -1 moves one bar later but
        // keeps first below last, so at least two bars remain.
        if (delta > 0 && first > 0)
            --first;
        else if (delta < 0 && first + 1 < last)
            ++first;
    } else {
        // For the end, +1 moves one bar earlier and keeps last above first. -1 moves one bar
        // later, up to the final bar at BarCount - 1.
        if (delta > 0 && last - 1 > first)
            --last;
        else if (delta < 0 && last + 1 <= Stats.BarCount - 1)
            ++last;
    }
    if (first == Stats.FirstIndex && last == Stats.LastIndex)
        return;
    // Without a browser or its time axis the range is not recomputed, and Refresh shows the old
    // Stats again.
    if (Browser && Browser->TimeAxis) {
        Browser->FillRegionStatsRange(first, last);
        Stats = Browser->Stats;
    }
    Refresh();
}

BOOL CDlgRegionStatistic::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    auto* header = reinterpret_cast<NMHDR*>(lParam);
    if (header && header->code == UDN_DELTAPOS &&
        (header->idFrom == IDC_CHART_REGION_START_SPIN || header->idFrom == IDC_CHART_REGION_END_SPIN)) {
        const auto* change = reinterpret_cast<NMUPDOWN*>(lParam);
        // The edge is chosen by which up-down sent the notification. Its delta sign gives the
        // direction.
        MoveRange(header->idFrom == IDC_CHART_REGION_END_SPIN, change->iDelta);
        if (result)
            *result = 1;  // the up-down keeps no position of its own
        return TRUE;
    }
    return CDialog::OnNotify(wParam, lParam, result);
}

BOOL CDlgRegionStatistic::PreTranslateMessage(MSG* msg)
{
    // Keys do nothing here: the dialog closes only by its button or its frame.
    if (msg && msg->message == WM_KEYDOWN)
        return TRUE;
    return CDialog::PreTranslateMessage(msg);
}
