// "选择图标": picks one of the sixteen event icons for the icon tool.
#pragma once

#include "platform/ui/Dialog.h"
#include "platform/ui/ImageList.h"

class CDlgIconSelect : public CDialog {
public:
    explicit CDlgIconSelect(CWnd* parent = nullptr);
    BOOL OnInitDialog() override;
    void OnOK() override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;

    int Chosen = 0;

private:
    CImageList m_images;
};
