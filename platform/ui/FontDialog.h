// CFontDialog: picks a font (and its colour) into a LOGFONT.
#pragma once

#include "platform/ui/Dc.h"
#include "platform/ui/Wnd.h"

constexpr DWORD CF_SCREENFONTS = 0x00000001;
constexpr DWORD CF_EFFECTS = 0x00000100;
constexpr DWORD CF_INITTOLOGFONTSTRUCT = 0x00000040;

class WQUI_API CFontDialog {
public:
    explicit CFontDialog(const LOGFONT* initial = nullptr, DWORD flags = CF_EFFECTS | CF_SCREENFONTS,
                         CDC* printer = nullptr, CWnd* parent = nullptr);
    INT_PTR DoModal();
    void GetCurrentFont(LOGFONT* font) const;
    CString GetFaceName() const;
    int GetSize() const;            // tenths of a point
    COLORREF GetColor() const { return m_cf.rgbColors; }

    // Filled by the caller; Flags starts as the constructor's flags, and GetColor returns
    // rgbColors as set, zero by default.
    struct {
        COLORREF rgbColors = 0;
        DWORD Flags = 0;
    } m_cf;

private:
    // Starts as the initial font or DefaultLogFont and is replaced only when DoModal returns IDOK.
    LOGFONT m_font;
    CWnd* m_parent;
};
