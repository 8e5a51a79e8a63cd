// CSpinButtonCtrl: an up-down control of two arrow halves. A click asks the
// parent with UDN_DELTAPOS (a non-zero answer refuses the step), moves the
// position within the range, writes it into the buddy window and sends
// WM_VSCROLL (SB_THUMBPOSITION) to the parent.
#pragma once

#include "platform/ui/Wnd.h"

constexpr DWORD UDS_WRAP = 0x0001;
constexpr DWORD UDS_SETBUDDYINT = 0x0002;
constexpr DWORD UDS_ALIGNRIGHT = 0x0004;
constexpr DWORD UDS_ARROWKEYS = 0x0020;
constexpr UINT UDN_DELTAPOS = static_cast<UINT>(-722);
constexpr UINT SB_THUMBPOSITION = 4;
constexpr UINT SB_ENDSCROLL = 8;

struct NMUPDOWN {
    NMHDR hdr;
    int iPos = 0;
    int iDelta = 0;
};

class WQUI_API CSpinButtonCtrl : public CWnd {
public:
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
    void SetRange(short lower, short upper) { SetRange32(lower, upper); }
    void SetRange32(int lower, int upper);
    void GetRange32(int& lower, int& upper) const;
    int SetPos(int pos);
    int GetPos() const;
    CWnd* SetBuddy(CWnd* buddy);
    CWnd* GetBuddy() const;
    // One step as a click on the upper (up = TRUE) or lower half does.
    void Step(BOOL up);
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    int m_lower = 100;   // the system's default range runs from 100 down to 0
    int m_upper = 0;
    int m_pos = 0;
    HWND m_buddy = nullptr;
    int m_pressed = 0;   // 1 upper half, -1 lower half
    void Paint();
};
