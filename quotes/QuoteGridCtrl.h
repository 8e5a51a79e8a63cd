// The owner-drawn quote table: one contract a row, the user's columns, the
// visible rows subscribed to real-time quotes and the changed price cells
// flashing for a second. The market-data centre's thread only marks rows and
// posts UM_QUOTE_CHANGED (once until it is handled); everything else runs on
// the user-interface thread. The table's picture is kept: quotes and the
// flash timer repaint only the cells whose look changed.
// Lock order on the quote road: centre's store lock, Lock, row lock.
#pragma once

#include <atomic>
#include <map>
#include <memory>
#include <vector>

#include "common/QuoteDataClient.h"
#include "platform/base/Sync.h"
#include "platform/ui/Dc.h"
#include "platform/ui/Wnd.h"
#include "quotes/GridSettingListeners.h"
#include "quotes/QuoteGridColumns.h"
#include "quotes/QuoteGridLooks.h"
#include "quotes/QuoteRowItem.h"

class IQuoteGridOwner;

// The cursor shown while a column edge is dragged.
constexpr UINT IDCUR_GRID_COLUMN_RESIZE = 335;

class CQuoteGridCtrl : public CWnd, public CQuoteDataClient, public IGridSettingListener {
public:
    CQuoteGridCtrl();
    ~CQuoteGridCtrl() override;

    // Rows
    void LoadRows(const std::vector<DC_Contract>& contracts, bool sort);
    void ClearRows();
    void SelectContract(const DC_Contract* contract);
    void JumpToCommodity(CString breedCode);
    void LoadColumns();
    void SaveColumns();

    // Listener and settings
    int OnQuote(int reserved, const DC_ContractQuote* quote) override;
    void OnDataReset(int kind, std::int64_t time) override;
    void OnQuoteSettingChanged() override;
    BOOL PreTranslateMessage(MSG* msg) override;

    // Sorting
    int CompareRows(QG_RowItem* first, QG_RowItem* second);
    void RefreshForSort();
    void SortRows();

    int RowCount() const { return static_cast<int>(Rows.size()); }
    // The contracts of all rows, in display order.
    std::vector<DC_Contract> RowContracts();
    void UpdateSubscriptions();
    void EnsureVisible(int row);

    std::vector<QG_ColInfo> Columns;
    std::vector<QG_RowItem*> Rows;
    int FixedColumns = 2;
    int SortColumn = 0;
    bool SortAscending = true;
    int TopRow = 0;
    int SelectedRow = -1;
    int LastSubscribedRow = 0;
    int HScroll = 0;
    int VThumbPos = 0;
    CRect HThumbRect;
    CRect VThumbRect;
    int ThumbDrag = 0;
    int ThumbGrab = 0;
    int ResizingColumn = -1;
    int DraggedColumn = -1;
    bool HeaderDragMoved = false;
    CPoint HeaderDragStart;
    bool RowDragEnabled = false;
    int DraggedRow = -1;
    bool RowDragMoved = false;
    CPoint MouseDownPoint;
    std::map<int, CRect> FeeCells;
    bool FullRepaintPending = false;
    CRITICAL_SECTION Lock;

protected:
    int OnCreate(LPCREATESTRUCT cs) override;
    void OnDestroy() override;
    void OnSize(UINT type, int cx, int cy) override;
    void OnPaint() override;
    BOOL OnEraseBkgnd(CDC* dc) override;
    void OnTimer(UINT_PTR id) override;
    void OnLButtonDown(UINT flags, CPoint point) override;
    void OnLButtonUp(UINT flags, CPoint point) override;
    void OnLButtonDblClk(UINT flags, CPoint point) override;
    void OnRButtonDown(UINT flags, CPoint point) override;
    void OnMouseMove(UINT flags, CPoint point) override;
    BOOL OnMouseWheel(UINT flags, short delta, CPoint screenPoint) override;
    void OnKillFocus(CWnd* newWnd) override;
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

private:
    IQuoteGridOwner* Owner() const;
    CString OwnerBlock() const;
    void HandOverRowOrder();
    void PostSelection();
    int RowHeight() const;
    int ClientHeight() const;
    int ClientWidth() const;
    int FixedWidth() const;
    int ScrollingWidth() const;

    // Painting
    void OnQuoteChanged(WPARAM wParam);
    void PaintGrid(CDC* dc);
    void PaintHeaderCell(CDC* dc, int position, int x);
    struct CellPass {
        bool Fills = true;
    };
    // A cell of a row in the order a row is drawn: the scrolling cells in
    // view, then the fixed ones.
    struct CellPlace {
        int Position = 0;
        CRect Rect;
        bool IsFixed = false;
        CFont* Font = nullptr;
    };
    std::vector<CellPlace> RowCellPlaces(int y) const;
    QG_CellLook CellLookOf(int position, int index, const DC_Contract& contract, const DC_Quote& quote,
                           const std::map<int, COLORREF>& flashes, const CellPass& pass, bool isFixed,
                           CFont* font) const;
    void DrawCells(CDC* dc, int index, QG_RowItem* row, int y, const DC_Quote& quote,
                   const std::map<int, COLORREF>& flashes, const CellPass& pass, bool skipFirstFixed,
                   std::vector<QG_CellLook>* painted);
    void DrawCell(CDC* dc, int index, const QG_CellLook& look, const CellPlace& place);
    void DrawRowFrame(CDC* dc, int index, int y);
    void DrawDraggedRow(CDC* dc);
    void DrawScrollbars(CDC* dc);
    QG_TableLayout CurrentLayout() const;
    // Repaints into the kept picture, and marks for the screen, the cells in
    // view whose look changed: of every row, or of the rows a quote changed.
    void RefreshChangedCells(bool allRows);
    void RepaintCell(CDC* dc, int index, int y, const CellPlace& place, const QG_CellLook& look,
                     const std::vector<QG_CellLook>& rowLooks);
    int VThumbHeight() const;
    void UpdateVThumbPos();

    // Input
    int RowAt(int y) const;
    void StartSort(int position);
    void ScrollDown(int step);
    int LargestTopRow() const;
    static void ShowResizeCursor();
    void ScrollColumnsRight();
    void ScrollColumnsLeft();
    bool HandleKey(UINT key);
    void KeyUp(int step);
    void KeyDown(int step);
    void DropColumn(CPoint point);
    void DropRow(CPoint point);
    void ShowRowMenu(CPoint point, int row);
    void PickFavourites();
    void EndDrags();

    // The table's picture, and what it shows: the looks of the cells in view
    // (by row from the top row, by column position) in this layout.
    CDC m_backDC;
    CBitmap m_backBitmap;
    CBitmap* m_oldBackBitmap = nullptr;
    CSize m_backSize;
    bool m_pictureValid = false;
    QG_TableLayout m_paintedLayout;
    std::vector<std::vector<QG_CellLook>> m_paintedLooks;
    // Around the cells marked for the screen since the last paint.
    CRect m_partialBounds;
    // A UM_QUOTE_CHANGED waits to be handled.
    std::atomic<bool> m_quotePosted{false};
    CPoint m_cursor;
    bool m_windowExists = false;
    // The grid fonts' generation the column widths were made for.
    int m_widthFontGeneration = 0;
    // The server's year class, read once per sort.
    bool m_sortYearKnown = false;
    bool m_sortSince2015 = false;
};
