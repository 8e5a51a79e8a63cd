/*
 * Draws the load note as a small framed box of centred text in fixed colours. The box is created
 * lazily as a child of whichever chart window ShowIn is given, and ShowIn moves it to a new chart
 * window by destroying and recreating it. Hide only hides the box.
 */
#include "quotes/ChartCtrlLoadNote.h"

#include "common/draw/MemDC.h"

namespace {

constexpr COLORREF kBackColour = RGB(40, 24, 24);
constexpr COLORREF kFrameColour = RGB(176, 0, 0);
constexpr COLORREF kTextColour = RGB(255, 220, 120);

}  // namespace

int CChartLoadNote::OnCreate(LPCREATESTRUCT cs)
{
    if (CWnd::OnCreate(cs) == -1)
        return -1;
    m_font.CreatePointFont(90, "Microsoft YaHei");
    return 0;
}

void CChartLoadNote::ShowIn(CWnd* chartWindow, const char* text)
{
    if (!chartWindow || !chartWindow->GetSafeHwnd())
        return;
    // A note created in an earlier chart window is destroyed, so it can be created anew inside the
    // current one.
    if (GetSafeHwnd() && (!GetParent() || GetParent()->GetSafeHwnd() != chartWindow->GetSafeHwnd()))
        DestroyWindow();
    if (!GetSafeHwnd() && !Create(nullptr, text, WS_CHILD, CRect(0, 0, kWidth, kHeight), chartWindow, 0))
        return;
    SetWindowText(text);
    CRect client;
    chartWindow->GetClientRect(&client);
    // Centred in the chart's client area. Example: an 800×600 client gives x 250 and y 284.
    const int x = client.left + (client.Width() - kWidth) / 2;
    const int y = client.top + (client.Height() - kHeight) / 2;
    SetWindowPos(&wndTop, x, y, kWidth, kHeight, SWP_SHOWWINDOW);
    Invalidate();
}

void CChartLoadNote::Hide()
{
    if (GetSafeHwnd() && (GetStyle() & WS_VISIBLE))
        ShowWindow(SW_HIDE);
}

// Paints the whole box, background and frame included, through a memory DC; the erase step is
// suppressed, so nothing is painted twice.
void CChartLoadNote::OnPaint()
{
    CPaintDC paint(this);
    Quenvi::CMemDC mem(&paint);
    CRect client;
    GetClientRect(&client);
    mem.FillSolidRect(&client, kBackColour);
    CBrush frame(kFrameColour);
    mem.FrameRect(&client, &frame);
    mem.SetBkMode(TRANSPARENT);
    mem.SetTextColor(kTextColour);
    CFont* old = mem.SelectObject(&m_font);
    CString text;
    GetWindowText(text);
    mem.DrawText(text, &client, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    mem.SelectObject(old);
}
