// The tick list: the newest trades that fit, each with its time, price,
// volume, open-interest change and classification.
#include "glancer/StkGlancer.h"

#include "common/draw/FontCache.h"
#include "glancer/GlancerSettings.h"
#include "glancer/QuoteFields.h"
#include "platform/base/CTime.h"

#include <algorithm>

namespace {

// Maps the TickMark side code to a colour: 1 red, 2 green, anything else the style's volume
// colour.
COLORREF SideColour(int side)
{
    if (side == 1)
        return RGB(255, 0, 0);
    if (side == 2)
        return RGB(0, 255, 0);
    return GetGlancerStyle().VolumeColor;
}

} // namespace

std::vector<TickRowView> CStkGlancer::BuildTickRows() const
{
    std::vector<TickRowView> out;
    const int n = static_cast<int>(m_ticks.size());
    if (n < 1)
        return out;
    const GlancerStyle& s = GetGlancerStyle();
    const int last = n - 1;
    // Only the last page of ticks is shown. The tick at first only serves as the previous tick of
    // the first row, so at most page-1 rows are built. With 20 ticks and a page of 8, first is 12
    // and rows 13 to 19 are built.
    const int first = std::max(n - m_scroll.GetPage(), 0);
    const int h = m_tickRowHeight;
    const int top = m_tickRect.top + kHeaderHeight;
    const double settlement = m_snapshot.Quote.PreSettlement;
    for (int m = first + 1; m <= last; ++m) {
        const DC_TraceData& t = m_ticks[m];
        const DC_TraceData& p = m_ticks[m - 1];
        // A negative time ends the list, so later ticks are not shown.
        if (t.Time < 0)
            break;
        TickRowView row;
        row.Index = m;
        // With tick order 1, the newest tick sits in the top slot and older ones below it.
        // Otherwise the oldest shown tick is at the top.
        const int y = m_tickOrder == 1 ? top + (last - m) * h : top + (m - first - 1) * h;
        row.Rect = CRect(m_tickRect.left, y, m_tickRect.right, y + h);
        CTime time(t.Time);
        // Only the newest row, when it is at the top, shows seconds in full. The first row and any
        // row in a new minute show hours and minutes. Other rows in the same minute show only
        // seconds.
        if (m_tickOrder == 1 && m == last) {
            row.Time = time.Format("%H:%M:%S");
            row.TimeFull = true;
        } else if (m == first + 1 || t.Time / 60 != p.Time / 60) {
            row.Time = time.Format("%H:%M");
        } else {
            row.Time = time.Format(": %S");
            row.TimeShort = true;
        }
        row.Price = FormatTickPrice(t.LastPrice, m_decimals);
        row.PriceColour = t.LastPrice < settlement - 1e-5   ? s.DownColor
                          : t.LastPrice > settlement + 1e-5 ? s.UpColor
                                                            : s.TextColor;
        row.Volume.Format("%d", t.TickVolume);
        row.InterestChange.Format("%lld", static_cast<long long>(t.OpenInterest - p.OpenInterest));
        row.Mark = m_kind == 0 ? DeriveOpenClose(p, t) : DeriveBuySell(p, t);
        row.SideColour = SideColour(row.Mark.Side);
        out.push_back(row);
    }
    return out;
}

void CStkGlancer::DrawTickList(CDC* dc)
{
    if (m_ticks.empty())
        return;
    const CRect& tr = m_tickRect;
    dc->SetBkMode(TRANSPARENT);
    dc->SelectObject(&m_simsunFont);
    CRect header(tr.left, tr.top, tr.right, tr.top + kHeaderHeight);
    const COLORREF grey = RGB(135, 135, 135);
    const struct {
        const char* text;
        int width;
    } columns[] = {{"开平", 40}, {"仓差", 40}, {"现手", 55}, {"价格", 62}};
    // Header captions go right to left: each is right-aligned, then the right edge moves left by
    // its width. The remaining space takes the centred time caption.
    for (const auto& column : columns) {
        DrawCellText(dc, column.text, header, grey, DT_RIGHT);
        header.right -= column.width;
    }
    DrawCellText(dc, "时间", header, grey, DT_CENTER);

    dc->SelectObject(GetCachedFont(90, 600));
    // The width of one digit is the unit for the row's column positions.
    const int digitWidth = dc->GetTextExtent("8", 1).cx;
    for (const TickRowView& row : BuildTickRows())
        DrawTickRow(dc, row, digitWidth);
    dc->SelectObject(&m_dataFont);
}

void CStkGlancer::DrawTickRow(CDC* dc, const TickRowView& row, int w8)
{
    const GlancerStyle& s = GetGlancerStyle();
    const CRect& r = row.Rect;
    CRect cell(r.left, r.top, r.right - 4, r.bottom);
    dc->SelectObject(&m_simsunFont);
    DrawCellText(dc, row.Mark.Text, cell, row.SideColour, DT_RIGHT);
    dc->SelectObject(&m_dataFont);
    // Each column ends left of the one before it. The interest change ends 10 pixels left of the
    // mark text, and the volume four digit widths further left.
    cell.right -= dc->GetTextExtent(row.Mark.Text).cx + 10;
    DrawCellText(dc, row.InterestChange, cell, s.VolumeColor, DT_RIGHT);
    cell.right -= 4 * w8;
    DrawCellText(dc, row.Volume, cell, row.SideColour, DT_RIGHT);

    // Five-character and eight-character times use weight 600, and the four-character ': SS' form
    // uses 500.
    dc->SelectObject(GetCachedFont(90, row.Time.GetLength() > 4 ? 600 : 500));
    if (row.TimeFull)
        DrawCellText(dc, row.Time, CRect(4, r.top, 8 * w8 + 4, r.bottom), s.TextColor, DT_LEFT);
    else if (row.TimeShort)
        DrawCellText(dc, row.Time, CRect(10, r.top, 4 * w8 + 10, r.bottom), s.TextColor, DT_RIGHT);
    else
        DrawCellText(dc, row.Time, CRect(4, r.top, 5 * w8 + 4, r.bottom), s.TextColor, DT_LEFT);

    dc->SelectObject(&m_dataFont);
    DrawCellText(dc, row.Price, CRect(r.left + 4 + 8 * w8, r.top, r.right, r.bottom), row.PriceColour, DT_LEFT);
}
