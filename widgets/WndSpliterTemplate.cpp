/*
 * A popup chooser for either a grid template (rows by columns) or a saved layout name. It closes
 * with the choice in m_nRows and m_nCols or in m_strName, and a code in m_nResult. It holds the
 * mouse capture from OnInitDialog until Close, so a press outside the client cancels it. Each
 * paint and each click first runs LayoutItems, which rebuilds the tab, button and item rectangles
 * for the current tab and scroll row; hit tests, hover and the delete box all read them. Message
 * boxes and the rename dialog run with the capture released, and it is taken back afterwards.
 */
#include "widgets/WndSpliterTemplate.h"

#include "common/draw/DrawHelpers.h"
#include "common/draw/FontCache.h"
#include "common/draw/MemDC.h"
#include "platform/base/FileSystem.h"
#include "platform/ui/Input.h"
#include "platform/ui/MessageBox.h"
#include "widgets/DlgInput.h"
#include "widgets/GridPreview.h"
#include "widgets/SavedLayouts.h"
#include "widgets/WidgetResources.h"

#include <algorithm>

namespace {
// The window size OnInitDialog sets; the hard-coded tab rectangles in LayoutItems assume this 600
// width.
constexpr int kWidth = 600;
constexpr int kHeight = 360;
constexpr COLORREF kClient = RGB(10, 20, 35);
constexpr COLORREF kYellow = RGB(220, 220, 0);
constexpr int kColumns = 3;
constexpr int kShownRows = 3;

// Reads the pointer at paint time, so hover shows where the pointer is now rather than where the
// last message saw it.
CPoint CursorIn(const CWnd* wnd)
{
    CPoint p;
    GetCursorPos(&p);
    wnd->ScreenToClient(&p);
    return p;
}
}  // namespace

// Each template pair is rows then columns, from a single cell up to 4 by 6.
CWndSpliterTemplate::CWndSpliterTemplate(CWnd* parent)
    : CDialog(IDD_SPLITER_TEMPLATE, parent),
      m_templates{{1, 1}, {1, 2}, {1, 3}, {2, 2}, {2, 3}, {3, 4}, {3, 5}, {3, 6}, {4, 6}}
{
    EnsureWidgetResources();
}

void CWndSpliterTemplate::LoadSavedNames()
{
    m_names = ListSavedLayoutNames();
}

BOOL CWndSpliterTemplate::OnInitDialog()
{
    CDialog::OnInitDialog();
    LoadSavedNames();
    MoveWindow(m_nX, m_nY, kWidth, kHeight);
    // Fades in over 300 ms. Focus and capture follow, so any press, even outside the window,
    // reaches OnLButtonDown; FALSE is returned because the focus was set here.
    AnimateWindow(m_hWnd, 300, AW_BLEND | AW_ACTIVATE);
    SetFocus();
    SetCapture();
    return FALSE;
}

int CWndSpliterTemplate::ItemCount() const
{
    // Tab 0 counts templates and any other tab counts saved names; selection, scrolling and
    // drawing all index into this count.
    return m_nTab == 0 ? static_cast<int>(m_templates.size()) : static_cast<int>(m_names.size());
}

void CWndSpliterTemplate::LayoutItems(const CRect& client)
{
    m_rcTabs[0] = CRect(0, 0, 300, 36);
    m_rcTabs[1] = CRect(300, 0, 600, 36);
    m_rcLoad = CRect(client.right - 80, client.bottom - 34, client.right - 10, client.bottom - 8);
    m_rcRename.SetRectEmpty();
    if (m_nTab == 1)
        m_rcRename = CRect(client.left + 10, client.bottom - 34, client.left + 90, client.bottom - 8);
    const CRect panel(client.left + 6, client.top + 38, client.right - 6, client.bottom - 40);
    const CRect area(panel.left + 10, panel.top + 20, panel.right - 20, panel.bottom - 10);
    const int w = area.Width() / 3;
    const int h = area.Height() / 3;
    // Three rows of three show at a time; the wheel scrolls further rows in.
    // Items outside the shown rows get no rectangle.
    m_nFirstRow = std::clamp(m_nFirstRow, 0, MaxFirstRow());
    m_itemRects.clear();
    for (int i = 0; i < ItemCount(); ++i) {
        const int row = i / kColumns - m_nFirstRow;
        if (row < 0 || row >= kShownRows) {
            m_itemRects.emplace_back();
            continue;
        }
        const int x = area.left + (i % kColumns) * w;
        const int y = area.top + row * h;
        m_itemRects.emplace_back(x, y, x + w, y + h);
    }
}

int CWndSpliterTemplate::MaxFirstRow() const
{
    // Rows are rounded up: 10 saved names need 4 rows, so the first shown row may reach 1; 9
    // templates fill exactly 3 rows and cannot scroll.
    const int rows = (ItemCount() + kColumns - 1) / kColumns;
    return std::max(0, rows - kShownRows);
}

BOOL CWndSpliterTemplate::OnMouseWheel(UINT, short delta, CPoint)
{
    // Each wheel message moves one row, whatever the size of its delta; a negative delta shows a
    // later row.
    m_nFirstRow = std::clamp(m_nFirstRow + (delta < 0 ? 1 : -1), 0, MaxFirstRow());
    Invalidate();
    return TRUE;
}

CRect CWndSpliterTemplate::DeleteBox(int item) const
{
    // A 16 by 14 box in the item's top-right corner, meaningful only for items shown with a
    // rectangle.
    const CRect& r = m_itemRects[static_cast<size_t>(item)];
    return CRect(r.right - 20, r.top + 2, r.right - 4, r.top + 16);
}

int CWndSpliterTemplate::HitItem(CPoint point) const
{
    for (size_t i = 0; i < m_itemRects.size(); ++i)
        if (m_itemRects[i].PtInRect(point))
            return static_cast<int>(i);
    return -1;
}

BOOL CWndSpliterTemplate::OnEraseBkgnd(CDC* dc)
{
    // The whole window is painted here through a memory DC, and TRUE stops the default erase.
    Quenvi::CMemDC mem(dc);
    Draw(mem);
    return TRUE;
}

void CWndSpliterTemplate::OnPaint()
{
    CPaintDC paint(this);
    Quenvi::CMemDC dc(&paint);
    Draw(dc);
}

void CWndSpliterTemplate::Draw(CDC* dc)
{
    CRect client;
    GetClientRect(&client);
    LayoutItems(client);
    const CPoint cursor = CursorIn(this);
    dc->FillSolidRect(&client, kClient);
    dc->SetBkMode(TRANSPARENT);
    CFont* old = dc->SelectObject(GetCachedFont(105, 500));
    const char* tabNames[2] = {"布局方案", "我的布局"};
    for (int i = 0; i < 2; ++i) {
        const bool active = i == m_nTab;
        dc->FillSolidRect(&m_rcTabs[i], active ? kClient : RGB(20, 25, 35));
        dc->SetTextColor(active ? kYellow : RGB(200, 210, 230));
        dc->DrawText(tabNames[i], &m_rcTabs[i], DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    }
    dc->FillSolidRect(CRect(client.left + 6, client.top + 38, client.right - 6, client.bottom - 40), RGB(5, 10, 15));
    DrawItems(dc, cursor);
    // DrawItems leaves its own item fonts selected, so the button font is selected again.
    dc->SelectObject(GetCachedFont(105, 500));
    DrawButton(dc, m_rcLoad, "加载", m_rcLoad.PtInRect(cursor) != FALSE, false);
    if (m_nTab == 1)
        DrawButton(dc, m_rcRename, "重命名", m_rcRename.PtInRect(cursor) != FALSE, m_nSelected >= 0);
    dc->SelectObject(old);
}

void CWndSpliterTemplate::DrawItems(CDC* dc, CPoint cursor)
{
    for (int i = 0; i < ItemCount(); ++i) {
        const CRect& r = m_itemRects[static_cast<size_t>(i)];
        if (r.IsRectEmpty())
            continue;
        const bool hover = r.PtInRect(cursor) != FALSE;
        const bool selected = i == m_nSelected;
        if (m_nTab == 0) {
            const COLORREF color = selected ? kYellow : hover ? RGB(50, 120, 160) : RGB(30, 60, 90);
            // The label is the cell count, so {2, 3} draws "6X", with a preview of the grid to its
            // right.
            const auto [rows, cols] = m_templates[static_cast<size_t>(i)];
            dc->SelectObject(GetCachedFont(120, 700));
            dc->SetTextColor(color);
            CString text;
            text.Format("%dX", rows * cols);
            CRect textRect(r.left + 10, r.top, r.right, r.bottom);
            dc->DrawText(text, &textRect, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
            DrawGridPreview(rows, cols, dc, color, r.left + 50, r.top + 2, r.right - 4, r.bottom - 2);
            continue;
        }
        CRect cell = r;
        cell.DeflateRect(2, 2);
        const COLORREF fill = selected ? RGB(210, 210, 0) : hover ? RGB(40, 55, 80) : RGB(20, 35, 55);
        DrawRoundRectAA(dc, cell.left, cell.top, cell.Width(), cell.Height(), 4, fill, 1, fill, TRUE, 255);
        dc->SelectObject(GetCachedFont(120, 600));
        dc->SetTextColor(selected ? RGB(50, 50, 0) : RGB(120, 140, 160));
        dc->DrawText(m_names[static_cast<size_t>(i)], &cell, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        // The delete cross appears only under the pointer, centered in DeleteBox, where
        // OnLButtonDown looks for it.
        if (hover) {
            const CPoint c = DeleteBox(i).CenterPoint();
            const COLORREF mark = selected ? RGB(50, 30, 0) : RGB(150, 180, 210);
            DrawLineAA(dc, CPoint(c.x - 4, c.y - 4), CPoint(c.x + 4, c.y + 4), mark, 2);
            DrawLineAA(dc, CPoint(c.x + 4, c.y - 4), CPoint(c.x - 4, c.y + 4), mark, 2);
        }
    }
}

void CWndSpliterTemplate::DrawButton(CDC* dc, const CRect& rc, const char* text, bool hover, bool filled)
{
    const COLORREF fill = (hover || filled) ? kYellow : RGB(60, 70, 90);
    DrawRoundRectAA(dc, rc.left, rc.top, rc.Width(), rc.Height(), 4, RGB(10, 30, 50), 1, fill, TRUE, 255);
    dc->SetTextColor(hover ? RGB(210, 210, 0) : RGB(100, 110, 130));
    CRect r = rc;
    dc->DrawText(text, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
}

void CWndSpliterTemplate::OnMouseMove(UINT, CPoint)
{
    Invalidate(FALSE);
}

void CWndSpliterTemplate::OnLButtonUp(UINT, CPoint)
{
    Invalidate(FALSE);
}

void CWndSpliterTemplate::OnLButtonDown(UINT, CPoint point)
{
    CRect client;
    GetClientRect(&client);
    LayoutItems(client);
    Invalidate(FALSE);
    // Checks run in order: outside the client cancels, then items (on the saved tab the delete box
    // wins over selecting), then the tabs, then the buttons.
    if (!client.PtInRect(point)) {
        Close(IDCANCEL);
        return;
    }
    const int item = HitItem(point);
    if (item >= 0) {
        if (m_nTab == 1 && DeleteBox(item).PtInRect(point))
            DeleteItem(item);
        else
            m_nSelected = item;
        return;
    }
    for (int i = 0; i < 2; ++i) {
        if (m_rcTabs[i].PtInRect(point)) {
            // Switching tab clears the selection and the scroll, since an index into one list
            // means nothing in the other.
            m_nTab = i;
            m_nSelected = -1;
            m_nFirstRow = 0;
            return;
        }
    }
    if (m_rcLoad.PtInRect(point))
        Load();
    else if (m_nTab == 1 && m_rcRename.PtInRect(point))
        Rename();
}

void CWndSpliterTemplate::OnLButtonDblClk(UINT, CPoint point)
{
    CRect client;
    GetClientRect(&client);
    LayoutItems(client);
    const int item = HitItem(point);
    // A double click on the delete box is left to the single-click delete and never turns into a
    // load.
    if (item < 0 || (m_nTab == 1 && DeleteBox(item).PtInRect(point)))
        return;
    m_nSelected = item;
    Load();
}

void CWndSpliterTemplate::DeleteItem(int item)
{
    // The capture is dropped so the message box can take the mouse, and it is taken back whatever
    // the answer.
    ReleaseCapture();
    const CString name = m_names[static_cast<size_t>(item)];
    if (MessageBox(m_hWnd, "您确实要删除该布局吗?", "提示", MB_OKCANCEL) == IDOK) {
        DeleteFile(SavedLayoutPath(name));
        m_names.erase(m_names.begin() + item);
        // Keeps the selection on the same name: deleting item 2 while item 5 is selected leaves it
        // at 4, and deleting the selected item clears it.
        if (m_nSelected == item)
            m_nSelected = -1;
        else if (m_nSelected > item)
            --m_nSelected;
    }
    SetCapture();
    Invalidate(FALSE);
}

void CWndSpliterTemplate::Load()
{
    if (m_nSelected < 0 || m_nSelected >= ItemCount()) {
        ReleaseCapture();
        MessageBox(m_hWnd, "请选择一个布局", nullptr, MB_OK);
        SetCapture();
        return;
    }
    if (m_nTab == 0) {
        m_nRows = m_templates[static_cast<size_t>(m_nSelected)].first;
        m_nCols = m_templates[static_cast<size_t>(m_nSelected)].second;
        // m_nResult tells the caller which outputs to read: 1 for m_nRows and m_nCols, 3 for
        // m_strName.
        m_nResult = 1;
    } else {
        m_strName = m_names[static_cast<size_t>(m_nSelected)];
        m_nResult = 3;
    }
    Close(IDOK);
}

void CWndSpliterTemplate::Rename()
{
    ReleaseCapture();
    if (m_nSelected < 0 || m_nSelected >= ItemCount()) {
        MessageBox(m_hWnd, "请选择一个布局", nullptr, MB_OK);
        SetCapture();
        return;
    }
    const CString oldName = m_names[static_cast<size_t>(m_nSelected)];
    CDlgInput input(this);
    input.m_strTitle = "输入布局名称";
    input.m_strValue = oldName;
    if (input.DoModal() == IDOK)
        ApplyRename(oldName, input.m_strValue);
    SetCapture();
    Invalidate(FALSE);
}

void CWndSpliterTemplate::ApplyRename(const CString& oldName, CString name)
{
    // The new name is trimmed before any check; an unchanged name leaves both the list and the
    // file alone.
    name.Trim();
    if (name == oldName)
        return;
    if (name.IsEmpty()) {
        MessageBox(m_hWnd, "名称不能为空", nullptr, MB_OK);
        return;
    }
    // A separator or wildcard would move the file out of the folder.
    if (!IsValidLayoutName(name)) {
        MessageBox(m_hWnd, "名称包含无效字符", nullptr, MB_OK);
        return;
    }
    // File names differ by case on this file system, so names do too.
    for (const CString& n : m_names) {
        if (n == name) {
            MessageBox(m_hWnd, "该名称布局已经存在", nullptr, MB_OK);
            return;
        }
    }
    // The list entry changes first, then the file moves from the old name's path to the new one.
    m_names[static_cast<size_t>(m_nSelected)] = name;
    MoveFile(SavedLayoutPath(oldName), SavedLayoutPath(name));
}

void CWndSpliterTemplate::Close(int result)
{
    ReleaseCapture();
    EndDialog(result);
}
