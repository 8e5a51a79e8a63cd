// The account page's trade table: rows, layout, painting, scrolling, clicks
// and the bill replay of the checked trades.
#include <algorithm>

#include "common/draw/DrawHelpers.h"
#include "common/draw/FontCache.h"
#include "common/draw/MemDC.h"
#include "include/ITickvault.h"
#include "platform/base/CTime.h"
#include "platform/ui/Input.h"
#include "replay/AccountFormats.h"
#include "replay/AccountResources.h"
#include "replay/DlgGJFilter.h"
#include "replay/OrderBackPlayManager.h"
#include "replay/ReplayResources.h"
#include "replay/ReplayShell.h"
#include "replay/WndUserPageMain.h"
#include "widgets/DlgStartEndTimeCtrl.h"
#include "widgets/MyMessageBox.h"

namespace {

constexpr int kHeaderHeight = 30;
// Fixed width in pixels of the check box column; the other ten columns share what remains through
// ColumnEdges.
constexpr int kCheckColumn = 40;
// Relative widths of the ten columns after the check column, scaled in ColumnEdges to the table's
// usable width.
const int kNominalWidths[10] = {40, 120, 100, 60, 60, 60, 80, 80, 80, 80};
// One header per column, eleven in all; the first is the check column's and is blank.
const char* const kHeaders[11] = {" ", "序号", "成交时间", "合约代码", "方向", "开/平", "手数", "成交均价",
                                  "平仓盈亏", "手续费", "账单标注"};
constexpr COLORREF kYellow = RGB(255, 255, 0);
constexpr COLORREF kCellText = RGB(220, 225, 230);
constexpr COLORREF kLine = RGB(44, 65, 95);

// Shows the wait cursor while a bill is being put together.
class WaitCursor {
public:
    WaitCursor() : m_old(::SetCursor(::LoadCursor(nullptr, IDC_WAIT))) {}
    ~WaitCursor() { ::SetCursor(m_old); }

private:
    HCURSOR m_old;
};

// Both ends are inclusive and compared as trading days; a null trade is never in range.
bool InRange(const TradeDetail* trade, int startDate, int endDate)
{
    return trade && trade->TradingDay >= startDate && trade->TradingDay <= endDate;
}

} // namespace

// With an album in force, only its cached ids that still exist in m_trades; an album whose
// contents are not cached yields no rows. Otherwise every trade, in ascending id order.
std::vector<TradeDetail*> CWndUserPageMain::Candidates() const
{
    std::vector<TradeDetail*> out;
    if (!m_albumId.IsEmpty()) {
        auto album = m_albumTrades.find(m_albumId);
        if (album == m_albumTrades.end())
            return out;
        for (std::int64_t id : album->second) {
            auto found = m_trades.find(id);
            if (found != m_trades.end())
                out.push_back(found->second);
        }
        return out;
    }
    for (const auto& [id, trade] : m_trades)
        out.push_back(trade);
    return out;
}

// Checked holds row indexes rather than trade ids, so it is only valid for the Rows it was built
// with; each rebuild resets it first.
void CWndUserPageMain::CheckAllRows()
{
    for (int i = 0; i < static_cast<int>(m_list.Rows.size()); ++i)
        m_list.Checked.insert(i);
}

// Rebuilds the rows from the candidates within the date range and checks them all.
void CWndUserPageMain::RebuildRows()
{
    CScopeLock lock(m_dataLock);
    m_list.Reset();
    const int startDate = LocalDate(m_start), endDate = LocalDate(m_end);
    for (TradeDetail* trade : Candidates())
        if (InRange(trade, startDate, endDate))
            m_list.Rows.insert(m_list.Rows.begin(), trade->Id);
    CheckAllRows();
}

// The filter settings are stored and marked active so that OpenFilter can show them again; the
// rows keep the order FilterTradeRows returns.
void CWndUserPageMain::ApplyFilter(int direction, int openClose, int closingResult, const std::vector<CString>& codes)
{
    CScopeLock lock(m_dataLock);
    m_filter.Active = true;
    m_filter.BreedCodes = codes;
    m_filter.Direction = direction;
    m_filter.OpenClose = openClose;
    m_filter.ClosingResult = closingResult;
    m_list.Reset();
    for (TradeDetail* trade :
         FilterTradeRows(Candidates(), m_filter, LocalDate(m_start), LocalDate(m_end)))
        m_list.Rows.push_back(trade->Id);
    CheckAllRows();
    Invalidate(FALSE);
}

// Null for an index outside the rows, or for an id no longer in the trade index.
TradeDetail* CWndUserPageMain::RowTrade(int row) const
{
    if (row < 0 || row >= static_cast<int>(m_list.Rows.size()))
        return nullptr;
    auto found = m_trades.find(m_list.Rows[static_cast<std::size_t>(row)]);
    return found == m_trades.end() ? nullptr : found->second;
}

// Five rows of slack let the last row scroll above the table's bottom: 100 rows with 12 visible
// give 93. With few rows the result can be negative, which ScrollTo clamps to 0.
int CWndUserPageMain::ScrollRange() const
{
    return static_cast<int>(m_list.Rows.size()) - m_list.VisibleRows + 5;
}

// Recomputes all hit and paint rectangles from the client size. For an 800 px high client: cut =
// 256, overview 12..248, list 264..788, table 324..728, so VisibleRows = (404 - 30) / 30 = 12.
void CWndUserPageMain::Layout()
{
    CRect client;
    GetClientRect(&client);
    const int w = client.Width(), h = client.Height();
    const int cut = static_cast<int>(0.32 * h);
    m_overviewArea = CRect(12, 12, w - 8, cut - 8);
    m_listArea = CRect(12, cut + 8, w - 8, h - 12);
    m_tableArea = CRect(m_listArea.left + 20, m_listArea.top + 60, m_listArea.right - 20, m_listArea.bottom - 60);
    // At least one row counts as visible, so a tiny window still scrolls.
    m_list.VisibleRows = std::max(1, (m_tableArea.Height() - kHeaderHeight) / m_list.RowHeight);
    const CRect& t = m_tableArea;
    m_albumBox = CRect(t.left, m_listArea.top + 16, t.left + 110, m_listArea.top + 46);
    const int labelLeft = m_albumBox.right + 30;
    m_dateBox = CRect(labelLeft + 40, m_albumBox.top, labelLeft + 280, m_albumBox.bottom);
    m_filterButton = CRect(m_listArea.right - 120, m_albumBox.top, m_listArea.right - 20, m_albumBox.bottom);
    m_checkAll = CRect(t.left + 6, t.bottom + 20, t.left + 26, t.bottom + 40);
    m_replayButton = CRect(t.right - 90, t.bottom + 15, t.right - 10, t.bottom + 45);
    // The curve takes about 35% of the overview's width; the figures and statistics fill the rest.
    const int f = m_overviewArea.left + static_cast<int>((m_overviewArea.Width() - 10) * 0.35);
    m_curveArea = CRect(m_overviewArea.left, m_overviewArea.top + 32, f, m_overviewArea.bottom);
    m_plot = CRect(m_curveArea.left + 60, m_curveArea.top + 30, m_curveArea.right - 20, m_curveArea.bottom - 40);
}

void CWndUserPageMain::OnSize(UINT type, int cx, int cy)
{
    CWnd::OnSize(type, cx, cy);
    Layout();
}

// Returns 12 edges for the 11 columns: the check column keeps 40 px and the others get their
// nominal share of the rest. A table 799 px wide leaves 759 usable, which gives the nominal widths
// in pixels.
std::vector<int> CWndUserPageMain::ColumnEdges() const
{
    std::vector<int> edges{m_tableArea.left, m_tableArea.left + kCheckColumn};
    const double usable = m_tableArea.Width() - kCheckColumn;
    double x = m_tableArea.left + kCheckColumn;
    for (int i = 0; i < 10; ++i) {
        x += kNominalWidths[i] / 759.0 * usable;
        // The last edge is pinned to the table's right side so rounding never leaves a gap after
        // the note column.
        edges.push_back(i == 9 ? m_tableArea.right : static_cast<int>(x));
    }
    return edges;
}

// Erasing is skipped because DrawPage fills the whole client area itself.
BOOL CWndUserPageMain::OnEraseBkgnd(CDC*)
{
    return TRUE;
}

void CWndUserPageMain::OnPaint()
{
    CPaintDC paint(this);
    Quenvi::CMemDC dc(&paint);
    DrawPage(&dc);
}

void CWndUserPageMain::DrawPage(CDC* dc)
{
    // Layout runs on every paint, so geometry always matches the current size even before the
    // first OnSize.
    Layout();
    CRect client;
    GetClientRect(&client);
    dc->FillSolidRect(&client, RGB(0, 0, 0));
    CBrush frame(RGB(40, 52, 76));
    for (const CRect* area : {&m_overviewArea, &m_listArea}) {
        dc->FillSolidRect(area, RGB(33, 43, 57));
        dc->FrameRect(area, &frame);
    }
    dc->SetBkMode(TRANSPARENT);
    {
        // Overview and table are drawn under m_dataLock, the lock under which reply parsing
        // replaces the shown data.
        CScopeLock lock(m_dataLock);
        DrawOverview(dc);
        DrawList(dc);
    }
    // Only one overlay is drawn, in this order of precedence: loading dots, then the refusal, then
    // the empty-account panel.
    if (m_busy)
        DrawLoadingDots(dc, TRUE, client);
    else if (m_refusal != Refusal::None)
        DrawRefusal(dc);
    else if (m_accounts.empty() && m_loaded)
        DrawNoAccount(dc);
}

// A refused load hides what the page held before (another account's
// figures, an empty table) behind the reason; the account selector stays
// in view, for the user may choose another account.
void CWndUserPageMain::DrawRefusal(CDC* dc)
{
    CRect client;
    GetClientRect(&client);
    // With the selector shown, three rectangles dim everything except the selector and a 2 px
    // margin around it, so it stays clickable-looking in the clear.
    if (m_accountBox.IsRectEmpty()) {
        FillDimRect(dc, client);
    } else {
        const int below = m_accountBox.bottom + 2;
        FillDimRect(dc, CRect(client.left, below, client.right, client.bottom));
        FillDimRect(dc, CRect(client.left, client.top, m_accountBox.left - 2, below));
        FillDimRect(dc, CRect(m_accountBox.right + 2, client.top, client.right, below));
    }
    // The reason is centred in a 500 x 120 panel at the middle of the client area.
    const CRect panel(client.CenterPoint().x - 250, client.CenterPoint().y - 60, client.CenterPoint().x + 250,
                      client.CenterPoint().y + 60);
    COLORREF light = RGB(33, 43, 57);
    ShadeColor(light, 15);
    FillGradientRoundRect(dc, light, RGB(33, 43, 57), 90, 10, panel.left, panel.top, panel.right, panel.bottom);
    LOGFONT font{};
    GetAppFont(130, 700)->GetLogFont(&font);
    DrawTextAA(dc, RefusalText(m_refusal), RGB(200, 210, 220), panel, 1, &font);
}

// Every strip control uses this: the hover colour when the mouse is over the box, a fixed blue
// border otherwise.
void CWndUserPageMain::DrawBox(CDC* dc, const CRect& box, int radius, COLORREF hoverBorder)
{
    const COLORREF border = box.PtInRect(m_hover) ? hoverBorder : RGB(3, 70, 114);
    DrawRoundRectAA(dc, box.left, box.top, box.Width(), box.Height(), radius, border, 1, RGB(24, 32, 42), TRUE, 255);
}

void CWndUserPageMain::DrawList(CDC* dc)
{
    DrawTableStrip(dc);
    DrawTable(dc);
}

void CWndUserPageMain::DrawTableStrip(CDC* dc)
{
    LOGFONT font{};
    GetAppFont(100, 500)->GetLogFont(&font);
    DrawBox(dc, m_albumBox, 2, RGB(223, 220, 0));
    CRect albumText = m_albumBox;
    albumText.left += 10;
    // The album box shows the album's name only while an album is in force.
    DrawTextAA(dc, m_albumId.IsEmpty() ? CString("全部记录") : m_albumName, RGB(240, 240, 0), albumText, 0, &font);
    DrawDropArrow(dc, RGB(240, 240, 0), m_albumBox.right - 16, (m_albumBox.top + m_albumBox.bottom) / 2);
    const CRect label(m_albumBox.right + 30, m_albumBox.top, m_albumBox.right + 70, m_albumBox.bottom);
    DrawTextAA(dc, "日期", RGB(255, 255, 255), label, 0, &font);
    DrawBox(dc, m_dateBox, 4, RGB(240, 240, 0));
    const CTime s(m_start), e(m_end);
    CString range;
    range.Format("%d年%02d月%02d日-%d年%02d月%02d日", s.GetYear(), s.GetMonth(), s.GetDay(), e.GetYear(), e.GetMonth(),
                 e.GetDay());
    DrawTextAA(dc, range, RGB(140, 150, 160), m_dateBox, 1, &font);
    DrawBox(dc, m_filterButton, 4, RGB(240, 240, 0));
    DrawTextAA(dc, "高级筛选", RGB(140, 150, 160), m_filterButton, 1, &font);

    const int rows = static_cast<int>(m_list.Rows.size());
    // The check-all image depends on whether every row is checked; an empty table never counts as
    // all checked.
    const bool all = rows > 0 && static_cast<int>(m_list.Checked.size()) == rows;
    m_images.Draw(dc, all ? 2 : 3, m_checkAll.TopLeft(), 0);
    const CRect& t = m_tableArea;
    const CRect allLabel(t.left + 28, m_checkAll.top, t.left + 68, m_checkAll.bottom);
    DrawTextAA(dc, "全选", RGB(170, 190, 200), allLabel, 0, &font);
    // A refused list holds no count of the account's trades.
    CString count;
    if (m_refusal == Refusal::None)
        count.Format("选中%d条 共有%d条数据", static_cast<int>(m_list.Checked.size()), rows);
    DrawTextAA(dc, count, RGB(220, 225, 230), CRect(t.left + 150, m_checkAll.top, t.right - 220, m_checkAll.bottom), 0,
               &font);
    DrawBox(dc, m_replayButton, 4, RGB(240, 240, 0));
    DrawTextAA(dc, "账单回放", RGB(220, 230, 240), m_replayButton, 1, &font);
}

// Paints header and visible rows clipped to the table, then the scroll thumb; it also rebuilds the
// check box rectangles and the note column that the click handlers test.
void CWndUserPageMain::DrawTable(CDC* dc)
{
    const CRect& t = m_tableArea;
    dc->FillSolidRect(&t, RGB(10, 13, 17));
    const int saved = dc->SaveDC();
    dc->IntersectClipRect(&t);
    CFont* old = dc->SelectObject(GetAppFont(100, 500));
    const std::vector<int> edges = ColumnEdges();
    CPen line(PS_SOLID, 1, kLine);
    CPen* oldPen = dc->SelectObject(&line);
    for (int c = 0; c < 11; ++c) {
        CRect cell(edges[static_cast<std::size_t>(c)], t.top, edges[static_cast<std::size_t>(c) + 1],
                   t.top + kHeaderHeight);
        dc->Draw3dRect(&cell, RGB(10, 13, 17), kLine);
        dc->SetTextColor(RGB(192, 206, 221));
        dc->DrawText(kHeaders[c], -1, &cell, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    }
    // The hit-test lists describe only the rows painted now; a click between a scroll and the next
    // paint still sees the previous rows.
    m_list.CheckRects.clear();
    m_list.CheckRows.clear();
    m_list.NoteColumn = CRect(edges[10], t.top, edges[11], t.bottom);
    int top = t.top + kHeaderHeight;
    // Rows are painted from FirstRow until the table's bottom, so the last one may be partly
    // clipped.
    for (int row = m_list.FirstRow; row < static_cast<int>(m_list.Rows.size()) && top < t.bottom; ++row) {
        DrawTableRow(dc, row, top, edges);
        top += m_list.RowHeight;
    }
    dc->SelectObject(oldPen);
    dc->SelectObject(old);
    dc->RestoreDC(saved);

    // An empty thumb tells OnMouseWheel and the click handlers that the table does not scroll.
    m_list.Thumb.SetRectEmpty();
    const int rows = static_cast<int>(m_list.Rows.size());
    if (rows > m_list.VisibleRows) {
        const CRect track(t.right - 14, t.top + kHeaderHeight, t.right, t.bottom);
        const int range = ScrollRange();
        // The thumb is VisibleRows / ScrollRange of the track, at least one row high and halved if
        // taller than the track: 12 visible of 100 rows on a 374 px track gives 12 * 374 / 93 = 48
        // px.
        int height = std::max(m_list.RowHeight, m_list.VisibleRows * track.Height() / range);
        if (height > track.Height())
            height /= 2;
        // The thumb moves over track height minus its own height in proportion to FirstRow /
        // ScrollRange.
        const int thumbTop = track.top + (track.Height() - height) * m_list.FirstRow / range;
        m_list.Thumb = CRect(track.left, thumbTop, track.right, thumbTop + height);
        const COLORREF color = m_list.Thumb.PtInRect(m_hover) ? RGB(50, 93, 160) : RGB(52, 63, 82);
        DrawRoundRectAA(dc, m_list.Thumb.left, m_list.Thumb.top, m_list.Thumb.Width(), m_list.Thumb.Height(), 5, color,
                        1, color, TRUE, 255);
    }
}

// Draws row lines and the check box even when the row's trade is missing; the cells are drawn only
// for a trade.
void CWndUserPageMain::DrawTableRow(CDC* dc, int row, int top, const std::vector<int>& edges)
{
    const TradeDetail* trade = RowTrade(row);
    const int bottom = top + m_list.RowHeight;
    if (row == m_list.SelectedRow)
        dc->FillSolidRect(edges[0], top, edges[11] - edges[0], m_list.RowHeight, RGB(10, 50, 100));
    dc->MoveTo(edges[0], bottom - 1);
    dc->LineTo(edges[11], bottom - 1);
    for (std::size_t c = 1; c < 11; ++c) {
        dc->MoveTo(edges[c], top);
        dc->LineTo(edges[c], bottom);
    }
    const CPoint image(edges[0] + (kCheckColumn - 20) / 2, top + (m_list.RowHeight - 20) / 2);
    m_images.Draw(dc, m_list.Checked.count(row) ? 0 : 1, image, 0);
    // The check box's hit rectangle is the 20 px image plus a one-pixel margin on each side; its
    // row index is recorded alongside.
    m_list.CheckRects.emplace_back(image.x - 1, image.y - 1, image.x + 21, image.y + 21);
    m_list.CheckRows.push_back(row);
    if (!trade)
        return;
    auto cell = [&](int column, const CString& text, COLORREF color) {
        if (text.IsEmpty())
            return;
        CRect r(edges[static_cast<std::size_t>(column)], top, edges[static_cast<std::size_t>(column) + 1], bottom);
        dc->SetTextColor(color);
        // Columns from the trade time onward get an ellipsis when the text is too wide.
        dc->DrawText(text, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | (column >= 2 ? DT_END_ELLIPSIS : 0));
    };
    CString text;
    text.Format("%d", row + 1);
    cell(1, text, kYellow);
    cell(2, FormatTradeTime(trade->Time), kCellText);
    cell(3, trade->BreedCode + trade->Month, kYellow);
    cell(4, trade->Direction == 'B' ? "买" : "卖", trade->Direction == 'B' ? RGB(245, 35, 40) : RGB(0, 200, 0));
    cell(5, trade->Offset == 'O' ? "开" : "平", kCellText);
    text.Format("%d", trade->Volume);
    cell(6, text, kCellText);
    cell(7, FormatTableNumber(trade->Price), kCellText);
    const CString profit = FormatTableNumber(trade->CloseProfit);
    // Profit and fee that format as "0" leave their cells blank; profit above 0.0001 is red,
    // anything else green.
    if (profit != "0")
        cell(8, profit, trade->CloseProfit > 0.0001 ? RGB(245, 35, 40) : RGB(0, 200, 0));
    const CString fee = FormatTableNumber(trade->Fee);
    if (fee != "0")
        cell(9, fee, kCellText);
    const int noteLeft = edges[10], noteRight = edges[11];
    // The note icon sits a quarter of the column's width left of its middle, with the note count
    // just to its right.
    const int markX = (noteLeft + noteRight) / 2 - (noteRight - noteLeft) / 4;
    m_images.Draw(dc, 4, CPoint(markX, top + (m_list.RowHeight - 20) / 2), 0);
    text.Format("(%d)", trade->GetNoteCount());
    CRect count(markX + 22, top, noteRight, bottom);
    dc->SetTextColor(RGB(110, 130, 140));
    dc->DrawText(text, &count, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
}

// Shown when loading is done and there are no accounts; it also sets the add button's rectangle,
// which stays set after the panel is gone, so OnLButtonDown checks the same conditions before
// acting on it.
void CWndUserPageMain::DrawNoAccount(CDC* dc)
{
    CRect client;
    GetClientRect(&client);
    FillDimRect(dc, client);
    const CRect panel(client.CenterPoint().x - 250, client.CenterPoint().y - 200, client.CenterPoint().x + 250,
                      client.CenterPoint().y + 200);
    COLORREF light = RGB(33, 43, 57);
    ShadeColor(light, 15);
    FillGradientRoundRect(dc, light, RGB(33, 43, 57), 90, 10, panel.left, panel.top, panel.right, panel.bottom);
    DrawResBitmap(dc, IDB_ACCOUNT_EMPTY, CRect(panel.CenterPoint().x - 80, panel.top + 60, panel.CenterPoint().x + 80,
                                               panel.top + 170), 0, 0);
    LOGFONT font{};
    GetAppFont(130, 700)->GetLogFont(&font);
    DrawTextAA(dc, "您还未添加实盘账户,马上去添加吧", RGB(200, 210, 220),
               CRect(panel.left, panel.top + 200, panel.right, panel.top + 240), 1, &font);
    m_addButton = CRect(panel.CenterPoint().x - 60, panel.top + 270, panel.CenterPoint().x + 60, panel.top + 300);
    const COLORREF fill = m_addButton.PtInRect(m_hover) ? RGB(0, 120, 215) : RGB(255, 255, 0);
    DrawRoundRectAA(dc, m_addButton.left, m_addButton.top, m_addButton.Width(), m_addButton.Height(), 5, fill, 1, fill,
                    TRUE, 255);
    GetAppFont(100, 500)->GetLogFont(&font);
    DrawTextAA(dc, "添加账户", RGB(0, 10, 30), m_addButton, 1, &font);
}

void CWndUserPageMain::ScrollTo(int first)
{
    // Clamped to 0..ScrollRange, with the upper bound raised to 0 when the rows fit.
    m_list.FirstRow = std::clamp(first, 0, std::max(0, ScrollRange()));
    Invalidate(FALSE);
}

BOOL CWndUserPageMain::OnMouseWheel(UINT, short delta, CPoint)
{
    // Without a thumb the table does not scroll, and the wheel is still reported as handled.
    if (m_list.Thumb.IsRectEmpty())
        return TRUE;
    // Each notch moves half a page whatever its size; the lower limit equals ScrollRange.
    const int half = m_list.VisibleRows / 2;
    const int rows = static_cast<int>(m_list.Rows.size());
    if (delta > 0)
        m_list.FirstRow = std::max(0, m_list.FirstRow - half);
    else
        m_list.FirstRow = std::max(0, std::min(m_list.FirstRow + half, rows + 5 - m_list.VisibleRows));
    Invalidate(FALSE);
    return TRUE;
}

void CWndUserPageMain::OnMouseMove(UINT, CPoint point)
{
    m_hover = point;
    // While dragging, the pointer's y minus the grab offset is mapped onto 0..ScrollRange across
    // the thumb's free travel: with 326 px of travel and the thumb top 163 px down, a range of 93
    // gives row 46.
    if (m_thumbDragging) {
        const CRect track(m_tableArea.right - 14, m_tableArea.top + kHeaderHeight, m_tableArea.right,
                          m_tableArea.bottom);
        const int span = track.Height() - m_list.Thumb.Height();
        if (span > 0)
            ScrollTo(static_cast<int>(static_cast<double>(point.y - m_list.ThumbOffset - track.top) / span *
                                      ScrollRange()));
    }
    // Hover effects depend on m_hover, so the page repaints whenever the pointer actually moves.
    if (point != m_lastMouse) {
        m_lastMouse = point;
        Invalidate(FALSE);
    }
}

// Finds the painted row whose check box centre lies within half a row of the point, provided the
// point is inside the note column; only rows of the last paint can match.
bool CWndUserPageMain::PaintedNoteCell(CPoint point, int* row) const
{
    if (point.x < m_list.NoteColumn.left || point.x >= m_list.NoteColumn.right)
        return false;
    for (std::size_t i = 0; i < m_list.CheckRects.size(); ++i) {
        const int middle = m_list.CheckRects[i].CenterPoint().y;
        if (point.y >= middle - m_list.RowHeight / 2 && point.y < middle + m_list.RowHeight / 2) {
            *row = m_list.CheckRows[i];
            return true;
        }
    }
    return false;
}

void CWndUserPageMain::OpenFilter()
{
    CDlgGJFilter filter(this);
    // An active filter pre-fills the dialog with its previous settings.
    if (m_filter.Active) {
        filter.Direction = m_filter.Direction;
        filter.OpenClose = m_filter.OpenClose;
        filter.ClosingResult = m_filter.ClosingResult;
        filter.m_codes = m_filter.BreedCodes;
        filter.m_active = true;
    }
    CPoint anchor(m_filterButton.right, m_filterButton.bottom + 1);
    ClientToScreen(&anchor);
    filter.m_anchor = anchor;
    // The dialog offers the account's breed codes, each named from the Tickvault.
    for (const std::string& code : m_breedCodes)
        filter.m_breeds.emplace_back(GetTickvault()->GetBreedName(code).c_str(), code.c_str());
    if (filter.DoModal() == IDOK)
        ApplyFilter(filter.Direction, filter.OpenClose, filter.ClosingResult, filter.m_codes);
}

void CWndUserPageMain::PickDates()
{
    CPoint at(m_dateBox.left, m_dateBox.bottom + 3);
    ClientToScreen(&at);
    CDlgStartEndTimeCtrl picker(this);
    picker.StartTime = m_start;
    picker.EndTime = m_end;
    picker.SingleDate = 0;
    // The filter takes whole days: the time of day is not asked for.
    picker.ShowTimeOfDay = false;
    picker.Anchor = at;
    // Only a confirmed pick changes the range and rebuilds the rows.
    if (picker.DoModal() == IDOK) {
        m_start = picker.StartTime;
        m_end = picker.EndTime;
        RebuildRows();
    }
}

// Any checked row clears every check; with none checked, all rows are checked.
void CWndUserPageMain::ToggleCheckAll()
{
    if (!m_list.Checked.empty())
        m_list.Checked.clear();
    else
        CheckAllRows();
}

void CWndUserPageMain::OnLButtonDown(UINT flags, CPoint point)
{
    // Clicks are ignored while a load shows the loading dots.
    if (m_busy)
        return;
    int row = -1;
    // The tests run in this order, so a point inside several rectangles goes to the first; a press
    // in the plot starts a range selection and captures the mouse until the button is released.
    if (m_plot.PtInRect(point)) {
        SetCapture();
        m_pressPoint = point;
        m_selecting = true;
    } else if (m_list.Thumb.PtInRect(point)) {
        SetCapture();
        m_thumbDragging = true;
        // The grab offset keeps the thumb under the same point of the pointer while it is dragged.
        m_list.ThumbOffset = point.y - m_list.Thumb.top;
    } else if (m_filterButton.PtInRect(point)) {
        OpenFilter();
    } else if (m_replayButton.PtInRect(point)) {
        StartBillReplay();
    } else if (m_dateBox.PtInRect(point)) {
        PickDates();
    } else if (m_checkAll.PtInRect(point)) {
        ToggleCheckAll();
    } else if (m_accountBox.PtInRect(point)) {
        OnAccountSelector();
    } else if (m_albumBox.PtInRect(point)) {
        OnAlbumBox();
    } else if (auto hit = std::find_if(m_list.CheckRects.begin(), m_list.CheckRects.end(),
                                       [&](const CRect& r) { return r.PtInRect(point) != FALSE; });
               hit != m_list.CheckRects.end()) {
        const int checkRow = m_list.CheckRows[static_cast<std::size_t>(hit - m_list.CheckRects.begin())];
        // erase returns 0 when the row was not checked, in which case it is checked instead.
        if (!m_list.Checked.erase(checkRow))
            m_list.Checked.insert(checkRow);
    } else if (PaintedNoteCell(point, &row)) {
        m_list.SelectedRow = row;
        // A single click on a note cell selects the row and, if the notes window exists, shows
        // that row's trade in it.
        if (m_notes.GetSafeHwnd())
            m_notes.SetTrade(RowTrade(row));
    } else if (!m_addButton.IsRectEmpty() && m_accounts.empty() && m_loaded && m_addButton.PtInRect(point)) {
        if (m_owner)
            m_owner->OpenWebTab("实盘账户管理",
                                WebBaseUrl() + "/kvo/nuvora/nuvora.html#/product?param=BindBond");
    } else {
        // Unhandled clicks go to the base class without a repaint.
        CWnd::OnLButtonDown(flags, point);
        return;
    }
    Invalidate(FALSE);
}

// Ends both drags: the capture is released, thumb dragging stops, and EndRangeSelection applies a
// range only if a selection was under way.
void CWndUserPageMain::OnLButtonUp(UINT, CPoint point)
{
    Invalidate(FALSE);
    if (GetCapture() == this)
        ReleaseCapture();
    m_thumbDragging = false;
    EndRangeSelection(point);
}

void CWndUserPageMain::OnLButtonDblClk(UINT, CPoint point)
{
    int row = -1;
    // The thumb lies over the right end of the note column, so a double click on it opens no
    // notes.
    if (m_list.Thumb.PtInRect(point) || !PaintedNoteCell(point, &row))
        return;
    OpenNotes(row);
}

// The first call creates the annotation dialog and places it on the list's bottom-left corner, 20
// px in; later calls only show it again on the row's trade, which is null for a row out of range.
void CWndUserPageMain::OpenNotes(int row)
{
    TradeDetail* trade = RowTrade(row);
    if (!m_notes.GetSafeHwnd()) {
        EnsureReplayResources();
        CWnd* parent = GetParent() ? GetParent() : this;
        if (!m_notes.Create(IDD_BIAOZHU, parent))
            return;
        m_notes.m_owner = this;
        m_notes.m_pageIndex = 1;
        CRect window;
        m_notes.GetWindowRect(&window);
        CRect list = m_listArea;
        ClientToScreen(&list);
        // Aligns the dialog's bottom with the list's bottom.
        CPoint at(list.left + 20, list.bottom - window.Height());
        // A pop-up dialog is placed in screen coordinates, a child in its
        // parent's.
        if (m_notes.GetStyle() & WS_CHILD)
            parent->ScreenToClient(&at);
        m_notes.MoveWindow(at.x, at.y, window.Width(), window.Height(), FALSE);
        m_notes.OpenedByUser();
        m_notes.ShowWindow(SW_SHOW);
        m_notes.SetTrade(trade);
        m_notes.LayoutDialog();
        m_notes.BringWindowToTop();
        return;
    }
    // Opened again after the user closed it: it shows again.
    m_notes.OpenedByUser();
    m_notes.ShowWindow(SW_SHOW);
    m_notes.SetTrade(trade);
}

// Needs a current account, no refusal and at least one checked row; each refusal is reported to
// the user by TellRefusal or a message box.
void CWndUserPageMain::StartBillReplay()
{
    WaitCursor wait;
    const AccountProduct* account = CurrentAccount();
    if (!account)
        return;
    if (TellRefusal())
        return;
    if (m_list.Checked.empty()) {
        ::MyMessageBox("请勾选要回放的账单", "提示", 0);
        return;
    }
    COrderBackPlayManager& manager = COrderBackPlayManager::GetInstance();
    manager.SetStatusText(account->Name);
    std::vector<std::int64_t> ids;
    // Checked rows go from the highest index down; indexes beyond the current rows are skipped.
    for (auto it = m_list.Checked.rbegin(); it != m_list.Checked.rend(); ++it)
        if (*it < static_cast<int>(m_list.Rows.size()))
            ids.push_back(m_list.Rows[static_cast<std::size_t>(*it)]);
    for (std::size_t i = 0; i < ids.size(); ++i) {
        manager.AddTrade(ids[i]);
        if (m_owner)
            m_owner->AddBillTrade(manager.FindTradeRecord(ids[i]), i == 0, i + 1 == ids.size());
    }
    manager.NotifyBillChanged();
    if (m_owner)
        m_owner->ShowBillReplayTab();
}

// Works on the global page, if any; unlike the page's own button it does not ask for checked rows
// and does not tell the owner, so with none checked the bill gets no trades.
void StartAccountBillReplay()
{
    WaitCursor wait;
    CWndUserPageMain* page = AccountPageInstance;
    if (!page || page->TellRefusal())
        return;
    if (page->m_trades.empty() || page->m_list.Rows.empty()) {
        ::MyMessageBox("当前账户没有账单，或账单还未初始化完毕", nullptr, 0);
        return;
    }
    const AccountProduct* account = page->CurrentAccount();
    if (!account)
        return;
    COrderBackPlayManager& manager = COrderBackPlayManager::GetInstance();
    manager.SetStatusText(account->Name);
    // Same order as StartBillReplay: highest checked row first, out-of-range indexes skipped.
    for (auto it = page->m_list.Checked.rbegin(); it != page->m_list.Checked.rend(); ++it)
        if (*it < static_cast<int>(page->m_list.Rows.size()))
            manager.AddTrade(page->m_list.Rows[static_cast<std::size_t>(*it)]);
    manager.NotifyBillChanged();
}
