// The two price ladders of the futures layouts: best ask over best bid, or
// five levels of each with their field block.
#include "glancer/StkGlancer.h"

#include "common/draw/FontCache.h"
#include "glancer/GlancerSettings.h"
#include "glancer/GlancerStrings.h"
#include "glancer/QuoteFields.h"

#include <algorithm>

namespace {

// Rows 10 to 25 of the five-level table: the field ids, left column first.
constexpr int kFiveLevelFieldIds[16] = {44, 45, 7, 17, 42, 4, 41, 6, 12, 8, 43, 9, 14, 46, 40, 39};

// Maps a ladder row to its price field id: rows 0 to 4 are asks from the fifth level down to the
// best (33 to 29), rows 5 to 9 bids from the best outwards (19 to 23); the volume id is always 5
// more, e.g. row 4 gives 29 and 34.
int RowPriceId(int row)
{
    return row < 5 ? 33 - row : 19 + (row - 5);
}

// Same row order as RowPriceId: row 0 reads AskVolume[4], row 9 reads BidVolume[4].
int RowVolume(const DC_Quote& q, int row)
{
    return row < 5 ? q.AskVolume[4 - row] : q.BidVolume[row - 5];
}

double RowPrice(const DC_Quote& q, int row)
{
    return row < 5 ? q.AskPrice[4 - row] : q.BidPrice[row - 5];
}

} // namespace

// The ladder spans 1.5 to 4.5 row heights below the title, cut in half by a line: best ask above,
// best bid below.
void CStkGlancer::DrawLevel1Ladder(CDC* dc)
{
    const GlancerStyle& s = GetGlancerStyle();
    const DC_Quote& q = m_snapshot.Quote;
    const int h = m_ladderRowHeight;
    m_ladderRect = CRect(m_quoteRect.left, m_quoteRect.top + h * 3 / 2, m_quoteRect.right, m_quoteRect.top + h * 9 / 2);
    const CRect& lr = m_ladderRect;
    Frame(dc, CRect(lr.left - 4, lr.top, lr.right + 2, lr.bottom), s.LineColor);
    dc->SelectObject(&m_linePen);
    HLine(dc, lr.left + 2, lr.right, (lr.top + lr.bottom) / 2);

    const Level1Colours colours = ComputeLevel1Colours(q, m_ladderColourMode, m_level1);

    // The sum test keeps the split away from a division by zero; e.g. total 200, bid 30, ask 10
    // gives 150 px in the up colour and 50 in the down colour along a 5 px strip at the ladder's
    // top.
    const std::int64_t vb = q.BidVolume[0], va = q.AskVolume[0];
    if (GetDepthBarSwitch() && vb + va > 0) {
        const int total = lr.right - (lr.left + 2);
        const int bidPart = static_cast<int>(std::clamp<std::int64_t>(total * vb / (vb + va), 0, total));
        dc->FillSolidRect(lr.left + 2, lr.top, bidPart, 5, s.UpColor);
        dc->FillSolidRect(lr.left + 2 + bidPart, lr.top, total - bidPart, 5, s.DownColor);
    }
    DrawLevel1Cells(dc, colours);
}

// Prices go right-aligned in the left half and volumes left-aligned in the right half, in the
// cached large font.
void CStkGlancer::DrawLevel1Cells(CDC* dc, const Level1Colours& colours)
{
    const GlancerStyle& s = GetGlancerStyle();
    const DC_Quote& q = m_snapshot.Quote;
    const CRect& lr = m_ladderRect;
    const int mid = (lr.top + lr.bottom) / 2;
    struct Side {
        int top, bottom, priceId, volumeId;
        COLORREF colour;
        const char* label;
    };
    const Side sides[2] = {{lr.top, mid, 29, 34, colours.Ask, "卖出"}, {mid, lr.bottom, 19, 24, colours.Bid, "买入"}};
    CFont* bigFont = GetCachedFont(160, 600);
    CFont* labelFont = GetCachedFont(105, 500);
    for (const Side& side : sides) {
        CRect priceRect(lr.left, side.top + 4, lr.right - (lr.right - lr.left) / 2 - 2, side.bottom);
        CRect volumeRect(lr.left + (lr.right - lr.left) / 2 + 20, side.top + 4, lr.right, side.bottom);
        dc->SelectObject(bigFont);
        const CString price = FormatField(side.priceId, q, m_decimals);
        DrawCellText(dc, price, priceRect, side.colour, DT_RIGHT);
        // Where the price text begins; the side label is drawn only if it fits left of it, so a
        // wide price hides the label instead of overlapping it.
        const int priceStart = priceRect.right - dc->GetTextExtent(price).cx;
        DrawCellText(dc, FormatField(side.volumeId, q, m_decimals), volumeRect, RGB(236, 237, 1), DT_LEFT);
        dc->SelectObject(labelFont);
        const CString label(side.label);
        if (dc->GetTextExtent(label).cx < priceStart)
            DrawCellText(dc, label, CRect(lr.left + 2, side.top + 4, priceRect.right, side.bottom), s.TextColor, DT_LEFT);
    }
    // Leaves the data font selected for the field block drawn next.
    dc->SelectObject(&m_dataFont);
}

// Ten rows from 1.5 to 11.5 row heights; the largest volume scales the depth bars and the volume
// sum scales the split line.
void CStkGlancer::DrawFiveLevelLadder(CDC* dc)
{
    const DC_Quote& q = m_snapshot.Quote;
    const int h = m_ladderRowHeight;
    m_ladderRect = CRect(0, m_quoteRect.top + h * 3 / 2, m_quoteRect.right, m_quoteRect.top + h * 23 / 2);
    double maxVolume = 0, sum = 0;
    for (int row = 0; row < 10; ++row) {
        maxVolume = std::max<double>(maxVolume, RowVolume(q, row));
        sum += RowVolume(q, row);
    }
    // Passed by reference so each row's segment starts where the previous one ended, building one
    // line from the asks across to the bids.
    int segmentX = m_quoteRect.left + 1;
    for (int row = 0; row < 10; ++row)
        DrawFiveLevelRow(dc, row, maxVolume, sum, segmentX);
    DrawFiveLevelFields(dc);
    DrawFiveLevelSeparators(dc, sum);
}

void CStkGlancer::DrawFiveLevelRow(CDC* dc, int row, double maxVolume, double sum, int& segmentX)
{
    const GlancerStyle& s = GetGlancerStyle();
    const DC_Quote& q = m_snapshot.Quote;
    const CRect& qa = m_quoteRect;
    const int h = m_ladderRowHeight;
    const int mid = (qa.left + qa.right) / 2;
    // With h = 22, row 0 starts 33 px below the area's top and row 9 ends 253 px below it.
    const int top = qa.top + h * 3 / 2 + row * h;
    const int volume = RowVolume(q, row);
    const int priceId = RowPriceId(row);

    if (GetDepthBarSwitch() && s.DepthBarFlag && maxVolume > 0) {
        // Bars grow leftward from the right edge, a full half width for the largest level.
        const int width = static_cast<int>(volume / maxVolume * (qa.Width() / 2));
        dc->FillSolidRect(qa.right - width, top + 1, width, h - 2, LightenColor(s.BackColor, 50));
    }
    dc->SelectObject(&m_dataFont);
    CRect cell(qa.left + 4, top, mid - 10, top + h);
    DrawCellText(dc, m_stockCaptions[row], cell, s.TextColor, DT_LEFT);
    // The caption column has one width for every row, so the prices line up.
    cell.left += dc->GetTextExtent(LoadResString(IDS_GL_ASK5 + 2)).cx + 2;
    // An empty level shows only its caption.
    if (RowPrice(q, row) == 0 && volume < 1)
        return;
    const CString price = FormatField(priceId, q, m_decimals);
    DrawCellText(dc, price, cell, FieldColour(priceId, q), DT_RIGHT);

    // Rows 4 and 5 are the best ask and bid; an arrow shows their move since the previous quote,
    // and none when that quote is zero, as after a contract change.
    if (row == 4 || row == 5) {
        const double before = row == 4 ? m_previous.AskPrice[0] : m_previous.BidPrice[0];
        const double now = RowPrice(q, row);
        CRect arrow(cell.right + 1, top, mid, top + h);
        if (before != 0 && now > before)
            DrawCellText(dc, "↑", arrow, s.UpColor, DT_LEFT);
        else if (before != 0 && now < before)
            DrawCellText(dc, "↓", arrow, s.DownColor, DT_LEFT);
    }

    const bool cumulative = GetCumulativeDepthSwitch();
    // With cumulative depth on, the level volume stops short so the running total can sit
    // right-aligned beside it.
    const int volumeRight = cumulative ? qa.right - mid / 2 : qa.right - 6;
    DrawCellText(dc, FormatField(priceId + 5, q, m_decimals), CRect(mid, top, volumeRight, top + h),
                 s.FiveLevelVolumeColor, DT_RIGHT);

    // Each level's share of the sum, e.g. width 204, sum 400, volume 100 gives a 50 px segment on
    // the line between the ask and bid rows.
    if (sum > 1) {
        const int length = static_cast<int>((qa.Width() - 4) * volume / sum);
        const int lineY = qa.top + h * 13 / 2;
        dc->FillSolidRect(segmentX, lineY - 2, std::max(length, 0), 3, row < 5 ? s.DownColor : s.UpColor);
        segmentX += std::max(length, 0) + 1;
    }
    // The selection holds the row's volume id, price id plus 5; the frame shows only while the
    // owner has focus.
    if (m_selected - 5 == priceId && HasFocus())
        Frame(dc, CRect(qa.left + 1, top, qa.right - 1, top + h), RGB(255, 255, 0));
    if (cumulative) {
        CString depth;
        depth.Format("%lld", static_cast<long long>(CumulativeDepth(q, row)));
        DrawCellText(dc, depth, CRect(mid, top, qa.right - 2, top + h), s.CumulativeColor, DT_RIGHT);
    }
}

void CStkGlancer::DrawFiveLevelFields(CDC* dc)
{
    const GlancerStyle& s = GetGlancerStyle();
    const CRect& qa = m_quoteRect;
    const int h = m_ladderRowHeight;
    const int mid = (qa.left + qa.right) / 2;
    dc->SelectObject(&m_dataFont);
    const int captionWidth = dc->GetTextExtent(LoadResString(IDS_GL_ASK5 + 2)).cx + 2;
    // Eight rows of two fields follow the ladder, from 11.5 to 19.5 row heights, captions from
    // entry 10 of the stock captions.
    int y = qa.top + h * 23 / 2;
    for (int i = 0; i < 16; ++i) {
        CRect r = (i % 2 == 0) ? CRect(qa.left + 4, y, mid - 10, y + h) : CRect(mid, y, qa.right - 5, y + h);
        DrawCellText(dc, m_stockCaptions[10 + i], r, s.TextColor, DT_LEFT);
        r.left += captionWidth;
        const int id = kFiveLevelFieldIds[i];
        DrawCellText(dc, FieldText(id), r, FieldColour(id, m_snapshot.Quote), DT_RIGHT);
        if (i % 2 == 1)
            y += h;
    }
}

void CStkGlancer::DrawFiveLevelSeparators(CDC* dc, double sum)
{
    const CRect& qa = m_quoteRect;
    const int h = m_ladderRowHeight;
    dc->SelectObject(&m_linePen);
    HLine(dc, qa.left, qa.right, qa.top + h * 3 / 2 - 2);
    // Without volumes no split line is drawn, so a plain separator marks the ask and bid boundary
    // instead.
    if (sum < 1)
        HLine(dc, qa.left, qa.right, qa.top + h * 13 / 2 - 2);
    HLine(dc, qa.left, qa.right, qa.top + h * 23 / 2);
    HLine(dc, qa.left, qa.right, qa.top + h * 39 / 2 - 2);
}
