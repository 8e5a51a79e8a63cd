/*
 * Names a layout to save. The list shows saved names with one shared 48-pixel icon, and picking
 * one copies it into the name field. OK rejects empty and invalid names, and asks before
 * overwriting one already listed.
 */
#include "widgets/DlgSaveLayout.h"

#include "platform/ui/ListCtrl.h"
#include "platform/ui/MessageBox.h"
#include "widgets/SavedLayouts.h"
#include "widgets/WidgetResources.h"

CDlgSaveLayout::CDlgSaveLayout(CWnd* parent) : CDialog(IDD_SAVE_LAYOUT, parent)
{
    EnsureWidgetResources();
}

bool CDlgSaveLayout::IsValidName(const CString& text)
{
    return IsValidLayoutName(text);
}

BOOL CDlgSaveLayout::OnInitDialog()
{
    CDialog::OnInitDialog();
    auto* list = dynamic_cast<CListCtrl*>(GetDlgItem(IDC_LAYOUT_LIST));
    m_images.Create(48, 48, ILC_COLOR32 | ILC_MASK, 1, 1);
    CBitmap icon;
    if (icon.LoadBitmap(IDB_LAYOUT_ICON))
        m_images.Add(&icon, RGB(0, 0, 0));
    SetDlgItemText(IDC_LAYOUT_NAME, m_strName);
    // The names are read once here; OnOK checks duplicates against this snapshot.
    m_names = ListSavedLayoutNames();
    if (list) {
        list->SetImageList(&m_images, LVSIL_NORMAL);
        for (size_t i = 0; i < m_names.size(); ++i)
            list->InsertItem(static_cast<int>(i), m_names[i], 0);
    }
    return TRUE;
}

BOOL CDlgSaveLayout::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    const auto* header = reinterpret_cast<const NMHDR*>(lParam);
    if (header && header->idFrom == IDC_LAYOUT_LIST && header->code == LVN_ITEMCHANGED) {
        const auto* change = reinterpret_cast<const NMLISTVIEW*>(lParam);
        auto* list = dynamic_cast<CListCtrl*>(GetDlgItem(IDC_LAYOUT_LIST));
        // Only a change that leaves an item selected copies its text.
        if (list && change->iItem >= 0 && (change->uNewState & LVIS_SELECTED))
            SetDlgItemText(IDC_LAYOUT_NAME, list->GetItemText(change->iItem, 0));
    }
    return CDialog::OnNotify(wParam, lParam, result);
}

void CDlgSaveLayout::OnOK()
{
    CString name;
    GetDlgItemText(IDC_LAYOUT_NAME, name);
    name.Trim();
    if (name.IsEmpty()) {
        MessageBox(m_hWnd, "名称不能为空", nullptr, MB_OK);
        return;
    }
    if (!IsValidName(name)) {
        MessageBox(m_hWnd, "名称包含无效字符", nullptr, MB_OK);
        return;
    }
    // File names differ by case on this file system, so names do too.
    for (const CString& existing : m_names) {
        if (existing == name) {
            // Declining keeps the dialog open with the typed name.
            if (MessageBox(m_hWnd, "该布局文件已经存在，您确实要覆盖吗?", "提示", MB_OKCANCEL) != IDOK)
                return;
            break;
        }
    }
    // m_strName changes only on acceptance, so after a cancel it still holds the initial name.
    m_strName = name;
    CDialog::OnOK();
}
