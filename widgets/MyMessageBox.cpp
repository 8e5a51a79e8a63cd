/*
 * Shows a modal, round-cornered dialog whose buttons are painted rather than made of child
 * controls. Draw paints the background, caption, close mark, text and a centred row of buttons on
 * every erase and paint, and records each button's rectangle in m_buttons and the close mark's in
 * m_rcClose. Mouse moves and releases invalidate the box so the hover colours follow the cursor. A
 * press inside a recorded rectangle stores that id in m_nResult and ends the dialog. MyMessageBox
 * fills the fields, runs the box and maps the end code to the result.
 */
#include "widgets/MyMessageBox.h"

#include "common/draw/DrawHelpers.h"
#include "common/draw/FontCache.h"
#include "common/draw/MemDC.h"
#include "platform/ui/Input.h"
#include "platform/ui/Messaging.h"
#include "platform/ui/UiApp.h"
#include "widgets/ShellResources.h"

namespace {

const COLORREF kBackground = RGB(34, 73, 98);
const COLORREF kText = RGB(164, 176, 177);
const COLORREF kHoverLine = RGB(255, 255, 0);
const COLORREF kButtonText = RGB(30, 35, 45);

} // namespace

CMyMessageBox::CMyMessageBox(CWnd* parent) : CDialog(IDD_MYMESSAGEBOX, parent)
{
    EnsureShellResources();
    // The application's name is the caption unless MyMessageBox is given one.
    m_strCaption = AfxGetAppName();
}

// Each call builds a fresh list with empty rectangles, which Draw places. Type 2 and unknown types
// give no buttons, so the box can then only be closed by the close mark or Escape.
std::vector<CMyMessageBox::ButtonInfo> CMyMessageBox::ButtonsOf(int type)
{
    switch (type) {
    case 0: return {{IDOK, "确定", CRect()}};
    case 1: return {{IDOK, "确定", CRect()}, {IDCANCEL, "取消", CRect()}};
    case 3: return {{IDYES, "是", CRect()}, {IDNO, "否", CRect()}, {IDCANCEL, "取消", CRect()}};
    case 4: return {{IDYES, "是", CRect()}, {IDNO, "否", CRect()}};
    default: return {};
    }
}

BOOL CMyMessageBox::OnInitDialog()
{
    CDialog::OnInitDialog();
    CRect rc;
    GetClientRect(&rc);
    CRgn region;
    // Rounds the corners with a 16-pixel ellipse taken from the client size.
    region.CreateRoundRectRgn(rc.left, rc.top, rc.right, rc.bottom, 16, 16);
    SetWindowRgn(region, TRUE);
    CenterWindow();
    SetForegroundWindow();
    return TRUE;
}

// The whole box is painted here as well, and TRUE tells the system the background is handled.
BOOL CMyMessageBox::OnEraseBkgnd(CDC* dc)
{
    Draw(dc);
    return TRUE;
}

void CMyMessageBox::OnPaint()
{
    CPaintDC dc(this);
    Draw(&dc);
}

void CMyMessageBox::Draw(CDC* target)
{
    Quenvi::CMemDC dc(target);
    CRect rc;
    GetClientRect(&rc);
    int W = rc.Width(), H = rc.Height();
    DrawRoundRectAA(&dc, 0, 0, W, H, 0, kBackground, 1, kBackground, TRUE, 255);

    // The list is rebuilt on every draw, so the rectangles recorded below always belong to the
    // current m_nType. OnLButtonDown hit-tests this list, so before the first paint no click finds
    // a button.
    m_buttons = ButtonsOf(m_nType);
    CFont* oldFont = dc.SelectObject(GetAppFont(115, 500));
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(kText);

    CPoint cursor;
    ::GetCursorPos(&cursor);
    ScreenToClient(&cursor);

    // A 16x16 square sitting 16 pixels in from the right edge and 8 from the top; for W = 400 it
    // is (368, 8, 384, 24).
    m_rcClose = CRect(W - 32, 8, W - 16, 24);
    DrawCloseX(&dc, kBackground, m_rcClose.PtInRect(cursor) ? kHoverLine : kText, m_rcClose);

    // The caption fills the top 50 pixels, and the line at y = 49 closes that band.
    CRect caption(30, 0, W, 50);
    dc.DrawText(m_strCaption, &caption, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
    DrawLineAA(&dc, POINT{10, 49}, POINT{W - 10, 49}, kText, 1);
    CRect text(30, 70, W - 20, H - 60);
    dc.DrawText(m_strText, &text, DT_LEFT | DT_WORDBREAK);

    int n = static_cast<int>(m_buttons.size());
    double x0 = W / 2.0;
    for (int i = 0; i < n; ++i) {
        // Buttons are 82 wide on a 90-pixel pitch, and the +4 splits the 8-pixel gap so the row is
        // centred. For n = 2 and W = 400: 200 - 90 + 4 gives lefts 114 and 204, and the row spans
        // 114..286, centred on 200.
        int left = 90 * i + static_cast<int>(x0 - n * 45) + 4;
        CRect r(left, H - 50, left + 82, H - 20);
        bool hover = r.PtInRect(cursor);
        // The first button, the one Enter confirms, is yellow; the others are blue-grey. Each
        // turns lighter under the cursor.
        COLORREF fill = i == 0 ? (hover ? RGB(255, 255, 80) : RGB(220, 220, 0))
                               : (hover ? RGB(130, 160, 200) : RGB(130, 150, 170));
        DrawRoundRectAA(&dc, r.left, r.top, r.Width(), r.Height(), 4, fill, 1, fill, TRUE, 255);
        dc.SetTextColor(kButtonText);
        dc.DrawText(m_buttons[i].text, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        // Kept for OnLButtonDown's hit test.
        m_buttons[i].rect = r;
    }
    dc.SelectObject(oldFont);
}

void CMyMessageBox::OnMouseMove(UINT flags, CPoint point)
{
    // FALSE skips the erase, so only OnPaint runs to refresh the hover colours.
    Invalidate(FALSE);
    CDialog::OnMouseMove(flags, point);
}

void CMyMessageBox::OnLButtonUp(UINT flags, CPoint point)
{
    Invalidate(FALSE);
    CDialog::OnLButtonUp(flags, point);
}

void CMyMessageBox::OnLButtonDown(UINT flags, CPoint point)
{
    // The close mark is tested before the buttons and ends the box like Escape.
    if (m_rcClose.PtInRect(point)) {
        m_nResult = IDCANCEL;
        EndDialog(IDCANCEL);
        return;
    }
    for (const ButtonInfo& b : m_buttons) {
        if (b.rect.PtInRect(point)) {
            // MyMessageBox reads m_nResult after DoModal returns.
            m_nResult = b.id;
            EndDialog(b.id);
            return;
        }
    }
    Invalidate(FALSE);
    CDialog::OnLButtonDown(flags, point);
}

int MyMessageBox(const char* text, const char* caption, int type)
{
    // The capture must be gone before the box opens.
    if (HWND capture = ::GetCapture())
        ::SendMessage(capture, WM_CANCELMODE, 0, 0);
    CMyMessageBox box(AfxGetMainWnd());
    box.m_strText = text ? text : "";
    if (caption)
        box.m_strCaption = caption;
    box.m_nType = type;
    // A click on "确定" ends with IDOK too, and the first button's id is then IDOK itself, so the
    // mapping below gives the same result.
    INT_PTR code = box.DoModal();
    if (code == IDOK) {
        // Enter confirms with the first button; a box without buttons can
        // only be closed, so Enter closes it like Escape.
        std::vector<CMyMessageBox::ButtonInfo> buttons = CMyMessageBox::ButtonsOf(type);
        return buttons.empty() ? IDCANCEL : buttons.front().id;
    }
    // The clicked id, or the initial IDCANCEL when Escape ended the box. For example, type 4 with
    // "否" clicked returns 7.
    return box.m_nResult;
}
