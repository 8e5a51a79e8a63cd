// An edit with its own colours and a placeholder (cue) text shown while it
// is empty.
#pragma once

#include "platform/ui/Edit.h"

class CMyEdit : public CEdit {
public:
    CMyEdit() = default;
    ~CMyEdit() override;

    void SetCueText(const char* cue);

    CString m_strCue;
    COLORREF m_clrBk = RGB(255, 255, 255);
    COLORREF m_clrText = RGB(0, 0, 0);
    COLORREF m_clrCue = RGB(128, 128, 128);
    CBrush m_brBk;

protected:
    void OnLButtonDown(UINT flags, CPoint point) override;
    void OnKillFocus(CWnd* newWnd) override;
    HBRUSH CtlColor(CDC* dc, UINT ctlColor) override;
};
