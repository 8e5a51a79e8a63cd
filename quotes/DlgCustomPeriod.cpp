/*
 * Edits a list of (kind, count) period pairs in a modal dialog whose layout is built in code and
 * registered on first construction. Install gives the shell a runner that copies the caller's list
 * in, and copies it back only when the dialog ends with IDOK, so a cancel changes nothing. Every
 * add and delete changes the list box and Periods together, so a row index is also a vector index.
 */
#include "quotes/DlgCustomPeriod.h"

#include <algorithm>
#include <cstdlib>

#include "common/PeriodName.h"
#include "platform/ui/Button.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/Edit.h"
#include "platform/ui/ListBox.h"
#include "platform/ui/Resources.h"
#include "widgets/CustomPeriodDialog.h"
#include "widgets/MyMessageBox.h"

namespace {

// Names are added to the combo box in table order, so a combo index is a UNITS index; Kind is the
// type stored in a PeriodPair.
struct Unit {
    const char* Name;
    int Kind;
};
constexpr Unit UNITS[] = {{"秒", 2}, {"分钟", 3}, {"日", 5}};
constexpr int DEFAULT_UNIT = 1;

void RegisterTemplate()
{
    static bool registered = false;
    if (registered)
        return;
    registered = true;
    DialogTemplate dialog;
    dialog.id = IDD_CUSTOM_PERIOD;
    dialog.cx = 200;
    dialog.cy = 150;
    dialog.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
    dialog.caption = "自定义周期";
    dialog.items = {
        {"BUTTON", 0xFFFF, "添加周期", 5, 4, 190, 40, BS_GROUPBOX, 0},
        {"EDIT", IDC_PERIOD_COUNT, "", 12, 18, 50, 14, WS_BORDER | WS_TABSTOP | ES_NUMBER | ES_AUTOHSCROLL, 0},
        {"COMBOBOX", IDC_PERIOD_UNIT, "", 68, 18, 50, 80, CBS_DROPDOWNLIST | WS_TABSTOP, 0},
        {"BUTTON", IDC_PERIOD_ADD, "添加", 126, 17, 60, 16, BS_PUSHBUTTON | WS_TABSTOP, 0},
        {"BUTTON", 0xFFFF, "已有周期", 5, 48, 190, 80, BS_GROUPBOX, 0},
        {"LISTBOX", IDC_PERIOD_LIST, "", 12, 60, 110, 62, WS_BORDER | LBS_NOTIFY | WS_TABSTOP, 0},
        {"BUTTON", IDC_PERIOD_DELETE, "删除", 126, 60, 60, 16, BS_PUSHBUTTON | WS_TABSTOP, 0},
        {"BUTTON", IDOK, "确定", 126, 132, 60, 14, BS_DEFPUSHBUTTON | WS_TABSTOP, 0},
    };
    RegisterDialogTemplate(dialog);
}

}  // namespace

// The comma operator registers the template before the base CDialog is constructed with its ID.
CDlgCustomPeriod::CDlgCustomPeriod(CWnd* parent) : CDialog((RegisterTemplate(), IDD_CUSTOM_PERIOD), parent) {}

void CDlgCustomPeriod::Install()
{
    SetCustomPeriodDialogRunner([](std::vector<PeriodPair>& periods) {
        CDlgCustomPeriod dialog;
        dialog.Periods = periods;
        if (dialog.DoModal() != IDOK)
            return false;
        periods = dialog.Periods;
        return true;
    });
}

BOOL CDlgCustomPeriod::OnInitDialog()
{
    CDialog::OnInitDialog();
    auto* list = dynamic_cast<CListBox*>(GetDlgItem(IDC_PERIOD_LIST));
    for (const PeriodPair& period : Periods)
        list->AddString(GetPeriodName(period.type, period.count));
    auto* units = dynamic_cast<CComboBox*>(GetDlgItem(IDC_PERIOD_UNIT));
    for (const Unit& unit : UNITS)
        units->AddString(unit.Name);
    units->SetCurSel(DEFAULT_UNIT);
    return TRUE;
}

bool CDlgCustomPeriod::AddPeriod()
{
    CString text;
    GetDlgItemText(IDC_PERIOD_COUNT, text);
    // atoi gives 0 for an empty or non-numeric entry, and the range check then refuses it.
    const int count = std::atoi(text);
    if (count < 1 || count > 999) {
        MyMessageBox("周期数必须在1-999之间", nullptr, 0);
        return false;
    }
    const int unit = dynamic_cast<CComboBox*>(GetDlgItem(IDC_PERIOD_UNIT))->GetCurSel();
    // GetCurSel is negative when nothing is selected; any index outside the three units falls back
    // to DEFAULT_UNIT.
    const PeriodPair period{UNITS[unit >= 0 && unit < 3 ? unit : DEFAULT_UNIT].Kind, count};
    // A duplicate is found by PeriodPair equality and leaves both the vector and the list
    // unchanged.
    if (std::find(Periods.begin(), Periods.end(), period) != Periods.end()) {
        MyMessageBox("该周期已经存在", nullptr, 0);
        return false;
    }
    Periods.push_back(period);
    dynamic_cast<CListBox*>(GetDlgItem(IDC_PERIOD_LIST))->AddString(GetPeriodName(period.type, period.count));
    return true;
}

void CDlgCustomPeriod::DeleteSelected()
{
    auto* list = dynamic_cast<CListBox*>(GetDlgItem(IDC_PERIOD_LIST));
    const int selected = list->GetCurSel();
    // When nothing is selected, or the row has no matching vector element, nothing is removed.
    if (selected < 0 || selected >= static_cast<int>(Periods.size()))
        return;
    list->DeleteString(static_cast<UINT>(selected));
    Periods.erase(Periods.begin() + selected);
}

BOOL CDlgCustomPeriod::OnCommand(WPARAM wParam, LPARAM lParam)
{
    switch (LOWORD(wParam)) {
    // Add and delete are consumed here. AddPeriod's result is unused because it shows its own
    // message. Every other command, OK included, goes to CDialog.
    case IDC_PERIOD_ADD: AddPeriod(); return TRUE;
    case IDC_PERIOD_DELETE: DeleteSelected(); return TRUE;
    default: return CDialog::OnCommand(wParam, lParam);
    }
}
