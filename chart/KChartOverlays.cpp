// The overlays the main pane draws from the browser's state: the last-price
// tag, the position line, the trade marks of fills, the bar information box
// under the crosshair and the countdown of the current minute bar.
#include "chart/ChartDrawHelpers.h"
#include "chart/ChartFormat.h"
#include "chart/ChartOverlays.h"
#include "chart/ChartStyle.h"
#include "chart/KChart.h"
#include "chart/SplitChartBrowser.h"
#include "chart/TimeAxis.h"
#include "common/draw/DrawHelpers.h"
#include "common/draw/FontCache.h"

#include <algorithm>
#include <ctime>

namespace {

// Restores the device context's font, colours and mode on leaving a scope.
class DcState {
public:
    // The saved-state id is kept for RestoreDC, which also undoes any IntersectClipRect made while
    // the object lives, on early returns too.
    explicit DcState(CDC* dc) : m_dc(dc), m_saved(dc->SaveDC()) {}
    ~DcState() { m_dc->RestoreDC(m_saved); }
    // Copying is deleted so each saved state is restored exactly once.
    DcState(const DcState&) = delete;
    DcState& operator=(const DcState&) = delete;

private:
    CDC* m_dc;
    int m_saved;
};

} // namespace

void CKChart::DrawLastPriceTag(CDC* dc)
{
    // The intraday axis runs on past the current minute: the tag shows the
    // last minute with data.
    const int last = TimeAxis && MainAxis && Browser ? TimeAxis->LastDataBar() : -1;
    // No tag is drawn when a time axis, main axis or browser is missing, when there is no bar with
    // data, or when that bar is empty.
    if (last < 0 || IsEmptyBar(TimeAxis->Bar(last)))
        return;
    const ChartStyle& style = GetChartStyle();
    DcState state(dc);
    // The tag is an axis label: it is measured and drawn in the axis font.
    dc->SelectObject(&GetChartStyleObjects().SmallFontObj);
    double close = TimeAxis->Bar(last).Close;
    CString text;
    // The close is printed with the time axis's decimals and drawn at its pixel on MainAxis.
    text.Format("%.*f", TimeAxis->Decimals, close);
    int y = MainAxis->ValueToPixel(close);
    CSize size = dc->GetTextExtent(text);
    int h = size.cy, w = size.cx;
    dc->SetBkMode(TRANSPARENT);
    // AxisAlign 2 puts the tag on the axis's left edge, using the second axis when intraday.
    if (Browser->AxisAlign == 2) {
        CAxis* axis = IsIntraday() && SecondAxis ? SecondAxis : MainAxis;
        // Pointing left from the axis's left edge, the tag runs right: when the
        // axis is too narrow for it, it moves left so that none of it is cut,
        // its right outline on the axis's last column.
        int L = std::min(axis->left + 1, axis->right - 1 - (h / 2 + w + 4));
        // The points after the first are relative steps: from the tip at (L, y), up-right by half
        // the text height, across w+4, down h, back, and to the tip. For h 12 and w 40 on an axis
        // from 500 to 540: L = min(501, 539 - 50) = 489.
        POINT tag[] = {{L, y}, {h / 2, -h / 2}, {w + 4, 0}, {0, h}, {-(w + 4), 0}, {-h / 2, -h / 2}};
        FillRelPolygonGradient(dc, tag, 6, style.BackColour, style.BackColour, style.BackColour, style.BackColour);
        dc->SetTextColor(RGB(220, 220, 0));
        CRect box(L + h / 2, y - h / 2, L + h / 2 + w + 4, y + h / 2);
        dc->DrawText(text, &box, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
        DrawRelPolyline(dc, tag, 6, style.BoxBorderColour);
        return;
    }
    // Pointing right from the axis's right edge, the tag runs left: likewise
    // it moves right when the axis is too narrow for it.
    int R = std::max(MainAxis->right, MainAxis->left + h / 2 + w + 4);
    POINT tag[] = {{R, y}, {-h / 2, -h / 2}, {-(w + 4), 0}, {0, h}, {w + 4, 0}, {h / 2, -h / 2}};
    FillRelPolygonGradient(dc, tag, 6, style.BackColour, style.BackColour, style.BackColour, style.BackColour);
    dc->SetTextColor(RGB(255, 255, 0));
    // The text box lies between the tip and the far end, h tall and centred on y.
    CRect box(R - h / 2 - w - 4, y - h / 2, R - h / 2, y + h / 2);
    dc->DrawText(text, &box, DT_RIGHT | DT_VCENTER | DT_SINGLELINE);
    DrawRelPolyline(dc, tag, 6, style.BoxBorderColour);
}

void CKChart::DrawPositionLine(CDC* dc)
{
    if (!TimeAxis || !Browser || TimeAxis->BarCount() == 0 || Browser->Marks.empty())
        return;
    // BuildPositions turns the marks into long and short positions as of Browser->Now(). Nothing
    // is drawn unless a side holds at least one hand.
    TradePositions p = BuildPositions(Browser->Marks, Browser->Now());
    if (p.Long.Hands <= 0 && p.Short.Hands <= 0)
        return;
    DcState state(dc);
    dc->SelectObject(GetAppFont(105, 60));
    dc->SetBkMode(TRANSPARENT);
    // Floating profit uses the last bar's close, whichever bars are in view.
    double close = TimeAxis->Bar(TimeAxis->BarCount() - 1).Close;
    double unit = TimeAxis->Contract.Breed ? TimeAxis->Contract.Breed->Unit : 1;
    int centre = (Rect.left + Rect.right) / 2;
    // The long line sits in a 200 px box centred at the pane's top. When both sides hold hands, it
    // moves 110 px left.
    CRect longRect(centre - 100, 0, centre + 100, 20);
    if (p.Long.Hands > 0 && p.Short.Hands > 0)
        longRect.OffsetRect(-110, 0);
    // Gains within 0.001 of zero are grey; larger gains are red and larger losses green.
    auto profitColour = [](double gain) {
        return gain > 0.001 ? RGB(255, 0, 0) : gain < -0.001 ? RGB(0, 255, 0) : RGB(100, 100, 100);
    };
    // Draws "label profit" from rect's left and returns the rectangle it covered.
    auto drawSide = [&](CRect rect, const char* format, int hands, double gain, COLORREF colour) {
        CString label;
        label.Format(format, hands);
        dc->SetTextColor(colour);
        dc->DrawText(label, &rect, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
        // The profit starts 10 px after the label, but never left of x 160.
        int x = std::max(rect.left + dc->GetTextExtent(label).cx + 10, 160);
        CString profit;
        // For example, 2 hands, a gain of 5 and a unit of 10 print "100".
        profit.Format("%.0f", hands * gain * unit);
        CRect profitRect(x, rect.top, x + dc->GetTextExtent(profit).cx, rect.bottom);
        dc->SetTextColor(profitColour(gain));
        dc->DrawText(profit, &profitRect, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
        // The returned rectangle reaches the profit's right end, which positions the short line.
        rect.right = std::max(rect.right, profitRect.right);
        return rect;
    };
    CRect drawn(0, 0, 0, 0);
    if (p.Long.Hands > 0)
        drawn = drawSide(longRect, "多头:%d手 浮盈:", p.Long.Hands, close - p.Long.Average, RGB(255, 0, 0));
    // The short gain is average minus close, so a falling price shows as profit.
    if (p.Short.Hands > 0) {
        CRect shortRect(centre - 100, 0, centre + 100, 20);
        // When a long line was drawn, the short line starts 20 px right of where it ended;
        // otherwise it takes the centred box.
        if (drawn.Width() > 10)
            shortRect.OffsetRect(drawn.right + 20 - shortRect.left, 0);
        drawSide(shortRect, "空头:%d手 浮盈:", p.Short.Hands, p.Short.Average - close, RGB(0, 255, 0));
    }
}

void CKChart::DrawCountdown(CDC* dc)
{
    if (!TimeAxis || !Browser || TimeAxis->BarCount() == 0)
        return;
    static const std::vector<DC_TimeSegment> none;
    // A contract without a breed gets an empty session list.
    const auto& sessions = TimeAxis->Contract.Breed ? TimeAxis->Contract.Breed->Sessions : none;
    int r = BarCountdown(TimeAxis->Bar(TimeAxis->BarCount() - 1).Time, Browser->Now(), TimeAxis->PeriodCount,
                         sessions);
    // The result is shown as minutes and seconds: 125 gives "02:05". Zero or less draws nothing
    // and leaves CountdownShown unchanged.
    if (r <= 0)
        return;
    Browser->CountdownShown = r;
    DcState state(dc);
    CString text;
    text.Format("%02d:%02d", r / 60, r % 60);
    dc->SelectObject(GetAppFont(105, 500));
    dc->SetBkMode(TRANSPARENT);
    dc->SetTextColor(RGB(220, 220, 0));
    // The text sits in the plot's bottom-right corner, in a box 60 by 30.
    CRect box(PlotRect.right - 60, PlotRect.bottom - 30, PlotRect.right, PlotRect.bottom);
    dc->DrawText(text, &box, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
}

void CKChart::DrawMarkLabel(CDC* dc, const TradeMark& mark, CPoint point, int x0, int x1, int y)
{
    // Action 'O' marks an open and Side 'B' a buy; buys are drawn red and sells green.
    bool open = mark.Action == 'O', buy = mark.Side == 'B';
    COLORREF colour = buy ? RGB(255, 73, 75) : RGB(60, 200, 101);
    // Opens get a 30 px dotted lead-in on the left of the point; closes get a 20 px lead-out on
    // the right.
    if (open)
        DrawDottedLineW(dc, point.x - 30, point.y, point.x, point.y, colour, 2);
    else
        DrawDottedLineW(dc, point.x, point.y, point.x + 20, point.y, colour, 2);
    const char* action = buy ? (open ? "买开" : "买平") : (open ? "卖开" : "卖平");
    CString text;
    text.Format("%s %d手", action, mark.Volume);
    CSize size = dc->GetTextExtent(text);
    // The label box is one text height tall and centred on y. It ends 20 px left of x0 for an open
    // and starts 20 px right of x1 for a close.
    CRect box = open ? CRect(x0 - size.cx - 24, y - size.cy / 2, x0 - 20, y - size.cy / 2 + size.cy)
                     : CRect(x1 + 20, y - size.cy / 2, x1 + size.cx + 24, y - size.cy / 2 + size.cy);
    FillRoundRectAlpha(dc, box.left, box.top, box.Width(), box.Height(), 3, 0x412C1E, 0x2D1E14, 255);
    dc->DrawText(text, &box, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
}

void CKChart::DrawTradeMarks(CDC* dc)
{
    if (!IsMainPane || !TimeAxis || !MainAxis || !Browser || TimeAxis->BarCount() == 0 || Browser->Marks.empty())
        return;
    int count = TimeAxis->BarCount();
    // The visible bar range comes from the time axis's min and max, with small offsets against
    // rounding down; last is clamped to the final bar.
    int first = static_cast<int>(TimeAxis->GetMin() + 0.001);
    int last = std::min(static_cast<int>(TimeAxis->GetMax() + 0.0001), count - 1);
    std::int64_t now = Browser->Now();
    // Labels follow the cursor over the whole plot and its price axis.
    Browser->NoteOverlay(CRect(PlotRect.left, PlotRect.top, Rect.right, PlotRect.bottom));
    int assigned = 0;
    std::vector<TradeMark> marks = AssignTradeMarks(*TimeAxis, Browser->Marks, first, last, now, assigned);
    // When more than 500 marks are assigned, none is drawn.
    if (assigned > 500)
        return;
    DcState state(dc);
    dc->SelectObject(GetAppFont(90, 500));
    CRect clip = PlotRect;
    clip.right = Rect.right;
    // The clip covers the plot plus the price axis out to the pane's right edge.
    dc->IntersectClipRect(&clip);
    dc->SetBkMode(TRANSPARENT);
    dc->SetTextColor(RGB(255, 255, 255));
    // Slot width is the axis width over at least 10 bars, cut to 80% when above 10 px. For 800 px
    // over 40 bars: 20, then 16, half 8, so x1 = x0 + 16.
    int visible = std::max(10, last - first + 1);
    double w = static_cast<double>(TimeAxis->Width()) / visible;
    if (w == 0)
        w = 1;
    if (w > 10)
        w *= 0.8;
    int half = static_cast<int>(w / 2);
    CPoint cursor(Browser->MouseX, Browser->MouseY);
    for (const TradeMark& mark : marks) {
        int y = MainAxis->ValueToPixel(mark.Price);
        COLORREF colour = mark.Side == 'B' ? RGB(255, 73, 75) : RGB(60, 200, 101);
        int x0 = TimeAxis->ValueToPixel(mark.Bar), x1 = x0 + 2 * half;
        CPoint point;
        // Opens get a filled triangle pointing right to x0; closes get a glyph at x1.
        if (mark.Action == 'O') {
            CPen pen(PS_SOLID, 1, colour);
            CBrush brush(colour);
            CPen* oldPen = dc->SelectObject(&pen);
            CBrush* oldBrush = dc->SelectObject(&brush);
            POINT triangle[] = {{x0 - 6, y - 6}, {x0 - 6, y + 6}, {x0, y}};
            dc->Polygon(triangle, 3);
            dc->SelectObject(oldPen);
            dc->SelectObject(oldBrush);
            point = CPoint(x0, y);
        } else {
            DrawChartGlyph(dc, x1, y, colour, colour, 8, 6, 6, true);
            point = CPoint(x1, y);
        }
        CRect hover(point.x - 6, point.y - 6, point.x + 6, point.y + 6);
        // A label shows when the cursor is within 6 px of the mark's point, or when Now() is less
        // than 5 past the mark's time.
        if (hover.PtInRect(cursor) || now - mark.Time < 5)
            DrawMarkLabel(dc, mark, point, x0, x1, y);
    }
}

void CKChart::DrawCursorInfo(CDC* dc)
{
    if (!IsMainPane || !Browser || !TimeAxis || !MainAxis || !Browser->CrosshairShown)
        return;
    CPoint p(Browser->MouseX, Browser->MouseY);
    int count = TimeAxis->BarCount();
    // The box is drawn only while the crosshair is inside the plot, not on its left or right edge.
    if (count == 0 || !Browser->PointInChart(p) || p.x <= PlotRect.left || p.x >= PlotRect.right)
        return;
    const ChartStyle& style = GetChartStyle();
    // IndexAt can pass the last bar, so the index is clamped to it.
    int bar = std::min(TimeAxis->IndexAt(p.x), count - 1);
    const DC_KData& item = TimeAxis->Bar(bar);
    // The first bar has no bar before it: its changes show "--".
    const DC_KData none{};
    const DC_KData& previous = bar > 0 ? TimeAxis->Bar(bar - 1) : none;
    DcState state(dc);
    dc->SelectObject(&GetChartStyleObjects().SmallFontObj);
    // A is one line of the small font plus 2 px, the row pitch of the box.
    int A = dc->GetTextExtent("12345").cy + 2;

    auto t = static_cast<std::time_t>(item.Time);
    std::tm local{};
    localtime_r(&t, &local);
    CString date;
    // Period kinds below 5 show month, day, hour and minute; the others show year, month and day.
    if (TimeAxis->PeriodKind < 5)
        date.Format("%02d%02d%02d%02d", local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min);
    else
        date.Format("%d%02d%02d", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
    int decimals = TimeAxis->Decimals;
    int denominator = TimeAxis->Contract.Breed ? static_cast<int>(TimeAxis->Contract.Breed->Denominator) : 1;
    const float prices[] = {item.Open, item.High, item.Low, item.Close};
    CString priceTexts[4];
    for (int i = 0; i < 4; ++i)
        priceTexts[i] = FormatPrice(prices[i], decimals, denominator, false);
    const BarChangeTexts compared = CompareWithPreviousBar(item, bar > 0 ? &previous : nullptr, decimals, denominator);
    CString volume;
    volume.Format("%d", item.Volume);

    // Both fonts are made once and kept in InfoFonts for later calls.
    if (!InfoFonts) {
        InfoFonts = std::make_unique<std::pair<CFont, CFont>>();
        InfoFonts->first.CreatePointFont(90, "SimSun");
        InfoFonts->second.CreatePointFont(105, "Arial");
    }
    CFont& labelFont = InfoFonts->first;
    CFont& valueFont = InfoFonts->second;

    // The box spans the value axis; a value wider than the axis (a large
    // price or volume in the larger value font) widens it towards the plot,
    // so that no digit of it is cut off.
    CRect box(MainAxis->left, 26, MainAxis->right, 26 + 18 * A);
    if (box.bottom > MainAxis->bottom)
        box.bottom = MainAxis->bottom;
    dc->SelectObject(&valueFont);
    int widest = 0;
    const CString* values[] = {&priceTexts[0], &priceTexts[1], &priceTexts[2], &priceTexts[3],   &volume,
                               &compared.VolumeDelta, &compared.Change, &compared.Ratio, &compared.Amplitude};
    // A value ends 2 pixels inside the box's right edge; the box has a 1-pixel border.
    for (const CString* text : values)
        widest = std::max(widest, static_cast<int>(dc->GetTextExtent(*text).cx) + 3);
    dc->SelectObject(&labelFont);
    widest = std::max(widest, static_cast<int>(dc->GetTextExtent(date).cx) + 1);
    // If the widest text is 75 and the box is 60 wide, more is 15. An axis right of the plot grows
    // the box left; otherwise it grows right, in both cases within the pane.
    if (int more = widest - box.Width(); more > 0) {
        if (MainAxis->left >= PlotRect.right)
            box.left = std::max<int>(Rect.left, box.left - more);
        else
            box.right = std::min<int>(Rect.right, box.right + more);
    }
    Browser->NoteOverlay(box);
    FillBoxAlpha(dc, box, style.BackColour, style.AxisColour, 220);
    dc->IntersectClipRect(&box);
    dc->SetBkMode(TRANSPARENT);

    auto label = [&](const char* text, int top, UINT align) {
        dc->SelectObject(&labelFont);
        dc->SetTextColor(style.HighlightTextColour);
        // The date row is 20 px tall; each other label row is A.
        CRect r(box.left, top, box.right, top + (align == DT_LEFT ? 20 : A));
        dc->DrawText(text, -1, &r, align | DT_VCENTER | DT_SINGLELINE);
    };
    auto value = [&](const CString& text, int top, COLORREF colour) {
        dc->SelectObject(&valueFont);
        dc->SetTextColor(colour);
        CRect r(box.left, top, box.right - 2, top + A);
        dc->DrawText(text, &r, DT_RIGHT | DT_VCENTER | DT_SINGLELINE);
    };
    label(date, box.top, DT_LEFT);

    // Prices use the rise colour only when close is above open; equal prices use the fall colour.
    COLORREF body = item.Close > item.Open ? style.RiseTextColour : style.FallTextColour;
    int y = box.top + 20;
    const char* priceLabels[] = {"开盘", "最高", "最低", "最新"};
    // Each price takes two rows, its label and then its value, so y advances by 2A.
    for (int i = 0; i < 4; ++i, y += 2 * A) {
        label(priceLabels[i], y, DT_CENTER);
        value(priceTexts[i], y + A, body);
    }
    label("成交", y, DT_CENTER);
    // For the first bar, previous is the zeroed bar, so any positive volume or close takes the
    // rise colour.
    COLORREF volumeColour = item.Volume > previous.Volume ? style.RiseTextColour : style.FallTextColour;
    value(volume, y + A, volumeColour);
    value(compared.VolumeDelta, y + 2 * A, volumeColour);
    y += 3 * A;
    label("涨跌", y, DT_CENTER);
    COLORREF changeColour = item.Close > previous.Close ? style.RiseTextColour : style.FallTextColour;
    value(compared.Change, y + A, changeColour);
    value(compared.Ratio, y + 2 * A, changeColour);
    y += 3 * A;
    label("振幅", y, DT_CENTER);
    value(compared.Amplitude, y + A, style.HighlightTextColour);
}
