// A small modal dialog asking for one line of text. OK ends it with the
// trimmed, non-empty value; closing or Escape cancels.
#pragma once

#include "platform/ui/Dialog.h"

class CDlgInput : public CDialog {
public:
    explicit CDlgInput(CWnd* parent = nullptr);

    CString m_strTitle = "请输入文本";
    CString m_strValue;

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
};
