/*
 * Implements the quote table's row, subscription and window life cycle. Rows are heap objects
 * owned through the Rows vector and guarded by Lock, because the market-data centre calls OnQuote
 * on its own thread to update a row and post UM_QUOTE_CHANGED. OnWndMsg routes that message and
 * UM_GRID_RELOAD_BLOCK back on the interface thread. UpdateSubscriptions keeps the subscribed
 * contracts equal to the rows from TopRow to three past the last visible row, and is rerun after
 * loading, jumping, scrolling, resizing and setting changes. m_windowExists, set in OnCreate and
 * cleared in OnDestroy under Lock, decides whether quotes may post to the window.
 */
#include "quotes/QuoteGridCtrl.h"

#include <algorithm>
#include <cstring>

#include "platform/base/Clock.h"
#include "platform/ui/Messaging.h"
#include "quotes/ContractDisplayName.h"
#include "quotes/GridStyle.h"
#include "quotes/QuoteGridOwner.h"
#include "quotes/QuoteMessages.h"

namespace {

// Drives RefreshChangedCells every 500 ms so flashes end on time without any new quote.
constexpr UINT_PTR REPAINT_TIMER = 1;
constexpr UINT REPAINT_MS = 500;

}  // namespace

CQuoteGridCtrl::CQuoteGridCtrl()
{
    // The lock is ready before the listener is registered, since a setting callback may follow at
    // once.
    InitializeCriticalSection(&Lock);
    // Remembers the font generation the widths belong to, so OnQuoteSettingChanged can tell a real
    // font change from a plain apply.
    m_widthFontGeneration = GetGridStyle().FontGeneration;
    AddGridSettingListener(this);
}

CQuoteGridCtrl::~CQuoteGridCtrl()
{
    // The listener base would still call OnQuote while it leaves the centre;
    // the rows and the lock must outlive every callback.
    UnsubscribeAll();
    RemoveGridSettingListener(this);
    // DestroyWindow runs OnDestroy, which clears the rows; the loop below frees rows only when no
    // window existed.
    if (m_windowExists)
        DestroyWindow();
    for (QG_RowItem* row : Rows)
        delete row;
    Rows.clear();
    if (m_oldBackBitmap)
        m_backDC.SelectObject(m_oldBackBitmap);
    DeleteCriticalSection(&Lock);
}

IQuoteGridOwner* CQuoteGridCtrl::Owner() const
{
    // Null when the parent does not implement IQuoteGridOwner; every caller checks before use.
    return dynamic_cast<IQuoteGridOwner*>(GetParent());
}

CString CQuoteGridCtrl::OwnerBlock() const
{
    IQuoteGridOwner* owner = Owner();
    return owner ? owner->GridBlockName() : CString();
}

int CQuoteGridCtrl::RowHeight() const
{
    // At least one pixel, so the divisions by it in EnsureVisible and UpdateSubscriptions never
    // divide by zero.
    return std::max(1, GetGridStyle().RowHeight);
}

int CQuoteGridCtrl::ClientHeight() const
{
    CRect rc;
    GetClientRect(&rc);
    return rc.Height();
}

int CQuoteGridCtrl::ClientWidth() const
{
    CRect rc;
    GetClientRect(&rc);
    return rc.Width();
}

int CQuoteGridCtrl::FixedWidth() const
{
    int width = 0;
    // Bounded by the column count too, so a list shorter than FixedColumns sums only what exists.
    for (int i = 0; i < FixedColumns && i < static_cast<int>(Columns.size()); ++i)
        width += Columns[static_cast<size_t>(i)].Width;
    return width;
}

int CQuoteGridCtrl::ScrollingWidth() const
{
    int width = 0;
    for (size_t i = static_cast<size_t>(FixedColumns); i < Columns.size(); ++i)
        width += Columns[i].Width;
    return width;
}

std::vector<DC_Contract> CQuoteGridCtrl::RowContracts()
{
    std::vector<DC_Contract> out;
    out.reserve(Rows.size());
    for (QG_RowItem* row : Rows)
        out.push_back(row->Contract);
    return out;
}

void CQuoteGridCtrl::HandOverRowOrder()
{
    if (IQuoteGridOwner* owner = Owner())
        owner->SetRowOrder(RowContracts());
}

void CQuoteGridCtrl::PostSelection()
{
    // The receiver reads the contract through a pointer into the row, so the row must still exist
    // when the posted message is handled.
    if (SelectedRow >= 0 && SelectedRow < RowCount() && GetParent())
        GetParent()->PostMessage(UM_GRID_SELECT_CONTRACT,
                                 reinterpret_cast<WPARAM>(&Rows[static_cast<size_t>(SelectedRow)]->Contract), 0);
}

void CQuoteGridCtrl::ClearRows()
{
    // Subscriptions were given pointers into the rows' contracts, so they end before any row is
    // deleted.
    UnsubscribeAll();
    bool hadRows = false;
    {
        // OnQuote walks Rows on the centre's thread, so deletion happens under the same lock.
        CScopeLock guard(Lock);
        if (!Rows.empty()) {
            hadRows = true;
            TopRow = 0;
            SelectedRow = -1;
            VThumbPos = 0;
            for (QG_RowItem* row : Rows)
                delete row;
            Rows.clear();
        }
    }
    // An empty table keeps its sort settings.
    if (hadRows) {
        SortAscending = true;
        SortColumn = 0;
        if (m_windowExists)
            Invalidate();
    }
}

void CQuoteGridCtrl::LoadRows(const std::vector<DC_Contract>& contracts, bool sort)
{
    ClearRows();
    // Read once, so every row's names are refreshed against the same server time.
    const std::int64_t serverTime = GetTickvault()->GetServerTime(false);
    {
        CScopeLock guard(Lock);
        for (const DC_Contract& contract : contracts) {
            auto* row = new QG_RowItem;
            row->Contract = contract;
            RefreshContractNames(row->Contract, serverTime, GetLocalTime64());
            Rows.push_back(row);
        }
    }
    // Sorting comes before selection; the first given contract is then found by key wherever the
    // sort placed it.
    if (sort)
        SortRows();
    if (SelectedRow < 0 && !contracts.empty())
        SelectContract(&contracts.front());
    UpdateSubscriptions();
    if (m_windowExists)
        Invalidate();
    // The owner gets the final display order, after any sort.
    HandOverRowOrder();
}

void CQuoteGridCtrl::SelectContract(const DC_Contract* contract)
{
    if (!contract)
        return;
    // Selecting the row already selected neither scrolls nor posts another selection.
    if (SelectedRow >= 0 && SelectedRow < RowCount() &&
        std::strcmp(Rows[static_cast<size_t>(SelectedRow)]->Contract.Key, contract->Key) == 0)
        return;
    for (int i = 0; i < RowCount(); ++i)
        if (std::strcmp(Rows[static_cast<size_t>(i)]->Contract.Key, contract->Key) == 0) {
            SelectedRow = i;
            EnsureVisible(i);
            PostSelection();
            return;
        }
}

void CQuoteGridCtrl::JumpToCommodity(CString breedCode)
{
    // Rows without a breed give "", so they match only an empty breed code.
    auto breedOf = [](const QG_RowItem* row) { return row->Contract.Breed ? row->Contract.Breed->Code : ""; };
    int first = -1;
    for (int i = 0; i < RowCount(); ++i)
        if (breedCode == breedOf(Rows[static_cast<size_t>(i)])) {
            first = i;
            break;
        }
    // With no row of the breed nothing moves, but the subscriptions are still refreshed.
    if (first < 0) {
        UpdateSubscriptions();
        return;
    }
    TopRow = first;
    int best = first;
    int bestActivity = 0;
    // Only the run of rows that starts at the first match is searched. The row with the largest
    // volume plus open interest wins and ties keep the earlier row: 100+50 against 300+0 picks the
    // second. If all are zero, the first row stays selected.
    for (int i = first; i < RowCount() && breedCode == breedOf(Rows[static_cast<size_t>(i)]); ++i) {
        DC_Quote quote;
        std::map<int, COLORREF> flashes;
        Rows[static_cast<size_t>(i)]->GetSnapshot(quote, flashes);
        // A 32-bit sum, as the activity of a contract always was.
        const int activity = static_cast<int>(static_cast<unsigned>(quote.Volume) +
                                              static_cast<unsigned>(quote.OpenInterest));
        if (activity > bestActivity) {
            bestActivity = activity;
            best = i;
        }
    }
    SelectedRow = best;
    UpdateVThumbPos();
    if (m_windowExists)
        Invalidate();
    UpdateSubscriptions();
}

void CQuoteGridCtrl::LoadColumns()
{
    LoadGridColumns(Columns);
}

void CQuoteGridCtrl::SaveColumns()
{
    SaveGridColumns(Columns);
}

void CQuoteGridCtrl::UpdateSubscriptions()
{
    // Without a window no rows count as visible, so only TopRow to TopRow+3 are kept. At height
    // 400 and row height 20 with TopRow 10, rows 10 to 33 are kept.
    const int visible = m_windowExists ? ClientHeight() / RowHeight() : 0;
    LastSubscribedRow = TopRow + visible + 3;
    std::map<std::string, const DC_Contract*> wanted;
    for (int i = std::max(0, TopRow); i <= LastSubscribedRow && i < RowCount(); ++i)
        wanted[Rows[static_cast<size_t>(i)]->Contract.Key] = &Rows[static_cast<size_t>(i)]->Contract;
    // Contracts that scrolled out are dropped before the rows in range are subscribed.
    for (const DC_Contract& subscribed : SubscribedContracts())
        if (!wanted.count(subscribed.Key))
            Unsubscribe(&subscribed);
    for (const auto& [key, contract] : wanted)
        Subscribe(contract);
}

void CQuoteGridCtrl::EnsureVisible(int row)
{
    const int rowHeight = RowHeight();
    const int height = m_windowExists ? ClientHeight() : 0;
    if (height < rowHeight || row < 0 || row >= RowCount())
        return;
    // The header takes one row's height: a height of 420 with rows of 20 shows 20 rows.
    const int visible = (height - rowHeight) / rowHeight;
    const int oldTop = TopRow;
    if (row < TopRow) {
        TopRow = row;
    } else if (row >= TopRow + visible) {
        // In views of fewer than five rows the row simply goes to the top.
        if (visible < 5) {
            TopRow = row;
        } else if (row != TopRow + visible) {
            TopRow = row;
            // Near the end the top is pulled back so the view stays filled: 100 rows, 20 visible
            // and row 90 give a TopRow of 83.
            if (row + visible >= RowCount() + 3)
                TopRow = std::max(0, RowCount() - visible + 3);
        }
    } else {
        return;
    }
    if (TopRow != oldTop)
        Invalidate();
    UpdateVThumbPos();
    UpdateSubscriptions();
}

int CQuoteGridCtrl::OnQuote(int reserved, const DC_ContractQuote* quote)
{
    // Calls with a non-zero first argument or no quote are ignored.
    if (reserved != 0 || !quote)
        return 0;
    CScopeLock guard(Lock);
    if (!m_windowExists)
        return 0;
    // A hidden table still stores the quote but posts nothing; the timer's all-rows refresh
    // repaints it later.
    const bool visible = IsWindowVisible();
    for (QG_RowItem* row : Rows)
        if (std::strcmp(row->Contract.Key, quote->Contract.Key) == 0) {
            row->ApplyQuote(quote->Quote);
            // One message repaints every row changed until it is handled.
            if (visible && !m_quotePosted.exchange(true))
                ::PostMessage(m_hWnd, UM_QUOTE_CHANGED, 0, 0);
            break;
        }
    return 0;
}

void CQuoteGridCtrl::OnDataReset(int, std::int64_t)
{
    // The reload creates and fills windows: it runs on the interface thread.
    CScopeLock guard(Lock);
    // Only a posted message reaches the interface thread, where OnWndMsg asks the owner to reload
    // its block.
    if (m_windowExists)
        ::PostMessage(m_hWnd, UM_GRID_RELOAD_BLOCK, 0, 0);
}

void CQuoteGridCtrl::OnQuoteSettingChanged()
{
    QG_Style& style = GetGridStyle();
    // The style and the unit width are rebuilt before any default width is measured from them.
    style.Init();
    GetGridUnitWidth(true);
    if (!m_windowExists)
        return;
    // "确定" in the settings applies every page: the widths the user left
    // are kept unless a grid font really changed, and only then do the
    // columns take the widths of the new font and the file is rewritten.
    if (style.FontGeneration != m_widthFontGeneration) {
        m_widthFontGeneration = style.FontGeneration;
        for (QG_ColInfo& column : Columns)
            column.Width = GetDefaultColumnWidth(column.Id);
        SaveColumns();
    }
    // Another row height shows another number of rows: the rows shown are
    // the rows subscribed.
    if (!Rows.empty()) {
        UpdateVThumbPos();
        UpdateSubscriptions();
    }
    Invalidate();
}

int CQuoteGridCtrl::OnCreate(LPCREATESTRUCT cs)
{
    if (CWnd::OnCreate(cs) == -1)
        return -1;
    {
        CScopeLock guard(Lock);
        // Set under Lock because OnQuote reads these on the centre's thread; clearing the flag
        // lets the first quote post again.
        m_windowExists = true;
        m_quotePosted = false;
    }
    SetTimer(REPAINT_TIMER, REPAINT_MS);
    // Rows loaded before the window existed get their scroll position and subscriptions now that a
    // height is known.
    if (!Rows.empty())
        EnsureVisible(TopRow);
    return 0;
}

void CQuoteGridCtrl::OnDestroy()
{
    // Subscriptions end before the window is marked gone, so no quote is posted to a window being
    // destroyed.
    UnsubscribeAll();
    {
        CScopeLock guard(Lock);
        m_windowExists = false;
    }
    ClearRows();
    KillTimer(REPAINT_TIMER);
    CWnd::OnDestroy();
}

void CQuoteGridCtrl::OnSize(UINT type, int cx, int cy)
{
    CWnd::OnSize(type, cx, cy);
    if (!Rows.empty())
        UpdateSubscriptions();
    Invalidate();
}

BOOL CQuoteGridCtrl::OnEraseBkgnd(CDC*)
{
    // Reports the background as erased, so no erase runs before painting.
    return TRUE;
}

void CQuoteGridCtrl::OnTimer(UINT_PTR id)
{
    if (id == REPAINT_TIMER) {
        // Flashes end by the clock: the cells whose look changed repaint.
        RefreshChangedCells(true);
        return;
    }
    CWnd::OnTimer(id);
}

BOOL CQuoteGridCtrl::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    if (message == UM_QUOTE_CHANGED) {
        // The quote and reload messages are caught here before the base class dispatch and
        // reported as handled.
        OnQuoteChanged(wParam);
        *result = 0;
        return TRUE;
    }
    if (message == UM_GRID_RELOAD_BLOCK) {
        if (IQuoteGridOwner* owner = Owner())
            owner->LoadBlock();
        *result = 0;
        return TRUE;
    }
    return CWnd::OnWndMsg(message, wParam, lParam, result);
}
