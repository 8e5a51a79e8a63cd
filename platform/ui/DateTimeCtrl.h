// CDateTimeCtrl: a date or time field in local time. Notifies
// DTN_DATETIMECHANGE through WM_NOTIFY when the user changes it.
#pragma once

#include "platform/base/CTime.h"
#include "platform/ui/Wnd.h"

constexpr DWORD DTS_UPDOWN = 0x0001;
constexpr DWORD DTS_SHORTDATEFORMAT = 0x0000;
constexpr DWORD DTS_LONGDATEFORMAT = 0x0004;
constexpr DWORD DTS_TIMEFORMAT = 0x0009;
constexpr UINT DTN_DATETIMECHANGE = static_cast<UINT>(-759);
constexpr DWORD GDT_VALID = 0;
constexpr DWORD GDT_NONE = 1;

struct NMDATETIMECHANGE {
    NMHDR nmhdr;
    DWORD dwFlags = GDT_VALID;
};

class WQUI_API CDateTimeCtrl : public CWnd {
public:
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
    BOOL SetTime(const CTime& time);
    DWORD GetTime(CTime& time) const;
    // The system's picture strings ("yyyy-MM-dd HH:mm"), which Qt reads alike.
    BOOL SetFormat(const char* format);
    BOOL SetRange(const CTime* minimum, const CTime* maximum);

protected:
    NativeWidget* CreateNativeWidget(DWORD style) override;
};
