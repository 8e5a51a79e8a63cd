/*
 * Holds a chart pane's trade records and paints them over the candles: a pointer at each trade's
 * price, a stacked glyph and quantity above or below its bar with a hover tip, and dotted lines
 * joining closings to the openings they close. Records are either an owned copy made by Fill or an
 * array lent through Borrow. DrawMarks stops at the first record past the last visible bar, so
 * records are expected in bar order. BuildTradeLines pairs records incrementally in a working copy
 * whose quantities are used up.
 */
#include "chart/TradePointSeries.h"

#include "chart/ChartDrawHelpers.h"
#include "chart/ChartFormat.h"
#include "chart/ChartResources.h"
#include "chart/ChartStyle.h"
#include "chart/KChart.h"
#include "chart/SplitChartBrowser.h"
#include "chart/TimeAxis.h"
#include "platform/ui/Resources.h"

#include <algorithm>

CTradePointSeries::CTradePointSeries()
{
    Compact = false;
    Lines = true;
}

CTradePointSeries::~CTradePointSeries()
{
    // Only an array allocated by Fill is freed; a borrowed one stays with its lender.
    if (m_ownsRecords)
        delete[] Records;
}

void CTradePointSeries::Fill(const TradePointGroup& trades)
{
    int count = std::max(0, trades.Count);
    // A new array is allocated when the current one is borrowed or too small, with 100 spare slots
    // so later, slightly larger fills reuse it.
    if (!m_ownsRecords || count > Capacity) {
        if (m_ownsRecords)
            delete[] Records;
        Capacity = count + 100;
        Records = new TradePoint[static_cast<size_t>(Capacity)]();
        m_ownsRecords = true;
    }
    if (count > 0 && trades.Records)
        std::copy(trades.Records, trades.Records + count, Records);
    // A group without records leaves Count at 0 even when its count is positive.
    Count = trades.Records ? count : 0;
    TotalA = trades.TotalA;
    TotalB = trades.TotalB;
}

void CTradePointSeries::Borrow(TradePoint* records, int count)
{
    // The caller keeps ownership of records and must keep them alive while this series uses them;
    // the next Fill copies into a fresh owned array.
    if (m_ownsRecords)
        delete[] Records;
    m_ownsRecords = false;
    Records = records;
    Count = count;
    Capacity = count;
}

COLORREF CTradePointSeries::TypeColour(int type) const
{
    const ChartStyle& style = GetChartStyle();
    // Types 0 and 3 share one colour, and types 1 and 2 the other; compact series use fixed
    // colours instead of the style's.
    bool longSide = type == 0 || type == 3;
    if (Compact)
        return longSide ? RGB(255, 0, 100) : RGB(100, 255, 100);
    return longSide ? style.RiseTextColour : style.FallTextColour;
}

CString CTradePointSeries::GetTradeTip(const TradePoint& record, int decimals)
{
    static const UINT typeTexts[] = {IDS_CHART_BUY_OPEN, IDS_CHART_BUY_CLOSE, IDS_CHART_SELL_OPEN,
                                     IDS_CHART_SELL_CLOSE};
    // Types outside 0 to 3 have no tip text, so DrawMarks registers no tip for them.
    if (record.Type < 0 || record.Type > 3)
        return CString();
    RegisterChartResources();
    // The contract field is copied into a zeroed buffer one byte longer, so it ends in a
    // terminator even when the field is full.
    char contract[sizeof record.Contract + 1] = {};
    std::copy(record.Contract, record.Contract + sizeof record.Contract, contract);
    CString tip = LoadStringResource(typeTexts[record.Type]);
    tip += LoadStringResource(IDS_CHART_TIP_CONTRACT) + contract + "#";
    CString part;
    part.Format(LoadStringResource(IDS_CHART_TIP_PRICE), decimals, record.Price);
    tip += part;
    part.Format(LoadStringResource(IDS_CHART_TIP_VOLUME), record.Quantity);
    return tip + part;
}

void CTradePointSeries::Draw(CDC* dc)
{
    if (!TimeAxis || !Records || Count <= 0)
        return;
    DrawMarks(dc);
    if (!Compact && Lines)
        DrawTradeLines(dc);
}

void CTradePointSeries::DrawMarks(CDC* dc)
{
    const ChartStyle& style = GetChartStyle();
    CFont* oldFont = dc->SelectObject(&GetChartStyleObjects().CaptionBoldFontObj);
    dc->SetBkMode(TRANSPARENT);
    int first = FirstVisible(), last = LastVisible(), spacing = Spacing(), half = spacing / 2;
    bool inverted = ValueAxis->Inverted != 0;
    int chartKind = Pane && Pane->Browser ? Pane->Browser->CandleStyle : 0;
    int previousBar = -1, above = 0, below = 0;
    bool aboveOpen = true, belowOpen = true;
    int size = Compact ? 4 : 6;
    for (int k = 0; k < Count; ++k) {
        const TradePoint& record = Records[k];
        // The stack counters restart at each new bar before the visibility checks, so all marks of
        // one bar stack together.
        if (record.BarIndex != previousBar) {
            above = below = 0;
            aboveOpen = belowOpen = true;
            previousBar = record.BarIndex;
        }
        if (record.BarIndex < first)
            continue;
        if (record.BarIndex > last)
            break;
        const DC_KData& bar = TimeAxis->Bar(record.BarIndex);
        int x = BarX(record.BarIndex);
        COLORREF colour = TypeColour(record.Type);
        // A price outside the bar's low-high range is drawn at the bar's close.
        double price = record.Price > bar.High || record.Price < bar.Low ? bar.Close : record.Price;
        int py = ValueY(price);
        CPen pen(PS_SOLID, 1, colour);
        CBrush brush(colour);
        CPen* oldPen = dc->SelectObject(&pen);
        CBrush* oldBrush = dc->SelectObject(&brush);
        POINT pointer[] = {{x + half + 2, py - 4}, {x + half + 2, py + 4}, {x + half - 2, py}};
        dc->Polygon(pointer, 3);
        dc->SelectObject(oldPen);
        dc->SelectObject(oldBrush);
        int upper = ValueY(bar.High), lower = ValueY(bar.Low);
        // For candle styles 2 and 5 both stack anchors sit at the close; on an inverted value axis
        // the high is lower on screen, so the anchors swap.
        if (chartKind == 2 || chartKind == 5)
            upper = lower = ValueY(bar.Close);
        else if (inverted)
            std::swap(upper, lower);
        bool sell = record.Type == 2 || record.Type == 3;
        // Sells go on top and buys below, the other way round on an inverted axis.
        bool onTop = sell != inverted;
        bool opening = record.Type == 0 || record.Type == 2;
        CString label;
        label.Format("[%d]", record.Quantity);
        CSize text = dc->GetTextExtent(label);
        CRect tipRect;
        int y;
        if (onTop) {
            if (!aboveOpen)
                continue;
            // Each further mark on a bar's top side goes 30 pixels higher; the first one to pass
            // 20 pixels above the band is still drawn, but later ones for that bar and side are
            // skipped.
            y = upper - 10 - 30 * above++;
            if (y <= ValueAxis->top - 20)
                aboveOpen = false;
            CRect lr(x - text.cx / 2, y - text.cy - 7, x + text.cx / 2, y - 7);
            dc->SetTextColor(colour);
            dc->DrawText(label, &lr, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
            tipRect = CRect(x - 6, lr.top, x + 6, y + 6);
            // Opening trades get a filled glyph, closing ones a glyph filled with the background.
            DrawChartGlyph(dc, x, y, colour, opening ? colour : style.BackColour, 1, size, size, false);
        } else {
            if (!belowOpen)
                continue;
            y = lower + 10 + 30 * below++;
            if (y >= ValueAxis->bottom + 20)
                belowOpen = false;
            CRect lr(x - text.cx / 2, y + 7, x + text.cx / 2, y + text.cy + 10);
            dc->SetTextColor(colour);
            dc->DrawText(label, &lr, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
            tipRect = CRect(x - 6, y - 6, x + 6, lr.bottom);
            DrawChartGlyph(dc, x, y, colour, opening ? colour : style.BackColour, 0, size, size, false);
        }
        CString tip = GetTradeTip(record, TimeAxis->Decimals);
        if (!tip.IsEmpty() && Pane && Pane->Browser)
            Pane->Browser->AddTip(tipRect, tip);
    }
    dc->SelectObject(oldFont);
}

void CTradePointSeries::BuildTradeLines()
{
    // A shorter record list than before means a new set, so pairing starts over.
    if (Count < static_cast<int>(Working.size())) {
        Working.clear();
        TradeLines.clear();
        FirstPairable = 0;
    }
    // Only the working copies lose quantity, so marks still show each record's full quantity.
    for (int k = static_cast<int>(Working.size()); k < Count; ++k)
        Working.push_back(Records[k]);
    for (int c = FirstPairable; c < static_cast<int>(Working.size()); ++c) {
        TradePoint& closing = Working[static_cast<size_t>(c)];
        if (closing.Type == 1 || closing.Type == 3) {
            int openType = closing.Type == 1 ? 2 : 0;
            for (int o = 0; o < c && closing.Quantity > 0; ++o) {
                TradePoint& opening = Working[static_cast<size_t>(o)];
                if (opening.Type != openType || opening.Quantity <= 0)
                    continue;
                int used = std::min(opening.Quantity, closing.Quantity);
                opening.Quantity -= used;
                closing.Quantity -= used;
                // Pairings within one bar use up quantity but draw no line.
                if (opening.BarIndex != closing.BarIndex)
                    TradeLines.push_back({o, c, closing.Type == 1 ? 1 : 0});
            }
        }
        // Only a fully paired prefix is skipped next time, so an opening
        // remainder before a finished record can still be paired later.
        while (FirstPairable < static_cast<int>(Working.size()) &&
               (Working[static_cast<size_t>(FirstPairable)].Quantity == 0))
            ++FirstPairable;
    }
}

void CTradePointSeries::DrawTradeLines(CDC* dc)
{
    BuildTradeLines();
    int first = FirstVisible(), last = LastVisible();
    for (const TradePoint_Line& line : TradeLines) {
        // Line indexes are positions in Working, which copies Records in order, so they index
        // Records as well.
        const TradePoint& open = Records[line.Open];
        const TradePoint& close = Records[line.Close];
        // Lines wholly left or wholly right of the view are skipped; the others are drawn even
        // when one end lies outside it.
        if (close.BarIndex < first || open.BarIndex > last)
            continue;
        // A short pair gains when it closes at or below its opening price, a long one at or above;
        // gains are red, losses green.
        bool gained = line.ShortPosition ? close.Price <= open.Price : close.Price >= open.Price;
        DrawDottedLineW(dc, BarX(open.BarIndex), ValueY(open.Price), BarX(close.BarIndex), ValueY(close.Price),
                        gained ? RGB(255, 0, 0) : RGB(0, 200, 0), 3);
    }
}

int CTradePointSeries::DrawTitle(CDC* dc, const RECT& area)
{
    // Returns the pixel width of the drawn text, or 0 when nothing is drawn.
    if (Count <= 0)
        return 0;
    const ChartStyle& style = GetChartStyle();
    RegisterChartResources();
    CString text;
    text.Format(LoadStringResource(IDS_CHART_CUMULATIVE), static_cast<const char*>(FormatThousands(TotalA - TotalB)));
    CFont* old = dc->SelectObject(&GetChartStyleObjects().CaptionFontObj);
    dc->SetBkMode(TRANSPARENT);
    // Equal totals take the fall colour.
    dc->SetTextColor(TotalA > TotalB ? style.RiseTextColour : style.FallTextColour);
    CRect r(area);
    dc->DrawText(text, &r, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
    int width = dc->GetTextExtent(text).cx;
    dc->SelectObject(old);
    return width;
}
