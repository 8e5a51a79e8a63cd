// CRichEditCtrl: formatted text (colours, sizes, faces, bold, italic,
// underline) for chat and notes. Notifies EN_CHANGE.
#pragma once

#include "platform/ui/Edit.h"

// Mask bits say which CHARFORMAT fields are meaningful; ToQ ignores every field whose bit is
// clear.
constexpr DWORD CFM_BOLD = 0x00000001;
constexpr DWORD CFM_ITALIC = 0x00000002;
constexpr DWORD CFM_UNDERLINE = 0x00000004;
constexpr DWORD CFM_FACE = 0x20000000;
constexpr DWORD CFM_COLOR = 0x40000000;
constexpr DWORD CFM_SIZE = 0x80000000;
// Effect bits give the on/off values, read only where the matching mask bit is set; CFE_AUTOCOLOR
// stops the colour being applied.
constexpr DWORD CFE_BOLD = 0x0001;
constexpr DWORD CFE_ITALIC = 0x0002;
constexpr DWORD CFE_UNDERLINE = 0x0004;
constexpr DWORD CFE_AUTOCOLOR = 0x40000000;
// In the event mask, makes each text change send EN_CHANGE to the parent.
constexpr DWORD ENM_CHANGE = 0x00000001;

// Character format; the height is in twips (1/20 point), the face GBK.
struct CHARFORMAT {
    UINT cbSize = sizeof(CHARFORMAT);
    DWORD dwMask = 0;
    DWORD dwEffects = 0;
    LONG yHeight = 0;
    LONG yOffset = 0;
    COLORREF crTextColor = 0;
    BYTE bCharSet = 0;
    BYTE bPitchAndFamily = 0;
    // GBK face name; ToQ forces a terminating null in the last byte it copies.
    char szFaceName[32] = {};
};

class WQUI_API CRichEditCtrl : public CWnd {
public:
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
    // A negative start puts the caret at the end with no selection; a negative end selects up to
    // the end.
    void SetSel(long start, long end);
    void GetSel(long& start, long& end) const;
    void ReplaceSel(const char* text, BOOL canUndo = FALSE);
    BOOL SetReadOnly(BOOL readOnly = TRUE);
    COLORREF SetBackgroundColor(BOOL systemColor, COLORREF color);
    BOOL SetDefaultCharFormat(CHARFORMAT& format);
    BOOL SetSelectionCharFormat(CHARFORMAT& format);
    DWORD GetSelectionCharFormat(CHARFORMAT& format) const;
    int GetLineCount() const;
    // Counted in GBK bytes, not characters.
    long GetTextLength() const;
    void LineScroll(int lines, int chars = 0);
    DWORD SetEventMask(DWORD mask);
    DWORD GetEventMask() const { return m_eventMask; }

protected:
    NativeWidget* CreateNativeWidget(DWORD style) override;

private:
    // Zero, so no EN_CHANGE is sent until SetEventMask adds ENM_CHANGE.
    DWORD m_eventMask = 0;
};
