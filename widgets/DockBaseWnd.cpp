/*
 * Paints a dock window's title strip: the window text, drawn in a dark band TitleHeight pixels
 * tall along the top. SetCaption repaints just that band.
 */
#include "widgets/DockBaseWnd.h"

#include <algorithm>

#include "common/draw/FontCache.h"
#include "platform/ui/Dc.h"

namespace {
constexpr COLORREF TITLE_BACK = RGB(36, 44, 63);
constexpr COLORREF TITLE_TEXT = RGB(220, 220, 220);
constexpr int TITLE_INDENT = 6;
}  // namespace

void CDockBaseWnd::SetCaption(const char* text)
{
    SetWindowText(text);
    if (TitleHeight <= 0) {
        Invalidate();
        return;
    }
    const CRect title = TitleRect();
    InvalidateRect(&title);
}

CRect CDockBaseWnd::TitleRect() const
{
    CRect client;
    GetClientRect(&client);
    if (TitleHeight <= 0)
        return CRect(client.left, client.top, client.right, client.top);
    // The band never reaches past the client bottom. With no title area the rectangle is empty,
    // its top equal to its bottom.
    client.bottom = std::min(client.bottom, client.top + TitleHeight);
    return client;
}

void CDockBaseWnd::OnPaint()
{
    CPaintDC dc(this);
    // Without a title area nothing is painted here.
    if (TitleHeight <= 0)
        return;
    CRect title = TitleRect();
    dc.FillSolidRect(&title, TITLE_BACK);
    CString caption;
    GetWindowText(caption);
    CFont* old = dc.SelectObject(GetCachedFont(90, 400));
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(TITLE_TEXT);
    // The text starts 6 pixels in and is cut with an ellipsis when it is too long.
    title.left += TITLE_INDENT;
    dc.DrawText(caption, &title, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS);
    dc.SelectObject(old);
}
