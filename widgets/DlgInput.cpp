/*
 * Modal single-line input. OnOK accepts only non-empty trimmed text and otherwise keeps the dialog
 * open with a prompt.
 */
#include "widgets/DlgInput.h"

#include "widgets/MyMessageBox.h"
#include "widgets/ShellResources.h"

CDlgInput::CDlgInput(CWnd* parent) : CDialog(IDD_DLG_INPUT, parent)
{
    EnsureShellResources();
}

BOOL CDlgInput::OnInitDialog()
{
    CDialog::OnInitDialog();
    SetWindowText(m_strTitle);
    SetDlgItemText(IDC_EDIT_INPUT, m_strValue);
    return TRUE;
}

void CDlgInput::OnOK()
{
    GetDlgItemText(IDC_EDIT_INPUT, m_strValue);
    m_strValue.Trim();
    if (!m_strValue.IsEmpty()) {
        EndDialog(IDOK);
        return;
    }
    MyMessageBox("请输入字符串", nullptr, 0);
}
