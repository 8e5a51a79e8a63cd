// Painting of the quote table: the full paint into the kept picture, the
// cells and their looks, and the scrollbars.
#include <algorithm>
#include <cmath>

#include "common/draw/DrawHelpers.h"
#include "quotes/FittedText.h"
#include "quotes/GridStyle.h"
#include "quotes/QuoteGridCtrl.h"
#include "quotes/QuoteGridOwner.h"
#include "quotes/UserBlockStore.h"

namespace {

// Limit fills pair a saturated background with a pale text colour.
constexpr COLORREF LIMIT_UP_FILL = RGB(200, 0, 0);
constexpr COLORREF LIMIT_UP_TEXT = RGB(255, 220, 220);
constexpr COLORREF LIMIT_DOWN_FILL = RGB(0, 200, 0);
constexpr COLORREF LIMIT_DOWN_TEXT = RGB(220, 255, 220);
constexpr COLORREF FLASH_TEXT = RGB(255, 255, 0);
constexpr COLORREF FAVOURITE_TEXT = RGB(230, 240, 255);
// A thumb is drawn in THUMB_HOT while the cursor is over it.
constexpr COLORREF THUMB = RGB(52, 63, 81);
constexpr COLORREF THUMB_HOT = RGB(52, 72, 120);
constexpr COLORREF HEADER_LINE = RGB(200, 0, 0);
constexpr COLORREF DROP_MARK = RGB(220, 220, 230);
// The price a limit fill compares with the limits; 0 for other columns.
double LimitValue(const DC_Quote& quote, int id)
{
    // Bid and ask use the first book level; a column not listed gives 0, which the value > 1e-5
    // test in CellLookOf keeps from limit fills.
    switch (id) {
    case QG_COL_LAST:
        return quote.LastPrice;
    case QG_COL_BID:
        return quote.BidPrice[0];
    case QG_COL_ASK:
        return quote.AskPrice[0];
    case QG_COL_HIGH:
        return quote.High;
    case QG_COL_LOW:
        return quote.Low;
    default:
        return 0;
    }
}

bool IsFavourite(const DC_Contract& contract)
{
    // Membership in the favourites block, used to tint names shown in other blocks.
    return UserBlockStore::Instance().Contains(contract, USER_BLOCK_NAME);
}

}  // namespace

void CQuoteGridCtrl::OnPaint()
{
    CPaintDC paint(this);
    CRect client;
    GetClientRect(&client);
    // The back DC is made on the first paint; a new DC holds no picture, so the table is painted
    // whole.
    if (!m_backDC.GetSafeHdc()) {
        m_backDC.CreateCompatibleDC(&paint);
        m_pictureValid = false;
    }
    // The bitmap only grows, with 100 pixels spare in each direction so small resizes reuse it;
    // the old bitmap is selected back first because a bitmap still selected into a DC cannot be
    // deleted.
    if (client.Width() > m_backSize.cx || client.Height() > m_backSize.cy) {
        if (m_oldBackBitmap)
            m_backDC.SelectObject(m_oldBackBitmap);
        m_backBitmap.DeleteObject();
        m_backSize = CSize(client.Width() + 100, client.Height() + 100);
        m_backBitmap.CreateCompatibleBitmap(&paint, m_backSize.cx, m_backSize.cy);
        m_oldBackBitmap = m_backDC.SelectObject(&m_backBitmap);
        m_pictureValid = false;
    }
    // A paint of no more than the cells marked since the last one shows the
    // kept picture, which has them already; any other paint (a window
    // exposed, a change that invalidated the table) paints the table whole.
    const CRect asked(paint.m_ps.rcPaint);
    // With marked bounds (100, 40)-(300, 80), a paint asking for (120, 40)-(200, 60) just copies
    // the picture, while one asking for (0, 0)-(300, 80) repaints.
    const bool onlyMarked = !m_partialBounds.IsRectEmpty() && asked.left >= m_partialBounds.left &&
                            asked.top >= m_partialBounds.top && asked.right <= m_partialBounds.right &&
                            asked.bottom <= m_partialBounds.bottom;
    QG_TableLayout layout = CurrentLayout();
    // A layout different from the one last painted forces a full repaint even for a request inside
    // the marked bounds.
    if (!m_pictureValid || !onlyMarked || layout != m_paintedLayout) {
        PaintGrid(&m_backDC);
        DrawScrollbars(&m_backDC);
        m_paintedLayout = std::move(layout);
        m_pictureValid = true;
    }
    m_partialBounds.SetRectEmpty();
    // The whole client area is copied; the paint DC clips it to the region asked for.
    paint.BitBlt(0, 0, client.Width(), client.Height(), &m_backDC, 0, 0, SRCCOPY);
    FullRepaintPending = false;
}

void CQuoteGridCtrl::PaintHeaderCell(CDC* dc, int position, int x)
{
    QG_Style& style = GetGridStyle();
    QG_ColInfo& column = Columns[static_cast<size_t>(position)];
    const int rowHeight = RowHeight();
    const CRect cell(x, 0, x + column.Width, rowHeight);
    // Position 0 is never marked, matching CompareRows, which never sorts by position 0.
    const bool sorted = SortColumn != 0 && position == SortColumn;
    // The sorted column's caption leaves 8 more pixels on the right for the direction triangle.
    CRect text(x + 8, 0, x + column.Width - 4 - (sorted ? 8 : 0), rowHeight);
    dc->SelectObject(&style.ChineseFont);
    dc->SetTextColor(style.HeaderTextColour);
    dc->DrawText(GetColumnCaption(column.Id), -1, &text,
                 DT_RIGHT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
    const int lineX = x + column.Width - 1;
    // The separator covers the middle 60% of the header height: with row height 20 it starts at y
    // 4 and runs 12 pixels.
    dc->FillSolidRect(lineX, static_cast<int>(rowHeight * 0.2), 1, static_cast<int>(rowHeight * 0.6),
                      style.HeaderSeparatorColour);
    // The column's body line stops after the last row when the rows end above the bottom of the
    // client area.
    const int bodyLine = std::min(ClientHeight() - rowHeight, (RowCount() - TopRow) * rowHeight);
    if (bodyLine > 0)
        dc->FillSolidRect(lineX, rowHeight, 1, bodyLine, style.GridLineColour);
    if (sorted) {
        const int r = cell.right;
        const int m = rowHeight / 2;
        // Ascending draws the triangle pointing up, descending pointing down.
        if (SortAscending)
            FillTriangle(dc, POINT{r - 8, m + 2}, POINT{r - 4, m + 2}, POINT{r - 6, m - 2}, style.HeaderTextColour);
        else
            FillTriangle(dc, POINT{r - 8, m - 2}, POINT{r - 4, m - 2}, POINT{r - 6, m + 2}, style.HeaderTextColour);
    }
    // The mouse handlers hit-test this rectangle, so it is only as current as the last paint.
    column.HeaderRect = cell;
}

std::vector<CQuoteGridCtrl::CellPlace> CQuoteGridCtrl::RowCellPlaces(int y) const
{
    QG_Style& style = GetGridStyle();
    const int rowHeight = RowHeight();
    const int width = ClientWidth();
    std::vector<CellPlace> places;
    // Scrolling columns come first, starting HScroll pixels left of the fixed area, and stop after
    // the first one that passes the right edge.
    int x = FixedWidth() - HScroll;
    for (int p = FixedColumns; p < static_cast<int>(Columns.size()); ++p) {
        const int w = Columns[static_cast<size_t>(p)].Width;
        const bool chinese = Columns[static_cast<size_t>(p)].Id == QG_COL_NAME;
        places.push_back(CellPlace{p, CRect(x, y, x + w, y + rowHeight), false,
                                   chinese ? &style.ChineseFont : &style.LatinFont});
        x += w;
        if (x > width)
            break;
    }
    // Fixed columns follow, so they are drawn over the scrolled cells; among them position 1 uses
    // the Chinese font and the others the Latin one.
    x = 0;
    for (int p = 0; p < FixedColumns && p < static_cast<int>(Columns.size()); ++p) {
        const int w = Columns[static_cast<size_t>(p)].Width;
        places.push_back(CellPlace{p, CRect(x, y, x + w, y + rowHeight), true,
                                   p == 1 ? &style.ChineseFont : &style.LatinFont});
        x += w;
    }
    return places;
}

QG_CellLook CQuoteGridCtrl::CellLookOf(int position, int index, const DC_Contract& contract, const DC_Quote& quote,
                                       const std::map<int, COLORREF>& flashes, const CellPass& pass, bool isFixed,
                                       CFont* font) const
{
    QG_CellLook look;
    look.Drawn = true;
    look.Font = font;
    const int id = Columns[static_cast<size_t>(position)].Id;
    COLORREF colour = 0;
    look.Text = FormatGridCell(quote, id, colour, contract, index);
    // An empty cell returns with its default fill and colour, and DrawCell does not draw it.
    if (look.Text.IsEmpty())
        return look;
    colour = AdjustGridCellColour(quote, colour);
    // Fills apply only to scrolling cells in passes that allow them; limit up wins over limit
    // down, which wins over a flash.
    if (!isFixed && pass.Fills) {
        const double value = LimitValue(quote, id);
        const auto flash = flashes.find(id);
        // A price within 1e-6 of a limit marks the cell; the value > 1e-5 test keeps a zero price
        // from matching a zero limit.
        if (value > 1e-5 && std::fabs(value - quote.UpperLimit) < 1e-6) {
            look.Fill = QG_CellFill::LimitUp;
            colour = LIMIT_UP_TEXT;
        } else if (value > 1e-5 && std::fabs(value - quote.LowerLimit) < 1e-6) {
            look.Fill = QG_CellFill::LimitDown;
            colour = LIMIT_DOWN_TEXT;
        } else if (flash != flashes.end()) {
            look.Fill = QG_CellFill::Flash;
            look.FlashColour = flash->second;
            colour = FLASH_TEXT;
        }
    }
    // In a block other than the favourites, the fixed cell at position 1 of a favourite contract
    // gets the favourite tint.
    if (isFixed && position == 1 && OwnerBlock() != USER_BLOCK_NAME && IsFavourite(contract))
        colour = FAVOURITE_TEXT;
    look.Colour = colour;
    return look;
}

void CQuoteGridCtrl::DrawCell(CDC* dc, int index, const QG_CellLook& look, const CellPlace& place)
{
    if (look.Text.IsEmpty())
        return;
    const int id = Columns[static_cast<size_t>(place.Position)].Id;
    const CRect& cell = place.Rect;
    // Fee cell rectangles are recorded per row index for the fee tip in OnMouseMove.
    if (id == QG_COL_FEE)
        FeeCells[index] = cell;
    switch (look.Fill) {
    case QG_CellFill::LimitUp:
        dc->FillSolidRect(&cell, LIMIT_UP_FILL);
        break;
    case QG_CellFill::LimitDown:
        dc->FillSolidRect(&cell, LIMIT_DOWN_FILL);
        break;
    case QG_CellFill::Flash:
        // A column narrower than the gradient's insets has no room for it.
        if (cell.right - 2 > cell.left + 4)
            FillGradientRoundRect(dc, RGB(0, 0, 0), look.FlashColour, 0, 0, cell.left + 4, cell.top + 2,
                                  cell.right - 2, cell.bottom - 2);
        break;
    case QG_CellFill::None:
        break;
    }
    dc->SelectObject(look.Font);
    dc->SetTextColor(look.Colour);
    CRect textRect(cell.left + 8, cell.top, cell.right - 4, cell.bottom);
    // Position 0 is centred; every other cell is right-aligned.
    const UINT align = place.Position == 0 ? DT_CENTER : DT_RIGHT;
    const UINT format = align | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX;
    // A name too long for its cell is shortened in its product part, so
    // that the month still tells the rows apart; a number never loses a
    // character (a cut "-" or leading digit would show another number).
    if (IsNameColumn(id))
        DrawShortenedName(dc, look.Text, textRect, format);
    else
        DrawFittedNumber(dc, look.Text, textRect, format, place.Position == 0 ? 0 : 6);
}

void CQuoteGridCtrl::DrawCells(CDC* dc, int index, QG_RowItem* row, int y, const DC_Quote& quote,
                               const std::map<int, COLORREF>& flashes, const CellPass& pass, bool skipFirstFixed,
                               std::vector<QG_CellLook>* painted)
{
    QG_Style& style = GetGridStyle();
    // The looks are indexed by column position, and positions not drawn keep a default look.
    if (painted)
        painted->assign(Columns.size(), QG_CellLook{});
    // The fixed cells cover the scrolling ones that went under them.
    bool fixedFilled = false;
    // The fixed area is cleared once, just before the first fixed cell, hiding the scrolled cells
    // under it; with skipFirstFixed set the caller has already filled it.
    auto fillFixed = [&] {
        if (!skipFirstFixed)
            dc->FillSolidRect(0, y, FixedWidth(), RowHeight(), style.BackColour);
        fixedFilled = true;
    };
    for (const CellPlace& place : RowCellPlaces(y)) {
        if (place.IsFixed && !fixedFilled)
            fillFixed();
        if (skipFirstFixed && place.IsFixed && place.Position == 0)
            continue;
        QG_CellLook look = CellLookOf(place.Position, index, row->Contract, quote, flashes, pass, place.IsFixed,
                                      place.Font);
        DrawCell(dc, index, look, place);
        if (painted)
            (*painted)[static_cast<size_t>(place.Position)] = std::move(look);
    }
    // If no fixed cell was placed, the fixed area is still filled after the loop.
    if (!fixedFilled)
        fillFixed();
}

void CQuoteGridCtrl::DrawRowFrame(CDC* dc, int index, int y)
{
    QG_Style& style = GetGridStyle();
    const int rowHeight = RowHeight();
    // The selected row gets a frame in place of the bottom grid line.
    if (index == SelectedRow) {
        CBrush frame(style.SelectedFrameColour);
        CRect rc(0, y, ClientWidth(), y + rowHeight);
        dc->FrameRect(&rc, &frame);
    } else {
        dc->FillSolidRect(0, y + rowHeight - 1, ClientWidth(), 1, style.GridLineColour);
    }
}

void CQuoteGridCtrl::PaintGrid(CDC* dc)
{
    QG_Style& style = GetGridStyle();
    const int rowHeight = RowHeight();
    const int width = ClientWidth();
    const int height = ClientHeight();
    const int fixedWidth = FixedWidth();
    dc->SetBkMode(TRANSPARENT);
    dc->FillSolidRect(0, 0, width, height, style.BackColour);
    dc->FillSolidRect(0, 0, width, rowHeight, style.HeaderBackColour);

    // Scrolling headers are painted first; the fixed header area is then refilled and painted over
    // them.
    int x = fixedWidth - HScroll;
    for (int p = FixedColumns; p < static_cast<int>(Columns.size()); ++p) {
        PaintHeaderCell(dc, p, x);
        const CRect& cell = Columns[static_cast<size_t>(p)].HeaderRect;
        // During a column drag, the header under the cursor gets a mark at its left edge; the
        // cursor's y is clamped into the header, so a cursor below it still marks.
        if (HeaderDragMoved && cell.PtInRect(CPoint(m_cursor.x, std::min(m_cursor.y, rowHeight - 1))))
            DrawLineAA(dc, POINT{cell.left, 2}, POINT{cell.left, rowHeight - 3}, DROP_MARK, 1);
        x += Columns[static_cast<size_t>(p)].Width;
    }
    dc->FillSolidRect(0, 0, fixedWidth, rowHeight, style.HeaderBackColour);
    x = 0;
    for (int p = 0; p < FixedColumns && p < static_cast<int>(Columns.size()); ++p) {
        PaintHeaderCell(dc, p, x);
        x += Columns[static_cast<size_t>(p)].Width;
    }
    // The dragged column's caption follows the cursor as a translucent ghost centred on the
    // cursor's x.
    if (DraggedColumn > 0 && HeaderDragMoved && DraggedColumn < static_cast<int>(Columns.size())) {
        const QG_ColInfo& dragged = Columns[static_cast<size_t>(DraggedColumn)];
        const CRect ghost(m_cursor.x - dragged.Width / 2, 2, m_cursor.x + dragged.Width / 2, rowHeight - 3);
        FillRectAlpha(dc, ghost, RGB(30, 30, 30), RGB(30, 50, 60), 1, 155);
        CRect text(ghost.left, ghost.top, ghost.right - 4, ghost.bottom);
        dc->SelectObject(&style.ChineseFont);
        dc->SetTextColor(style.HeaderTextColour);
        dc->DrawText(GetColumnCaption(dragged.Id), -1, &text,
                     DT_RIGHT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
    }
    dc->FillSolidRect(0, rowHeight - 1, width, 1, HEADER_LINE);

    const int saved = dc->SaveDC();
    // Rows are clipped to the body so nothing spills into the header.
    dc->IntersectClipRect(0, rowHeight, width, height);
    // Each paint rebuilds FeeCells and m_paintedLooks; m_paintedLooks gets one entry per drawn
    // row, starting at TopRow.
    FeeCells.clear();
    m_paintedLooks.clear();
    int y = rowHeight;
    for (int i = std::max(0, TopRow); i < RowCount(); ++i) {
        QG_RowItem* row = Rows[static_cast<size_t>(i)];
        DC_Quote quote;
        std::map<int, COLORREF> flashes;
        row->GetSnapshot(quote, flashes);
        // Taking the snapshot clears the row's changed mark, since this paint shows its values.
        row->Changed = false;
        m_paintedLooks.emplace_back();
        DrawCells(dc, i, row, y, quote, flashes, CellPass{}, false, &m_paintedLooks.back());
        DrawRowFrame(dc, i, y);
        y += rowHeight;
        // Drawing stops after the first row that reaches past the client bottom.
        if (y > height)
            break;
    }
    // The dragged row is drawn last, inside the body clip, over the other rows.
    DrawDraggedRow(dc);
    dc->RestoreDC(saved);
}

void CQuoteGridCtrl::DrawDraggedRow(CDC* dc)
{
    if (DraggedRow < 0 || DraggedRow >= RowCount() || !RowDragMoved)
        return;
    const int rowHeight = RowHeight();
    const int height = ClientHeight();
    int top = m_cursor.y - rowHeight / 2;
    // The floating row stays between the header and the bottom: with row height 20 and height 400,
    // a cursor at y 5 puts its top at 20.
    top = std::max(rowHeight, std::min(top, height - rowHeight));
    FillRectAlpha(dc, CRect(0, top, ClientWidth(), top + rowHeight), RGB(0, 30, 90), RGB(0, 90, 130), 1, 215);
    QG_RowItem* row = Rows[static_cast<size_t>(DraggedRow)];
    DC_Quote quote;
    std::map<int, COLORREF> flashes;
    row->GetSnapshot(quote, flashes);
    // The fixed area is repainted in the drag colour, position 0 is skipped, and limit and flash
    // fills are off for this copy.
    dc->FillSolidRect(1, top + 1, FixedWidth() - 1, rowHeight - 2, RGB(0, 30, 90));
    CellPass pass;
    pass.Fills = false;
    DrawCells(dc, DraggedRow, row, top, quote, flashes, pass, true, nullptr);
}

int CQuoteGridCtrl::VThumbHeight() const
{
    const int height = ClientHeight();
    // The extent counts three spare rows, and the thumb is about height squared over extent:
    // height 400, row height 20 and 100 rows give extent 2060 and thumb 400 - 322 = 78, never
    // below 50.
    const double extent = 3.0 * RowHeight() + static_cast<double>(RowCount()) * RowHeight();
    const int thumb = height - static_cast<int>((extent - height) / extent * height);
    return std::max(50, thumb);
}

void CQuoteGridCtrl::UpdateVThumbPos()
{
    // Before the window exists the position is left as it is.
    if (!m_windowExists)
        return;
    const int height = ClientHeight();
    // With 100 rows, row height 20 and height 400, the range is 1660; TopRow 42 with a thumb of 78
    // gives 42 * 20 / 1660 * 322 = 162.
    const int range = (RowCount() + 3) * RowHeight() - height;
    if (range <= 0) {
        VThumbPos = 0;
        return;
    }
    VThumbPos = std::max(0, static_cast<int>(static_cast<double>(TopRow) * RowHeight() / range *
                                             (height - VThumbHeight())));
}

void CQuoteGridCtrl::DrawScrollbars(CDC* dc)
{
    const int width = ClientWidth();
    const int height = ClientHeight();
    const int rowHeight = RowHeight();
    // Empty rectangles for bars that are not drawn make the mouse hit tests miss.
    VThumbRect.SetRectEmpty();
    HThumbRect.SetRectEmpty();
    if (RowCount() * rowHeight > height) {
        const int thumb = VThumbHeight();
        int top = VThumbPos;
        // Once the view reaches past the last row plus the three spare rows, the thumb is pinned
        // to the bottom.
        if (height / rowHeight + TopRow >= RowCount() + 3)
            top = height - thumb;
        CRect rc(width - 12, top, width, top + thumb);
        if (rc.bottom > height)
            rc.OffsetRect(0, height - rc.bottom);
        VThumbRect = rc;
        const COLORREF colour = rc.PtInRect(m_cursor) ? THUMB_HOT : THUMB;
        DrawRoundRectAA(dc, rc.left, rc.top, rc.Width(), rc.Height(), 5, colour, 1, colour, TRUE, 255);
    }
    const int visibleWidth = width - FixedWidth();
    const int total = ScrollingWidth();
    if (total > visibleWidth && total > 0) {
        // The horizontal thumb width is visible squared over total, so 400 visible of 800 gives
        // 200; it sits at HScroll and shifts left if it would pass the right edge.
        const int thumb = static_cast<int>(static_cast<double>(visibleWidth) * visibleWidth / total);
        CRect rc(HScroll, height - 14, HScroll + thumb, height);
        if (rc.right > width)
            rc.OffsetRect(width - rc.right, 0);
        // Stored for the thumb hit test in OnLButtonDown.
        HThumbRect = rc;
        const COLORREF colour = rc.PtInRect(m_cursor) ? THUMB_HOT : THUMB;
        DrawRoundRectAA(dc, rc.left, rc.top, rc.Width(), rc.Height(), 6, colour, 1, colour, TRUE, 255);
    }
}
