/*
 * Lets the user pick one of the 16x16 icons cut from the shape-icon bitmap, listed under numbered
 * names; Chosen holds the index of the pick after OK.
 */
#include "chart/DlgIconSelect.h"

#include "chart/ChartResources.h"
#include "platform/ui/ListCtrl.h"
#include "platform/ui/Resources.h"

CDlgIconSelect::CDlgIconSelect(CWnd* parent) : CDialog(IDD_CHART_ICON_SELECT, parent)
{
    // The dialog template and the bitmap must be registered before the dialog is created and
    // before OnInitDialog loads the bitmap.
    RegisterChartResources();
    RegisterChartPictures();
}

BOOL CDlgIconSelect::OnInitDialog()
{
    CDialog::OnInitDialog();
    m_images.Create(16, 16, ILC_COLOR32 | ILC_MASK, 0, 4);
    CBitmap bitmap;
    // The image list cuts a wide bitmap into 16-pixel-wide images, with magenta as the transparent
    // colour; a missing bitmap leaves the list empty.
    if (bitmap.LoadBitmap(IDB_CHART_SHAPE_ICONS))
        m_images.Add(&bitmap, RGB(255, 0, 255));
    auto* list = dynamic_cast<CListCtrl*>(GetDlgItem(IDC_CHART_ICON_LIST));
    if (!list)
        return TRUE;
    list->SetImageList(&m_images, LVSIL_NORMAL);
    CString format = LoadStringResource(IDS_CHART_ICON_NAME);
    for (int i = 0; i < m_images.GetImageCount(); ++i) {
        CString name;
        // Names count from 1, so image 0 is shown with the number 1.
        name.Format(format, i + 1);
        list->InsertItem(i, name, i);
    }
    return TRUE;
}

void CDlgIconSelect::OnOK()
{
    auto* list = dynamic_cast<CListCtrl*>(GetDlgItem(IDC_CHART_ICON_LIST));
    int selected = list ? list->GetNextItem(-1, LVNI_SELECTED) : -1;
    // With nothing selected, Chosen keeps its earlier value, and the dialog still ends with IDOK.
    if (selected >= 0)
        Chosen = selected;
    EndDialog(IDOK);
}

BOOL CDlgIconSelect::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    auto* header = reinterpret_cast<NMHDR*>(lParam);
    // A double-click on the list confirms the same way as OK.
    if (header && header->idFrom == IDC_CHART_ICON_LIST && header->code == NM_DBLCLK) {
        OnOK();
        return TRUE;
    }
    return CDialog::OnNotify(wParam, lParam, result);
}
