// CStatic: a text label.
#pragma once

#include "platform/ui/Wnd.h"

// SS_LEFT, SS_CENTER and SS_RIGHT share the low two bits, and CStatic reads them as one value, so
// combining them picks left.
constexpr DWORD SS_LEFT = 0x0;
constexpr DWORD SS_CENTER = 0x1;
constexpr DWORD SS_RIGHT = 0x2;
constexpr DWORD SS_NOTIFY = 0x100;
constexpr DWORD SS_CENTERIMAGE = 0x200;

class WQUI_API CStatic : public CWnd {
public:
    BOOL Create(const char* text, DWORD style, const RECT& rect, CWnd* parent, UINT id = 0xFFFF);

protected:
    NativeWidget* CreateNativeWidget(DWORD style) override;
};
