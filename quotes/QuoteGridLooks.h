// What the quote table last painted, kept so that a quote or the flash
// timer repaints only the cells whose look changed: equal looks in an equal
// layout paint equal pixels.
#pragma once

#include <vector>

#include "platform/base/CString.h"
#include "platform/base/WinTypes.h"
#include "platform/ui/GdiObjects.h"

// How a cell is filled behind its text.
enum class QG_CellFill { None, LimitUp, LimitDown, Flash };

// Everything that decides one cell's pixels, given its place.
struct QG_CellLook {
    bool Drawn = false;  // the cell was in view at the last paint
    CString Text;
    COLORREF Colour = 0;
    QG_CellFill Fill = QG_CellFill::None;
    COLORREF FlashColour = 0;
    CFont* Font = nullptr;

    bool operator==(const QG_CellLook& other) const
    {
        return Drawn == other.Drawn && Colour == other.Colour && Fill == other.Fill &&
               FlashColour == other.FlashColour && Font == other.Font && Text == other.Text;
    }
    bool operator!=(const QG_CellLook& other) const { return !(*this == other); }
};

// Everything else the painted table depends on: where the rows, columns,
// header, selection, scrollbars and drags are, and the style's colours and
// fonts. A table whose layout differs from the one painted is painted whole.
struct QG_TableLayout {
    int Width = 0;
    int Height = 0;
    int RowHeight = 0;
    int RowCount = 0;
    int TopRow = 0;
    int SelectedRow = 0;
    int FixedColumns = 0;
    int HScroll = 0;
    int VThumbPos = 0;
    int SortColumn = 0;
    bool SortAscending = false;
    std::vector<int> Columns;  // id and width of each column
    std::vector<COLORREF> Colours;
    int FontGeneration = 0;
    POINT Cursor{};
    int DraggedColumn = 0;
    bool HeaderDragMoved = false;
    int DraggedRow = 0;
    bool RowDragMoved = false;

    bool operator==(const QG_TableLayout& o) const
    {
        return Width == o.Width && Height == o.Height && RowHeight == o.RowHeight && RowCount == o.RowCount &&
               TopRow == o.TopRow && SelectedRow == o.SelectedRow && FixedColumns == o.FixedColumns &&
               HScroll == o.HScroll && VThumbPos == o.VThumbPos && SortColumn == o.SortColumn &&
               SortAscending == o.SortAscending && Columns == o.Columns && Colours == o.Colours &&
               FontGeneration == o.FontGeneration && Cursor.x == o.Cursor.x && Cursor.y == o.Cursor.y &&
               DraggedColumn == o.DraggedColumn && HeaderDragMoved == o.HeaderDragMoved &&
               DraggedRow == o.DraggedRow && RowDragMoved == o.RowDragMoved;
    }
    bool operator!=(const QG_TableLayout& o) const { return !(*this == o); }
};
