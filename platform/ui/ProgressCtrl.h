// CProgressCtrl: a progress bar with a range, a position and a step.
#pragma once

#include "platform/ui/Wnd.h"

class WQUI_API CProgressCtrl : public CWnd {
public:
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
    void SetRange(short lower, short upper) { SetRange32(lower, upper); }
    void SetRange32(int lower, int upper);
    void GetRange(int& lower, int& upper) const;
    int SetPos(int pos);
    int GetPos() const;
    int OffsetPos(int delta);
    int SetStep(int step);
    int StepIt();

protected:
    NativeWidget* CreateNativeWidget(DWORD style) override;

private:
    int m_step = 10;
};
