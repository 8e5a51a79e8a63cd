/*
 * An edit control that, while focused, switches input to a keyboard layout whose high and low
 * words are equal, and restores the layout it replaced when focus leaves. When constructed to
 * refuse, it swallows requests to change input language. Otherwise such a request clears the saved
 * layout, so the user's new choice stays after focus leaves.
 */
#include "trade/EditEx.h"

#include <vector>

HKL FindPlainKeyboardLayout()
{
    int count = GetKeyboardLayoutList(0, nullptr);
    if (count <= 0)
        return nullptr;
    std::vector<HKL> layouts(count);
    count = GetKeyboardLayoutList(count, layouts.data());
    HKL plain = nullptr;
    // The last layout in the list whose halves match is chosen; if none match, the result is null
    // and focus changes nothing.
    for (int i = 0; i < count; ++i) {
        auto value = reinterpret_cast<uintptr_t>(layouts[i]);
        if (HIWORD(value) == LOWORD(value))
            plain = layouts[i];
    }
    return plain;
}

CEditEx::CEditEx(bool refuseLanguageChange)
    : m_hPlainLayout(FindPlainKeyboardLayout()), m_bRefuseLanguageChange(refuseLanguageChange)
{
}

void CEditEx::OnSetFocus(CWnd* oldWnd)
{
    CEdit::OnSetFocus(oldWnd);
    HKL current = GetKeyboardLayout(0);
    if (m_hPlainLayout && m_hPlainLayout != current) {
        m_hPreviousLayout = current;
        ActivateKeyboardLayout(m_hPlainLayout, 0);
    }
}

void CEditEx::OnKillFocus(CWnd* newWnd)
{
    CEdit::OnKillFocus(newWnd);
    if (m_hPreviousLayout) {
        ActivateKeyboardLayout(m_hPreviousLayout, 0);
        m_hPreviousLayout = nullptr;
    }
}

LRESULT CEditEx::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_INPUTLANGCHANGEREQUEST) {
        // Returning without calling the base procedure keeps the current layout.
        if (m_bRefuseLanguageChange)
            return 0;
        m_hPreviousLayout = nullptr;
    }
    return CEdit::WindowProc(message, wParam, lParam);
}
