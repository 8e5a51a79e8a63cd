// The contract edit of the trade panel. Contract codes are plain letters and
// digits, so while it has the focus the keyboard switches to a layout without
// an input method, and requests to change the input language are refused.
#pragma once

#include "platform/ui/Edit.h"
#include "platform/ui/KeyboardLayout.h"

// The last installed layout whose language and layout words are equal (no
// input method); null when there is none.
HKL FindPlainKeyboardLayout();

class CEditEx : public CEdit {
public:
    explicit CEditEx(bool refuseLanguageChange);

    HKL m_hPlainLayout = nullptr;
    HKL m_hPreviousLayout = nullptr;
    bool m_bRefuseLanguageChange = false;

protected:
    void OnSetFocus(CWnd* oldWnd) override;
    void OnKillFocus(CWnd* newWnd) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
};
