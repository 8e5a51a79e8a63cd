// The dialog that names a layout before the workspace stores it: the saved
// layouts as icons, a name field, and the checks for empty, invalid and
// existing names.
#pragma once

#include "platform/ui/Dialog.h"
#include "platform/ui/ImageList.h"

#include <vector>

class CDlgSaveLayout : public CDialog {
public:
    explicit CDlgSaveLayout(CWnd* parent = nullptr);

    // False when the text holds a blank or any of \ / : * ? " < > |.
    static bool IsValidName(const CString& text);

    CString m_strName;
    std::vector<CString> m_names;
    CImageList m_images;

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
};
