// The stock layout: header row, order imbalance, a ten-row ladder with volume
// changes, and the table of day figures. Prices have two decimals and are
// coloured against the previous close.
#include "glancer/StkGlancer.h"

#include "glancer/GlancerSettings.h"
#include "glancer/QuoteFields.h"

#include <cmath>
#include <cstring>

namespace {

// Captions of the day table, read in pairs. Even indexes go to the left column and odd ones to the
// right, so the table has eight rows. Only the first ten captions get a value beside them.
constexpr const char* kStockTableCaptions[16] = {"现价", "今开", "涨跌", "最高",     "涨幅",  "最低", "总量", "量比",
                                                 "外盘", "内盘", "换手", "股本",     "净资",  "流通", "收益(二)", "PE(动)"};

CString Fixed(const char (&text)[10])
{
    // The buffer is one byte longer than the field and zeroed, so the text ends even when all ten
    // bytes of Month are filled.
    char copy[11] = {};
    std::memcpy(copy, text, sizeof(text));
    return copy;
}

CString Fixed20(const char (&text)[20])
{
    char copy[21] = {};
    std::memcpy(copy, text, sizeof(text));
    return copy;
}

// The volume the previous quote showed at the same price on the same side;
// 0 when that price was not on the book.
int PreviousVolumeAt(const float (&prices)[5], const int (&volumes)[5], double price)
{
    // Book prices are floats, so matching uses a 1e-4 tolerance. The first matching level wins.
    for (int j = 0; j < 5; ++j)
        if (std::fabs(prices[j] - price) <= 1e-4)
            return volumes[j];
    return 0;
}

} // namespace

void CStkGlancer::DrawStockLayout(CDC* dc)
{
    const GlancerStyle& s = GetGlancerStyle();
    const CRect& qa = m_quoteRect;
    const int r = m_ladderRowHeight;
    const int w = qa.Width();
    const int mid = (qa.left + qa.right) / 2;
    Frame(dc, qa, s.LineColor);
    // Row 0 holds the contract month and name, and row 1 the imbalance. The ladder takes rows 2 to
    // 11, and the table starts at row 12.
    Frame(dc, CRect(qa.left, qa.top, qa.right, qa.top + r), s.LineColor);
    dc->SelectObject(&m_dataFont);
    DrawCellText(dc, Fixed(m_contract.Month), CRect(qa.left, qa.top, mid - 30, qa.top + r), RGB(255, 255, 0), DT_RIGHT);
    DrawCellText(dc, Fixed20(m_contract.Name), CRect(mid, qa.top, qa.right - 10, qa.top + r), RGB(220, 220, 220),
                 DT_LEFT);

    const OrderImbalance imbalance = ComputeOrderImbalance(m_snapshot.Quote);
    const int y = qa.top + r;
    CRect ratioCell(qa.left, y, qa.left + w / 2 - 10, y + r);
    DrawCellText(dc, m_stockCaptions[10], ratioCell, s.TextColor, DT_LEFT);
    CString ratio;
    ratio.Format("%.2f%%", imbalance.Percentage);
    // A percentage above 1 uses the up colour. A difference of 0 or less uses the down colour.
    DrawCellText(dc, ratio, ratioCell, imbalance.Percentage > 1 ? s.UpColor : s.DownColor, DT_RIGHT);
    CRect diffCell(qa.left + w / 2, y, qa.right - 10, y + r);
    DrawCellText(dc, m_stockCaptions[11], diffCell, s.TextColor, DT_LEFT);
    CString diff;
    diff.Format("%lld", static_cast<long long>(imbalance.Difference));
    DrawCellText(dc, diff, diffCell, imbalance.Difference < 1 ? s.DownColor : s.UpColor, DT_RIGHT);

    DrawStockLadder(dc);
    DrawStockTable(dc);
}

void CStkGlancer::DrawStockLadder(CDC* dc)
{
    const GlancerStyle& s = GetGlancerStyle();
    const DC_Quote& q = m_snapshot.Quote;
    const CRect& qa = m_quoteRect;
    const int r = m_ladderRowHeight;
    const int w = qa.Width();
    const int L = qa.left, R = qa.right;
    // m is the line between asks and bids: asks stack upward from it and bids downward.
    const int m = qa.top + 7 * r;
    Frame(dc, CRect(L, qa.top + 2 * r, R, qa.top + 12 * r), s.LineColor);
    dc->SelectObject(&m_linePen);
    HLine(dc, L, R, m);
    m_ladderRect = CRect(0, qa.top + 2 * r, R, qa.top + 12 * r);
    const double reference = q.PreClose;

    for (int index = 0; index < 10; ++index) {
        const bool ask = index < 5;
        // Level n counts outward from m. Index 0 is ask 5 at the top (qa.top+2r to +3r), index 4
        // is ask 1 just above m, index 5 is bid 1 just below it, and index 9 is bid 5 at the
        // bottom.
        const int n = ask ? 5 - index : index - 4;
        const CRect row = ask ? CRect(L, m - n * r, R, m - (n - 1) * r) : CRect(L, m + (n - 1) * r, R, m + n * r);
        CString caption;
        caption.Format(ask ? "卖(%d)" : "买(%d)", n);
        DrawCellText(dc, caption, row, s.TextColor, DT_LEFT);
        const double price = ask ? q.AskPrice[n - 1] : q.BidPrice[n - 1];
        const int volume = ask ? q.AskVolume[n - 1] : q.BidVolume[n - 1];
        // A level with no volume shows only its caption.
        if (volume > 0) {
            CString priceText;
            priceText.Format("%.2f", price);
            // A price within 1e-4 of the previous close takes the text colour. More than 0.005
            // below it takes the down colour, and anything else the up colour.
            COLORREF colour = std::fabs(price - reference) <= 1e-4 ? s.TextColor
                              : price < reference - 0.005       ? s.DownColor
                                                                : s.UpColor;
            DrawCellText(dc, priceText, CRect(L + w / 4, row.top, L + w / 2 - 20, row.bottom), colour, DT_RIGHT);
            // Only the best ask and best bid get an arrow, compared with the previous quote's best
            // level. No arrow is drawn when either price is zero or the move is 0.001 or less.
            if (n == 1) {
                const double before = ask ? m_previous.AskPrice[0] : m_previous.BidPrice[0];
                const int x = L + w / 4 + dc->GetTextExtent(priceText).cx + 6;
                CRect arrow(x, row.top, x + 20, row.bottom);
                if (price > 0.001 && before != 0) {
                    if (price - before > 0.001)
                        DrawCellText(dc, "↑", arrow, s.UpColor, DT_LEFT);
                    else if (before - price > 0.001)
                        DrawCellText(dc, "↓", arrow, s.DownColor, DT_LEFT);
                }
            }
            CString volumeText;
            volumeText.Format("%d", volume);
            DrawCellText(dc, volumeText, CRect((L + R) / 4, row.top, R - w / 4 - 20, row.bottom), s.FiveLevelVolumeColor,
                         DT_RIGHT);
            // The change is taken against the same price in the previous book, not the same level,
            // so a price that just appeared counts its whole volume. For example, 300 before and
            // 250 now shows -50, and a new price holding 200 shows +200.
            const int before = ask ? PreviousVolumeAt(m_previous.AskPrice, m_previous.AskVolume, price)
                                   : PreviousVolumeAt(m_previous.BidPrice, m_previous.BidVolume, price);
            const long long change = static_cast<long long>(volume) - before;
            CString changeText;
            // A zero change leaves the text empty.
            if (change > 0)
                changeText.Format("+%lld", change);
            else if (change < 0)
                changeText.Format("%lld", change);
            DrawCellText(dc, changeText, CRect((L + R) / 4, row.top, R - 4, row.bottom),
                         change > 0 ? s.UpColor : s.DownColor, DT_RIGHT);
        }
        // m_selected uses the same 0..9 index as this loop, and the selected row is framed only
        // while the window has focus.
        if (m_selected == index && HasFocus())
            Frame(dc, row, RGB(255, 255, 0));
    }
}

void CStkGlancer::DrawStockTable(CDC* dc)
{
    const GlancerStyle& s = GetGlancerStyle();
    const CRect& qa = m_quoteRect;
    const int r = m_ladderRowHeight;
    const int w = qa.Width();
    int y = qa.top + 12 * r;
    for (int i = 0; i < 16; ++i) {
        CRect cell = (i % 2 == 0) ? CRect(qa.left, y, qa.left + w / 2 - 20, y + r)
                                  : CRect(qa.left + w / 2, y, qa.right - 20, y + r);
        DrawCellText(dc, kStockTableCaptions[i], cell, s.TextColor, DT_LEFT);
        if (i < 10) {
            StockFieldText value = FormatStockField(i, m_snapshot.Quote);
            DrawCellText(dc, value.Text, cell, value.Colour, DT_RIGHT);
        }
        // y moves down after each right-hand cell, so each pair of captions shares a row.
        if (i % 2 == 1)
            y += r;
    }
    dc->SelectObject(&m_linePen);
    HLine(dc, qa.left, qa.right, qa.bottom - 3 * r);
}
