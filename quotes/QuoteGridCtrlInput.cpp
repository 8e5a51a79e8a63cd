// The quote table's answers to the user: mouse, wheel, keys, the context
// menu, the header clicks that sort, and the sort itself.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "platform/ui/Input.h"
#include "platform/ui/Menu.h"
#include "quotes/DlgSelContract.h"
#include "quotes/GridStyle.h"
#include "quotes/QuoteGridCtrl.h"
#include "quotes/QuoteGridOwner.h"
#include "quotes/QuoteMessages.h"
#include "quotes/SortDlg.h"
#include "quotes/UserBlockStore.h"
#include "widgets/ZolvaTipWnd.h"

namespace {

// Command identifiers returned by the row menu's TrackPopupMenu; the split pair also selects the
// wParam posted with UM_SPLIT_WINDOW.
constexpr UINT CMD_ADD_FAVOURITE = 101;
constexpr UINT CMD_REMOVE_FAVOURITE = 102;
constexpr UINT CMD_PICK_CONTRACTS = 103;
constexpr UINT CMD_SPLIT_VERTICAL = 1007;
constexpr UINT CMD_SPLIT_HORIZONTAL = 1008;
// Pixels a press must travel along one axis before a header or row press counts as a drag rather
// than a click.
constexpr int DRAG_THRESHOLD = 5;
// Half-width, in pixels, of the band around a header's right edge that grabs the column for
// resizing.
constexpr int EDGE_GRAB = 4;
// Upper bound on a column width set by dragging its edge.
constexpr int MAX_COLUMN_WIDTH = 300;

// The table being sorted; the comparison reads its settings.
CQuoteGridCtrl* g_sortingTable = nullptr;
// The last mouse position seen by any table.
CPoint g_lastMouse(-100000, -100000);

// The month as a number that orders by year: three-digit months carry one
// year digit, and the decade in front follows the server's year.
int MonthValue(const char* month, bool since2015)
{
    // "MI" ranks below every numbered month; text that atoi cannot read also gives 0.
    if (std::strcmp(month, "MI") == 0)
        return 0;
    std::string text = month;
    // With since2015, "012" becomes 2012 and "512" becomes 1512, so 012 sorts after 512; without
    // it "012" becomes 1012 while "512" stays 512, which keeps the same order. Months of other
    // lengths pass through unchanged.
    if (text.size() == 3) {
        if (since2015)
            text = (text[0] == '0' ? "2" : "1") + text;
        else if (text[0] == '0')
            text = "1" + text;
    }
    return std::atoi(text.c_str());
}

bool ServerYearSince2015()
{
    // The server time is taken as seconds for time_t and broken into the local calendar.
    const std::time_t serverTime = static_cast<std::time_t>(GetTickvault()->GetServerTime(false));
    std::tm local{};
    // A time that cannot be converted counts as before 2015.
    if (!localtime_r(&serverTime, &local))
        return false;
    return local.tm_year + 1900 >= 2015;
}

int CompareBytes(const char* a, const char* b)
{
    // strcmp only promises a sign; folding it to -1, 0 or 1 gives the caller a fixed range to
    // negate for a descending sort.
    const int result = std::strcmp(a, b);
    return result < 0 ? -1 : (result > 0 ? 1 : 0);
}

}  // namespace

int CQuoteGridCtrl::CompareRows(QG_RowItem* first, QG_RowItem* second)
{
    // Position 0 never sorts by its own values: with SortColumn 0 or out of range, the rows fall
    // back to the default order below.
    if (SortColumn > 0 && SortColumn < static_cast<int>(Columns.size())) {
        const int id = Columns[static_cast<size_t>(SortColumn)].Id;
        int result = 0;
        // Name and code columns compare their text bytewise; every other column compares the
        // numbers GetValue reports for it.
        if (id == QG_COL_NAME) {
            result = CompareBytes(first->Contract.Name, second->Contract.Name);
        } else if (id == QG_COL_CODE) {
            result = CompareBytes(first->Contract.Code, second->Contract.Code);
        } else {
            const double diff = first->GetValue(id) - second->GetValue(id);
            // Values within 1e-5 of each other count as equal, so 3.000004 and 3.000001 tie.
            result = diff > 1e-5 ? 1 : (diff < -1e-5 ? -1 : 0);
        }
        // Descending flips the sign; the default order below ignores SortAscending and is always
        // ascending.
        return SortAscending ? result : -result;
    }
    // A contract with no breed sorts as an empty code, ahead of any named breed.
    const char* breedA = first->Contract.Breed ? first->Contract.Breed->Code : "";
    const char* breedB = second->Contract.Breed ? second->Contract.Breed->Code : "";
    if (const int byBreed = CompareBytes(breedA, breedB))
        return byBreed;
    // During SortRows the server year is read once and cached; a CompareRows call outside a sort
    // asks the server on each comparison.
    const bool since2015 = m_sortYearKnown ? m_sortSince2015 : ServerYearSince2015();
    // Within one breed the months order by MonthValue.
    return MonthValue(first->Contract.Month, since2015) - MonthValue(second->Contract.Month, since2015);
}

void CQuoteGridCtrl::SortRows()
{
    // The centre is asked before the table lock is taken: a quote holds the
    // centre's store lock while it waits for the table lock.
    m_sortSince2015 = ServerYearSince2015();
    // The cached year is valid only for the span of this sort and is cleared again at the end.
    m_sortYearKnown = true;
    CScopeLock guard(Lock);
    // The comparison lambda captures nothing, so it reaches this table through the file-level
    // pointer, which is set only while the sort runs.
    g_sortingTable = this;
    // A stable sort: the tolerance of the number comparison is not a strict
    // order, and a merge sort cannot run off the ends on such a comparison.
    std::stable_sort(Rows.begin(), Rows.end(), [](QG_RowItem* a, QG_RowItem* b) {
        return g_sortingTable->CompareRows(a, b) < 0;
    });
    g_sortingTable = nullptr;
    m_sortYearKnown = false;
}

void CQuoteGridCtrl::RefreshForSort()
{
    // Only number columns refresh; the default order and the name and code columns sort on
    // contract fields rather than quote values.
    if (SortColumn <= 0 || SortColumn >= static_cast<int>(Columns.size()))
        return;
    const int id = Columns[static_cast<size_t>(SortColumn)].Id;
    if (id == QG_COL_NAME || id == QG_COL_CODE)
        return;
    {
        // The dialog is scoped so it is destroyed before the rows are refreshed.
        CSortDlg dialog(this);
        dialog.AddContracts(RowContracts());
        dialog.DoModal();
    }
    for (QG_RowItem* row : Rows) {
        DC_ContractQuote snapshot;
        // A zero return is taken as success and the row takes the fresh quote; otherwise the row
        // keeps the values it had.
        if (GetTickvault()->SubscribeQuote(nullptr, &row->Contract, &snapshot, 1) == 0)
            row->ApplyQuote(snapshot.Quote);
    }
}

void CQuoteGridCtrl::StartSort(int position)
{
    const int id = Columns[static_cast<size_t>(position)].Id;
    if (!IsSortableColumn(id))
        return;
    // Clicking the sorted column again flips the direction; another column starts ascending.
    if (position == SortColumn) {
        SortAscending = !SortAscending;
    } else {
        SortColumn = position;
        SortAscending = true;
    }
    // Order matters: values are refreshed, then sorted, then the new order is handed over, then
    // the subscriptions follow the rows now in view.
    RefreshForSort();
    SortRows();
    HandOverRowOrder();
    UpdateSubscriptions();
}

int CQuoteGridCtrl::RowAt(int y) const
{
    // The header occupies the first row height, so row i spans from (i - TopRow + 1) * h to (i -
    // TopRow + 2) * h, exclusive at both ends; with h = 20 and TopRow 5, y = 45 gives row 6, while
    // y = 40 on the boundary gives -1.
    const int rowHeight = std::max(1, GetGridStyle().RowHeight);
    for (int i = std::max(0, TopRow); i < static_cast<int>(Rows.size()); ++i) {
        const int top = (i - TopRow + 1) * rowHeight;
        if (y > top && y < top + rowHeight)
            return i;
        // Later rows start below y, so the scan ends early; a point in the header or below the
        // last row gives -1.
        if (top > y)
            break;
    }
    return -1;
}

void CQuoteGridCtrl::OnLButtonDown(UINT, CPoint point)
{
    // Every press clears the drag state left by the previous gesture before deciding what this one
    // starts.
    SetFocus();
    ReleaseCapture();
    HeaderDragMoved = false;
    DraggedColumn = -1;
    ResizingColumn = -1;
    DraggedRow = -1;
    RowDragMoved = false;
    MouseDownPoint = point;
    m_cursor = point;
    const int rowHeight = RowHeight();
    // Hit tests use the thumb rectangles from the last DrawScrollbars, so a thumb wins over any
    // header or row it overlaps.
    if (HThumbRect.PtInRect(point)) {
        ThumbDrag = 1;
        // ThumbGrab keeps the offset of the press inside the thumb, so the thumb does not jump to
        // the cursor when dragged.
        ThumbGrab = point.x - HThumbRect.left;
        SetCapture();
    } else if (VThumbRect.PtInRect(point)) {
        ThumbDrag = 2;
        ThumbGrab = point.y - VThumbRect.top;
        SetCapture();
    } else if (point.y < rowHeight) {
        // A press within EDGE_GRAB of any column's right edge, fixed columns included, resizes;
        // only when no edge is near does a non-fixed header start a column drag.
        for (int p = 0; p < static_cast<int>(Columns.size()); ++p)
            if (std::abs(point.x - Columns[static_cast<size_t>(p)].HeaderRect.right) <= EDGE_GRAB) {
                ResizingColumn = p;
                break;
            }
        if (ResizingColumn < 0)
            for (int p = FixedColumns; p < static_cast<int>(Columns.size()); ++p)
                if (CRect(Columns[static_cast<size_t>(p)].HeaderRect).PtInRect(point)) {
                    DraggedColumn = p;
                    HeaderDragStart = point;
                    break;
                }
        // Capture keeps the moves and the release arriving here when the cursor leaves the window
        // mid-drag.
        if (ResizingColumn >= 0 || DraggedColumn >= 0)
            SetCapture();
    } else {
        const int row = RowAt(point.y);
        if (row >= 0) {
            // The press selects the row at once; a row drag is only armed here and becomes one
            // after DRAG_THRESHOLD pixels in OnMouseMove.
            SelectedRow = row;
            PostSelection();
            if (RowDragEnabled) {
                SetCapture();
                DraggedRow = row;
            }
        }
    }
    Invalidate();
}

void CQuoteGridCtrl::OnMouseMove(UINT, CPoint point)
{
    // g_lastMouse is shared by all tables, so a move to the point last seen by any table is
    // ignored.
    if (point == g_lastMouse)
        return;
    g_lastMouse = point;
    m_cursor = point;
    Invalidate();
    // FeeCells, filled during paint, maps a row index to its fee cell; the tip shows the breed's
    // fee remark for the first cell under the cursor.
    for (const auto& [index, cell] : FeeCells)
        if (cell.PtInRect(point) && index < RowCount()) {
            const DC_Breed* breed = Rows[static_cast<size_t>(index)]->Contract.Breed;
            if (breed && !breed->FeeRemark.empty()) {
                CRect anchor = cell;
                ClientToScreen(&anchor);
                CZolvaTipWnd::ShowTip(breed->FeeRemark.c_str(), anchor);
            }
            break;
        }
    const int rowHeight = RowHeight();
    const int height = ClientHeight();
    if (ResizingColumn >= 0) {
        QG_ColInfo& column = Columns[static_cast<size_t>(ResizingColumn)];
        const int left = column.HeaderRect.left;
        // The new width is at least 1 and at most MAX_COLUMN_WIDTH: with the left edge at 100, a
        // cursor at 50 gives width 1 and one at 500 gives 300.
        int right = point.x - 1 > left ? point.x : left + 1;
        right = std::min(right, left + MAX_COLUMN_WIDTH);
        column.Width = right - left;
        column.HeaderRect.right = right;
        // A resize ends the handling of this move; nothing below runs.
        ShowResizeCursor();
        return;
    }
    if (DraggedColumn >= 0) {
        // Once past the threshold, a header drag stays a drag until release, and the rest of the
        // move is skipped.
        if (!HeaderDragMoved && std::abs(point.x - HeaderDragStart.x) > DRAG_THRESHOLD)
            HeaderDragMoved = true;
        if (HeaderDragMoved)
            return;
    }
    // A row drag likewise latches once the cursor has moved more than DRAG_THRESHOLD vertically
    // from the press.
    if (DraggedRow >= 0 && !RowDragMoved && std::abs(point.y - MouseDownPoint.y) > DRAG_THRESHOLD)
        RowDragMoved = true;
    if (ThumbDrag == 1) {
        // HScroll follows the thumb's left edge in pixels, kept so the thumb stays inside the
        // client width and never below 0.
        int left = point.x - ThumbGrab;
        left = std::min(left, ClientWidth() - HThumbRect.Width());
        HScroll = std::max(0, left);
    } else if (ThumbDrag == 2) {
        const int thumb = VThumbRect.Height();
        // The thumb's travel maps linearly onto top rows: with height 400, thumb 100, row height
        // 20 and 100 rows, a thumb at 150 gives 150 / 300 * (100 - 19 + 3) = 42, then clamped to
        // LargestTopRow.
        int top = std::min(point.y - ThumbGrab, height - thumb);
        VThumbPos = std::max(0, top);
        const int span = height - thumb;
        if (span > 0)
            TopRow = std::clamp(static_cast<int>(static_cast<double>(VThumbPos) / span *
                                                 (RowCount() - (height - rowHeight) / rowHeight + 3)),
                                0, LargestTopRow());
        // The rows in view have changed, so the quote subscriptions follow them.
        UpdateSubscriptions();
    } else if (DraggedColumn < 0 && DraggedRow < 0 && point.y < rowHeight) {
        for (const QG_ColInfo& column : Columns)
            if (std::abs(point.x - column.HeaderRect.right) <= EDGE_GRAB) {
                ShowResizeCursor();
                break;
            }
    }
}

void CQuoteGridCtrl::DropColumn(CPoint point)
{
    // Only non-fixed headers accept a drop, and dropping on the dragged column itself does
    // nothing.
    for (int p = FixedColumns; p < static_cast<int>(Columns.size()); ++p)
        if (p != DraggedColumn && CRect(Columns[static_cast<size_t>(p)].HeaderRect).PtInRect(point)) {
            // The column is removed and reinserted at the target's old index: dragging 3 onto 5
            // puts it after the old column 5, because 4 and 5 shift left first, while dragging 5
            // onto 3 puts it before the old 3.
            const QG_ColInfo moved = Columns[static_cast<size_t>(DraggedColumn)];
            Columns.erase(Columns.begin() + DraggedColumn);
            Columns.insert(Columns.begin() + std::min(p, static_cast<int>(Columns.size())), moved);
            // The sort marker follows its column.
            if (SortColumn == DraggedColumn)
                SortColumn = p;
            break;
        }
}

void CQuoteGridCtrl::DropRow(CPoint point)
{
    const int rowHeight = RowHeight();
    // The drop row counts from the top of the body: with row height 20 and TopRow 10, y = 65 gives
    // position 12.
    const int position = TopRow + (point.y - rowHeight) / rowHeight;
    {
        // The row list is changed under the table lock.
        CScopeLock guard(Lock);
        QG_RowItem* moved = Rows[static_cast<size_t>(DraggedRow)];
        Rows.erase(Rows.begin() + DraggedRow);
        // A position outside the list appends the row at the end.
        if (position >= static_cast<int>(Rows.size()) || position < 0)
            Rows.push_back(moved);
        else
            Rows.insert(Rows.begin() + position, moved);
    }
    // The selection moves to the drop position, clamped into the list.
    SelectedRow = std::max(0, std::min(position, RowCount() - 1));
    // The owner receives the contracts in their new order.
    if (IQuoteGridOwner* owner = Owner())
        owner->OnRowsReordered(RowContracts());
    UpdateSubscriptions();
}

void CQuoteGridCtrl::EndDrags()
{
    // Column drag and resize state are cleared by OnLButtonUp itself; this resets the thumb and
    // row drags.
    ThumbDrag = 0;
    DraggedRow = -1;
    RowDragMoved = false;
}

void CQuoteGridCtrl::OnLButtonUp(UINT, CPoint point)
{
    // A resize release saves the new widths and skips every other release action, EndDrags
    // included.
    ReleaseCapture();
    Invalidate();
    if (ResizingColumn >= 0) {
        ResizingColumn = -1;
        SaveColumns();
        return;
    }
    const int rowHeight = RowHeight();
    // A header press that moved drops the column; one that did not move falls through to the click
    // branch and sorts the column under the release point.
    if (DraggedColumn >= 0 && HeaderDragMoved) {
        DropColumn(point);
        DraggedColumn = -1;
        HeaderDragMoved = false;
        SaveColumns();
    } else if (point.y < rowHeight && point.y >= 0) {
        // A release in the header after a thumb drag does not sort.
        if (ThumbDrag == 0)
            for (int p = 0; p < static_cast<int>(Columns.size()); ++p)
                if (CRect(Columns[static_cast<size_t>(p)].HeaderRect).PtInRect(point)) {
                    StartSort(p);
                    break;
                }
        DraggedColumn = -1;
    } else if (DraggedRow >= 0 && RowDragMoved && DraggedRow < RowCount()) {
        DropRow(point);
    }
    EndDrags();
}

void CQuoteGridCtrl::OnLButtonDblClk(UINT, CPoint point)
{
    const int row = RowAt(point.y);
    // The contract pointer goes by SendMessage, so the parent reads it before this handler
    // returns.
    if (row >= 0 && GetParent())
        GetParent()->SendMessage(UM_GRID_OPEN_CONTRACT,
                                 reinterpret_cast<WPARAM>(&Rows[static_cast<size_t>(row)]->Contract), 0);
}

void CQuoteGridCtrl::OnRButtonDown(UINT, CPoint point)
{
    // A press in the header gives row -1.
    const int row = point.y >= RowHeight() ? RowAt(point.y) : -1;
    if (row >= 0) {
        SelectedRow = row;
        PostSelection();
        Invalidate();
    }
    // The header never opens the menu; empty space below the rows opens it only in the favourites
    // block.
    if (row < 0 && (point.y < RowHeight() || OwnerBlock() != USER_BLOCK_NAME))
        return;
    ShowRowMenu(point, row);
}

void CQuoteGridCtrl::ShowRowMenu(CPoint point, int row)
{
    // A row in favourites gets pick and remove, a row elsewhere gets add, and empty space gets
    // pick; every menu ends with the two split commands.
    const bool favourites = OwnerBlock() == USER_BLOCK_NAME;
    CMenu menu;
    menu.CreatePopupMenu();
    if (row >= 0) {
        if (favourites) {
            menu.AppendMenu(MF_STRING, CMD_PICK_CONTRACTS, "合约设置");
            menu.AppendMenu(MF_SEPARATOR);
            menu.AppendMenu(MF_STRING, CMD_REMOVE_FAVOURITE, "删除");
        } else {
            menu.AppendMenu(MF_STRING, CMD_ADD_FAVOURITE, "加入自选");
        }
        menu.AppendMenu(MF_SEPARATOR);
    } else {
        menu.AppendMenu(MF_STRING, CMD_PICK_CONTRACTS, "合约设置");
        menu.AppendMenu(MF_SEPARATOR);
    }
    menu.AppendMenu(MF_STRING, CMD_SPLIT_VERTICAL, "上下拆分");
    menu.AppendMenu(MF_STRING, CMD_SPLIT_HORIZONTAL, "左右拆分");
    CPoint screen = point;
    ClientToScreen(&screen);
    // TPM_RETURNCMD makes the call return the chosen command instead of sending WM_COMMAND; a
    // dismissed menu gives 0, which falls to default.
    const UINT command = static_cast<UINT>(
        menu.TrackPopupMenu(TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_LEFTALIGN, screen.x, screen.y, this));
    // The row may have gone while the menu was open (a block reload).
    const bool rowValid = row >= 0 && row < RowCount();
    switch (command) {
    case CMD_ADD_FAVOURITE:
        if (rowValid)
            UserBlockStore::Instance().AddContract(Rows[static_cast<size_t>(row)]->Contract, USER_BLOCK_NAME);
        Invalidate();
        break;
    case CMD_REMOVE_FAVOURITE:
        if (rowValid)
            UserBlockStore::Instance().RemoveContract(Rows[static_cast<size_t>(row)]->Contract, USER_BLOCK_NAME);
        break;
    case CMD_PICK_CONTRACTS:
        PickFavourites();
        break;
    case CMD_SPLIT_VERTICAL:
    case CMD_SPLIT_HORIZONTAL:
        // The split request is posted to the grandparent window, with wParam 0 for vertical and 1
        // for horizontal.
        if (CWnd* parent = GetParent(); parent && parent->GetParent())
            parent->GetParent()->PostMessage(UM_SPLIT_WINDOW, command == CMD_SPLIT_VERTICAL ? 0 : 1, 0);
        break;
    default:
        break;
    }
}

void CQuoteGridCtrl::PickFavourites()
{
    // The picker starts from the contracts now in the table; OK replaces the whole favourites
    // block with its selection, and cancel changes nothing.
    CDlgSelContract picker(this);
    picker.PickMode = 1;
    picker.ShowUserTab = 0;
    picker.SelectedContracts = RowContracts();
    if (picker.DoModal() == IDOK)
        UserBlockStore::Instance().SetContracts(picker.SelectedContracts, USER_BLOCK_NAME);
}

BOOL CQuoteGridCtrl::OnMouseWheel(UINT flags, short delta, CPoint screenPoint)
{
    const int rowHeight = RowHeight();
    // When every row fits, the wheel goes to the default handler and the table does not scroll.
    const int visible = ClientHeight() / rowHeight;
    if (visible > RowCount())
        return CWnd::OnMouseWheel(flags, delta, screenPoint);
    // The wheel moves 3 rows per message for up to 80 visible rows and a tenth beyond that, so 120
    // visible rows give 12.
    const int step = visible <= 80 ? 3 : visible / 10;
    // A positive delta scrolls toward the first row, stopping at 0; a negative one goes through
    // ScrollDown, which stops at LargestTopRow.
    if (delta > 0) {
        TopRow = std::max(0, TopRow - step);
        FullRepaintPending = true;
        Invalidate();
        UpdateVThumbPos();
    } else {
        ScrollDown(step);
    }
    UpdateSubscriptions();
    return TRUE;
}

void CQuoteGridCtrl::OnKillFocus(CWnd* newWnd)
{
    // Losing focus cancels a row drag; column drag and resize state are left as they are.
    ReleaseCapture();
    DraggedRow = -1;
    RowDragMoved = false;
    CWnd::OnKillFocus(newWnd);
}

// The column-resize cursor (cursor resource 335), or the system's sizing
// arrow when the picture is missing.
void CQuoteGridCtrl::ShowResizeCursor()
{
    HCURSOR cursor = ::LoadCursor(nullptr, MAKEINTRESOURCE(IDCUR_GRID_COLUMN_RESIZE));
    ::SetCursor(cursor ? cursor : ::LoadCursor(nullptr, IDC_SIZEWE));
}

// The lowest top row the wheel, the keys and the thumb scroll to: the last
// rows stay in view with a margin of three, never past the last row.
int CQuoteGridCtrl::LargestTopRow() const
{
    // A client height of 400 and row height 20 leave 19 body rows; with 100 rows the result is
    // min(99, 100 - 19 + 3) = 84, and with 10 rows it is 0.
    const int rowHeight = RowHeight();
    const int visible = (ClientHeight() - rowHeight) / rowHeight;
    return std::max(0, std::min(RowCount() - 1, RowCount() - visible + 3));
}

void CQuoteGridCtrl::ScrollDown(int step)
{
    FullRepaintPending = true;
    TopRow = std::min(TopRow + step, LargestTopRow());
    UpdateVThumbPos();
    Invalidate();
}

void CQuoteGridCtrl::ScrollColumnsRight()
{
    FullRepaintPending = true;
    const int total = ScrollingWidth();
    // No further step is taken once the visible width past HScroll already reaches more than 50
    // pixels beyond the total.
    if (HScroll + (ClientWidth() - FixedWidth()) > total + 50)
        return;
    // HScroll jumps to the first column boundary more than 10 pixels past it, so with widths 80,
    // 80 and 80 it goes 0, 80, 160.
    int running = 0;
    for (size_t p = static_cast<size_t>(FixedColumns); p < Columns.size(); ++p) {
        running += Columns[p].Width;
        if (running > HScroll + 10) {
            HScroll = running;
            break;
        }
    }
    Invalidate();
}

void CQuoteGridCtrl::ScrollColumnsLeft()
{
    FullRepaintPending = true;
    // At the left end nothing moves.
    if (HScroll == 0)
        return;
    // HScroll goes back to the left edge of the column whose right edge reaches it, or to 0 in the
    // first scrolling column: with widths 80 and 80, HScroll 160 becomes 80 and then 0.
    int running = 0;
    for (size_t p = static_cast<size_t>(FixedColumns); p < Columns.size(); ++p) {
        running += Columns[p].Width;
        if (running >= HScroll) {
            HScroll = p == static_cast<size_t>(FixedColumns) ? 0 : running - Columns[p].Width;
            break;
        }
    }
    Invalidate();
}

void CQuoteGridCtrl::KeyUp(int step)
{
    // Moving up from the first row wraps to the last and scrolls it into view.
    if (SelectedRow == 0) {
        SelectedRow = RowCount() - 1;
        EnsureVisible(SelectedRow);
        Invalidate();
        PostSelection();
        UpdateSubscriptions();
        return;
    }
    // A page step that overshoots stops at row 0 rather than wrapping; the view scrolls by the
    // same step only if the selection leaves it above.
    SelectedRow = std::max(0, SelectedRow - step);
    PostSelection();
    if (SelectedRow < TopRow) {
        FullRepaintPending = true;
        TopRow = std::max(0, TopRow - step);
        Invalidate();
        UpdateVThumbPos();
        UpdateSubscriptions();
    } else {
        Invalidate();
    }
}

void CQuoteGridCtrl::KeyDown(int step)
{
    // Moving down from the last row wraps to the first and resets the view to the top.
    if (SelectedRow == RowCount() - 1) {
        SelectedRow = 0;
        TopRow = 0;
        VThumbPos = 0;
        Invalidate();
        PostSelection();
        UpdateSubscriptions();
        return;
    }
    SelectedRow = std::min(SelectedRow + step, RowCount() - 1);
    // The view scrolls once the selection reaches two rows short of the client height in rows
    // below TopRow: with height 400 and row height 20, that is TopRow + 18.
    if (SelectedRow >= TopRow + ClientHeight() / RowHeight() - 2) {
        ScrollDown(step);
        PostSelection();
        UpdateSubscriptions();
    } else {
        Invalidate();
        PostSelection();
    }
}

bool CQuoteGridCtrl::HandleKey(UINT key)
{
    // With no rows no key is handled, so every key goes on to default processing.
    if (Rows.empty())
        return false;
    const int rowHeight = RowHeight();
    // A page is the number of whole body rows below the header, at least 1.
    const int page = std::max(1, (ClientHeight() - rowHeight) / rowHeight);
    switch (key) {
    case VK_UP:
        KeyUp(1);
        return true;
    case VK_PRIOR:
        KeyUp(page);
        return true;
    case VK_DOWN:
        KeyDown(1);
        return true;
    case VK_NEXT:
        KeyDown(page);
        return true;
    case VK_LEFT:
        ScrollColumnsLeft();
        return true;
    case VK_RIGHT:
        ScrollColumnsRight();
        return true;
    case VK_DELETE:
        // Delete takes the contract out of the favourites only where the
        // favourites are shown; elsewhere it would drop a favourite the user
        // cannot see.
        if (OwnerBlock() == USER_BLOCK_NAME && SelectedRow >= 0 && SelectedRow < RowCount())
            UserBlockStore::Instance().RemoveContract(Rows[static_cast<size_t>(SelectedRow)]->Contract,
                                                      USER_BLOCK_NAME);
        // Delete is consumed in every block, whether or not it removed anything.
        return true;
    default:
        return false;
    }
}

BOOL CQuoteGridCtrl::PreTranslateMessage(MSG* msg)
{
    // Only key presses addressed to this window are offered to HandleKey; a handled key stops
    // here, and any other goes on to normal translation.
    if (msg->message == WM_KEYDOWN && msg->hwnd == m_hWnd && HandleKey(static_cast<UINT>(msg->wParam)))
        return TRUE;
    return CWnd::PreTranslateMessage(msg);
}
