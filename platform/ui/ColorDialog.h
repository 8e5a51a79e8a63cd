// CColorDialog: the system colour chooser, preset to a colour.
#pragma once

#include "platform/ui/Wnd.h"

constexpr DWORD CC_RGBINIT = 0x00000001;
constexpr DWORD CC_FULLOPEN = 0x00000002;

class WQUI_API CColorDialog {
public:
    explicit CColorDialog(COLORREF initial = 0, DWORD flags = CC_RGBINIT, CWnd* parent = nullptr);
    INT_PTR DoModal();
    COLORREF GetColor() const { return m_color; }

private:
    COLORREF m_color;
    CWnd* m_parent;
};

// The tooltip text the window shows while the cursor rests on it (GBK); an
// empty text removes it.
WQUI_API void SetWindowToolTip(HWND wnd, const char* text);
WQUI_API CString GetWindowToolTip(HWND wnd);
