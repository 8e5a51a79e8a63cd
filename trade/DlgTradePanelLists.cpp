// The account as the trade panel shows it: the order, fill and position
// lists, the message list and the summary texts of the band. Rows are reused
// between refreshes; fills already shown are never rewritten.
#include <cstdio>
#include <cstring>
#include <ctime>
#include <optional>

#include "common/draw/DrawHelpers.h"
#include "common/draw/FontCache.h"
#include "include/ITickvault.h"
#include "trade/DlgTradePanel.h"
#include "trade/OrderBatch.h"

namespace {

constexpr UINT kSetRedraw = 0x000B;
constexpr DWORD kListDoubleBuffer = 0x00010000;

// A list column: its width is units times the measured width of 米 when units is nonzero, otherwise
// the given pixels.
struct Column {
    const char* caption;
    int units;   // widths in "米" units; 0 when pixels are given
    int pixels;
};

// 合约 holds a five-character name with its month ("低硫燃料油2705"): 8 units.
const Column kOrderColumns[] = {
    {"序号", 3, 0}, {"时间", 6, 0}, {"日期", 6, 0}, {"合约", 8, 0}, {"状态", 5, 0}, {"买卖", 3, 0},
    {"开平", 3, 0}, {"委托价", 5, 0}, {"委托量", 4, 0}, {"成交量", 4, 0}, {"成交均价", 5, 0},
};
const Column kFillColumns[] = {
    {"序号", 0, 50}, {"成交时间", 5, 0}, {"日期", 8, 0}, {"合约", 8, 0}, {"买卖", 0, 60},
    {"开平", 0, 60}, {"成交价", 5, 0}, {"成交量", 4, 0}, {"手续费", 0, 100},
};
const Column kPositionColumns[] = {
    {"序号", 0, 50}, {"合约", 0, 100}, {"方向", 0, 100}, {"均价", 0, 100},
    {"数量", 0, 100}, {"浮动盈亏", 0, 100}, {"保证金", 0, 100},
};

// Any status not listed here shows as 未知.
const char* StatusText(int status)
{
    switch (status) {
    case SIM_REJECTED: return "废单";
    case SIM_QUEUED: return "排队";
    case SIM_PARTLY_FILLED: return "部分成交";
    case SIM_FILLED: return "完全成交";
    case SIM_CANCELLED: return "已撤单";
    case SIM_REMAINDER_CANCELLED: return "已撤余单";
    default: return "未知";
    }
}

// Two-way mappings: anything other than SIM_BUY shows 卖出, and in OffsetText anything other than
// SIM_OPEN shows 平仓.
const char* DirectionText(int direction)
{
    return direction == SIM_BUY ? "买入" : "卖出";
}

const char* OffsetText(int offset)
{
    return offset == SIM_OPEN ? "开仓" : "平仓";
}

// Treats the value as a time_t, converts it to local time and formats it into a 32-byte buffer;
// callers pass only the short "%H:%M:%S" and "%Y/%m/%d" formats.
CString TimeText(std::int64_t time, const char* format)
{
    std::time_t t = static_cast<std::time_t>(time);
    std::tm parts{};
    localtime_r(&t, &parts);
    char text[32];
    std::strftime(text, sizeof(text), format, &parts);
    return text;
}

int DecimalsOf(const DC_Contract& contract)
{
    // A contract without a breed is shown with no decimals.
    return contract.Breed ? contract.Breed->Decimals : 0;
}

CString Fixed(int decimals, double value)
{
    CString text;
    text.Format("%.*f", decimals, value);
    return text;
}

CString Integer(int value)
{
    CString text;
    text.Format("%d", value);
    return text;
}

// One decimal more than the contract's, without trailing zeros or point.
CString AverageText(int decimals, double value)
{
    // Formats with one extra decimal, then strips trailing zeros: with 1 decimal, 3456.5 gives
    // "3456.50" and then "3456.5", and 3456.25 stays "3456.25".
    std::string text = Fixed(decimals + 1, value).GetString();
    while (!text.empty() && text.back() == '0')
        text.pop_back();
    // The point is dropped only after the zeros, so with 0 decimals 100 gives "100.0", then
    // "100.", then "100"; stripping stops at the point and never reaches the integer's own zeros.
    if (!text.empty() && text.back() == '.')
        text.pop_back();
    return text.c_str();
}

// Pairs with itself around bulk edits: off stops repainting while rows change, and on forces one
// full repaint of the result.
void SetRedraw(CListCtrl& list, bool on)
{
    list.SendMessage(kSetRedraw, on ? TRUE : FALSE, 0);
    if (on)
        list.Invalidate(TRUE);
}

void InsertColumns(CListCtrl& list, const Column* columns, int count, int unit)
{
    for (int i = 0; i < count; ++i)
        list.InsertColumn(i, columns[i].caption, LVCFMT_LEFT, columns[i].units ? columns[i].units * unit : columns[i].pixels);
}

// Trims or pads the list to exactly `rows` items and reuses the rows that remain. Trimming from
// the top removes row 0 repeatedly, from the bottom the last row. New rows stay blank until their
// caller fills them.
void ResizeRows(CListCtrl& list, int rows, bool deleteFromTop)
{
    while (list.GetItemCount() > rows)
        list.DeleteItem(deleteFromTop ? 0 : list.GetItemCount() - 1);
    while (list.GetItemCount() < rows)
        list.InsertItem(list.GetItemCount(), "");
}

// The item data of the selected row; null when no row is selected.
DWORD_PTR SelectedData(const CListCtrl& list)
{
    int row = list.GetNextItem(-1, LVNI_SELECTED);
    return row < 0 ? 0 : list.GetItemData(row);
}

// Selects the row `selected` and no other; none for -1.
void SelectRow(CListCtrl& list, int selected)
{
    for (int row = 0; row < list.GetItemCount(); ++row) {
        const bool on = row == selected;
        // Only rows whose state differs are touched. Selecting also sets focus, but deselecting
        // clears only the selected bit.
        if ((list.GetItemState(row, LVIS_SELECTED) != 0) != on)
            list.SetItemState(row, on ? LVIS_SELECTED | LVIS_FOCUSED : 0, LVIS_SELECTED | (on ? LVIS_FOCUSED : 0));
    }
}

// Selects the row whose item data is `data` and no other; none when no row
// holds it (or data is 0).
void SelectData(CListCtrl& list, DWORD_PTR data)
{
    int selected = -1;
    // If several rows hold the same data, the last one wins.
    for (int row = 0; row < list.GetItemCount() && data != 0; ++row)
        if (list.GetItemData(row) == data)
            selected = row;
    SelectRow(list, selected);
}

// What a position row stands for: its contract and its side, as 方向 shows it.
bool SamePosition(const SimPosition& a, const SimPosition& b)
{
    // The key comparison is bounded by the size of the key array. A volume of 1 or more counts as
    // long, the same test FillPositionRow uses for 方向.
    return std::strncmp(a.Contract.Key, b.Contract.Key, sizeof(a.Contract.Key)) == 0 &&
           (a.LongVolume >= 1) == (b.LongVolume >= 1);
}

}  // namespace

// Builds the columns of the three account lists and sizes their rows; it must run before any
// refresh fills rows into these lists.
void CDlgTradePanel::PrepareLists()
{
    LOGFONT font{};
    GetAppFont(105, 500)->GetLogFont(&font);
    int unit = MeasureText("米", font).cx;
    InsertColumns(m_listOrders, kOrderColumns, static_cast<int>(std::size(kOrderColumns)), unit);
    InsertColumns(m_listFills, kFillColumns, static_cast<int>(std::size(kFillColumns)), unit);
    InsertColumns(m_listPositions, kPositionColumns, static_cast<int>(std::size(kPositionColumns)), unit);

    int rowHeight;
    {
        CClientDC dc(this);
        CFont* old = dc.SelectObject(GetAppFont(105, 500));
        // Rows are half again as tall as the digit text: a text height of 16 px gives 24.
        rowHeight = static_cast<int>(dc.GetTextExtent("89").cy * 1.5);
        dc.SelectObject(old);
    }
    // The blank 1-pixel-wide images exist only for their height, which the lists use as their row
    // height.
    m_rowHeight.Create(1, rowHeight, ILC_COLOR32, 1, 1);
    for (CListCtrl* list : {&m_listOrders, &m_listFills, &m_listPositions}) {
        list->SetImageList(&m_rowHeight, LVSIL_SMALL);
        list->SetExtendedStyle(LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT | kListDoubleBuffer);
    }
    // The fill list starts hidden, while the order and position lists start shown.
    m_listOrders.ShowWindow(SW_SHOW);
    m_listPositions.ShowWindow(SW_SHOW);
    m_listFills.ShowWindow(SW_HIDE);
}

// Copies each order and its fills by value while holding the core lock, so the rows are built
// afterwards from a stable snapshot. The copied order pointer is used only as row identity.
void CDlgTradePanel::CopyOrders(std::vector<OrderView>& out)
{
    out.clear();
    COrderBatch* batch = m_account.Batch;
    if (!batch)
        return;
    // The core books fills into the orders on the dispatch thread under its
    // lock; nothing here calls the market-data centre while holding it.
    CScopeLock core(batch->Core().Lock());
    std::vector<SimOrder*> orders;
    batch->GetOrders(orders);
    out.reserve(orders.size());
    for (SimOrder* order : orders) {
        OrderView view;
        view.order = order;
        view.status = order->Status;
        view.direction = order->Direction;
        view.offset = order->Offset;
        view.volume = order->Volume;
        view.filled = order->Filled;
        view.price = order->Price;
        view.avgFillPrice = order->AvgFillPrice;
        view.quoteTime = order->QuoteTime;
        view.contract = order->Contract;
        for (const SimFill* fill : order->Fills)
            view.fills.push_back(*fill);
        out.push_back(std::move(view));
    }
}

void CDlgTradePanel::FillOrderRow(int row, int number, const OrderView& view)
{
    int decimals = DecimalsOf(view.contract);
    CListCtrl& list = m_listOrders;
    list.SetItemText(row, 0, Integer(number));
    list.SetItemText(row, 1, TimeText(view.quoteTime, "%H:%M:%S"));
    list.SetItemText(row, 2, TimeText(view.quoteTime, "%Y/%m/%d"));
    list.SetItemText(row, 3, view.contract.Name);
    list.SetItemText(row, 4, StatusText(view.status));
    list.SetItemText(row, 5, DirectionText(view.direction));
    list.SetItemText(row, 6, OffsetText(view.offset));
    list.SetItemText(row, 7, Fixed(decimals, view.price));
    list.SetItemText(row, 8, Integer(view.volume));
    list.SetItemText(row, 9, Integer(view.filled));
    list.SetItemText(row, 10, view.filled > 0 ? AverageText(decimals, view.avgFillPrice) : CString());
    // The order pointer is the row's identity; RefreshOrderList finds the selected row again by
    // it.
    list.SetItemData(row, reinterpret_cast<DWORD_PTR>(view.order));
}

void CDlgTradePanel::RefreshOrderList()
{
    std::vector<OrderView> orders;
    CopyOrders(orders);
    if (orders.empty()) {
        m_listOrders.DeleteAllItems();
        return;
    }
    // Rows move down as orders are added: the selection stays with the order
    // it was on, so that cancelling never reaches an order nobody picked.
    const DWORD_PTR selected = SelectedData(m_listOrders);
    SetRedraw(m_listOrders, false);
    // Newest first: with 3 orders, row 0 shows orders[2] numbered 3 and row 2 shows orders[0]
    // numbered 1. Excess rows are cut from the bottom.
    int n = static_cast<int>(orders.size());
    ResizeRows(m_listOrders, n, false);
    for (int r = 0; r < n; ++r)
        FillOrderRow(r, n - r, orders[n - 1 - r]);
    // If the previously selected order is no longer listed, nothing ends up selected.
    SelectData(m_listOrders, selected);
    SetRedraw(m_listOrders, true);
}

// Fills are only ever added. m_shownFills remembers their ids across refreshes and is reset only
// when no orders are left.
void CDlgTradePanel::RefreshFillList()
{
    std::vector<OrderView> orders;
    CopyOrders(orders);
    if (orders.empty()) {
        m_shownFills.clear();
        m_listFills.DeleteAllItems();
        return;
    }
    SetRedraw(m_listFills, false);
    for (const OrderView& view : orders) {
        int decimals = DecimalsOf(view.contract);
        for (const SimFill& fill : view.fills) {
            // A fill whose id was already shown is skipped, so its existing row keeps its text.
            if (!m_shownFills.insert(fill.Id).second)
                continue;
            // Each new fill goes on top and is numbered one past the current count, so with 4 rows
            // shown the next fill becomes row 0 numbered 5.
            int number = m_listFills.GetItemCount() + 1;
            m_listFills.InsertItem(0, Integer(number));
            m_listFills.SetItemText(0, 1, TimeText(fill.Time, "%H:%M:%S"));
            m_listFills.SetItemText(0, 2, TimeText(fill.Time, "%Y/%m/%d"));
            m_listFills.SetItemText(0, 3, view.contract.Name);
            m_listFills.SetItemText(0, 4, DirectionText(view.direction));
            m_listFills.SetItemText(0, 5, OffsetText(view.offset));
            m_listFills.SetItemText(0, 6, Fixed(decimals, fill.Price));
            m_listFills.SetItemText(0, 7, Integer(fill.Volume));
            m_listFills.SetItemText(0, 8, Fixed(2, fill.Fee));
        }
    }
    SetRedraw(m_listFills, true);
}

void CDlgTradePanel::FillPositionRow(int row, const SimPosition& position)
{
    int decimals = DecimalsOf(position.Contract);
    // Average price and margin come from the long side when its volume is positive, otherwise from
    // the short side. The volume shown is the sum of both sides.
    bool isLong = position.LongVolume > 0;
    CListCtrl& list = m_listPositions;
    list.SetItemText(row, 0, Integer(row + 1));
    list.SetItemText(row, 1, position.Contract.Code);
    list.SetItemText(row, 2, position.LongVolume >= 1 ? "多头" : "空头");
    list.SetItemText(row, 3, Fixed(decimals, isLong ? position.LongPrice : position.ShortPrice));
    list.SetItemText(row, 4, Integer(position.LongVolume + position.ShortVolume));

    CString profit;
    DC_ContractQuote snapshot{};
    DC_Contract contract = position.Contract;
    // Floating profit is shown only when the contract has a breed, the quote call returns 0 and
    // the last price is above 1.0; otherwise the cell is blank.
    if (contract.Breed && GetTickvault()->SubscribeQuote(nullptr, &contract, &snapshot, 1) == 0 &&
        snapshot.Quote.LastPrice > 1.0) {
        double average = position.LongVolume < 1 ? position.ShortPrice : position.LongPrice;
        double value = (position.LongVolume + position.ShortVolume) * contract.Breed->Unit *
                       (snapshot.Quote.LastPrice - average);
        // With no long volume the sign flips: short 2 lots of unit 10 at 3500 with last price 3480
        // gives 2*10*(-20) = -400, which is shown as 400.00.
        if (position.LongVolume == 0)
            value = -value;
        profit = Fixed(2, value);
    }
    list.SetItemText(row, 5, profit);
    list.SetItemText(row, 6, Fixed(2, isLong ? position.LongMargin : position.ShortMargin));
}

void CDlgTradePanel::RefreshPositionList()
{
    std::vector<SimPosition> positions;
    if (m_account.Batch)
        m_account.Batch->GetPositions(positions);
    // Rows move as positions come and go: the selection stays with the
    // position it was on, so that closing never reaches one nobody picked.
    std::optional<SimPosition> picked;
    // Row numbers are looked up in the snapshots kept by the previous refresh, so the selected row
    // tells which position it was.
    auto was = m_positionRows.find(m_listPositions.GetNextItem(-1, LVNI_SELECTED));
    if (was != m_positionRows.end())
        picked = was->second;
    SetRedraw(m_listPositions, false);
    // Excess rows are removed from the top here, unlike the order list.
    ResizeRows(m_listPositions, static_cast<int>(positions.size()), true);
    m_positionRows.clear();
    int selected = -1;
    for (size_t i = 0; i < positions.size(); ++i) {
        FillPositionRow(static_cast<int>(i), positions[i]);
        m_positionRows[static_cast<int>(i)] = positions[i];
        if (picked && SamePosition(*picked, positions[i]))
            selected = static_cast<int>(i);
    }
    SelectRow(m_listPositions, selected);
    SetRedraw(m_listPositions, true);
}

// Copies the money fields under the account's money lock and formats them afterwards. Margin
// includes the frozen margin, and fees include the frozen fee.
void CDlgTradePanel::RefreshSummary()
{
    double equity, available, margin, floatProfit, closeProfit, fees;
    {
        CScopeLock money(m_account.MoneyLock());
        equity = m_account.Equity;
        available = m_account.Available;
        margin = m_account.Margin + m_account.FrozenMargin;
        floatProfit = m_account.FloatProfit;
        closeProfit = m_account.CloseProfit;
        fees = m_account.Fees + m_account.FrozenFee;
    }
    // Any margin below 0.0001, negative ones included, shows as 0.
    if (margin < 0.0001)
        margin = 0;
    auto line = [](const char* format, double value) {
        char text[64];
        std::snprintf(text, sizeof(text), format, value);
        return std::string(text);
    };
    // The name comes first, followed by six labelled lines, all with two decimals; DrawSummary
    // lays them out by this position.
    m_summary = {m_account.Name,
                 line("权益:%.2f", equity),
                 line("可用:%.2f", available),
                 line("保证金:%.2f", margin),
                 line("浮盈:%.2f", floatProfit),
                 line("平盈:%.2f", closeProfit),
                 line("手续费:%.2f", fees)};
    // The summary can be rebuilt before the window exists; it is repainted only once there is a
    // handle.
    if (m_hWnd)
        Invalidate(FALSE);
}

void CDlgTradePanel::RebuildMessageList()
{
    // The texts are fetched even when the list has no window yet.
    std::deque<std::string> texts = MessageTexts();
    if (!m_listMessages.m_hWnd)
        return;
    m_listMessages.SendMessage(kSetRedraw, FALSE, 0);
    // The list is cleared and refilled in full each time, in the order MessageTexts returns.
    m_listMessages.ResetContent();
    int index = 0;
    for (const std::string& text : texts)
        m_listMessages.InsertString(index++, text.c_str());
    m_listMessages.SendMessage(kSetRedraw, TRUE, 0);
    m_listMessages.Invalidate(TRUE);
}
