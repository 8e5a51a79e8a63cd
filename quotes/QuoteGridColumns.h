// The quote table's column vocabulary: captions, default widths, the cell
// formatter and the user's column list in "\config\QuoteGrid.ini".
#pragma once

#include <vector>

#include "include/DC_Records.h"
#include "platform/base/CString.h"
#include "platform/base/Geometry.h"
#include "platform/base/WinTypes.h"
#include "quotes/QuoteColumnIds.h"

// One entry of the table's column list; its position is its display position.
struct QG_ColInfo {
    int Id = 0;
    int Width = 0;
    RECT HeaderRect = {};  // as last painted, for hit tests
};

// Empty for id 24 and for ids outside 0 to 51.
const char* GetColumnCaption(int id);
// In pixels: a multiple of the grid unit width, at least the caption's width.
int GetDefaultColumnWidth(int id);
// Whether a header click sorts by the column.
bool IsSortableColumn(int id);
// The columns of names (名称, 代码): a name too long for its cell ends in an
// ellipsis; every other column is drawn whole.
bool IsNameColumn(int id);

// The text of one cell and, through colour, its text colour.
CString FormatGridCell(const DC_Quote& quote, int id, COLORREF& colour, const DC_Contract& contract, int rowIndex);
// The painter's correction: a row without any reference price shows no rise.
COLORREF AdjustGridCellColour(const DC_Quote& quote, COLORREF colour);

// Ids 0 to 23 with their default widths.
std::vector<QG_ColInfo> DefaultGridColumns();
// Replaces columns with the stored list when the stored ids and widths are
// lists of one non-zero length; otherwise leaves columns as they are.
void LoadGridColumns(std::vector<QG_ColInfo>& columns);
void SaveGridColumns(const std::vector<QG_ColInfo>& columns);
CString GridColumnFilePath();
