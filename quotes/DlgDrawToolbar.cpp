/*
 * Runs one floating, owner-painted palette of drawing tools and sends its picks to a target chart
 * window as UM_DRAW_TOOL posts. The post carries a tool's ID, 0 when a chart stops being the
 * target, or SNAP_ON/SNAP_OFF from the snap switch. Each paint lays out the close box, tool cells
 * and snap switch again, and the mouse handlers hit-test those painted rectangles, so the geometry
 * is only as current as the last paint. A hook set up with the single instance clears the
 * highlighted tool when a chart reports a finished drawing.
 */
#include "quotes/DlgDrawToolbar.h"

#include "common/Paths.h"
#include "common/draw/DrawHelpers.h"
#include "common/draw/MemDC.h"
#include "platform/ui/GdiObjects.h"
#include "platform/ui/Input.h"
#include "platform/ui/Resources.h"
#include "quotes/ChartCtrl.h"
#include "quotes/ChartMessages.h"
#include "widgets/ZolvaTipWnd.h"

namespace {

constexpr int PALETTE_WIDTH = 80;
constexpr int TITLE_HEIGHT = 30;
constexpr int CELL = 30;
constexpr COLORREF FRAME_COLOUR = RGB(40, 70, 110);
constexpr COLORREF TITLE_TEXT_COLOUR = RGB(8, 188, 220);
constexpr COLORREF SUNKEN_DARK = RGB(10, 20, 30);
constexpr COLORREF SUNKEN_LIGHT = RGB(40, 70, 100);

struct ToolRow {
    int Id;
    const char* Icon;
    const char* Caption;
};
constexpr ToolRow TOOL_TABLE[] = {
    {1, "水平线.png", "水平线"},        {2, "垂直线.png", "垂直线"},
    {4, "射线.png", "射线"},            {3, "两点直线.png", "两点直线"},
    {5, "两点线段.png", "线段"},        {7, "箭头线段.png", "箭头线段"},
    {6, "通道线.png", "通道线"},        {9, "三角形.png", "三角形"},
    {10, "矩形.png", "矩形"},           {11, "黄金分割线.png", "黄金分割线"},
    {12, "百分比线.png", "百分比线"},   {16, "甘氏线.png", "甘氏线"},
    {15, "速阻线.png", "速阻线"},       {22, "测距工具.png", "测距工具"},
    {21, "文字.png", "文字"},           {24, "drawSetting.png", "设置"},
    {25, "全部删除.png", "清除"},
};

// Two tools share a row, and adding 0.99 before truncation rounds up: 17 tools give 8.5 + 0.99 =
// 9.49, so 9 rows.
int RowsFor(std::size_t tools)
{
    return static_cast<int>(static_cast<double>(tools) * 0.5 + 0.99);
}

void RegisterPaletteTemplate()
{
    static bool registered = false;
    if (registered)
        return;
    registered = true;
    DialogTemplate dialog;
    dialog.id = IDD_DRAW_TOOLBAR;
    dialog.cx = 55;
    dialog.cy = 172;
    dialog.style = WS_POPUP;
    dialog.exStyle = WS_EX_TOOLWINDOW;
    RegisterDialogTemplate(dialog);
}

void ForgetSelectionOnDrawDone()
{
    CDlgDrawToolbar::Instance().OnDrawingDone();
}

}  // namespace

CDlgDrawToolbar::CDlgDrawToolbar() : CDialog((RegisterPaletteTemplate(), IDD_DRAW_TOOLBAR), nullptr) {}

CDlgDrawToolbar& CDlgDrawToolbar::Instance()
{
    static CDlgDrawToolbar palette;
    // The initializer of this local static sets the hook once, on the first call.
    static const bool hooked = (SetChartDrawDoneHook(ForgetSelectionOnDrawDone), true);
    (void)hooked;
    return palette;
}

bool CDlgDrawToolbar::TargetAlive() const
{
    // A non-null pointer is not enough, because the chart's window may already be destroyed, so
    // its handle is checked as well.
    return m_target && ::IsWindow(m_target->GetSafeHwnd());
}

void CDlgDrawToolbar::SetTarget(CWnd* chart)
{
    // Setting the same chart again changes nothing, so its highlighted tool is kept.
    if (chart == m_target)
        return;
    m_selectedTool = -1;
    if (TargetAlive())
        m_target->PostMessage(UM_DRAW_TOOL, 0, 0);
    m_target = chart;
    if (GetSafeHwnd())
        Invalidate();
}

void CDlgDrawToolbar::OnDrawingDone()
{
    m_selectedTool = -1;
    if (GetSafeHwnd())
        Invalidate();
}

int CDlgDrawToolbar::OnCreate(LPCREATESTRUCT cs)
{
    if (CDialog::OnCreate(cs) == -1)
        return -1;
    // The tool list is rebuilt on every creation, so closing and reopening the palette does not
    // duplicate entries.
    m_tools.clear();
    m_selectedTool = -1;
    for (const ToolRow& row : TOOL_TABLE) {
        DrawToolEntry entry;
        entry.ToolId = row.Id;
        entry.Icon = row.Icon;
        entry.Caption = row.Caption;
        m_tools.push_back(entry);
    }
    CRect window;
    GetWindowRect(&window);
    // The height covers the title strip, the tool rows and the snap row: 17 tools give (9 + 1) *
    // 30 + 45 = 345 pixels.
    const int height = (RowsFor(m_tools.size()) + 1) * CELL + 45;
    SetWindowPos(nullptr, window.left, window.top, PALETTE_WIDTH, height, SWP_NOZORDER | SWP_NOMOVE);
    return 0;
}

void CDlgDrawToolbar::OnPaint()
{
    CPaintDC paint(this);
    Quenvi::CMemDC mem(&paint);
    CRect client;
    GetClientRect(&client);
    Paint(&mem, client.Width(), client.Height());
}

void CDlgDrawToolbar::Paint(CDC* dc, int width, int height)
{
    dc->FillSolidRect(0, 0, width, TITLE_HEIGHT, m_headerColour);
    dc->FillSolidRect(0, TITLE_HEIGHT, width, height - TITLE_HEIGHT, m_bodyColour);
    CRect client(0, 0, width, height);
    dc->Draw3dRect(&client, FRAME_COLOUR, FRAME_COLOUR);

    // The close box is set again on every paint, 16 by 26 pixels at the right of the title strip.
    // OnLButtonDown tests clicks against it, and it is empty before the first paint.
    m_closeBox.SetRect(width - 20, 2, width - 4, 28);
    const CPoint c = m_closeBox.CenterPoint();
    DrawLineAA(dc, CPoint(c.x - 3, c.y - 3), CPoint(c.x + 3, c.y + 3), RGB(200, 205, 210), 1);
    DrawLineAA(dc, CPoint(c.x - 3, c.y + 3), CPoint(c.x + 3, c.y - 3), RGB(200, 205, 210), 1);

    CFont font;
    font.CreatePointFont(90, "Microsoft YaHei");
    CFont* old = dc->SelectObject(&font);
    dc->SetBkMode(TRANSPARENT);
    dc->SetTextColor(TITLE_TEXT_COLOUR);
    CRect title(4, 0, width, TITLE_HEIGHT);
    dc->DrawText("画线", -1, &title, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
    PaintTools(dc);
    // The snap row starts just below the last tool row: 9 rows give y0 = 9 * 30 + 38 = 308.
    const int y0 = RowsFor(m_tools.size()) * CELL + 38;
    dc->Draw3dRect(4, y0, width - 8, 2, RGB(10, 40, 70), RGB(20, 75, 135));
    CRect snapText(8, y0, width, y0 + 36);
    dc->DrawText("吸附:", -1, &snapText, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
    dc->SelectObject(old);
    PaintSnapSwitch(dc, width, y0);
}

void CDlgDrawToolbar::PaintTools(CDC* dc)
{
    CPoint cursor;
    ::GetCursorPos(&cursor);
    ScreenToClient(&cursor);
    const bool buttonDown = ::GetKeyState(VK_LBUTTON) < 0;
    const CString iconFolder = GetModuleDir() + "\\icon\\";
    for (std::size_t i = 0; i < m_tools.size(); ++i) {
        DrawToolEntry& tool = m_tools[i];
        const int row = static_cast<int>(i) / 2, column = static_cast<int>(i) % 2;
        // Cells are 26 pixels square on a 30-pixel pitch, so tool 3 is row 1, column 1, at (42,
        // 62)-(68, 88). Boxes are set only here, so clicks before the first paint match no tool.
        tool.Box.SetRect(column * CELL + 12, row * CELL + 32, column * CELL + 38, row * CELL + 58);
        const bool hover = tool.Box.PtInRect(cursor) != FALSE;
        // The selected tool and a pressed cell get dark top-left edges, and a cell that is only
        // hovered gets the reverse.
        if (static_cast<int>(i) == m_selectedTool || (hover && buttonDown))
            dc->Draw3dRect(&tool.Box, SUNKEN_DARK, SUNKEN_LIGHT);
        else if (hover)
            dc->Draw3dRect(&tool.Box, SUNKEN_LIGHT, SUNKEN_DARK);
        DrawImageFile(dc, iconFolder + tool.Icon, tool.Box);
    }
}

void CDlgDrawToolbar::PaintSnapSwitch(CDC* dc, int, int y0)
{
    const int m = y0 + 18;
    m_snapBox.SetRect(46, m - 7, 74, m + 7);
    const CRect& box = m_snapBox;
    DrawRoundRectAA(dc, box.left, box.top, box.Width(), box.Height(), 4, RGB(0, 130, 210), 1, 0, FALSE, 255);
    if (m_snapOn) {
        DrawRoundRectAA(dc, box.left + 1, box.top + 1, 12, 12, 4, RGB(20, 70, 185), 1, RGB(230, 230, 0), TRUE, 255);
    } else {
        // When off, the knob sits in the right half: with the track at 46-74, x = 60 + 1 = 61.
        const int x = (box.left + box.right) / 2 + 1;
        DrawRoundRectAA(dc, x, box.top + 1, 12, 12, 4, RGB(110, 120, 130), 1, RGB(110, 120, 130), TRUE, 255);
    }
    CPoint cursor;
    ::GetCursorPos(&cursor);
    ScreenToClient(&cursor);
    if (box.PtInRect(cursor))
        DrawRoundRectAA(dc, box.left, box.top, box.Width(), box.Height(), 4, RGB(30, 160, 235), 1, 0, FALSE, 255);
}

void CDlgDrawToolbar::OnLButtonDown(UINT, CPoint point)
{
    if (CWnd::GetCapture() == this)
        ::ReleaseCapture();
    // Hit tests run in this order: close box, snap switch, title strip, then tool cells. The close
    // box lies inside the title strip, so it must be tested first.
    if (m_closeBox.PtInRect(point)) {
        DestroyWindow();
        return;
    }
    if (m_snapBox.PtInRect(point)) {
        m_snapOn = !m_snapOn;
        if (TargetAlive())
            m_target->PostMessage(UM_DRAW_TOOL, m_snapOn ? SNAP_ON : SNAP_OFF, 0);
        Invalidate();
        return;
    }
    if (point.y < TITLE_HEIGHT) {
        m_dragging = true;
        m_dragStart = point;
        SetCapture();
        Invalidate();
        return;
    }
    for (std::size_t i = 0; i < m_tools.size(); ++i) {
        if (!m_tools[i].Box.PtInRect(point))
            continue;
        // Without a live target the click only repaints and the selection stays as it was.
        if (TargetAlive()) {
            m_target->PostMessage(UM_DRAW_TOOL, static_cast<WPARAM>(m_tools[i].ToolId), 0);
            m_selectedTool = static_cast<int>(i);
        }
        Invalidate();
        return;
    }
}

void CDlgDrawToolbar::OnMouseMove(UINT, CPoint point)
{
    if (m_dragging) {
        CPoint screen;
        ::GetCursorPos(&screen);
        CRect window;
        GetWindowRect(&window);
        // The window's top-left goes to the screen cursor minus the client point where the drag
        // began.
        MoveWindow(screen.x - m_dragStart.x, screen.y - m_dragStart.y, window.Width(), window.Height());
        return;
    }
    for (const DrawToolEntry& tool : m_tools) {
        if (tool.Box.PtInRect(point)) {
            CRect anchor = tool.Box;
            ClientToScreen(&anchor);
            CZolvaTipWnd::ShowTip(tool.Caption, anchor);
            break;
        }
    }
    Invalidate();
}

void CDlgDrawToolbar::EndDrag()
{
    if (CWnd::GetCapture() == this)
        ::ReleaseCapture();
    m_dragging = false;
}

void CDlgDrawToolbar::OnLButtonUp(UINT, CPoint)
{
    EndDrag();
}

void CDlgDrawToolbar::OnKillFocus(CWnd* newWnd)
{
    CDialog::OnKillFocus(newWnd);
    // Losing focus ends a drag just as a button release does, so the palette stops following the
    // cursor even without a WM_LBUTTONUP.
    EndDrag();
}

void CDlgDrawToolbar::OnDestroy()
{
    // Clearing the target stops posts after close. The palette object itself lives on in Instance
    // for the next creation.
    m_target = nullptr;
    CDialog::OnDestroy();
}
