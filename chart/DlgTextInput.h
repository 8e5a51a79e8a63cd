// "输入文本": asks for the text of a text note at the cursor.
#pragma once

#include "platform/ui/Dialog.h"

class CDlgTextInput : public CDialog {
public:
    explicit CDlgTextInput(CWnd* parent = nullptr);
    BOOL OnInitDialog() override;
    void OnOK() override;

    CString Text;
    CPoint Position;  // screen coordinates of the dialog's top-left corner
};
