/*
 * Implements the quote list of a pane. A table of contracts fills the space between an optional
 * top hover strip, a commodity bar and a block bar at the bottom. Clicking the block bar sets
 * BlockName, and LoadBlock fills the table from the data centre, the user block or an exchange.
 * Clicking a commodity scrolls the table. Table messages open or select a contract through
 * Container, and a selection is broadcast to linked panes. While the workspace has more than one
 * pane, hovering near the top shows a strip with link, maximise and close buttons, and a timer
 * hides it when the cursor leaves.
 */
#include "quotes/WndQuoteGird.h"

#include <algorithm>
#include <cstring>
#include <map>

#include "common/draw/DrawHelpers.h"
#include "common/draw/MemDC.h"
#include "include/ITickvault.h"
#include "include/ITradePanelHost.h"
#include "include/InstalledService.h"
#include "platform/ui/Input.h"
#include "quotes/ChartContainerLink.h"
#include "quotes/GridStyle.h"
#include "quotes/QuoteMessages.h"

namespace {

// Timer that checks every STRIP_MS milliseconds whether the cursor has left the view, so the strip
// can be hidden.
constexpr UINT_PTR STRIP_TIMER = 9;
constexpr UINT STRIP_MS = 200;
constexpr int STRIP_HEIGHT = 24;
constexpr int BAR_HEIGHT = 28;
constexpr UINT UM_GRID_RESERVED = 1010;
constexpr UINT PNG_PANE_LINKED = 337;
constexpr UINT PNG_PANE_UNLINKED = 338;
constexpr COLORREF STRIP_BUTTON = RGB(225, 235, 255);

struct BlockItem {
    int Id;
    const char* Caption;
    const char* Name;
};

constexpr BlockItem BLOCK_ITEMS[] = {
    {1001, "国内主力", "HOT"}, {1002, "自选", "USER"},    {1003, "主力连续", "MI"},  {1004, "郑商所", "ZCE"},
    {1005, "上期所", "SHFE"},  {1006, "大商所", "DCE"},   {1007, "中金所", "CFFEX"}, {1008, "能源所", "INE"},
};

// Blocks listed from stored lists rather than an exchange; RecalcLayout hides the commodity bar
// for them.
bool IsListBlock(const CString& name)
{
    return name == "USER" || name == "HOT" || name == "MI";
}

std::vector<DC_Contract> FetchBlock(const char* name)
{
    ITickvault* centre = GetTickvault();
    // Asked twice: first with no buffer for the count, then to fill. The vector is cut to the
    // second count, clamped at 0, in case fewer contracts come back.
    const int count = centre->GetBlockContracts(nullptr, 0, name);
    std::vector<DC_Contract> contracts;
    if (count >= 1) {
        contracts.resize(static_cast<size_t>(count));
        contracts.resize(static_cast<size_t>(std::max(0, centre->GetBlockContracts(contracts.data(), count, name))));
    }
    return contracts;
}

}  // namespace

CWndQuoteGird::CWndQuoteGird()
{
    AddBackPlayListener(this);
    UserBlockStore::Instance().AddListener(this);
    // m_listening lets both OnDestroy and the destructor call LeaveListeners while removing the
    // listeners only once.
    m_listening = true;
}

CWndQuoteGird::~CWndQuoteGird()
{
    LeaveListeners();
    DestroyWindow();
    // The icons are loaded lazily in DrawStrip and owned here.
    delete m_linkedIcon;
    delete m_unlinkedIcon;
}

void CWndQuoteGird::LeaveListeners()
{
    if (!m_listening)
        return;
    m_listening = false;
    RemoveBackPlayListener(this);
    UserBlockStore::Instance().RemoveListener(this);
}

int CWndQuoteGird::OnCreate(LPCREATESTRUCT cs)
{
    if (CWnd::OnCreate(cs) == -1)
        return -1;
    ModifyStyle(0, WS_CLIPCHILDREN);
    Table.Create(nullptr, "QGrid", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, CRect(0, 0, 0, 0), this,
                 IDC_QUOTE_TABLE);
    Table.Columns = DefaultGridColumns();
    Table.LoadColumns();
    // The view lists its rows by the block bar: without its bars it does
    // not come up.
    BlockBar = MakeQuoteBar();
    CommodityBar = MakeQuoteBar();
    // If either bar cannot be created, creation fails with -1 and the window does not come up.
    if (!BlockBar->CreateBar("BLOCKBAR", this, IDC_QUOTE_BLOCKBAR) ||
        !CommodityBar->CreateBar("CMDT", this, IDC_QUOTE_COMMODITYBAR))
        return -1;
    BlockBar->SetLook(RGB(45, 57, 83), 60, true, RGB(36, 48, 70));
    for (const BlockItem& item : BLOCK_ITEMS)
        BlockBar->AddItem(item.Id, item.Caption, 0, item.Name);
    CommodityBar->SetLook(GetGridStyle().BackColour, 40, true, RGB(36, 48, 70));
    RecalcLayout();
    return 0;
}

void CWndQuoteGird::OnDestroy()
{
    LeaveListeners();
    Table.DestroyWindow();
    if (BlockBar && BlockBar->Window())
        BlockBar->Window()->DestroyWindow();
    if (CommodityBar && CommodityBar->Window())
        CommodityBar->Window()->DestroyWindow();
    CWnd::OnDestroy();
}

void CWndQuoteGird::RecalcLayout()
{
    if (!Table.GetSafeHwnd())
        return;
    CRect client;
    GetClientRect(&client);
    const int w = client.Width();
    const int h = client.Height();
    const int s = StripShown ? STRIP_HEIGHT : 0;
    // Bars are moved only once their windows exist, so RecalcLayout is safe before and during
    // creation.
    auto place = [](IQuoteBar* bar, int x, int y, int cx, int cy) {
        if (bar && bar->Window() && bar->Window()->GetSafeHwnd())
            bar->Window()->MoveWindow(x, y, cx, cy);
    };
    place(BlockBar.get(), 0, h - BAR_HEIGHT, w, BAR_HEIGHT);
    // The commodity bar shows only for exchange blocks that have at least two breeds. For example,
    // at height 400 with the strip shown, the bar sits at y 24, the table at y 52 with height 320,
    // and the block bar at y 372.
    const bool commodities = !IsListBlock(BlockName) && CommodityBar && CommodityBar->GetItemCount() >= 2;
    if (commodities) {
        Table.MoveWindow(0, s + BAR_HEIGHT, w, h - s - 2 * BAR_HEIGHT);
        place(CommodityBar.get(), 0, s, w, BAR_HEIGHT);
    } else {
        Table.MoveWindow(0, s, w, h - s - BAR_HEIGHT);
        // When hidden, the commodity bar is collapsed to zero size rather than hidden.
        place(CommodityBar.get(), 0, 0, 0, 0);
    }
}

void CWndQuoteGird::SelectBlock(CString name, bool load)
{
    if (name.IsEmpty())
        return;
    // Selecting the block already listed with rows does nothing. A new name first clears the
    // table.
    if (name == BlockName && Table.RowCount() > 0)
        return;
    if (name != BlockName)
        Table.ClearRows();
    const int id = BlockBar ? BlockBar->FindItem(name) : -1;
    // Unknown names return here, leaving BlockName as it was even though the rows of a different
    // block were already cleared.
    if (id <= 0)
        return;
    BlockName = name;
    // OnBarClick is called as if the bar had been clicked, so it sets BlockName again from the
    // item's tip and then loads and lays out.
    if (load)
        OnBarClick(reinterpret_cast<WPARAM>(BlockBar->Window()), id);
    BlockBar->SelectItem(id);
}

void CWndQuoteGird::LoadMainBlock(const char* name)
{
    const std::vector<DC_Contract> contracts = FetchBlock(name);
    Table.ClearRows();
    if (!contracts.empty())
        Table.LoadRows(contracts, false);
    // Main blocks have no commodity filter, so the bar is emptied.
    if (CommodityBar) {
        CommodityBar->RemoveAllItems();
        if (CommodityBar->Window())
            CommodityBar->Window()->Invalidate();
    }
}

void CWndQuoteGird::FillCommodityBar(const std::vector<DC_Contract>& contracts)
{
    if (!CommodityBar)
        return;
    CommodityBar->RemoveAllItems();
    // The map keyed by breed code keeps one entry per breed and orders the buttons by code. Ids
    // run from 1001, and each button's tip holds the code for JumpToCommodity.
    std::map<std::string, const DC_Breed*> breeds;
    for (const DC_Contract& contract : contracts)
        if (contract.Breed)
            breeds.emplace(contract.Breed->Code, contract.Breed);
    int id = 1001;
    for (const auto& [code, breed] : breeds)
        CommodityBar->AddItem(id++, breed->Name, 0, code.c_str());
    if (CommodityBar->Window())
        CommodityBar->Window()->Invalidate();
}

void CWndQuoteGird::LoadExchange(const CString& code)
{
    ITickvault* centre = GetTickvault();
    const int count = centre->GetContracts(nullptr, 0, code, nullptr);
    Table.ClearRows();
    if (count < 1)
        return;
    std::vector<DC_Contract> contracts(static_cast<size_t>(count));
    contracts.resize(static_cast<size_t>(std::max(0, centre->GetContracts(contracts.data(), count, code, nullptr))));
    Table.LoadRows(contracts, true);
    // Exchange loads are the only path that fills the commodity bar.
    FillCommodityBar(contracts);
}

void CWndQuoteGird::LoadBlock()
{
    // Keeps the pane's remembered block in step so it can restore the list.
    if (Container && Container->GetBlockName() != BlockName)
        Container->SetBlockName(BlockName);
    if (BlockName == "HOT" || BlockName == "MI") {
        LoadMainBlock(BlockName);
    } else if (BlockName == USER_BLOCK_NAME) {
        // Only the user block allows row dragging. A bar click turns dragging off again before
        // loading another block.
        Table.RowDragEnabled = true;
        Table.ClearRows();
        std::vector<DC_Contract> favourites;
        UserBlockStore::Instance().GetContracts(USER_BLOCK_NAME, favourites);
        Table.LoadRows(favourites, false);
    } else if (!BlockName.IsEmpty()) {
        LoadExchange(BlockName);
    }
}

void CWndQuoteGird::SelectContractInList(const DC_Contract* contract)
{
    // Only a contract with a different key changes the selection, so repeated broadcasts do not
    // reselect.
    if (!contract || std::strcmp(contract->Key, Contract.Key) == 0)
        return;
    Contract = *contract;
    Table.SelectContract(contract);
}

void CWndQuoteGird::SetRowOrder(const std::vector<DC_Contract>& contracts)
{
    RowOrder = contracts;
    if (auto* container = dynamic_cast<IChartContainer*>(GetParent()))
        container->SetBlockContracts(BlockName, contracts);
}

void CWndQuoteGird::OnRowsReordered(const std::vector<DC_Contract>& contracts)
{
    // Dragged order is persisted only for the user block and the HOT list. Other blocks keep the
    // new order only in the table.
    if (BlockName == USER_BLOCK_NAME)
        UserBlockStore::Instance().SetContracts(contracts, USER_BLOCK_NAME);
    else if (BlockName == "HOT")
        UserBlockStore::Instance().SetCommodityOrder(contracts);
}

void CWndQuoteGird::OnBlockChanged(CString)
{
    // Reloads only when the user block is on display and the window exists.
    if (BlockName == USER_BLOCK_NAME && GetSafeHwnd())
        LoadBlock();
}

void CWndQuoteGird::OnReplayStateChanged(bool)
{
    // Only the HOT list is refetched when replay changes.
    if (BlockName != "HOT" || !GetSafeHwnd())
        return;
    LoadMainBlock("HOT");
    Invalidate();
}

void CWndQuoteGird::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << 1;
        ar << BlockName;
    } else {
        // The pane restores the block itself.
        int version = 0;
        CString name;
        ar >> version;
        ar >> name;
    }
}

void CWndQuoteGird::OnBarClick(WPARAM bar, LPARAM id)
{
    const auto sender = reinterpret_cast<CWnd*>(bar);
    if (CommodityBar && sender == CommodityBar->Window()) {
        // A commodity button's tip is the breed code set in FillCommodityBar.
        Table.JumpToCommodity(CommodityBar->GetItemTip(static_cast<int>(id)));
    } else if (BlockBar && sender == BlockBar->Window()) {
        Table.RowDragEnabled = false;
        BlockName = BlockBar->GetItemTip(static_cast<int>(id));
        LoadBlock();
        RecalcLayout();
    }
}

void CWndQuoteGird::OnOpenContract(const DC_Contract* contract)
{
    if (!contract)
        return;
    Contract = *contract;
    if (Container) {
        Container->SetContract(contract);
        // The pane takes the contract first and then switches view, so the new view opens on it.
        Container->SwitchView(1, true);
    }
}

void CWndQuoteGird::OnSelectContract()
{
    // Ignores a selection index outside the table's rows, such as -1 when nothing is selected.
    if (Table.SelectedRow < 0 || Table.SelectedRow >= Table.RowCount())
        return;
    const DC_Contract chosen = Table.Rows[static_cast<size_t>(Table.SelectedRow)]->Contract;
    if (std::strcmp(chosen.Key, Contract.Key) == 0)
        return;
    Contract = chosen;
    // The trade panel is told only when that service is installed.
    if (ITradePanelHost* host = InstalledService<ITradePanelHost>::Get())
        host->SetContract(chosen.Key);
    if (Container)
        Container->Broadcast(&Contract);
}

BOOL CWndQuoteGird::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    switch (message) {
    case UM_TOOLBAR_CLICK:
        OnBarClick(wParam, lParam);
        break;
    case UM_GRID_RESERVED:
        break;
    case UM_GRID_OPEN_CONTRACT:
        OnOpenContract(reinterpret_cast<const DC_Contract*>(wParam));
        break;
    case UM_GRID_SELECT_CONTRACT:
        OnSelectContract();
        break;
    default:
        return CWnd::OnWndMsg(message, wParam, lParam, result);
    }
    *result = 0;
    return TRUE;
}

void CWndQuoteGird::OnSize(UINT type, int cx, int cy)
{
    CWnd::OnSize(type, cx, cy);
    RecalcLayout();
    Invalidate();
}

void CWndQuoteGird::OnSetFocus(CWnd* oldWnd)
{
    CWnd::OnSetFocus(oldWnd);
    if (Table.GetSafeHwnd())
        Table.SetFocus();
}

BOOL CWndQuoteGird::OnEraseBkgnd(CDC*)
{
    return TRUE;
}

bool CWndQuoteGird::CursorIn(const CRect& rect) const
{
    CPoint cursor;
    ::GetCursorPos(&cursor);
    ScreenToClient(&cursor);
    return rect.PtInRect(cursor) != FALSE;
}

void CWndQuoteGird::TrackStrip()
{
    // The strip appears only while the workspace has more than one pane.
    if (!Container || Container->GetPaneCount() <= 1)
        return;
    CPoint cursor;
    ::GetCursorPos(&cursor);
    ScreenToClient(&cursor);
    CRect client;
    GetClientRect(&client);
    // The hover band is 24 pixels tall while hidden and 50 while shown, so a cursor between the
    // two keeps an open strip open instead of flickering.
    const int band = StripShown ? 50 : STRIP_HEIGHT;
    const bool hovered = client.PtInRect(cursor) && cursor.y < band;
    if (hovered)
        Invalidate();
    if (hovered != StripShown) {
        StripShown = hovered;
        RecalcLayout();
        UpdateWindow();
    }
    // Rearmed on each tracked move. OnTimer kills it once the cursor leaves.
    if (StripShown)
        SetTimer(STRIP_TIMER, STRIP_MS);
}

BOOL CWndQuoteGird::PreTranslateMessage(MSG* msg)
{
    // Moves over this view or any of its children count, so the strip tracks the cursor even over
    // the table.
    if (msg->message == WM_MOUSEMOVE && GetSafeHwnd() && (msg->hwnd == m_hWnd || IsChild(CWnd::FromHandle(msg->hwnd))))
        TrackStrip();
    return CWnd::PreTranslateMessage(msg);
}

void CWndQuoteGird::OnTimer(UINT_PTR id)
{
    if (id == STRIP_TIMER) {
        CRect client;
        GetClientRect(&client);
        // Hides the strip only once the cursor is outside the whole view. Leaving the band alone
        // is handled by TrackStrip.
        if (!CursorIn(client)) {
            StripShown = false;
            KillTimer(STRIP_TIMER);
            RecalcLayout();
            Invalidate();
        }
    }
    CWnd::OnTimer(id);
}

void CWndQuoteGird::DrawStrip(CDC* dc)
{
    CRect client;
    GetClientRect(&client);
    const int w = client.Width();
    FillRectAlpha(dc, CRect(0, 0, w, STRIP_HEIGHT), RGB(0, 0, 60), RGB(0, 0, 60), 0, 240);
    // The button rectangles are recomputed from the width at each paint, and OnLButtonDown tests
    // clicks against them.
    CloseRect = CRect(w - 24, 2, w - 4, 22);
    MaximiseRect = CRect(w - 50, 2, w - 30, 22);
    DrawCloseX(dc, 0, CursorIn(CloseRect) ? RGB(255, 0, 0) : STRIP_BUTTON, CloseRect);
    const COLORREF maxColour = CursorIn(MaximiseRect) ? RGB(255, 255, 0) : STRIP_BUTTON;
    CBrush frame(maxColour);
    // Draws one box with a thick top edge while the pane is maximised, otherwise two overlapping
    // boxes.
    if (Container && Container->IsMaximised()) {
        CRect box = MaximiseRect;
        box.DeflateRect(4, 4);
        dc->FrameRect(&box, &frame);
        dc->FillSolidRect(box.left, box.top, box.Width(), 4, maxColour);
    } else {
        CRect back = MaximiseRect;
        back.DeflateRect(6, 6);
        back.OffsetRect(2, -2);
        CRect front = back;
        front.OffsetRect(-3, 3);
        dc->FrameRect(&back, &frame);
        dc->FrameRect(&front, &frame);
    }
    if (!m_iconsLoaded) {
        // Loaded once, on the first paint. A failed load leaves a null icon, and that icon is not
        // drawn.
        m_iconsLoaded = true;
        m_linkedIcon = LoadPngResource(PNG_PANE_LINKED);
        m_unlinkedIcon = LoadPngResource(PNG_PANE_UNLINKED);
    }
    Gdiplus::Image* icon = Container && Container->IsLinked() ? m_linkedIcon : m_unlinkedIcon;
    if (icon)
        DrawImageCentered(dc, icon, LinkRect.left, LinkRect.top, LinkRect.right, LinkRect.bottom);
}

void CWndQuoteGird::OnPaint()
{
    CPaintDC paint(this);
    // Nothing is drawn here while the strip is hidden; the table covers the rest of the view.
    if (!StripShown)
        return;
    Quenvi::CMemDC dc(&paint);
    DrawStrip(&dc);
}

void CWndQuoteGird::OnLButtonDown(UINT flags, CPoint point)
{
    if (!StripShown) {
        CWnd::OnLButtonDown(flags, point);
        return;
    }
    if (LinkRect.PtInRect(point) && Container)
        Container->SetLinked(!Container->IsLinked());
    else if (CloseRect.PtInRect(point) && GetParent())
        GetParent()->PostMessage(UM_SPLIT_WINDOW, 2, 0);
    else if (MaximiseRect.PtInRect(point) && GetParent())
        GetParent()->PostMessage(UM_SPLIT_WINDOW, 3, 0);
    else
        CWnd::OnLButtonDown(flags, point);
    // Repaints after any handled click, so the link icon and button colours update.
    Invalidate();
}
