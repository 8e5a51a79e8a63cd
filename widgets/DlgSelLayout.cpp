/*
 * A popup that picks a grid size from a fixed list of rows-by-columns templates. Each row shows
 * the cell count and a preview, and is highlighted under the cursor. A click in a row stores its
 * size and ends with IDOK. Any other click, or losing focus, ends with IDCANCEL.
 */
#include "widgets/DlgSelLayout.h"

#include "common/draw/FontCache.h"
#include "common/draw/MemDC.h"
#include "platform/ui/Input.h"
#include "widgets/GridPreview.h"
#include "widgets/WidgetResources.h"

namespace {
constexpr int kWidth = 190;
constexpr int kRowHeight = 90;
constexpr int kMargin = 4;
constexpr COLORREF kHover = RGB(220, 220, 0);
constexpr COLORREF kNormal = RGB(30, 60, 90);
}  // namespace

CDlgSelLayout::CDlgSelLayout(CWnd* parent)
    : CDialog(IDD_SEL_LAYOUT, parent), m_templates{{1, 1}, {2, 2}, {2, 3}, {3, 4}, {3, 5}, {3, 6}, {4, 6}}
{
    EnsureWidgetResources();
}

BOOL CDlgSelLayout::OnInitDialog()
{
    CDialog::OnInitDialog();
    // Each template gets 90 pixels, so seven templates give a 630-pixel window at m_nX, m_nY.
    MoveWindow(m_nX, m_nY, kWidth, static_cast<int>(m_templates.size()) * kRowHeight);
    SetTimer(1, 100);
    SetActiveWindow();
    SetFocus();
    // Capture sends clicks outside the window here too. They fall outside every row and cancel.
    SetCapture();
    // FALSE because focus was set explicitly above.
    return FALSE;
}

void CDlgSelLayout::LayoutRows(const CRect& client)
{
    m_rowRects.clear();
    if (m_templates.empty())
        return;
    CRect inner = client;
    inner.DeflateRect(kMargin, kMargin);
    const int n = static_cast<int>(m_templates.size());
    // Rows share the inner height by integer division. Example: 630 less two 4-pixel margins is
    // 622, and 622 / 7 gives rows of 88, leaving 6 pixels unused at the bottom.
    const int height = inner.Height() / n;
    for (int i = 0; i < n; ++i)
        m_rowRects.emplace_back(inner.left, inner.top + i * height, inner.right, inner.top + (i + 1) * height);
}

BOOL CDlgSelLayout::OnEraseBkgnd(CDC*)
{
    return TRUE;
}

void CDlgSelLayout::OnPaint()
{
    CPaintDC paint(this);
    Quenvi::CMemDC dc(&paint);
    CRect client;
    GetClientRect(&client);
    dc.FillSolidRect(&client, RGB(0, 5, 30));
    CBrush frame(RGB(30, 40, 80));
    dc.FrameRect(&client, &frame);
    LayoutRows(client);
    CPoint cursor;
    GetCursorPos(&cursor);
    ScreenToClient(&cursor);
    CFont* old = dc.SelectObject(GetCachedFont(120, 700));
    dc.SetBkMode(TRANSPARENT);
    for (size_t i = 0; i < m_rowRects.size(); ++i) {
        const CRect& row = m_rowRects[i];
        const COLORREF color = row.PtInRect(cursor) ? kHover : kNormal;
        const auto [rows, cols] = m_templates[i];
        CString text;
        // Shows the cell count, e.g. "12X" for a 3 by 4 template.
        text.Format("%dX", rows * cols);
        CRect textRect(row.left + 10, row.top, row.right, row.bottom);
        dc.SetTextColor(color);
        dc.DrawText(text, &textRect, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
        DrawGridPreview(rows, cols, dc, color, row.left + 50, row.top + 2, row.right - 4, row.bottom - 2);
    }
    dc.SelectObject(old);
}

void CDlgSelLayout::OnMouseMove(UINT, CPoint)
{
    Invalidate(FALSE);
}

void CDlgSelLayout::OnLButtonDown(UINT, CPoint point)
{
    CRect client;
    GetClientRect(&client);
    // Rows are rebuilt from the current client area so the hit test matches the last paint.
    LayoutRows(client);
    for (size_t i = 0; i < m_rowRects.size(); ++i) {
        if (m_rowRects[i].PtInRect(point)) {
            m_nRows = m_templates[i].first;
            m_nCols = m_templates[i].second;
            Close(IDOK);
            return;
        }
    }
    Close(IDCANCEL);
}

void CDlgSelLayout::OnTimer(UINT_PTR id)
{
    if (id != 1)
        return;
    CWnd* focus = GetFocus();
    // Closes when focus goes to anything other than the dialog or one of its children.
    if (focus != this && !(focus && IsChild(focus)))
        Close(IDCANCEL);
}

void CDlgSelLayout::Close(int result)
{
    // Stops the timer and releases capture before ending, so neither outlives the dialog.
    KillTimer(1);
    ReleaseCapture();
    EndDialog(result);
}
