/*
 * Keeps the cue as the edit's real text while it is empty. A click clears it, and losing focus
 * with nothing typed puts it back. CtlColor draws text equal to the cue in the cue colour unless
 * the edit has focus.
 */
#include "shell/MyEdit.h"

CMyEdit::~CMyEdit()
{
    m_brBk.DeleteObject();
    m_strCue.Empty();
}

void CMyEdit::SetCueText(const char* cue)
{
    m_strCue = cue ? cue : "";
    // The cue shows at once only when the window exists and is empty; otherwise it appears at the
    // next kill-focus that finds the edit empty.
    if (m_hWnd && GetWindowTextLength() == 0)
        SetWindowText(m_strCue);
}

void CMyEdit::OnLButtonDown(UINT flags, CPoint point)
{
    CString text;
    GetWindowText(text);
    if (text == m_strCue)
        SetWindowText("");
    CEdit::OnLButtonDown(flags, point);
}

void CMyEdit::OnKillFocus(CWnd* newWnd)
{
    CEdit::OnKillFocus(newWnd);
    if (GetWindowTextLength() == 0)
        SetWindowText(m_strCue);
}

HBRUSH CMyEdit::CtlColor(CDC* dc, UINT)
{
    dc->SetBkMode(TRANSPARENT);
    CString text;
    GetWindowText(text);
    bool focused = GetFocus() == this;
    dc->SetTextColor(focused || text != m_strCue ? m_clrText : m_clrCue);
    dc->SetBkColor(m_clrBk);
    return static_cast<HBRUSH>(m_brBk.GetSafeHandle());
}
