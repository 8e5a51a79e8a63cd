#include "widgets/MyEdit.h"

CMyEdit::~CMyEdit()
{
    m_brBk.DeleteObject();
    m_strCue.Empty();
}

void CMyEdit::SetCueText(const char* cue)
{
    m_strCue = cue ? cue : "";
    if (m_hWnd)
        SetCueBanner(m_strCue, m_clrCue);
}

int CMyEdit::OnCreate(LPCREATESTRUCT cs)
{
    if (CEdit::OnCreate(cs) == -1)
        return -1;
    if (!m_strCue.IsEmpty())
        SetCueBanner(m_strCue, m_clrCue);
    return 0;
}

HBRUSH CMyEdit::CtlColor(CDC* dc, UINT)
{
    // The cue is a banner in its own colour, never the edit's text, so the
    // text always shows in the text colour.
    dc->SetBkMode(TRANSPARENT);
    dc->SetTextColor(m_clrText);
    dc->SetBkColor(m_clrBk);
    return static_cast<HBRUSH>(m_brBk.GetSafeHandle());
}
