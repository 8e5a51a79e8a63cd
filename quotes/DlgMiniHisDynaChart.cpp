/*
 * Shows one day of a contract in a small popup chart. OnInitDialog creates a CWndKChart child that
 * fills the client area, and ApplyDay passes Contract and Day to both of its charts and renews the
 * caption. Page Up and Page Down are caught in PreTranslateMessage, which moves Day to the next or
 * previous weekday through StepWeekday and then applies it again. OnInitDialog shows Contract and
 * Day at once, so they are read when the window is created.
 */
#include "quotes/DlgMiniHisDynaChart.h"

#include <ctime>

#include "platform/ui/Resources.h"
#include "quotes/WndKChart.h"

namespace {

constexpr UINT IDC_MINI_KCHART = 101;

void RegisterTemplate()
{
    // Registers the template once per process. The constructor calls this through the comma
    // operator, so it runs before the base CDialog is given IDD_MINI_HIS_CHART.
    static bool registered = false;
    if (registered)
        return;
    registered = true;
    DialogTemplate dialog;
    dialog.id = IDD_MINI_HIS_CHART;
    dialog.cx = 400;
    dialog.cy = 250;
    dialog.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME;
    dialog.caption = "静态复盘";
    RegisterDialogTemplate(dialog);
}

}  // namespace

CDlgMiniHisDynaChart::CDlgMiniHisDynaChart(CWnd* parent) : CDialog((RegisterTemplate(), IDD_MINI_HIS_CHART), parent)
{
}

CDlgMiniHisDynaChart::~CDlgMiniHisDynaChart() = default;

int CDlgMiniHisDynaChart::StepWeekday(int day, bool forward)
{
    // Splits yyyymmdd into std::tm fields. Noon and tm_isdst -1 keep a daylight-saving shift from
    // moving the date.
    std::tm parts{};
    parts.tm_year = day / 10000 - 1900;
    parts.tm_mon = day / 100 % 100 - 1;
    parts.tm_mday = day % 100;
    parts.tm_hour = 12;
    parts.tm_isdst = -1;
    do {
        parts.tm_mday += forward ? 1 : -1;
        // mktime normalises an overflowing day and fills tm_wday. For example, 20240105 (a Friday)
        // stepping forward passes Saturday 6 and Sunday 7 and stops at 20240108.
        std::mktime(&parts);
    } while (parts.tm_wday == 0 || parts.tm_wday == 6);
    return (parts.tm_year + 1900) * 10000 + (parts.tm_mon + 1) * 100 + parts.tm_mday;
}

CString CDlgMiniHisDynaChart::Caption() const
{
    CString caption;
    // The date is cut from Day by division, so 20240108 shows as 2024年01月08日.
    caption.Format("%s     %d年%02d月%02d日   切换日期:PageUp/PageDown", Contract.Name, Day / 10000, Day / 100 % 100,
                   Day % 100);
    return caption;
}

BOOL CDlgMiniHisDynaChart::OnInitDialog()
{
    CDialog::OnInitDialog();
    SetWindowText(Caption());
    CRect client;
    GetClientRect(&client);
    m_chart = std::make_unique<CWndKChart>();
    // The day's intraday chart: Page Up and Page Down step whole days.
    m_chart->HistoryDay = true;
    m_chart->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, client, this, IDC_MINI_KCHART);
    m_chart->Activate();
    // ApplyDay is called only after the chart exists, because it returns at once while m_chart is
    // null.
    ApplyDay();
    return TRUE;
}

void CDlgMiniHisDynaChart::ApplyDay()
{
    if (!m_chart)
        return;
    for (CCChartCtrl* chart : {&m_chart->KLineChart, &m_chart->IntradayChart}) {
        // Both the K-line and the intraday chart get the same Mode and date, so either one shows
        // the chosen day.
        chart->Mode = 1;
        chart->ByDate = Day;
    }
    m_chart->SetContract(&Contract, true);
    m_chart->ShowWindow(SW_SHOW);
    SetWindowText(Caption());
}

BOOL CDlgMiniHisDynaChart::PreTranslateMessage(MSG* msg)
{
    // Caught before the focused chart sees the key: VK_NEXT steps forward and VK_PRIOR back.
    // Returning TRUE keeps the key from going further.
    if (msg->message == WM_KEYDOWN && (msg->wParam == VK_PRIOR || msg->wParam == VK_NEXT)) {
        Day = StepWeekday(Day, msg->wParam == VK_NEXT);
        ApplyDay();
        return TRUE;
    }
    return CDialog::PreTranslateMessage(msg);
}

void CDlgMiniHisDynaChart::OnSize(UINT type, int cx, int cy)
{
    CDialog::OnSize(type, cx, cy);
    // OnSize can come before the chart window exists, so both the object and its handle are
    // checked.
    if (m_chart && m_chart->GetSafeHwnd())
        m_chart->MoveWindow(0, 0, cx, cy);
}
