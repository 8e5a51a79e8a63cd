/*
 * Asks for a note's text. OnInitDialog moves the dialog so its top-left corner sits at Position
 * and keeps its size. OnOK copies the edit's text into Text before closing.
 */
#include "chart/DlgTextInput.h"

#include "chart/ChartResources.h"

CDlgTextInput::CDlgTextInput(CWnd* parent) : CDialog(IDD_CHART_TEXT_INPUT, parent)
{
    RegisterChartResources();
}

BOOL CDlgTextInput::OnInitDialog()
{
    CDialog::OnInitDialog();
    CRect r;
    GetWindowRect(&r);
    MoveWindow(Position.x, Position.y, r.Width(), r.Height());
    return TRUE;
}

void CDlgTextInput::OnOK()
{
    GetDlgItemText(IDC_CHART_TEXT_EDIT, Text);
    EndDialog(IDOK);
}
