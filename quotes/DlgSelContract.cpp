/*
 * Runs the contract picker. OnInitDialog makes one tab per exchange reported by the centre, up to
 * MAX_EXCHANGE_TABS, then adds the main-contract, continuous and favourites tabs as ShowMainTabs
 * and ShowUserTab allow; TabKeys[i] holds the key of tab i. An exchange tab fills Breeds into the
 * product list, and choosing a product fills ShownContracts; the three block tabs fill
 * ShownContracts directly. FillContractRows copies ShownContracts into the contract list and
 * ShownChecks. PickMode 0 returns one contract in ChosenContract; PickMode 1 uses check boxes to
 * edit SelectedContracts, which the chosen list shows row for row.
 */
#include "quotes/DlgSelContract.h"

#include <algorithm>
#include <cstring>

#include "include/ITickvault.h"
#include "platform/ui/Button.h"
#include "platform/ui/ListCtrl.h"
#include "platform/ui/Resources.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TabCtrl.h"
#include "quotes/UserBlockStore.h"
#include "widgets/MyMessageBox.h"

namespace {

constexpr int MAX_EXCHANGE_TABS = 30;
constexpr DWORD LIST_STYLE = 0x480d | WS_TABSTOP;
// The picker's tabs are 60 x 24 pixels each.
constexpr int TAB_WIDTH = 60;
constexpr int TAB_HEIGHT = 24;
// Room kept right of the last tab.
constexpr int TAB_ROW_MARGIN = 2;
// Room kept between the dialog and the work area's edges for its frame.
constexpr int FRAME_ROOM = 24;

void RegisterPickerTemplate()
{
    static bool registered = false;
    if (registered)
        return;
    registered = true;
    DialogTemplate dialog;
    dialog.id = IDD_SEL_CONTRACT;
    dialog.cx = 299;
    dialog.cy = 210;
    dialog.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
    dialog.caption = "选择合约";
    dialog.items = {
        {"BUTTON", IDOK, "确定", 187, 193, 50, 14, BS_DEFPUSHBUTTON | WS_TABSTOP, 0},
        {"BUTTON", IDCANCEL, "取消", 244, 193, 50, 14, BS_PUSHBUTTON | WS_TABSTOP, 0},
        {"SysTabControl32", IDC_SEL_TABS, "", 2, 2, 292, 14, WS_TABSTOP, 0},
        {"SysListView32", IDC_SEL_PRODUCTS, "", 2, 17, 82, 169, LIST_STYLE, 0},
        {"SysListView32", IDC_SEL_CONTRACTS, "", 86, 17, 208, 82, LIST_STYLE, 0},
        {"SysListView32", IDC_SEL_CHOSEN, "", 87, 104, 178, 82, LIST_STYLE, 0},
        {"BUTTON", IDC_SEL_REMOVE, "移除", 269, 104, 25, 14, BS_PUSHBUTTON | WS_TABSTOP, 0},
        {"BUTTON", IDC_SEL_CLEAR, "清空", 269, 121, 25, 14, BS_PUSHBUTTON | WS_TABSTOP, 0},
    };
    RegisterDialogTemplate(dialog);
}

// Two contracts count as the same pick when their Key strings match, whatever their other fields
// hold.
bool SameKey(const DC_Contract& a, const DC_Contract& b)
{
    return std::strcmp(a.Key, b.Key) == 0;
}

}  // namespace

CDlgSelContract::CDlgSelContract(CWnd* parent) : CDialog((RegisterPickerTemplate(), IDD_SEL_CONTRACT), parent)
{
    // ChosenContract is zeroed byte by byte. In PickMode 1 OnOK never writes it, so it stays zero.
    std::memset(static_cast<void*>(&ChosenContract), 0, sizeof ChosenContract);
}

CListCtrl* CDlgSelContract::ProductList() const
{
    return dynamic_cast<CListCtrl*>(GetDlgItem(IDC_SEL_PRODUCTS));
}

CListCtrl* CDlgSelContract::ContractList() const
{
    return dynamic_cast<CListCtrl*>(GetDlgItem(IDC_SEL_CONTRACTS));
}

CListCtrl* CDlgSelContract::ChosenList() const
{
    return dynamic_cast<CListCtrl*>(GetDlgItem(IDC_SEL_CHOSEN));
}

CTabCtrl* CDlgSelContract::Tabs() const
{
    return dynamic_cast<CTabCtrl*>(GetDlgItem(IDC_SEL_TABS));
}

BOOL CDlgSelContract::OnInitDialog()
{
    CDialog::OnInitDialog();
    CListCtrl* products = ProductList();
    CListCtrl* contracts = ContractList();
    CListCtrl* chosen = ChosenList();
    CTabCtrl* tabs = Tabs();
    // If any of the four controls is missing, the dialog opens empty and none of the steps below
    // run.
    if (!products || !contracts || !chosen || !tabs)
        return TRUE;
    // In single choice the chosen list and its two buttons are hidden. The contract list is
    // stretched down to the chosen list's bottom edge, with both rectangles first turned into
    // client coordinates.
    if (PickMode == 0) {
        GetDlgItem(IDC_SEL_REMOVE)->ShowWindow(SW_HIDE);
        GetDlgItem(IDC_SEL_CLEAR)->ShowWindow(SW_HIDE);
        chosen->ShowWindow(SW_HIDE);
        CRect list, below;
        contracts->GetWindowRect(&list);
        chosen->GetWindowRect(&below);
        ScreenToClient(&list);
        ScreenToClient(&below);
        list.bottom = below.bottom;
        contracts->MoveWindow(&list);
    }
    DC_Exchange exchanges[MAX_EXCHANGE_TABS];
    // GetExchanges is given the array's capacity, and the loop also stops at MAX_EXCHANGE_TABS
    // whatever count comes back.
    const int count = GetTickvault()->GetExchanges(exchanges, MAX_EXCHANGE_TABS);
    for (int i = 0; i < count && i < MAX_EXCHANGE_TABS; ++i) {
        tabs->InsertItem(static_cast<int>(TabKeys.size()), exchanges[i].Name);
        // Each tab is appended at index TabKeys.size() and its key pushed right after, so tab
        // indexes and TabKeys stay in step.
        TabKeys.push_back(exchanges[i].Code);
    }
    if (ShowMainTabs) {
        tabs->InsertItem(static_cast<int>(TabKeys.size()), "主力合约");
        // HOT and MI are the block keys that SelectTab later passes to GetBlockContracts.
        TabKeys.push_back("HOT");
        tabs->InsertItem(static_cast<int>(TabKeys.size()), "主力连续");
        TabKeys.push_back("MI");
    }
    if (ShowUserTab) {
        tabs->InsertItem(static_cast<int>(TabKeys.size()), "自选合约");
        // SelectTab reads this key from UserBlockStore rather than from the centre.
        TabKeys.push_back(USER_BLOCK_NAME);
    }
    chosen->InsertColumn(0, "已选合约", LVCFMT_LEFT, 100);
    chosen->InsertColumn(1, "合约代码", LVCFMT_LEFT, 100);
    products->InsertColumn(0, "品种列表", LVCFMT_LEFT, 160);
    contracts->InsertColumn(0, "合约名称", LVCFMT_LEFT, 100);
    contracts->InsertColumn(1, "合约代码", LVCFMT_LEFT, 100);
    // The tab size is fixed before WidenForTabs measures the last tab's rectangle.
    tabs->SetItemSize(CSize(TAB_WIDTH, TAB_HEIGHT));
    WidenForTabs();
    for (CListCtrl* list : {products, contracts, chosen})
        list->SetExtendedStyle(LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
    if (PickMode == 1)
        contracts->SetExtendedStyle(LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES | LVS_EX_CHECKBOXES);
    if (!TabKeys.empty()) {
        tabs->SetCurSel(0);
        // The first tab is filled here directly rather than through OnNotify.
        SelectTab(0);
    }
    if (PickMode == 1)
        FillChosenList();
    return TRUE;
}

// Every tab is in view at a glance as far as the work area allows: a dialog
// too narrow for the tabs of the centre's exchanges and blocks grows by what
// they lack, up to the work area's width, the tab row and the contract lists
// with it, the buttons at their right moving along. The tabs that still find
// no room are reached with the tab row's arrows. A widened dialog lies
// inside the work area.
void CDlgSelContract::WidenForTabs()
{
    CTabCtrl* tabs = Tabs();
    CRect last, bar, window;
    GetWindowRect(&window);
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    // If the monitor info fails, the dialog's own rectangle stands in for the work area. The width
    // limit then comes out negative and no widening happens.
    const CRect work = GetMonitorInfo(MonitorFromWindow(GetSafeHwnd(), MONITOR_DEFAULTTONEAREST), &monitor)
                           ? CRect(monitor.rcWork)
                           : window;
    const int count = tabs->GetItemCount();
    if (count == 0 || !tabs->GetItemRect(count - 1, &last))
        return;
    tabs->GetClientRect(&bar);
    // For example, a last tab ending at 700 in a bar 580 wide lacks 122. A 1000-pixel work area
    // and a 900-pixel dialog leave 1000-48-900 = 52, so the dialog grows by 52.
    const int lack =
        std::min(last.right + TAB_ROW_MARGIN - bar.right, work.Width() - 2 * FRAME_ROOM - window.Width());
    if (lack <= 0)
        return;
    // Moves a control's left and right edges in client coordinates, and skips a control that is
    // missing.
    auto move = [this](UINT id, int left, int right) {
        CWnd* control = GetDlgItem(id);
        if (!control)
            return;
        CRect rc;
        control->GetWindowRect(&rc);
        ScreenToClient(&rc);
        rc.left += left;
        rc.right += right;
        control->MoveWindow(&rc);
    };
    // The tab row and both contract lists stretch by lack, while the product list on the left
    // keeps its size.
    for (UINT id : {IDC_SEL_TABS, IDC_SEL_CONTRACTS, IDC_SEL_CHOSEN})
        move(id, 0, lack);
    // The buttons keep their width and slide right by lack.
    for (UINT id : {static_cast<UINT>(IDOK), static_cast<UINT>(IDCANCEL), IDC_SEL_REMOVE, IDC_SEL_CLEAR})
        move(id, lack, lack);
    window.right += lack;
    MoveWindow(&window);
    // Centred on its owner, which may lie partly off the work area.
    CenterWindow();
    GetWindowRect(&window);
    // The centred position is clamped so that FRAME_ROOM stays free on every side. When the dialog
    // is larger than the work area, the left and top limits win.
    const int x = std::max(work.left + FRAME_ROOM, std::min(window.left, work.right - FRAME_ROOM - window.Width()));
    const int y = std::max(work.top + FRAME_ROOM, std::min(window.top, work.bottom - FRAME_ROOM - window.Height()));
    SetWindowPos(nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CDlgSelContract::FillChosenList()
{
    CListCtrl* chosen = ChosenList();
    // The chosen list is rebuilt from SelectedContracts so that row i is always
    // SelectedContracts[i], as the row erases in ClickContract and RemoveChosen need.
    chosen->DeleteAllItems();
    for (size_t i = 0; i < SelectedContracts.size(); ++i) {
        const int row = chosen->InsertItem(static_cast<int>(i), SelectedContracts[i].Name);
        chosen->SetItemText(row, 1, SelectedContracts[i].Code);
    }
}

int CDlgSelContract::FindSelected(const DC_Contract& contract) const
{
    for (size_t i = 0; i < SelectedContracts.size(); ++i)
        if (SameKey(SelectedContracts[i], contract))
            return static_cast<int>(i);
    return -1;
}

void CDlgSelContract::SetRowCheck(int index, bool checked)
{
    // ShownChecks is the state the code reads back; the list's check box is only brought into line
    // with it in multiple choice.
    ShownChecks[static_cast<size_t>(index)] = checked;
    if (PickMode == 1)
        ContractList()->SetCheck(index, checked);
}

void CDlgSelContract::FillContractRows()
{
    CListCtrl* contracts = ContractList();
    contracts->DeleteAllItems();
    // Every row starts unchecked and is checked if its contract is already in SelectedContracts,
    // so going back to a product shows the earlier picks.
    ShownChecks.assign(ShownContracts.size(), false);
    for (size_t i = 0; i < ShownContracts.size(); ++i) {
        const int row = contracts->InsertItem(static_cast<int>(i), ShownContracts[i].Name);
        contracts->SetItemText(row, 1, ShownContracts[i].Code);
        SetRowCheck(row, FindSelected(ShownContracts[i]) >= 0);
    }
}

void CDlgSelContract::MoveLeftEdge(CWnd* control, int left)
{
    CRect rc;
    control->GetWindowRect(&rc);
    ScreenToClient(&rc);
    // Only the left edge moves; the right edge stays, so the control widens or narrows.
    rc.left = left;
    control->MoveWindow(&rc);
}

void CDlgSelContract::SelectTab(int index)
{
    // This also drops the -1 that GetCurSel gives when no tab is selected.
    if (index < 0 || index >= static_cast<int>(TabKeys.size()))
        return;
    ProductList()->DeleteAllItems();
    ContractList()->DeleteAllItems();
    ShownContracts.clear();
    ShownChecks.clear();
    // All state of the previous tab is cleared first, so a block tab keeps no stale products.
    Breeds.clear();
    const CString key = TabKeys[static_cast<size_t>(index)];
    ITickvault* centre = GetTickvault();
    // Block tabs hide the product list and move both contract lists to 4 pixels from the left
    // edge.
    if (key == USER_BLOCK_NAME || key == "HOT" || key == "MI") {
        ProductList()->ShowWindow(SW_HIDE);
        MoveLeftEdge(ContractList(), 4);
        MoveLeftEdge(ChosenList(), 4);
        if (key == USER_BLOCK_NAME) {
            UserBlockStore::Instance().GetContracts(USER_BLOCK_NAME, ShownContracts);
        } else {
            // The centre is first asked for a count with a null buffer, then for the contracts.
            // The second result trims the vector, and a negative result empties it. A count below
            // 1 skips the fetch.
            const int count = centre->GetBlockContracts(nullptr, 0, key);
            if (count >= 1) {
                ShownContracts.resize(static_cast<size_t>(count));
                ShownContracts.resize(static_cast<size_t>(
                    std::max(0, centre->GetBlockContracts(ShownContracts.data(), count, key))));
            }
        }
        FillContractRows();
        return;
    }
    ProductList()->ShowWindow(SW_SHOW);
    CRect products;
    ProductList()->GetWindowRect(&products);
    ScreenToClient(&products);
    // The contract lists start 4 pixels right of the product list.
    MoveLeftEdge(ContractList(), products.right + 4);
    MoveLeftEdge(ChosenList(), products.right + 4);
    const int count = centre->GetBreeds(nullptr, 0, key);
    if (count >= 1) {
        Breeds.resize(static_cast<size_t>(count));
        Breeds.resize(static_cast<size_t>(std::max(0, centre->GetBreeds(Breeds.data(), count, key))));
    }
    for (size_t i = 0; i < Breeds.size(); ++i) {
        CString text;
        text.Format("%s %s", Breeds[i].Code, Breeds[i].Name);
        ProductList()->InsertItem(static_cast<int>(i), text);
    }
}

void CDlgSelContract::ChooseProduct(int index)
{
    if (index < 0 || index >= static_cast<int>(Breeds.size()))
        return;
    ContractList()->DeleteAllItems();
    ShownContracts.clear();
    const DC_Breed& breed = Breeds[static_cast<size_t>(index)];
    // A breed with no exchange is looked up with an empty exchange code.
    const char* exchange = breed.Exchange ? breed.Exchange->Code : "";
    ITickvault* centre = GetTickvault();
    const int count = centre->GetContracts(nullptr, 0, exchange, breed.Code);
    if (count >= 1) {
        ShownContracts.resize(static_cast<size_t>(count));
        ShownContracts.resize(
            static_cast<size_t>(std::max(0, centre->GetContracts(ShownContracts.data(), count, exchange, breed.Code))));
    }
    // Only the contract list is refilled; the product list and its selection stay as they are.
    FillContractRows();
}

void CDlgSelContract::ClickContract(int index)
{
    if (index < 0 || index >= static_cast<int>(ShownContracts.size()))
        return;
    const DC_Contract& contract = ShownContracts[static_cast<size_t>(index)];
    // A checked row is unchecked, and its contract is taken out of SelectedContracts and out of
    // the same row of the chosen list.
    if (ShownChecks[static_cast<size_t>(index)]) {
        SetRowCheck(index, false);
        const int at = FindSelected(contract);
        if (at >= 0) {
            SelectedContracts.erase(SelectedContracts.begin() + at);
            ChosenList()->DeleteItem(at);
        }
        return;
    }
    // An unchecked row adds its contract only if no contract with the same Key is chosen yet, then
    // scrolls to the new last row. The row is checked either way.
    if (FindSelected(contract) < 0) {
        SelectedContracts.push_back(contract);
        FillChosenList();
        ChosenList()->EnsureVisible(ChosenList()->GetItemCount() - 1, FALSE);
    }
    SetRowCheck(index, true);
}

void CDlgSelContract::RemoveChosen()
{
    // Removes the first selected row of the chosen list. With none selected, the list is only
    // refilled.
    const int row = ChosenList()->GetNextItem(-1, LVNI_SELECTED);
    if (row >= 0 && row < static_cast<int>(SelectedContracts.size()))
        SelectedContracts.erase(SelectedContracts.begin() + row);
    FillChosenList();
}

void CDlgSelContract::ClearChosen()
{
    SelectedContracts.clear();
    ChosenList()->DeleteAllItems();
}

void CDlgSelContract::OnOK()
{
    if (PickMode == 0) {
        // Single choice needs a selected row in the contract list; without one a message is shown
        // and the dialog stays open.
        const int row = ContractList() ? ContractList()->GetNextItem(-1, LVNI_SELECTED) : -1;
        if (row < 0 || row >= static_cast<int>(ShownContracts.size())) {
            MyMessageBox("请选择一个合约", nullptr, 0);
            return;
        }
        ChosenContract = ShownContracts[static_cast<size_t>(row)];
    }
    // Multiple choice always closes with IDOK, and its result is SelectedContracts.
    EndDialog(IDOK);
}

BOOL CDlgSelContract::OnCommand(WPARAM wParam, LPARAM lParam)
{
    switch (LOWORD(wParam)) {
    case IDC_SEL_CLEAR:
        ClearChosen();
        return TRUE;
    case IDC_SEL_REMOVE:
        RemoveChosen();
        return TRUE;
    default:
        // Every other command, such as IDOK and IDCANCEL, goes to the base class.
        return CDialog::OnCommand(wParam, lParam);
    }
}

BOOL CDlgSelContract::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    const auto* header = reinterpret_cast<const NMHDR*>(lParam);
    if (!header)
        return CDialog::OnNotify(wParam, lParam, result);
    if (header->idFrom == IDC_SEL_TABS && header->code == TCN_SELCHANGE) {
        // A new tab refills the lists for the tab that is now selected.
        SelectTab(Tabs()->GetCurSel());
        return TRUE;
    }
    if (header->idFrom == IDC_SEL_PRODUCTS && header->code == LVN_ITEMCHANGED) {
        const auto* change = reinterpret_cast<const NMLISTVIEW*>(lParam);
        // LVN_ITEMCHANGED also comes for deselection and other state changes, so only a row
        // becoming selected loads its contracts.
        if (change->iItem >= 0 && (change->uNewState & LVIS_SELECTED))
            ChooseProduct(change->iItem);
        return TRUE;
    }
    if (header->idFrom == IDC_SEL_CONTRACTS && header->code == NM_CLICK) {
        const auto* click = reinterpret_cast<const NMITEMACTIVATE*>(lParam);
        // A click on a row toggles its pick; a click below the rows changes nothing.
        if (click->iItem >= 0) {
            ClickContract(click->iItem);
            *result = 1;
        }
        return TRUE;
    }
    if (header->idFrom == IDC_SEL_CONTRACTS && header->code == NM_DBLCLK) {
        // A double click confirms only in single choice and only when a row is selected.
        if (PickMode == 0 && ContractList()->GetNextItem(-1, LVNI_SELECTED) >= 0)
            OnOK();
        return TRUE;
    }
    return CDialog::OnNotify(wParam, lParam, result);
}
