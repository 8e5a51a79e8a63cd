// The quote table's updates between full paints: the cells whose look
// changed (a quote, a flash that ended) are repainted into the kept picture
// exactly as a full paint paints them there, and only they go to the screen.
#include <algorithm>

#include "quotes/GridStyle.h"
#include "quotes/QuoteGridCtrl.h"

QG_TableLayout CQuoteGridCtrl::CurrentLayout() const
{
    const QG_Style& style = GetGridStyle();
    QG_TableLayout layout;
    layout.Width = ClientWidth();
    layout.Height = ClientHeight();
    layout.RowHeight = RowHeight();
    layout.RowCount = RowCount();
    layout.TopRow = TopRow;
    layout.SelectedRow = SelectedRow;
    layout.FixedColumns = FixedColumns;
    layout.HScroll = HScroll;
    layout.VThumbPos = VThumbPos;
    layout.SortColumn = SortColumn;
    layout.SortAscending = SortAscending;
    layout.Columns.reserve(Columns.size() * 2);
    for (const QG_ColInfo& column : Columns) {
        layout.Columns.push_back(column.Id);
        layout.Columns.push_back(column.Width);
    }
    layout.Colours = {style.HeaderSeparatorColour, style.HeaderBackColour, style.SelectedFrameColour,
                      style.BackColour,            style.GridLineColour,   style.HeaderTextColour};
    layout.FontGeneration = style.FontGeneration;
    layout.Cursor = m_cursor;
    layout.DraggedColumn = DraggedColumn;
    layout.HeaderDragMoved = HeaderDragMoved;
    layout.DraggedRow = DraggedRow;
    layout.RowDragMoved = RowDragMoved;
    return layout;
}

void CQuoteGridCtrl::OnQuoteChanged(WPARAM wParam)
{
    m_quotePosted = false;
    if (ThumbDrag == 2)
        return;
    if (FullRepaintPending || wParam == 1) {
        Invalidate();
        UpdateWindow();
        FullRepaintPending = false;
        return;
    }
    RefreshChangedCells(false);
}

void CQuoteGridCtrl::RefreshChangedCells(bool allRows)
{
    if (!m_windowExists || !m_pictureValid || !IsWindowVisible())
        return;
    // A dragged row floats over the rows; a changed layout is painted whole.
    if (RowDragMoved || HeaderDragMoved || CurrentLayout() != m_paintedLayout) {
        Invalidate();
        return;
    }
    const int rowHeight = RowHeight();
    const int height = ClientHeight();
    int y = rowHeight;
    std::size_t shown = 0;
    for (int i = std::max(0, TopRow); i < RowCount() && shown < m_paintedLooks.size(); ++i, ++shown) {
        QG_RowItem* row = Rows[static_cast<size_t>(i)];
        if (allRows || row->Changed) {
            DC_Quote quote;
            std::map<int, COLORREF> flashes;
            row->GetSnapshot(quote, flashes);
            row->Changed = false;
            std::vector<QG_CellLook>& painted = m_paintedLooks[shown];
            for (const CellPlace& place : RowCellPlaces(y)) {
                QG_CellLook look = CellLookOf(place.Position, i, row->Contract, quote, flashes, CellPass{},
                                              place.IsFixed, place.Font);
                QG_CellLook& was = painted[static_cast<size_t>(place.Position)];
                if (look == was)
                    continue;
                RepaintCell(&m_backDC, i, y, place, look, painted);
                was = std::move(look);
            }
        }
        y += rowHeight;
        if (y > height)
            break;
    }
}

// Paints what the full paint leaves in the cell's place: the background,
// the column lines the header draws down the body, the cell, the row's line
// or selection frame, the fixed cells over a scrolling cell that went under
// them and any scrollbar over it, all under the cell's clip. The cell itself
// is drawn whole, as the full paint draws it: a gradient cut at its start
// would take other shades.
void CQuoteGridCtrl::RepaintCell(CDC* dc, int index, int y, const CellPlace& place, const QG_CellLook& look,
                                 const std::vector<QG_CellLook>& rowLooks)
{
    QG_Style& style = GetGridStyle();
    const int rowHeight = RowHeight();
    const int width = ClientWidth();
    const int height = ClientHeight();
    const int fixedWidth = FixedWidth();
    if (Columns[static_cast<size_t>(place.Position)].Id == QG_COL_FEE) {
        if (look.Text.IsEmpty())
            FeeCells.erase(index);
        else
            FeeCells[index] = place.Rect;
    }
    CRect clip;
    const CRect body(0, rowHeight, width, height);
    clip.IntersectRect(&place.Rect, &body);
    if (clip.IsRectEmpty())
        return;
    const int saved = dc->SaveDC();
    dc->IntersectClipRect(&clip);
    dc->SetBkMode(TRANSPARENT);
    dc->FillSolidRect(&clip, style.BackColour);
    if (!place.IsFixed) {
        const int bodyLine = std::min(height - rowHeight, (RowCount() - TopRow) * rowHeight);
        int x = fixedWidth - HScroll;
        for (std::size_t p = static_cast<std::size_t>(FixedColumns); p < Columns.size(); ++p) {
            const int lineX = x + Columns[p].Width - 1;
            if (bodyLine > 0 && lineX >= clip.left && lineX < clip.right)
                dc->FillSolidRect(lineX, rowHeight, 1, bodyLine, style.GridLineColour);
            x += Columns[p].Width;
        }
    }
    DrawCell(dc, index, look, place);
    DrawRowFrame(dc, index, y);
    if (!place.IsFixed && clip.left < fixedWidth) {
        CRect under = clip;
        under.right = std::min(under.right, static_cast<LONG>(fixedWidth));
        const int inner = dc->SaveDC();
        dc->IntersectClipRect(&under);
        dc->FillSolidRect(&under, style.BackColour);
        CRect overlap;
        for (const CellPlace& fixed : RowCellPlaces(y))
            if (fixed.IsFixed && overlap.IntersectRect(&fixed.Rect, &under))
                DrawCell(dc, index, rowLooks[static_cast<size_t>(fixed.Position)], fixed);
        DrawRowFrame(dc, index, y);
        dc->RestoreDC(inner);
    }
    // The thumbs' anti-aliased outline shades the pixel beside their
    // rectangles too.
    CRect over, vThumb = VThumbRect, hThumb = HThumbRect;
    if (!vThumb.IsRectEmpty())
        vThumb.InflateRect(1, 1);
    if (!hThumb.IsRectEmpty())
        hThumb.InflateRect(1, 1);
    if (over.IntersectRect(&clip, &vThumb) || over.IntersectRect(&clip, &hThumb))
        DrawScrollbars(dc);
    dc->RestoreDC(saved);
    InvalidateRect(&clip, FALSE);
    m_partialBounds |= clip;
}
