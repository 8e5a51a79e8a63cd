// An edit with its own colours and a placeholder (cue) text shown while it
// is empty; the cue is never the edit's text, so clicking into the edit or
// leaving it changes nothing.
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
    int OnCreate(LPCREATESTRUCT cs) override;
    HBRUSH CtlColor(CDC* dc, UINT ctlColor) override;
};
