// The one pop-up web window of the program (customer service and other
// pages that open outside the main view), and ShowWebDialog that fills it.
#pragma once

#include "platform/ui/Dialog.h"
#include "widgets/WndPagelens.h"

constexpr UINT IDD_DLG_PAGELENS = 328;

class CDlgPagelens : public CDialog {
public:
    CDlgPagelens();

    // The process-wide instance, made on first use (its window is not).
    static CDlgPagelens& Instance();

    CWndPagelens m_view;

    BOOL PreTranslateMessage(MSG* msg) override;

protected:
    BOOL OnInitDialog() override;
    void OnSize(UINT type, int cx, int cy) override;
};

// Opens the pop-up web window on the address with the title.
void ShowWebDialog(const CString& title, const CString& url);
