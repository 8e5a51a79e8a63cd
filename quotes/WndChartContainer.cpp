/*
 * Hosts a workspace made of a toolbar, a collapsible side list and a tree of split chart panes
 * held by m_layout. m_panes records the CChartContainer panes this window created, for activation,
 * contract broadcasts and the last-pane check when splitting. Mouse input goes to the layout root,
 * while toolbar clicks and split requests arrive as messages that OnWndMsg routes to
 * ToolbarCommand and SplitPane. RecalcLayout places the side list, the toolbar and the pane area
 * after each size change or list toggle. On every button press PreTranslateMessage activates the
 * pane under the cursor and passes the contract it shows to the trade-panel host.
 */
#include "quotes/WndChartContainer.h"

#include <algorithm>

#include "common/draw/MemDC.h"
#include "common/Paths.h"
#include "include/ITradePanelHost.h"
#include "include/InstalledService.h"
#include "platform/ui/Input.h"
#include "platform/ui/Stacking.h"
#include "quotes/ChartContainer.h"
#include "quotes/QuoteMessages.h"
#include "quotes/WndKChart.h"
#include "quotes/WndQuoteGird.h"

namespace {

constexpr COLORREF TOOLBAR_BACK = 0x3F2C24;
// The custom-period button: ToolbarCommand hands the chart the toolbar's period type and count
// instead of the click, and in a quote-list pane it is the only id from 3000 up passed on.
constexpr int PERIOD_CHOOSER_ID = 3013;
// Posted to the workspace by its panes: word parameter the split code, long
// parameter the pane.
constexpr UINT UM_WORKSPACE_SPLIT = UM_SPLIT_WINDOW;

struct ToolbarButton {
    int Id;
    const char* Tip;
    const char* Picture;
};

// Buttons appear in array order; each picture is looked up in the program's icon folder.
constexpr ToolbarButton TOOLBAR_BUTTONS[] = {
    {1000, "行情报价", "报价.png"}, {1001, "分时", "dyna.png"},   {1002, "Tick", "T.png"},
    {1003, "30秒", "30秒.png"},     {1004, "1分钟", "1.png"},     {1005, "3分钟", "3.png"},
    {1006, "5分钟", "5.png"},       {1007, "15分", "15.png"},     {1008, "30分", "30.png"},
    {1009, "60分", "60.png"},       {1010, "日线", "日.png"},     {1011, "周线", "周.png"},
    {1012, "月线", "月.png"},       {1013, "季线", "season.png"}, {1014, "年线", "年.png"},
    {3013, "自定义周期", "自.png"}, {3003, "图表放大", "放大.png"}, {3004, "图表缩小", "缩小.png"},
    {3002, "K线反转", "反转.png"},  {3001, "画线工具栏", "draw.png"}, {3005, "保存布局", "保存.png"},
};

}  // namespace

CWndChartContainer::CWndChartContainer()
{
    AddBackPlayListener(this);
    // Lets LeaveSets remove the listener only while it is registered.
    m_inReplaySet = true;
}

CWndChartContainer::~CWndChartContainer()
{
    // Listener and replay membership are dropped before the window is destroyed.
    LeaveSets();
    DestroyWindow();
    m_layout.Clear();
    m_panes.clear();
}

void CWndChartContainer::LeaveSets()
{
    if (m_inReplaySet)
        RemoveBackPlayListener(this);
    m_inReplaySet = false;
    m_billReplay.Leave();
}

int CWndChartContainer::OnCreate(LPCREATESTRUCT cs)
{
    if (CWnd::OnCreate(cs) == -1)
        return -1;
    // The layout reaches this window as both host and owner; both are set before RecalcLayout
    // places the root.
    m_layout.m_pHost = this;
    m_layout.m_pOwner = this;
    m_billReplay.Join();
    // Keeps the black fill and pane painting in OnPaint from drawing over the toolbar, side list
    // and pane child windows.
    ModifyStyle(0, WS_CLIPCHILDREN);
    SideList.Create(nullptr, "Slider", WS_CHILD | WS_VISIBLE, CRect(0, 0, 0, 0), this, IDC_WORKSPACE_SIDE_LIST);
    Toolbar.m_clrBk = TOOLBAR_BACK;
    AddToolbarButtons();
    Toolbar.Create(nullptr, "Toolbar", WS_CHILD | WS_VISIBLE, CRect(0, 0, 0, 0), this, IDC_WORKSPACE_TOOLBAR);
    EmptyButton.Owner = this;
    EmptyButton.CreateFor(this);
    // Must follow the toolbar's creation: RecalcLayout does nothing while the toolbar has no
    // window.
    RecalcLayout();
    return 0;
}

void CWndChartContainer::AddToolbarButtons()
{
    const CString folder = GetModuleDir() + "\\icon\\";
    for (const ToolbarButton& b : TOOLBAR_BUTTONS)
        Toolbar.AddButton(b.Id, b.Tip, folder + b.Picture);
}

void CWndChartContainer::OnDestroy()
{
    EmptyButton.DestroyWindow();
    m_layout.Clear();
    m_panes.clear();
    m_billReplay.Leave();
    CWnd::OnDestroy();
}

void CWndChartContainer::OnSetFocus(CWnd* oldWnd)
{
    CWnd::OnSetFocus(oldWnd);
    if (CChartContainer* pane = ActivePane())
        pane->SetFocus();
}

void CWndChartContainer::RecalcLayout()
{
    // Before creation finishes there is nothing to place.
    if (!GetSafeHwnd() || !Toolbar.GetSafeHwnd())
        return;
    CRect client;
    GetClientRect(&client);
    // A client area 49 pixels high or less keeps the previous layout.
    if (client.IsRectEmpty() || client.Height() <= 49)
        return;
    // A side list without a window is treated as collapsed and takes no width.
    const bool collapsed = SideList.Collapsed || !SideList.GetSafeHwnd();
    const int side = collapsed ? 0 : WORKSPACE_SIDE_WIDTH;
    if (SideList.GetSafeHwnd())
        SideList.MoveWindow(0, 0, side, client.Height());
    Toolbar.MoveWindow(side, 0, client.Width() - side, WORKSPACE_TOOLBAR_HEIGHT);
    // The expand tab of a collapsed list floats on the left edge: the panes
    // start right of it, so that it covers nothing of theirs (a value axis
    // on their left, say).
    const int tab = collapsed ? EMPTY_QUOTE_BTN_WIDTH : 0;
    // Collapsed, the pane area runs from EMPTY_QUOTE_BTN_WIDTH + 2 to client.right - 2
    // horizontally and from WORKSPACE_TOOLBAR_HEIGHT + 2 down to client.bottom - 2; expanded,
    // WORKSPACE_SIDE_WIDTH replaces the tab width.
    LayoutRect.SetRect(side + tab + 2, WORKSPACE_TOOLBAR_HEIGHT + 2, client.right - 2, client.bottom - 2);
    m_layout.m_rcLayout = LayoutRect;
    // The root node is resized to the same rectangle the layout records.
    if (m_layout.m_pRoot)
        m_layout.m_pRoot->SetRect(LayoutRect);
    if (EmptyButton.GetSafeHwnd())
        EmptyButton.Reposition();
    Invalidate();
}

void CWndChartContainer::OnSize(UINT type, int cx, int cy)
{
    CWnd::OnSize(type, cx, cy);
    RecalcLayout();
}

void CWndChartContainer::OnPaint()
{
    CPaintDC paint(this);
    Quenvi::CMemDC mem(&paint);
    CRect client;
    GetClientRect(&client);
    // Black shows in the 2-pixel margins and anywhere panes do not cover.
    mem.FillSolidRect(&client, RGB(0, 0, 0));
    if (m_layout.m_pRoot)
        m_layout.m_pRoot->Paint(&mem);
}

void CWndChartContainer::OnMouseMove(UINT flags, CPoint point)
{
    // Points are in client coordinates; each move repaints the whole window without erasing.
    if (m_layout.m_pRoot)
        m_layout.m_pRoot->OnMouseMove(point.x, point.y, this);
    Invalidate(FALSE);
    CWnd::OnMouseMove(flags, point);
}

void CWndChartContainer::OnLButtonDown(UINT flags, CPoint point)
{
    if (m_layout.m_pRoot)
        m_layout.m_pRoot->OnButtonDown(point.x, point.y, this);
    CWnd::OnLButtonDown(flags, point);
}

void CWndChartContainer::OnLButtonUp(UINT flags, CPoint point)
{
    if (m_layout.m_pRoot)
        m_layout.m_pRoot->OnButtonUp(point.x, point.y, this);
    CWnd::OnLButtonUp(flags, point);
}

CChartContainer* CWndChartContainer::ActivePane() const
{
    // Null when nothing is active or the active pane is not a chart pane.
    return dynamic_cast<CChartContainer*>(m_layout.GetActivePane());
}

bool CWndChartContainer::ActiveContract(DC_Contract& out) const
{
    CChartContainer* pane = ActivePane();
    return pane && ShownContract(pane, out);
}

IChartContainer* CWndChartContainer::GetActivePane()
{
    return ActivePane();
}

void CWndChartContainer::OnQuoteListToggled()
{
    RecalcLayout();
    SetFocus();
}

bool CWndChartContainer::Owns(CWnd* pane) const
{
    // Checked before acting on a pane pointer that arrived in a posted message.
    return std::find(m_panes.begin(), m_panes.end(), pane) != m_panes.end();
}

CWnd* CWndChartContainer::CreatePane()
{
    // Called for the layout: each new pane gets these display options and is recorded in m_panes,
    // which SetActive, BroadcastContract and SplitPane rely on.
    auto* pane = new CChartContainer(this);
    pane->Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 0, 0), this, IDC_WORKSPACE_PANE);
    pane->ShowSwitchStrip();
    if (pane->ChartView)
        pane->ChartView->SetShowOption(true);
    pane->RestoreShowOption = 1;
    pane->ShowGlancer(true, true);
    m_panes.push_back(pane);
    return pane;
}

void CWndChartContainer::OnPaneRemoved(CWnd* pane)
{
    // Panes of any other type were never recorded, so they are ignored.
    if (auto* chartPane = dynamic_cast<CChartContainer*>(pane))
        m_panes.erase(std::remove(m_panes.begin(), m_panes.end(), chartPane), m_panes.end());
}

void CWndChartContainer::OnPanesArranged(std::vector<CWnd*>& panes)
{
    // A single pane of another type leaves the order untouched.
    for (CWnd* pane : panes)
        if (!dynamic_cast<CChartContainer*>(pane))
            return;
    // Panes showing a contract come first, each group keeping its order: empty A, B, empty C, D
    // becomes B, D, A, C.
    std::stable_partition(panes.begin(), panes.end(),
                          [](CWnd* pane) { return static_cast<CChartContainer*>(pane)->Contract.Breed != nullptr; });
}

bool CWndChartContainer::IsOwnerShown()
{
    const bool collapsed = SideList.Collapsed || !SideList.GetSafeHwnd();
    CWnd* parent = GetParent();
    // A window minimised (by its own mark or by the window manager) is still
    // visible to the window system; its tab goes off the screen with it.
    CWnd* frame = GetTopLevelParent();
    // The expand tab is wanted only while the list is collapsed, this window and its parent are
    // visible and the frame is not minimised.
    return collapsed && IsWindowVisible() && (!parent || parent->IsWindowVisible()) &&
           !(frame && MinimisedOnScreen(frame->GetSafeHwnd()));
}

void CWndChartContainer::GetOwnerRect(RECT* out)
{
    // Screen coordinates, as the tab positions itself against them.
    GetWindowRect(out);
}

void CWndChartContainer::ExpandSideList()
{
    SideList.Collapsed = false;
    // The list subscribes before the layout gives it its width again.
    SideList.SubscribeAll();
    RecalcLayout();
}

void CWndChartContainer::ApplyWizardItem(const KeyWizardItem& item)
{
    if (CChartContainer* pane = ActivePane())
        pane->ApplyWizardItem(item);
}

void CWndChartContainer::SetActive(bool active)
{
    for (CChartContainer* pane : m_panes)
        pane->SetActive(active);
}

void CWndChartContainer::ForgetPanes()
{
    m_layout.Clear();
    m_panes.clear();
}

void CWndChartContainer::ResetLayout()
{
    ForgetPanes();
    // Clears maximise so the next layout is not stuck showing one pane.
    m_layout.m_bMaximized = false;
    RecalcLayout();
    Invalidate();
}

void CWndChartContainer::ShowQuoteList()
{
    // With no active pane the first created pane is used; with no panes at all nothing happens.
    if (CChartContainer* pane = ActivePane() ? ActivePane() : (m_panes.empty() ? nullptr : m_panes.front()))
        pane->SwitchView(0, true);
}

void CWndChartContainer::PostSplit(int code, CWnd* pane)
{
    PostMessage(UM_WORKSPACE_SPLIT, static_cast<WPARAM>(code), reinterpret_cast<LPARAM>(pane));
}

void CWndChartContainer::SplitPane(int code, CWnd* pane)
{
    auto* chartPane = dynamic_cast<CChartContainer*>(pane);
    // A pane removed between posting and handling is ignored.
    if (!chartPane || !Owns(chartPane))
        return;
    switch (code) {
    case 2:
        // The last pane is never removed: its views are destroyed and it stays as an empty pane.
        if (m_panes.size() <= 1) {
            chartPane->DestroyViews();
            chartPane->Invalidate();
            return;
        }
        // Dropped from m_panes before the layout removes it, so no later broadcast reaches it.
        OnPaneRemoved(chartPane);
        m_layout.SplitPane(2, chartPane);
        break;
    case 3:
        // Maximise toggles only when the root is split; a single leaf has nothing to maximise.
        if (!m_layout.m_pRoot || m_layout.m_pRoot->m_nKind == kLeafNode)
            return;
        m_layout.m_bMaximized = !m_layout.m_bMaximized;
        break;
    case 0:
    // Codes 0 and 1 go to the layout as given; any other code returns without a relayout.
    case 1:
        m_layout.SplitPane(code, chartPane);
        break;
    default:
        return;
    }
    RecalcLayout();
}

void CWndChartContainer::SetGrid(int rows, int cols)
{
    // A layout without a root is first reset to one pane so there is something to divide.
    if (!m_layout.m_pRoot)
        m_layout.ResetSingle();
    m_layout.SetGrid(rows, cols);
    // 2 by 3 gives 6, so every pane hides its glancer; 2 by 2 gives 4 and leaves them.
    if (rows * cols >= 6)
        for (CChartContainer* pane : m_panes)
            pane->HideGlancerForGrid();
    RecalcLayout();
    // Repaints at once instead of waiting for the next paint message.
    UpdateWindow();
}

void CWndChartContainer::BroadcastContract(CChartContainer* source, DC_Contract contract)
{
    // Only linked panes follow, and the source pane is skipped so it is not set again.
    for (CChartContainer* pane : m_panes)
        if (pane != source && pane->Linked)
            pane->SetContract(&contract);
}

void CWndChartContainer::ToolbarCommand(int id)
{
    // Saving the layout needs no active pane, only a page caption to name it.
    if (id == 3005) {
        if (PageCaption)
            SaveLayout(PageCaption());
        return;
    }
    CChartContainer* pane = ActivePane();
    if (!pane)
        return;
    if (id == 1000) {
        pane->SwitchView(0, true);
        return;
    }
    // A pane of view kind -1 takes no toolbar command besides the two above.
    if (pane->ViewKind == -1)
        return;
    if (pane->ViewKind == 0) {
        // In a quote list, id 1004 opens the highlighted row and then still reaches its chart,
        // while id 3003 stops here.
        if (id >= 3000 && id != PERIOD_CHOOSER_ID)
            return;
        pane->OpenHighlightedRow();
    }
    CBaseQuoteWnd* chart = pane->ChartView;
    if (!chart)
        return;
    if (id == PERIOD_CHOOSER_ID) {
        // Type first, then count, as the toolbar holds them.
        const int period[2] = {Toolbar.m_nPeriodType, Toolbar.m_nPeriodCount};
        chart->SetPeriod(period, true);
    } else {
        // The id goes in the long parameter, as OnWndMsg reads it.
        chart->SendMessage(UM_TOOLBAR_CLICK, 0, id);
    }
    // Returns keyboard focus to the chart after each command.
    chart->SetFocus();
}

BOOL CWndChartContainer::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    if (message == UM_TOOLBAR_CLICK) {
        ToolbarCommand(static_cast<int>(lParam));
    } else if (message == UM_WORKSPACE_SPLIT) {
        SplitPane(static_cast<int>(wParam), reinterpret_cast<CWnd*>(lParam));
    } else {
        return CWnd::OnWndMsg(message, wParam, lParam, result);
    }
    // Both handled messages report 0 and stop further handling.
    if (result)
        *result = 0;
    return TRUE;
}

// The contract a pane shows the user. A quote list shows the contract of its
// selected row, which the user may have chosen there after the pane's own
// contract was set; a new choice in the list reaches the trade panel from
// the list itself.
bool CWndChartContainer::ShownContract(CChartContainer* pane, DC_Contract& out)
{
    if (pane->ViewKind == 0 && pane->GridView) {
        const CQuoteGridCtrl& table = pane->GridView->Table;
        // No selection or an index past the rows means nothing is shown.
        if (table.SelectedRow < 0 || table.SelectedRow >= table.RowCount())
            return false;
        out = table.Rows[static_cast<size_t>(table.SelectedRow)]->Contract;
        // A row whose contract has no breed counts as showing nothing.
        return out.Breed != nullptr;
    }
    // Any other view shows the pane's own contract.
    out = pane->Contract;
    return out.Breed != nullptr;
}

BOOL CWndChartContainer::PreTranslateMessage(MSG* msg)
{
    if (msg->message == WM_LBUTTONDOWN || msg->message == WM_RBUTTONDOWN) {
        if (EmptyButton.GetSafeHwnd()) {
            CPoint cursor;
            ::GetCursorPos(&cursor);
            CRect button;
            EmptyButton.GetWindowRect(&button);
            // The tab is tested against the cursor's screen position; a press on it expands the
            // list and the message goes no further.
            if (button.PtInRect(cursor)) {
                ExpandSideList();
                return TRUE;
            }
        }
        // Activation comes first, so the contract sent is the clicked pane's.
        m_layout.ActivatePaneAtCursor();
        if (CChartContainer* pane = ActivePane())
            if (ITradePanelHost* sink = InstalledService<ITradePanelHost>::Get()) {
                DC_Contract shown;
                if (ShownContract(pane, shown))
                    sink->SetContract(shown.Key);
            }
    } else if (msg->message == WM_LBUTTONDBLCLK) {
        CChartContainer* pane = ActivePane();
        // A double click toggles maximise except over a pane in quote-list view.
        if (!pane || pane->ViewKind != 0)
            m_layout.ToggleMaximize();
    }
    // Every message other than a press on the tab still goes on to the base handling.
    return CWnd::PreTranslateMessage(msg);
}
