/*
 * Drives a QProgressBar. The range and position live in the widget and the step lives in m_step.
 * Every widget call returns 0, or does nothing, when there is no native widget. Positions are
 * clamped into the range, and the setters return the previous value.
 */
#include "platform/ui/ProgressCtrl.h"

#include "platform/ui/Controls.h"

#include <QProgressBar>

BOOL CProgressCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    return CreateEx(0, "msctls_progress32", nullptr, style | WS_CHILD, rect, parent, id);
}

NativeWidget* CProgressCtrl::CreateNativeWidget(DWORD)
{
    auto* bar = new QProgressBar;
    // A new bar starts at 0 of 0..100, with no percentage text.
    bar->setRange(0, 100);
    bar->setValue(0);
    bar->setTextVisible(false);
    return AsNative(bar);
}

void CProgressCtrl::SetRange32(int lower, int upper)
{
    if (auto* bar = NativeOf<QProgressBar>(this))
        bar->setRange(lower, upper);
}

void CProgressCtrl::GetRange(int& lower, int& upper) const
{
    auto* bar = NativeOf<QProgressBar>(this);
    lower = bar ? bar->minimum() : 0;
    upper = bar ? bar->maximum() : 0;
}

int CProgressCtrl::SetPos(int pos)
{
    auto* bar = NativeOf<QProgressBar>(this);
    if (!bar)
        return 0;
    int old = bar->value();
    // Clamped: SetPos(150) on 0..100 stores 100 and returns the old value.
    bar->setValue(std::clamp(pos, bar->minimum(), bar->maximum()));
    return old;
}

int CProgressCtrl::GetPos() const
{
    auto* bar = NativeOf<QProgressBar>(this);
    return bar ? bar->value() : 0;
}

int CProgressCtrl::OffsetPos(int delta)
{
    // Goes through SetPos, so the result is clamped too.
    return SetPos(GetPos() + delta);
}

int CProgressCtrl::SetStep(int step)
{
    int old = m_step;
    m_step = step;
    return old;
}

// Past the end the bar starts again from the beginning, as the system's does.
int CProgressCtrl::StepIt()
{
    auto* bar = NativeOf<QProgressBar>(this);
    if (!bar)
        return 0;
    int old = bar->value();
    int next = old + m_step;
    // Range 0..100, value 95, step 10: next is 105, which becomes 0 + 5 = 5. A step larger than
    // the range is then clamped to the maximum.
    if (next > bar->maximum())
        next = bar->minimum() + (next - bar->maximum());
    bar->setValue(std::clamp(next, bar->minimum(), bar->maximum()));
    return old;
}
