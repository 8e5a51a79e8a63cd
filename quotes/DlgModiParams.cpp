/*
 * Edits an indicator's parameter list in a modal dialog. Edit copies the caller's list into a
 * dialog, and OnInitDialog builds one label and one edit per parameter at run time. OnOK checks
 * every numeric entry before it writes anything back. Only after OK does Edit copy Params and the
 * save-as-default flag into the caller's variables, so a cancel or a refused entry leaves them as
 * they were. The edit at index i belongs to Params[i] and has the id IDC_PARAM_FIRST_EDIT + i.
 */
#include "quotes/DlgModiParams.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "platform/ui/Button.h"
#include "platform/ui/Resources.h"
#include "quotes/FormulaFactory.h"
#include "widgets/MyMessageBox.h"

namespace {

// Reads a whole number written alone (blanks around it allowed); false for
// anything else: no number, a fraction, a number followed by more text.
bool ReadWholeNumber(const CString& text, double& value)
{
    const char* begin = text;
    char* end = nullptr;
    // errno is cleared so that a range error left by an earlier call is not taken as one from this
    // call.
    errno = 0;
    value = std::strtod(begin, &end);
    // strtod skips leading blanks. For example, " 12 " passes as 12, while "12.5" fails the floor
    // test and "12abc" fails at the trailing text below.
    if (end == begin || errno == ERANGE || !std::isfinite(value) || value != std::floor(value))
        return false;
    while (*end == ' ' || *end == '\t')
        ++end;
    value += 0.0;  // "-0" is 0
    return *end == '\0';
}

void RegisterTemplate()
{
    static bool registered = false;
    if (registered)
        return;
    registered = true;
    DialogTemplate dialog;
    dialog.id = IDD_MODI_PARAMS;
    dialog.cx = 150;
    dialog.cy = 150;
    dialog.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
    dialog.caption = "参数设置";
    dialog.items = {
        {"BUTTON", IDC_PARAMS_SAVE_DEFAULT, "存为默认", 8, 116, 60, 12, BS_AUTOCHECKBOX | WS_TABSTOP, 0},
        {"BUTTON", IDOK, "确定", 40, 132, 48, 14, BS_DEFPUSHBUTTON | WS_TABSTOP, 0},
        {"BUTTON", IDCANCEL, "取消", 95, 132, 48, 14, BS_PUSHBUTTON | WS_TABSTOP, 0},
    };
    RegisterDialogTemplate(dialog);
}

}  // namespace

CDlgModiParams::CDlgModiParams(CWnd* parent) : CDialog((RegisterTemplate(), IDD_MODI_PARAMS), parent) {}

bool CDlgModiParams::Edit(CWnd* owner, const CString& formula, FormulaParamList& params, bool& saveAsDefault)
{
    CDlgModiParams dialog(owner);
    dialog.Formula = formula;
    dialog.Params = params;
    if (dialog.DoModal() != IDOK)
        return false;
    params = dialog.Params;
    saveAsDefault = dialog.SaveAsDefault;
    return true;
}

BOOL CDlgModiParams::OnInitDialog()
{
    CDialog::OnInitDialog();
    m_font.CreatePointFont(105, "simsun");
    for (int i = 0; i < Params.Count(); ++i) {
        const FormulaParam& param = Params[i];
        // Rows are 30 pixels apart, and row i's edit spans y-24 to y. Row 0's edit spans 10 to 34,
        // and row 2 (y 94) spans 70 to 94.
        const int y = 34 + 30 * i;
        auto label = std::make_unique<CStatic>();
        label->Create(param.Name.c_str(), WS_CHILD | WS_VISIBLE | SS_LEFT, CRect(10, y - 20, 60, y), this);
        label->SetFont(&m_font);
        auto edit = std::make_unique<CEdit>();
        edit->Create(WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, CRect(65, y - 24, 200, y), this,
                     IDC_PARAM_FIRST_EDIT + static_cast<UINT>(i));
        edit->SetFont(&m_font);
        if (param.Type == FORMULA_PARAM_TEXT) {
            edit->SetWindowText(param.Text.c_str());
        } else {
            char text[64];
            // %g prints whole values without decimals, so 20.0 shows as 20.
            std::snprintf(text, sizeof text, "%g", param.Value);
            edit->SetWindowText(text);
        }
        m_labels.push_back(std::move(label));
        m_edits.push_back(std::move(edit));
    }
    return TRUE;
}

void CDlgModiParams::OnOK()
{
    // Every numeric parameter of the indicators counts bars: a whole number
    // from the least its formula takes to the most bars a chart holds. Any
    // other text is refused with a message and nothing is stored.
    const int least = LeastFormulaParam(Formula);
    // Each entry is parsed into this side vector first, so a refusal on a later row leaves every
    // Params entry untouched.
    std::vector<double> values(m_edits.size(), 0);
    for (int i = 0; i < Params.Count() && i < static_cast<int>(m_edits.size()); ++i) {
        if (Params[i].Type == FORMULA_PARAM_TEXT)
            continue;
        CString text;
        m_edits[static_cast<std::size_t>(i)]->GetWindowText(text);
        double& value = values[static_cast<std::size_t>(i)];
        CString message;
        if (!ReadWholeNumber(text, value))
            message.Format("参数%s必须是整数", Params[i].Name.c_str());
        else if (value < least)
            message.Format("参数%s不能小于%d", Params[i].Name.c_str(), least);
        else if (value > MAX_CHART_BARS)
            message.Format("参数%s不能大于%d", Params[i].Name.c_str(), MAX_CHART_BARS);
        if (!message.IsEmpty()) {
            // Shows the message, then focuses the bad edit and selects its whole text so the user
            // can retype it.
            MyMessageBox(message, nullptr, 0);
            m_edits[static_cast<std::size_t>(i)]->SetFocus();
            m_edits[static_cast<std::size_t>(i)]->SetSel(0, -1);
            return;
        }
    }
    // If the check box is missing or is not a CButton, dynamic_cast gives null and SaveAsDefault
    // stays false.
    auto* save = dynamic_cast<CButton*>(GetDlgItem(IDC_PARAMS_SAVE_DEFAULT));
    SaveAsDefault = save && save->GetCheck() != 0;
    for (int i = 0; i < Params.Count() && i < static_cast<int>(m_edits.size()); ++i) {
        // Text parameters are stored as typed, with no check.
        if (Params[i].Type == FORMULA_PARAM_TEXT) {
            CString text;
            m_edits[static_cast<std::size_t>(i)]->GetWindowText(text);
            Params[i].Text = text.ToStdString();
        } else {
            Params[i].Value = values[static_cast<std::size_t>(i)];
        }
    }
    CDialog::OnOK();
}

void CDlgModiParams::OnDestroy()
{
    // The child windows are destroyed here, while the dialog's window still exists. The unique_ptr
    // vectors free the objects when the dialog object goes.
    for (auto& edit : m_edits)
        edit->DestroyWindow();
    for (auto& label : m_labels)
        label->DestroyWindow();
    CDialog::OnDestroy();
}
