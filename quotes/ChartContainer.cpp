/*
 * Runs one workspace pane that swaps between the quote grid (view 0) and a chart view showing
 * K-line (1) or intraday (2), with an optional info panel at its right edge. SwitchView and the
 * Destroy helpers create and free these child windows and keep CurrentView pointing at the one
 * shown, while RecalcLayout splits the client area between chart and panel. The pane's contract
 * arrives from key wizard choices, linked broadcasts and layout loading, and is handed on to the
 * chart, panel and grid and to the shared default contract. A cached list of the block's contracts
 * drives stepping to the next or previous contract, and Serialize stores and loads the pane in one
 * fixed field order.
 */
#include "quotes/ChartContainer.h"

#include <algorithm>
#include <cstring>
#include <functional>

#include "common/draw/FontCache.h"
#include "include/ITickvault.h"
#include "include/ITradePanelHost.h"
#include "include/InstalledService.h"
#include "quotes/CXGlancerCtrl.h"
#include "quotes/GlobalDefaultContract.h"
#include "quotes/UserBlockStore.h"
#include "quotes/WndChartContainer.h"
#include "quotes/WndKChart.h"
#include "quotes/WndQuoteGird.h"
#include "widgets/BaseQuoteWnd.h"
#include "widgets/DockBaseWnd.h"
#include "widgets/ShellMessages.h"

namespace {

constexpr int PANE_RECORD_VERSION = 6;
// Asks fetch twice: first with no buffer for the count, then to fill a buffer of that size. The
// list shrinks to what the second call returned, so a count of 5 followed by a fill of 3 gives 3
// entries, and a negative fill gives none.
std::vector<DC_Contract> FetchContracts(const std::function<int(DC_Contract*, int)>& fetch)
{
    std::vector<DC_Contract> out;
    const int count = fetch(nullptr, 0);
    if (count < 1)
        return out;
    out.resize(static_cast<size_t>(count));
    out.resize(static_cast<size_t>(std::max(0, fetch(out.data(), count))));
    return out;
}

// Two contracts are the same when their Key strings match exactly; nothing else in them is
// compared.
bool SameKey(const DC_Contract& a, const DC_Contract& b)
{
    return std::strcmp(a.Key, b.Key) == 0;
}

}  // namespace

CChartContainer::CChartContainer(CWndChartContainer* owner) : Owner(owner)
{
    // A new pane starts on the shared default contract, but only when that contract has a Breed.
    if (GlobalDefaultContract().Breed)
        Contract = GlobalDefaultContract();
}

CChartContainer::~CChartContainer()
{
    // OnDestroy has already freed the views by now; DestroyViews finds null pointers and does
    // nothing, so calling it again is harmless.
    DestroyWindow();
    DestroyViews();
}

int CChartContainer::OnCreate(LPCREATESTRUCT cs)
{
    if (CWnd::OnCreate(cs) == -1)
        return -1;
    // WS_CLIPCHILDREN keeps the pane's own painting from drawing over the chart, grid and panel
    // children.
    ModifyStyle(0, WS_CLIPCHILDREN);
    return 0;
}

void CChartContainer::OnDestroy()
{
    DestroyViews();
    CWnd::OnDestroy();
}

void CChartContainer::OnSize(UINT type, int cx, int cy)
{
    CWnd::OnSize(type, cx, cy);
    // A panel the user collapsed is freed here and PanelShown is cleared, so the layout below
    // gives the chart the full width and a later SwitchView does not bring the panel back.
    if (Glancer && Glancer->Collapsed) {
        DestroyGlancer();
        PanelShown = 0;
    }
    RecalcLayout();
}

void CChartContainer::OnSetFocus(CWnd* oldWnd)
{
    CWnd::OnSetFocus(oldWnd);
    // Focus given to the pane goes straight on to the view currently shown.
    FocusView();
}

void CChartContainer::FocusView()
{
    if (CurrentView && CurrentView->GetSafeHwnd())
        CurrentView->SetFocus();
}

int CChartContainer::GlancerWidth(int clientWidth)
{
    CClientDC dc(nullptr);
    CFont* old = dc.SelectObject(GetCachedFont(105, 500));
    const int text = dc.GetTextExtent("88:88:88").cx;
    dc.SelectObject(old);
    // The panel is 3.5 times the width of a time string, at least 240 and at most half the client.
    // A text width of 80 gives 280; in a 400-wide client that is capped at 200.
    const int wanted = std::max(static_cast<int>(text * 3.5), 240);
    return std::min(wanted, clientWidth / 2);
}

void CChartContainer::RecalcLayout()
{
    if (!GetSafeHwnd())
        return;
    CRect client;
    GetClientRect(&client);
    // Only a panel whose window exists takes up width, so a panel object without a window leaves
    // the chart the whole client area.
    const bool panel = Glancer && Glancer->GetSafeHwnd();
    const int width = panel ? GlancerWidth(client.Width()) : 0;
    // With no panel, the chart gets its show option back, but only once EnableShowOption has set
    // RestoreShowOption.
    if (!panel && RestoreShowOption && ChartView)
        ChartView->SetShowOption(true);
    if (ChartView && ChartView->GetSafeHwnd() && CurrentView == ChartView)
        ChartView->MoveWindow(client.left, client.top, client.Width() - width, client.Height());
    if (panel)
        Glancer->MoveWindow(client.right - width, client.top, width, client.Height());
    if (GridView && GridView->GetSafeHwnd() && CurrentView == GridView)
        GridView->MoveWindow(&client);
}

void CChartContainer::SwitchView(int view, bool applyContract)
{
    // An empty contract is filled from the shared default before the early return, so even a call
    // for the view already shown leaves the pane with a contract.
    if (!Contract.Breed)
        Contract = GlobalDefaultContract();
    if (view == ViewKind)
        return;
    // View 0 is the grid. Switching to it frees the panel and the chart view; any other value
    // shows the chart and frees the grid.
    if (view == 0) {
        if (!GridView) {
            GridView = new CWndQuoteGird;
            GridView->Create(nullptr, "", WS_CHILD, CRect(0, 0, 0, 0), this, IDC_PANE_GRID_VIEW);
        }
        GridView->Container = this;
        GridView->SelectBlock(BlockName, applyContract);
        CurrentView = GridView;
        DestroyGlancer();
        DestroyChartView();
    } else {
        if (!ChartView) {
            ChartView = new CWndKChart;
            ChartView->ShowLinkButtonFlag = true;
            ChartView->Create(nullptr, "Chart", WS_CHILD, CRect(0, 0, 0, 0), this, IDC_PANE_CHART_VIEW);
        }
        // View 1 shows the K-line chart; every other non-zero value shows intraday.
        if (view == 1)
            ChartView->ShowKLine(false);
        else
            ChartView->ShowIntraday(false);
        CurrentView = ChartView;
        DestroyGridView();
    }
    // ViewKind is set and the layout recalculated before the new view is shown, so it appears
    // already at its final size.
    ViewKind = view;
    RecalcLayout();
    if (CurrentView == GridView) {
        GridView->Container = this;
        if (applyContract)
            GridView->SelectBlock(GridView->BlockName, true);
        GridView->ShowWindow(SW_SHOW);
        if (applyContract)
            GridView->SelectContractInList(&Contract);
        KeepGridRow();
    } else {
        ApplyLinkButton();
        ChartView->ShowWindow(SW_SHOW);
        ChartView->SetSwitchStrip(1);
        if (StripOnViewChange)
            ChartView->ShowSwitchStrip();
        // PanelShown survives a trip through the grid, so coming back to a chart recreates the
        // panel. The chart gets its contract last, after the panel exists.
        if (PanelShown)
            ShowGlancer(true, applyContract);
        ChartView->SetContract(&Contract, applyContract);
    }
    FocusView();
}

// Back in the list the pane's contract stays the current row. A row the
// grid selected by itself (the first, when the contract is not listed) is
// no choice of the user's: the grid takes it as its own contract, so its
// selection reaches neither the trade panel nor the linked panes.
void CChartContainer::KeepGridRow()
{
    CQuoteGridCtrl& table = GridView->Table;
    if (Contract.Breed)
        table.SelectContract(&Contract);
    // With no rows, SelectedRow fails the range check and the grid keeps its previous contract.
    if (table.SelectedRow >= 0 && table.SelectedRow < table.RowCount())
        GridView->Contract = table.Rows[static_cast<size_t>(table.SelectedRow)]->Contract;
}

// From the list (Enter, a period of the toolbar) the chart shows the row the
// user highlighted there, as a double click on that row does: the keys move
// the highlight and hand its contract on, not the pane's own contract.
void CChartContainer::OpenHighlightedRow()
{
    if (ViewKind == 0 && GridView) {
        const CQuoteGridCtrl& table = GridView->Table;
        // When no valid row is highlighted, the pane keeps its own contract and the chart opens on
        // that.
        if (table.SelectedRow >= 0 && table.SelectedRow < table.RowCount())
            TakeContract(table.Rows[static_cast<size_t>(table.SelectedRow)]->Contract);
    }
    SwitchView(1, true);
}

void CChartContainer::ApplyLinkButton()
{
    if (!ChartView || !ChartView->ActiveChart())
        return;
    if (IChartBrowser* chart = ChartView->ActiveChart()->Chart())
        chart->SetMaxButton(ChartView->ShowLinkButtonFlag, Linked != 0);
}

void CChartContainer::ShowGlancer(bool show, bool applyContract)
{
    // The wish is recorded even when there is no chart view; SwitchView reads PanelShown later to
    // create the panel.
    PanelShown = show ? 1 : 0;
    if (!ChartView)
        return;
    if (show) {
        if (!Glancer) {
            Glancer = new CCXGlancerCtrl;
            Glancer->Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 0, 0), this, IDC_PANE_GLANCER);
        }
        Glancer->SetContract(&Contract, applyContract);
        // While the panel is shown, the chart's show option is turned off. Hiding the panel turns
        // it back on only when RestoreShowOption is set.
        ChartView->SetShowOption(false);
    } else {
        DestroyGlancer();
        if (RestoreShowOption)
            ChartView->SetShowOption(true);
    }
    if (StripOnPanelChange)
        ChartView->SetSwitchStrip(1);
    RecalcLayout();
    UpdateWindow();
}

void CChartContainer::HideGlancerForGrid()
{
    // Unlike ShowGlancer(false), this frees the panel even when there is no chart view, and it
    // clears PanelShown, so later view switches do not recreate the panel.
    PanelShown = 0;
    DestroyGlancer();
    if (ChartView) {
        if (RestoreShowOption)
            ChartView->SetShowOption(true);
        if (StripOnPanelChange)
            ChartView->SetSwitchStrip(1);
    }
    RecalcLayout();
    UpdateWindow();
}

void CChartContainer::TakeContract(const DC_Contract& contract)
{
    Contract = contract;
    // A contract without a Breed still becomes the pane's contract, but it never overwrites the
    // shared default.
    if (contract.Breed)
        GlobalDefaultContract() = contract;
}

void CChartContainer::SetContract(const DC_Contract* contract)
{
    // A null contract is ignored. Otherwise the chart and panel apply it at once (true).
    if (!contract)
        return;
    TakeContract(*contract);
    if (ChartView)
        ChartView->SetContract(&Contract, true);
    if (Glancer)
        Glancer->SetContract(&Contract, true);
    // The grid moves its highlight to the contract, so a linked quote list
    // shows what the other panes show.
    if (GridView)
        GridView->SelectContractInList(&Contract);
}

void CChartContainer::SetCaption(CString text)
{
    if (auto* dock = dynamic_cast<CDockBaseWnd*>(GetParent()))
        dock->SetCaption(text);
}

bool CChartContainer::BuildBlockList(bool exchangesToo)
{
    // The list is cached: a non-empty list is returned as it stands, and only SetBlockName or
    // UpdateBlockAfterWizard clears it. An empty result is fetched again on the next call.
    if (!BlockContracts.empty())
        return true;
    ITickvault* centre = GetTickvault();
    const std::string block = BlockName.GetString();
    // HOT and MI come from the centre's block lists and the user block from its store. Any other
    // name is read as an exchange, but only when exchangesToo is set.
    if (block == "HOT" || block == "MI") {
        BlockContracts = FetchContracts(
            [&](DC_Contract* out, int max) { return centre->GetBlockContracts(out, max, block.c_str()); });
    } else if (block == USER_BLOCK_NAME) {
        UserBlockStore::Instance().GetContracts(USER_BLOCK_NAME, BlockContracts);
    } else if (exchangesToo) {
        BlockContracts = FetchContracts(
            [&](DC_Contract* out, int max) { return centre->GetContracts(out, max, block.c_str(), nullptr); });
    }
    return !BlockContracts.empty();
}

bool CChartContainer::NextContract(DC_Contract* out, bool previous, DC_Contract current)
{
    if (!BuildBlockList(true))
        return false;
    const int count = static_cast<int>(BlockContracts.size());
    int index = 0;
    for (int i = 0; i < count; ++i) {
        if (!SameKey(BlockContracts[static_cast<size_t>(i)], current))
            continue;
        // Stepping wraps around at both ends. With 4 contracts and the current one at index 3,
        // next gives index 0; with the current one at index 0, previous gives index 3.
        index = previous ? (i == 0 ? count - 1 : i - 1) : (i + 1 == count ? 0 : i + 1);
        break;
    }
    *out = BlockContracts[static_cast<size_t>(index)];
    return true;
}

void CChartContainer::SetBlockContracts(const CString& block, const std::vector<DC_Contract>& contracts)
{
    // Lists for any other block are ignored, so a late delivery cannot replace the current block's
    // contracts.
    if (block == BlockName)
        BlockContracts = contracts;
}

void CChartContainer::SetBlockName(const CString& name)
{
    BlockName = name;
    BlockContracts.clear();
}

void CChartContainer::UpdateBlockAfterWizard(const DC_Contract& contract)
{
    // With exchangesToo false, an exchange block that is not cached yields an empty list, so its
    // contract is never found here.
    BuildBlockList(false);
    for (const DC_Contract& c : BlockContracts)
        if (SameKey(c, contract))
            return;
    // A contract outside the block moves the pane to its exchange's block. Clearing the cache
    // makes the next BuildBlockList fetch that exchange.
    if (contract.Breed && contract.Breed->Exchange)
        BlockName = contract.Breed->Exchange->Code;
    BlockContracts.clear();
}

void CChartContainer::ApplyWizardItem(KeyWizardItem item)
{
    switch (item.Type) {
    case KEY_WIZARD_CONTRACT:
        if (ITradePanelHost* sink = InstalledService<ITradePanelHost>::Get())
            sink->SetContract(item.Contract.Key);
        // From no view or the grid, the pane first switches to K-line without applying a contract,
        // so the chart exists to receive the chosen one below.
        if (ViewKind == -1 || ViewKind == 0)
            SwitchView(1, false);
        if (ChartView)
            ChartView->SetContract(&item.Contract, true);
        SetContract(&item.Contract);
        UpdateBlockAfterWizard(item.Contract);
        // The contract reaches the linked panes only after this pane and its block list have taken
        // it.
        Broadcast(&item.Contract);
        break;
    case KEY_WIZARD_INDICATOR:
        if (ChartView && ChartView->ActiveChart()) {
            ChartView->ActiveChart()->AddIndicatorByName(item.Key, -1);
            // The added indicator is remembered for the chart and the chart is repainted at once.
            ChartView->ActiveChart()->RememberIndicators();
            ChartView->ActiveChart()->Invalidate();
        }
        break;
    case KEY_WIZARD_PERIOD:
        // A period choice made while intraday is shown first brings back the K-line, then hands
        // the period to the current view.
        if (ChartView && ChartView->IntradayActive())
            ChartView->ShowKLine(true);
        if (CurrentView) {
            const int period[2] = {item.PeriodKind, item.PeriodCount};
            CurrentView->SetPeriod(period, true);
        }
        break;
    case KEY_WIZARD_COMMAND:
        if (item.Key == "05" && ChartView) {
            ChartView->SetContract(&Contract, true);
            // Command 05 toggles the chart between K-line and intraday: from 1 it goes to 2, and
            // from any other view to 1.
            SwitchView(ViewKind == 1 ? 2 : 1, true);
        } else if (item.Key == "06") {
            SwitchView(0, true);
            // SwitchView has already loaded the grid on the old block, so the grid is moved to the
            // user block afterwards.
            SetBlockName(USER_BLOCK_NAME);
            if (GridView)
                GridView->SelectBlock(USER_BLOCK_NAME, true);
        } else if (item.Key == "07") {
            ToggleGlancer();
        }
        break;
    default:
        break;
    }
    FocusView();
}

void CChartContainer::Broadcast(const DC_Contract* contract)
{
    // Nothing is sent unless the pane is linked, has an owner, and the contract is non-null with a
    // Breed.
    if (Linked && contract && contract->Breed && Owner)
        Owner->BroadcastContract(this, *contract);
}

void CChartContainer::SetLinked(bool linked)
{
    Linked = linked ? 1 : 0;
    ApplyLinkButton();
    Invalidate();
}

int CChartContainer::GetPaneCount()
{
    // A pane without an owner counts itself as the only pane.
    return Owner ? Owner->GetPaneCount() : 1;
}

bool CChartContainer::IsMaximised()
{
    return Owner && Owner->Layout().m_bMaximized;
}

void CChartContainer::DestroyGlancer()
{
    if (!Glancer)
        return;
    // The window is destroyed before the object is deleted, and the pointer is cleared, so a
    // second call does nothing.
    Glancer->DestroyWindow();
    delete Glancer;
    Glancer = nullptr;
}

void CChartContainer::DestroyChartView()
{
    if (!ChartView)
        return;
    // CurrentView is cleared first so it never points at a deleted view.
    if (CurrentView == ChartView)
        CurrentView = nullptr;
    ChartView->DestroyWindow();
    delete ChartView;
    ChartView = nullptr;
}

void CChartContainer::DestroyGridView()
{
    if (!GridView)
        return;
    if (CurrentView == GridView)
        CurrentView = nullptr;
    GridView->DestroyWindow();
    delete GridView;
    GridView = nullptr;
}

void CChartContainer::DestroyViews()
{
    // Resetting ViewKind to -1 keeps SwitchView's early return from skipping the next switch,
    // whatever view is asked for.
    ViewKind = -1;
    DestroyChartView();
    DestroyGridView();
    DestroyGlancer();
    CurrentView = nullptr;
}

void CChartContainer::SetActive(bool active)
{
    DC_Contract empty;
    if (active) {
        if (GridView) {
            // The grid is loaded on the pane's block without applying a contract, then reselected
            // on its own block name with contracts applied.
            GridView->SelectBlock(BlockName, false);
            GridView->Container = this;
            GridView->SelectBlock(GridView->BlockName, true);
            GridView->ShowWindow(SW_SHOW);
        }
        if (CurrentView)
            CurrentView->SetContract(&Contract, true);
        // The rows just loaded selected their first row on their own: the
        // linked panes keep their contracts (a loaded layout's included).
        if (GridView)
            KeepGridRow();
        if (Glancer)
            Glancer->SetContract(&Contract, true);
        return;
    }
    // The pane's own Contract is kept, so activating the pane again restores the chart, grid and
    // panel on it.
    if (GridView)
        GridView->Table.ClearRows();
    // An empty contract ends the subscriptions while the workspace is hidden.
    if (Glancer) {
        Glancer->UnsubscribeAll();
        Glancer->Contract = empty;
    }
    if (CurrentView)
        CurrentView->SetContract(&empty, true);
}

void CChartContainer::ShowSwitchStrip()
{
    // Both flags stay set, so later view switches and panel changes show the strip again.
    StripOnPanelChange = 1;
    StripOnViewChange = 1;
    if (ChartView)
        ChartView->ShowSwitchStrip();
}

void CChartContainer::EnableShowOption()
{
    if (ChartView)
        ChartView->SetShowOption(true);
    RestoreShowOption = 1;
    // Reapplying the current panel state turns the show option off again at once when the panel is
    // shown.
    ShowGlancer(PanelShown != 0, true);
}

void CChartContainer::HandleEnter()
{
    // Enter toggles between K-line (1) and intraday (2) in place, updating ViewKind directly
    // instead of going through SwitchView; in the grid it opens the highlighted row.
    if (ViewKind == 1 && ChartView) {
        ChartView->ShowIntraday(true);
        ViewKind = 2;
        ChartView->SetFocus();
    } else if (ViewKind == 2 && ChartView) {
        ChartView->ShowKLine(true);
        ViewKind = 1;
    } else if (ViewKind == 0) {
        OpenHighlightedRow();
    }
}

BOOL CChartContainer::PreTranslateMessage(MSG* msg)
{
    if (msg->message != WM_KEYDOWN)
        return CWnd::PreTranslateMessage(msg);
    // Enter and Escape are consumed even when they change nothing, so they never reach the child
    // views. Escape returns to the grid unless it is already shown.
    if (msg->wParam == VK_RETURN) {
        HandleEnter();
        return TRUE;
    }
    if (msg->wParam == VK_ESCAPE) {
        if (ViewKind != 0)
            SwitchView(0, true);
        return TRUE;
    }
    return CWnd::PreTranslateMessage(msg);
}

BOOL CChartContainer::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    if (message != UM_SPLIT_WINDOW)
        return CWnd::OnWndMsg(message, wParam, lParam, result);
    // The split request's wParam goes to the owner with this pane, and the message counts as
    // handled with a result of 0.
    if (Owner)
        Owner->PostSplit(static_cast<int>(wParam), this);
    if (result)
        *result = 0;
    return TRUE;
}

void CChartContainer::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        // Load below reads these fields in this same order, and the chart's own state follows only
        // for chart views.
        ar << PANE_RECORD_VERSION << Linked << CString(Contract.Key) << ViewKind << BlockName
           << (CurrentView ? CurrentView->Text : CString("")) << PanelShown;
        if (ViewKind >= 1 && ChartView)
            ChartView->Serialize(ar);
        return;
    }
    DestroyViews();
    // Loading starts from no views and an empty contract, so a key that is not found leaves the
    // pane without a contract.
    Contract = DC_Contract();
    int version = 0;
    ar >> version;
    // Linked is read only from version 6 and BlockName only from version 2; older records lack
    // these fields.
    if (version >= 6)
        ar >> Linked;
    CString key;
    CString baseText;
    int view = -1;
    ar >> key >> view;
    if (version >= 2)
        ar >> BlockName;
    ar >> baseText >> PanelShown;
    DC_Contract found;
    if (!key.IsEmpty() && GetTickvault()->FindContract(&found, key))
        Contract = found;
    // A failed archive or a stored view of -1 stops before any view is created.
    if (ar.IsFailed() || view == -1)
        return;
    SwitchView(view, false);
    // After SwitchView(0) ChartView is null, so chart state is read only when a chart view was
    // stored. The panel is then shown or hidden without applying a contract.
    if (ChartView) {
        ChartView->Serialize(ar);
        ApplyLinkButton();
        ShowGlancer(PanelShown != 0, false);
    }
}
