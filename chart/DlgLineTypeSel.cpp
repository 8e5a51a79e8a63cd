/*
 * Runs the line style dialog. OnInitDialog fills the width box with one to five pixels and hands
 * Colour to the colour button. OnCommand repaints when either control changes, and OnPaint draws a
 * bar in the chosen width and colour beside the width box. OnOK copies the button's colour back
 * into Colour. LineWidth follows the width box while the dialog is open, so after IDOK the caller
 * reads both fields.
 */
#include "chart/DlgLineTypeSel.h"

#include "chart/ChartResources.h"
#include "platform/ui/ComboBox.h"

#include <algorithm>

CDlgLineTypeSel::CDlgLineTypeSel(CWnd* parent) : CDialog(IDD_CHART_LINE_STYLE, parent)
{
    RegisterChartResources();
}

BOOL CDlgLineTypeSel::OnInitDialog()
{
    CDialog::OnInitDialog();
    // Clamped before SetCurSel so that the index LineWidth - 1 always falls within the five
    // entries; a stored 0, for example, shows "1px".
    LineWidth = std::clamp(LineWidth, 1, 5);
    if (auto* combo = dynamic_cast<CComboBox*>(GetDlgItem(IDC_CHART_LINE_WIDTH))) {
        for (const char* text : {"1px", "2px", "3px", "4px", "5px"})
            combo->AddString(text);
        combo->SetCurSel(LineWidth - 1);
        // The box is as narrow as the system's was; here its arrow and frame
        // take more room, so it widens until "5px" shows whole.
        CRect box;
        combo->GetWindowRect(&box);
        if (combo->GetIdealWidth() > box.Width())
            combo->SetWindowPos(nullptr, 0, 0, combo->GetIdealWidth(), box.Height(), SWP_NOMOVE | SWP_NOZORDER);
    }
    ColourButton.SubclassDlgItem(IDC_CHART_COLOUR_BUTTON, this);
    ColourButton.SetColor(Colour);
    return TRUE;
}

CRect CDlgLineTypeSel::PreviewRect() const
{
    CWnd* combo = GetDlgItem(IDC_CHART_LINE_WIDTH);
    if (!combo)
        return CRect();
    CRect box, client;
    combo->GetWindowRect(&box);
    ScreenToClient(&box);
    GetClientRect(&client);
    int middle = (box.top + box.bottom) / 2;
    // The bar is LineWidth pixels high and centred on the box's middle: with middle 50 and width 3
    // it runs from 49 to 52. Horizontally it reaches from 10 px right of the box to 20 px short of
    // the client's right edge.
    return CRect(box.right + 10, middle - LineWidth / 2, client.right - 20, middle - LineWidth / 2 + LineWidth);
}

void CDlgLineTypeSel::OnPaint()
{
    CPaintDC dc(this);
    CRect bar = PreviewRect();
    // Reads the button's current colour rather than Colour, so the preview follows a pick before
    // OK is pressed.
    dc.FillSolidRect(&bar, ColourButton.m_color);
}

BOOL CDlgLineTypeSel::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (LOWORD(wParam) == IDC_CHART_LINE_WIDTH && HIWORD(wParam) == CBN_SELCHANGE) {
        if (auto* combo = dynamic_cast<CComboBox*>(GetDlgItem(IDC_CHART_LINE_WIDTH)))
            LineWidth = combo->GetCurSel() + 1;
        Invalidate();
        return TRUE;
    }
    if (LOWORD(wParam) == IDC_CHART_COLOUR_BUTTON && HIWORD(wParam) == CPN_COLOR_CHANGED) {
        Invalidate();
        return TRUE;
    }
    return CDialog::OnCommand(wParam, lParam);
}

void CDlgLineTypeSel::OnOK()
{
    // Colour changes only here, so Cancel leaves the caller's colour as it was given.
    Colour = ColourButton.m_color;
    EndDialog(IDOK);
}
