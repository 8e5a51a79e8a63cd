/*
 * Picks a date and a time of day and sends the combined moment to one K-line chart. With the
 * all-charts box checked, which it is when the dialog opens, the moment goes to every chart
 * through BroadcastGotoTime. The pickers open on Time when it is positive, and otherwise on the
 * value LastChosenTime holds. OnOK stores each chosen moment back there.
 */
#include "quotes/DlgSelTime.h"

#include "platform/base/CTime.h"
#include "platform/ui/Button.h"
#include "platform/ui/DateTimeCtrl.h"
#include "platform/ui/Resources.h"
#include "platform/ui/Static.h"

namespace {

void RegisterTemplate()
{
    static bool registered = false;
    if (registered)
        return;
    registered = true;
    DialogTemplate dialog;
    dialog.id = IDD_SEL_TIME;
    dialog.cx = 170;
    dialog.cy = 90;
    dialog.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
    dialog.caption = "K线时间定位";
    dialog.items = {
        {"STATIC", 0xFFFF, "选择日期:", 8, 10, 45, 12, SS_LEFT, 0},
        {"SysDateTimePick32", IDC_SEL_DATE, "", 55, 8, 105, 14, DTS_SHORTDATEFORMAT | WS_TABSTOP, 0},
        {"STATIC", 0xFFFF, "选择时间:", 8, 30, 45, 12, SS_LEFT, 0},
        {"SysDateTimePick32", IDC_SEL_CLOCK, "", 55, 28, 105, 14, DTS_TIMEFORMAT | WS_TABSTOP, 0},
        {"BUTTON", IDC_SEL_ALL_CHARTS, "定位所有图表", 8, 50, 100, 12, BS_AUTOCHECKBOX | WS_TABSTOP, 0},
        {"BUTTON", IDOK, "查找", 110, 70, 50, 14, BS_DEFPUSHBUTTON | WS_TABSTOP, 0},
    };
    RegisterDialogTemplate(dialog);
}

}  // namespace

CDlgSelTime::CDlgSelTime(CWnd* parent) : CDialog((RegisterTemplate(), IDD_SEL_TIME), parent) {}

BOOL CDlgSelTime::OnInitDialog()
{
    CDialog::OnInitDialog();
    if (auto* all = dynamic_cast<CButton*>(GetDlgItem(IDC_SEL_ALL_CHARTS)))
        all->SetCheck(1);
    // A positive Time replaces the stored value before the pickers are set. So even after a
    // cancel, the next dialog opens on it.
    if (Time > 0)
        LastChosenTime() = Time;
    const std::int64_t shown = LastChosenTime();
    // When the stored value is 0, the pickers keep their own starting time.
    if (shown != 0) {
        const CTime when(static_cast<LONGLONG>(shown));
        if (auto* date = dynamic_cast<CDateTimeCtrl*>(GetDlgItem(IDC_SEL_DATE)))
            date->SetTime(when);
        if (auto* clock = dynamic_cast<CDateTimeCtrl*>(GetDlgItem(IDC_SEL_CLOCK)))
            clock->SetTime(when);
    }
    return TRUE;
}

std::int64_t CDlgSelTime::ChosenTime()
{
    CTime date, clock;
    if (auto* picker = dynamic_cast<CDateTimeCtrl*>(GetDlgItem(IDC_SEL_DATE)))
        picker->GetTime(date);
    if (auto* picker = dynamic_cast<CDateTimeCtrl*>(GetDlgItem(IDC_SEL_CLOCK)))
        picker->GetTime(clock);
    // Year, month and day come from the date picker, and hour, minute and second from the clock
    // picker. For example, 2024-01-08 with 09:30:00 becomes that moment's CTime value.
    const CTime chosen(date.GetYear(), date.GetMonth(), date.GetDay(), clock.GetHour(), clock.GetMinute(),
                       clock.GetSecond());
    return static_cast<std::int64_t>(chosen.GetTime());
}

void CDlgSelTime::OnOK()
{
    const std::int64_t t = ChosenTime();
    auto* all = dynamic_cast<CButton*>(GetDlgItem(IDC_SEL_ALL_CHARTS));
    // The check box takes priority over Target. With it unchecked and no Target, the time is only
    // stored.
    if (all && all->GetCheck())
        BroadcastGotoTime(t);
    else if (Target)
        Target->GotoTime(t);
    LastChosenTime() = t;
    CDialog::OnOK();
}
