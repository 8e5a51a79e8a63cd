/*
 * Implements the chart view of a pane. Two chart controls share the client area below a button
 * strip, and MakeActive shows one, hides the other and keeps it in m_active, which then takes
 * contract, period, zoom and draw-tool commands. The strip's buttons come from two tables, and
 * OnWndMsg routes toolbar clicks, draw-palette tools and chart clicks to ToolbarCommand or the
 * active chart. Contract stepping, linking and captions go through the parent pane found by
 * Pane(), and they do nothing when the parent is not a CChartContainer. Serialize writes a
 * versioned header ahead of the K-line chart's own record.
 */
#include "quotes/WndKChart.h"

#include <cstring>

#include "common/Paths.h"
#include "include/IChartBrowser.h"
#include "platform/ui/Input.h"
#include "platform/ui/Messaging.h"
#include "quotes/ChartContainer.h"
#include "quotes/ChartMessages.h"
#include "quotes/DlgDrawToolbar.h"
#include "widgets/PngBtnToolbar.h"

namespace {

// Version written by Serialize. Loading branches on the stored version, so each new field needs a
// new number and a new guarded read.
constexpr int KCHART_RECORD_VERSION = 6;
constexpr int STRIP_HEIGHT = 35;
constexpr int MIN_ZOOM_BARS = 10;
constexpr int PERIOD_CHOOSER = 3013;

// ToolbarCommand finds a row as PERIODS[id - 1001]. The ids must therefore stay contiguous from
// 1001, in table order, and match the 1001..1014 range it tests. Kind 0 is the intraday view in
// ChoosePeriod; any other kind goes to the K-line chart with its Count.
constexpr KChartPeriod PERIODS[] = {
    {1001, "分时", "dyna.png", 0, 1},      {1002, "Tick", "T.png", 1, 1},      {1003, "30秒", "30秒.png", 2, 30},
    {1004, "1分钟", "1.png", 3, 1},        {1005, "3分钟", "3.png", 3, 3},     {1006, "5分钟", "5.png", 3, 5},
    {1007, "15分", "15.png", 3, 15},       {1008, "30分", "30.png", 3, 30},    {1009, "60分", "60.png", 3, 60},
    {1010, "日线", "日.png", 5, 1},        {1011, "周线", "周.png", 6, 1},     {1012, "月线", "月.png", 7, 1},
    {1013, "季线", "season.png", 7, 3},    {1014, "年线", "年.png", 8, 1},
};

struct CommandButton {
    int Id;
    const char* Caption;
    const char* Picture;
};
// Appended to the strip after the period buttons. The ids must match the cases in ToolbarCommand,
// and 3013 must also match PERIOD_CHOOSER.
constexpr CommandButton COMMANDS[] = {
    {3013, "自定义周期", "自.png"}, {3003, "放大", "放大.png"}, {3004, "缩小", "缩小.png"},
    {3002, "K线反转", "反转.png"},  {3001, "画线", "draw.png"},
};

bool IsArrow(WPARAM key)
{
    return key == VK_LEFT || key == VK_RIGHT || key == VK_UP || key == VK_DOWN;
}

}  // namespace

const KChartPeriod* CWndKChart::Periods()
{
    return PERIODS;
}

int CWndKChart::PeriodCount()
{
    return static_cast<int>(sizeof PERIODS / sizeof PERIODS[0]);
}

// m_active points at a chart from construction on, so the methods that dereference it need no null
// check even before the windows exist.
CWndKChart::CWndKChart() : m_active(&KLineChart) {}

CWndKChart::~CWndKChart()
{
    DestroyWindow();
    // OnDestroy also erases this window. Erasing again here covers an object whose window was
    // never created or destroyed through OnDestroy, so the set never keeps a dangling pointer.
    ChartCmdNotifySet().erase(this);
}

CChartContainer* CWndKChart::Pane() const
{
    return dynamic_cast<CChartContainer*>(GetParent());
}

int CWndKChart::OnCreate(LPCREATESTRUCT cs)
{
    if (CWnd::OnCreate(cs) == -1)
        return -1;
    // Registered before the charts exist. OnDestroy and the destructor both undo it.
    ChartCmdNotifySet().insert(this);
    // ShowStrip is set before Create so the chart is created with the pane's switch-strip choice.
    KLineChart.ShowStrip = SwitchStripFlag;
    KLineChart.Create(nullptr, "KChart", WS_CHILD | WS_VISIBLE, CRect(0, 0, 0, 0), this, IDC_KCHART_KLINE);
    IntradayChart.ShowStrip = SwitchStripFlag;
    // Intraday before its window exists: creation picks its default
    // indicators (red-green bars and minute volume) by that flag.
    IntradayChart.SetPeriod(0, 1);
    IntradayChart.Create(nullptr, "DynaChart", WS_CHILD | WS_VISIBLE, CRect(0, 0, 0, 0), this, IDC_KCHART_INTRADAY);
    Strip = std::make_unique<CPngBtnToolbar>();
    const CString folder = GetModuleDir() + "\\icon\\";
    for (int i = 0; i < PeriodCount(); ++i)
        Strip->AddButton(PERIODS[i].Id, PERIODS[i].Caption, folder + PERIODS[i].Picture);
    for (const CommandButton& b : COMMANDS)
        Strip->AddButton(b.Id, b.Caption, folder + b.Picture);
    // Created without WS_VISIBLE. RecalcLayout gives it zero height unless StripShown is set.
    Strip->Create(nullptr, "", WS_CHILD, CRect(0, 0, 0, 0), this, IDC_KCHART_STRIP);
    // Both charts exist by now, so MakeActive really shows one and hides the other.
    MakeActive(HistoryDay ? &IntradayChart : &KLineChart);
    RecalcLayout();
    return 0;
}

void CWndKChart::OnDestroy()
{
    ChartCmdNotifySet().erase(this);
    CDlgDrawToolbar& palette = CDlgDrawToolbar::Instance();
    // The palette is one shared instance. If it still serves this window, it is detached and
    // closed so that it does not keep sending draw tools to a destroyed chart.
    if (palette.Target() == this) {
        palette.SetTarget(nullptr);
        palette.DestroyWindow();
    }
    KLineChart.DestroyWindow();
    IntradayChart.DestroyWindow();
    if (Strip)
        Strip->DestroyWindow();
    CWnd::OnDestroy();
}

void CWndKChart::MakeActive(CCChartCtrl* chart)
{
    CCChartCtrl* other = chart == &KLineChart ? &IntradayChart : &KLineChart;
    m_active = chart;
    // The window checks let this run before OnCreate has made the charts; then only m_active
    // changes.
    if (chart->GetSafeHwnd())
        chart->ShowWindow(SW_SHOW);
    if (other->GetSafeHwnd())
        other->ShowWindow(SW_HIDE);
}

void CWndKChart::RecalcLayout()
{
    if (!GetSafeHwnd())
        return;
    CRect client;
    GetClientRect(&client);
    // Both charts fill the area under the strip, and only the active one is visible. For example,
    // a 500-pixel-high client with the strip shown puts the charts at y 35 with height 465.
    const int strip = StripShown ? STRIP_HEIGHT : 0;
    if (Strip && Strip->GetSafeHwnd())
        Strip->MoveWindow(0, 0, client.Width(), strip);
    client.top += strip;
    for (CCChartCtrl* chart : {&KLineChart, &IntradayChart})
        if (chart->GetSafeHwnd())
            chart->MoveWindow(&client);
}

void CWndKChart::OnSize(UINT type, int cx, int cy)
{
    CWnd::OnSize(type, cx, cy);
    RecalcLayout();
}

BOOL CWndKChart::OnEraseBkgnd(CDC* dc)
{
    CRect client;
    GetClientRect(&client);
    dc->FillSolidRect(&client, RGB(0, 0, 0));
    return TRUE;
}

void CWndKChart::OnSetFocus(CWnd* oldWnd)
{
    CWnd::OnSetFocus(oldWnd);
    RetargetPalette();
    Activate();
}

void CWndKChart::PlacePalette()
{
    CDlgDrawToolbar& palette = CDlgDrawToolbar::Instance();
    CRect own;
    GetWindowRect(&own);
    CRect box;
    palette.GetWindowRect(&box);
    // Places the palette 20 pixels right of and 60 below this window's top-left corner, keeping
    // its own size, and binds it to this chart.
    palette.MoveWindow(own.left + 20, own.top + 60, box.Width(), box.Height());
    palette.SetTarget(this);
    palette.ShowWindow(SW_SHOW);
}

void CWndKChart::ToggleDrawPalette()
{
    CDlgDrawToolbar& palette = CDlgDrawToolbar::Instance();
    // A visible palette is closed whichever chart it serves. A hidden but existing one is reused,
    // and only a missing one is created under the top-level window.
    if (palette.GetSafeHwnd() && palette.IsWindowVisible()) {
        palette.SetTarget(nullptr);
        palette.DestroyWindow();
        return;
    }
    if (palette.GetSafeHwnd()) {
        PlacePalette();
        return;
    }
    if (!palette.Create(IDD_DRAW_TOOLBAR, GetTopLevelParent()))
        return;
    PlacePalette();
}

void CWndKChart::RetargetPalette()
{
    CDlgDrawToolbar& palette = CDlgDrawToolbar::Instance();
    // Only a visible palette that serves another chart moves, so clicking or focusing this chart
    // takes over an open palette without opening a closed one.
    if (palette.GetSafeHwnd() && palette.IsWindowVisible() && palette.Target() != this)
        PlacePalette();
}

void CWndKChart::Activate()
{
    if (m_active->GetSafeHwnd())
        m_active->SetFocus();
}

void CWndKChart::SetPaneCaption()
{
    if (CChartContainer* pane = Pane())
        pane->SetCaption(Contract.Name[0] ? CString(Contract.Name) : CString("技术分析"));
}

void CWndKChart::OnShowWindow(BOOL show, UINT status)
{
    CWnd::OnShowWindow(show, status);
    if (show)
        SetPaneCaption();
}

void CWndKChart::SetContract(const DC_Contract* contract, bool force)
{
    if (!contract)
        return;
    // A contract without a breed goes to the active chart only and is not stored in Contract, so
    // the other chart and the caption keep the last full contract.
    if (!contract->Breed) {
        m_active->SetContract(contract);
        return;
    }
    // Same key: nothing changes, and only a forced call rebuilds the active chart.
    if (std::strcmp(contract->Key, Contract.Key) == 0) {
        if (force)
            m_active->RecreateChart();
        return;
    }
    // Both charts are given the address of this member copy, not the caller's object, so the
    // pointer stays valid after the caller's contract goes away.
    Contract = *contract;
    if (IsWindowVisible())
        SetPaneCaption();
    m_active->SetContract(&Contract);
    if (force)
        m_active->RecreateChart();
    KLineChart.SetContract(&Contract);
    IntradayChart.SetContract(&Contract);
}

void CWndKChart::SetPeriod(const int period[2], bool force)
{
    // Periods apply to the K-line chart only, so they are ignored while the intraday chart is
    // shown.
    if (IntradayActive())
        return;
    const bool changed = m_active->SetPeriod(period[0], period[1]);
    if (changed || force)
        m_active->RecreateChart();
}

void CWndKChart::SetSwitchStrip(int on)
{
    SwitchStripValue = on;
    for (CCChartCtrl* chart : {&KLineChart, &IntradayChart})
        if (IChartBrowser* browser = chart->Chart())
            browser->ShowSwitchStrip(on != 0);
}

void CWndKChart::SetShowOption(bool on)
{
    ShowOptionFlag = on;
    for (CCChartCtrl* chart : {&KLineChart, &IntradayChart}) {
        chart->ShowOption = on;
        if (IChartBrowser* browser = chart->Chart())
            browser->SetShowOption(on);
    }
}

void CWndKChart::ShowSwitchStrip()
{
    SwitchStripFlag = true;
    for (CCChartCtrl* chart : {&KLineChart, &IntradayChart}) {
        chart->ShowStrip = true;
        if (IChartBrowser* browser = chart->Chart())
            browser->ShowSwitchStrip(true);
    }
}

void CWndKChart::ShowKLine(bool recreate)
{
    MakeActive(&KLineChart);
    if (Contract.Breed)
        KLineChart.SetContract(&Contract);
    if (recreate)
        KLineChart.RecreateChart();
    RecalcLayout();
}

void CWndKChart::ShowIntraday(bool recreate)
{
    MakeActive(&IntradayChart);
    if (Contract.Breed)
        IntradayChart.SetContract(&Contract);
    if (recreate)
        IntradayChart.RecreateChart();
    RecalcLayout();
}

void CWndKChart::SwitchChartKind()
{
    if (IntradayActive())
        ShowKLine(true);
    else
        ShowIntraday(true);
    if (CChartContainer* pane = Pane())
        pane->ViewKind = IntradayActive() ? 2 : 1;
    Activate();
}

void CWndKChart::GotoTime(std::int64_t time)
{
    if (!GetSafeHwnd() || !IsWindowVisible() || IntradayActive())
        return;
    if (IChartBrowser* browser = KLineChart.Chart())
        browser->LocateBar(static_cast<int>(time), true);
}

void CWndKChart::OpenContract(DC_Contract contract)
{
    KeyWizardItem item;
    item.Type = KEY_WIZARD_CONTRACT;
    item.Key = contract.Code;
    item.Contract = contract;
    if (CChartContainer* pane = Pane())
        pane->ApplyWizardItem(item);
}

void CWndKChart::StepContract(bool forward)
{
    CChartContainer* pane = Pane();
    DC_Contract next;
    // NextContract takes a "previous" flag, hence !forward. The pane takes the contract either
    // way, but linked panes are told only when the key really changed.
    if (!pane || !pane->NextContract(&next, !forward, Contract))
        return;
    const bool changed = std::strcmp(next.Key, Contract.Key) != 0;
    pane->SetContract(&next);
    if (changed)
        pane->Broadcast(&next);
}

void CWndKChart::ToggleLinked()
{
    if (CChartContainer* pane = Pane())
        pane->SetLinked(!pane->IsLinked());
}

void CWndKChart::ChoosePeriod(int kind, int count)
{
    // Choosing the intraday period again while it is shown only rebuilds it.
    if (kind == 0) {
        if (!IntradayActive())
            ShowIntraday(true);
        else
            m_active->RecreateChart();
        return;
    }
    // The K-line period is set first, so a switch from intraday rebuilds the K-line chart with the
    // new period.
    KLineChart.SetPeriod(kind, count);
    if (IntradayActive()) {
        MakeActive(&KLineChart);
        if (Contract.Breed)
            KLineChart.SetContract(&Contract);
        KLineChart.RecreateChart();
        RecalcLayout();
    } else {
        m_active->RecreateChart();
    }
}

void CWndKChart::Zoom(bool in)
{
    IChartBrowser* browser = m_active->Chart();
    if (!browser)
        return;
    int first = 0;
    int last = 0;
    browser->GetVisibleRange(&first, &last);
    if (in) {
        // Zooming in halves the visible span but keeps at least MIN_ZOOM_BARS bars. For example,
        // bars 180..200 (span 20) give first = 190, and 185..200 give 192.5, truncated to 192;
        // that span of 8 is widened back to 190. A span of 10 or less is left as it is.
        if (last - first > MIN_ZOOM_BARS) {
            first = static_cast<int>(last - (last - first) * 0.5);
            if (last - first < MIN_ZOOM_BARS)
                first = last - MIN_ZOOM_BARS;
        }
    } else {
        // Zooming out doubles the span to the left and stops at bar 0. For example, 100..200 gives
        // first 0, and 150..200 gives 100. The last bar always stays put.
        first = std::max(2 * first - last, 0);
    }
    browser->SetVisibleRange(first, last);
    browser->Redraw();
}

void CWndKChart::ToolbarCommand(int id)
{
    if ((id >= 1001 && id <= 1014) || id == PERIOD_CHOOSER) {
        if (id == PERIOD_CHOOSER) {
            // The custom-period button takes its kind and count from the values the strip holds,
            // not from the table.
            if (Strip)
                ChoosePeriod(Strip->m_nPeriodType, Strip->m_nPeriodCount);
        } else {
            // For example, id 1005 picks PERIODS[4], which is kind 3 with count 3.
            const KChartPeriod& p = PERIODS[id - 1001];
            ChoosePeriod(p.Kind, p.Count);
        }
        return;
    }
    switch (id) {
    case 3001:
        ToggleDrawPalette();
        break;
    case 3002:
        // The flag is toggled once and then applied to both charts, so the hidden chart matches
        // when it is switched in.
        Flip = !Flip;
        for (CCChartCtrl* chart : {&KLineChart, &IntradayChart})
            chart->SetRedGreenBars(Flip);
        break;
    case 3003:
        Zoom(true);
        break;
    case 3004:
        Zoom(false);
        break;
    default:
        break;
    }
}

bool CWndKChart::StepKey(bool previous)
{
    // Outside a pane there is no contract list to step through: the keys
    // stay with the owner (the one-day history dialog steps days with them).
    CChartContainer* pane = Pane();
    // Returning false leaves PageUp and PageDown unhandled, so PreTranslateMessage passes them on
    // to the normal handling.
    if (!m_active->Chart() || !pane)
        return false;
    DC_Contract next;
    // Moves through the pane's wizard path rather than setting the contract directly. A step that
    // lands on the same key opens nothing, yet focus still returns to the chart.
    if (pane->NextContract(&next, previous, Contract) && std::strcmp(next.Key, Contract.Key) != 0)
        OpenContract(next);
    m_active->SetFocus();
    return true;
}

BOOL CWndKChart::PreTranslateMessage(MSG* msg)
{
    if (msg->message == WM_LBUTTONDOWN)
        RetargetPalette();
    if (msg->message == WM_KEYDOWN) {
        IChartBrowser* browser = m_active->Chart();
        // Arrow keys pressed while focus is elsewhere in the view are resent to the active chart's
        // own window after focusing it, so the chart handles them instead of another child.
        if (IsArrow(msg->wParam) && browser && browser->GetHwnd() && ::GetFocus() != browser->GetHwnd()) {
            Activate();
            ::SendMessage(browser->GetHwnd(), msg->message, msg->wParam, msg->lParam);
            return TRUE;
        }
        if ((msg->wParam == VK_PRIOR || msg->wParam == VK_NEXT) && StepKey(msg->wParam == VK_PRIOR))
            return TRUE;
    }
    return CWnd::PreTranslateMessage(msg);
}

BOOL CWndKChart::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    switch (message) {
    case UM_TOOLBAR_CLICK:
        // wParam 0 or this strip accepts the click, so clicks from other toolbars that reach this
        // window are dropped.
        if (wParam == 0 || wParam == reinterpret_cast<WPARAM>(Strip.get()))
            ToolbarCommand(static_cast<int>(lParam));
        break;
    case UM_DRAW_TOOL:
        if (IChartBrowser* browser = m_active->Chart())
            browser->DoCommand(static_cast<int>(wParam));
        break;
    case UM_CHART_CLICK:
        // A click on the chart's switch box changes the view. Any other chart click toggles the
        // pane's glancer panel.
        if (wParam == CHART_CLICK_SWITCH)
            SwitchChartKind();
        else if (CChartContainer* pane = Pane())
            pane->ShowGlancer(!pane->PanelShown, true);
        break;
    default:
        return CWnd::OnWndMsg(message, wParam, lParam, result);
    }
    if (result)
        *result = 0;
    return TRUE;
}

void CWndKChart::Serialize(CArchive& ar)
{
    CChartContainer* pane = Pane();
    if (ar.IsStoring()) {
        // The record holds the version, strip byte, intraday flag, K-line kind and count, a zero
        // byte, the pane's linked byte (0 without a pane), then the K-line chart's record. The
        // load branch below must read the same order.
        ar << KCHART_RECORD_VERSION << static_cast<BYTE>(StripShown ? 1 : 0) << (IntradayActive() ? 1 : 0)
           << KLineChart.PeriodKind() << KLineChart.PeriodCount() << static_cast<BYTE>(0)
           << static_cast<BYTE>(pane ? pane->Linked : 0);
        KLineChart.Serialize(ar);
        return;
    }
    int version = 0;
    BYTE strip = 0;
    int intraday = 0;
    // These defaults stand for records too old or too short to hold the values.
    int kind = 5;
    int count = 1;
    ar >> version;
    if (version >= 4)
        ar >> strip;
    ar >> intraday >> kind >> count;
    if (version >= 2) {
        BYTE unused = 0;
        ar >> unused;
    }
    if (version >= 5) {
        BYTE linked = 0;
        ar >> linked;
        // The linked byte is read from version 5 on, but only a version-5 record gives it to the
        // pane.
        if (version == 5 && pane)
            pane->Linked = linked;
    }
    if (version >= 3)
        KLineChart.Serialize(ar);
    // A failed read leaves the view as it was, with no period or view applied.
    if (ar.IsFailed())
        return;
    // The strip never shows; the stored flag is only carried along.
    StripShown = false;
    KLineChart.SetPeriod(kind, count);
    MakeActive(intraday ? &IntradayChart : &KLineChart);
    // A stored record carries no contract. The active chart gets the one this view already holds,
    // if any.
    if (Contract.Breed)
        m_active->SetContract(&Contract);
    RecalcLayout();
}
