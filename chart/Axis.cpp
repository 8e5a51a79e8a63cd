/*
 * Maps values to pixel rows of a vertical axis band (or columns of a horizontal one) and back, and
 * paints the band's labels in the style chosen by Style. ValueToPixel, ValueMap and PixelToValue
 * each apply the same 10-pixel margin at the ends of a vertical band, so they must change
 * together. The plain style picks its step with ChooseAxisStep and records the rows it labels in
 * TickPositions and TickLabels. Another axis that points at it through TickSource relabels those
 * rows in the same paint. The percent style sizes its levels with ChoosePercentStep, the golden
 * style places fixed fractions of the range, and the compound style places 1 % steps out from
 * Base.
 */
#include "chart/Axis.h"

#include "chart/AxisChart.h"
#include "chart/ChartDrawHelpers.h"
#include "chart/ChartFormat.h"
#include "chart/ChartStyle.h"
#include "chart/SplitChartBrowser.h"
#include "common/draw/FontCache.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

void CAxis::SetRange(double min, double max)
{
    // Both limits must lie strictly inside ±DBL_MAX. A limit at either extreme, or NaN, which
    // fails both comparisons, resets the range to 0–100.
    if (max < DBL_MAX && min > -DBL_MAX) {
        Min = min;
        Max = max;
    } else {
        Min = 0;
        Max = 100;
    }
}

int CAxis::ValueToPixel(double value) const
{
    double span = Max - Min;
    if (Horizontal)
        return span == 0 ? right : right - static_cast<int>((value - Min) / span * Width());
    // Only the integer part is compared, so -19872.5 also maps to the top edge.
    int marker = static_cast<int>(value);
    if (marker == AXIS_TOP_MARKER)
        return top + 5;
    if (marker == AXIS_BOTTOM_MARKER)
        return bottom - 5;
    // A flat range maps everything onto the lowest row rather than dividing by zero.
    int d = span == 0 ? 0 : static_cast<int>((value - Min) / span * (Height() - 10));
    // With top 0, bottom 110 and a range of 0–100, value 50 gives d 50 and row 50. Min lands 10
    // pixels above the bottom and Max on the top row; when inverted, Min is at row 10 and Max on
    // the bottom.
    return Inverted ? top + 10 + d : bottom - 10 - d;
}

CAxis::ValuePixels CAxis::ValueMap() const
{
    ValuePixels map;
    map.Min = Min;
    map.Span = Max - Min;
    map.Top = top;
    map.Bottom = bottom;
    map.Right = right;
    map.Horizontal = Horizontal != 0;
    map.Inverted = Inverted != 0;
    // Extent is the factor ValueToPixel multiplies by: the width, or the height less the 10-pixel
    // margin. Own stays null, so the copy computes pixels itself.
    map.Extent = map.Horizontal ? Width() : Height() - 10;
    return map;
}

double CAxis::PixelToValue(int pixel, bool) const
{
    if (Horizontal)
        return Width() == 0 ? Min : static_cast<double>(right - pixel) / Width() * (Max - Min) + Min;
    int h = Height() - 10;
    if (h == 0)
        return Min;
    double offset = Inverted ? pixel - top - 10 : bottom - 10 - pixel;
    return offset / h * (Max - Min) + Min;
}

bool CAxis::IsMainPaneAxis() const
{
    return Pane && Pane->IsMainPane;
}

CString CAxis::LabelText(double value) const
{
    if (!IsMainPaneAxis())
        return FormatAxisValue(value);
    CString text;
    text.Format("%.*f", Decimals, value);
    return text;
}

double ChooseAxisStep(double range, int height, bool mainPane, double minStep)
{
    // Roughly one interval per 100 pixels and never fewer than three, except a single interval on
    // a band under 40 pixels.
    int n = std::max(3, height / 100);
    if (height < 40)
        n = 1;
    // Other panes split the range into n steps, truncated to whole numbers above 100 and to tens
    // above 1000: 4567 over three is 1522.33, which becomes 1520.
    if (!mainPane) {
        double step = range / n;
        if (step > 1000)
            step = std::floor(std::trunc(step) / 10) * 10;
        else if (step > 100)
            step = std::trunc(step);
        return step;
    }
    if (minStep > range)
        return 0;
    double unit = std::fabs(minStep) < 1e-8 ? 1 : minStep;
    double step = unit;
    auto intervals = [&] { return static_cast<long long>(std::max(1.0, range / step)); };
    long long k = intervals();
    // The step grows as unit × 2, 10, 20, 100 … until at most n intervals fit. For range 50, unit
    // 0.2 and height 600 (n is 6), it passes 0.4, 2 and 4 and stops at 20 with k at 2.
    for (int round = 0; k > n && round < 1000; ++round) {
        step *= round % 2 == 0 ? 2 : 5;
        k = intervals();
    }
    // Prices move in whole ticks: the step stays a whole number of ticks,
    // or the labels would name prices that cannot be. A halving of an odd
    // number of ticks (5 to 2.5) takes the whole ticks below the half.
    const auto ticks = [&] { return std::llround(step / unit); };
    const auto halve = [&] {
        const long long m = ticks();
        step = static_cast<double>(m / 2) * unit;
    };
    // Few intervals on a tall band are doubled: in that example ticks is 100, so halving gives a
    // step of 10 and k becomes 4.
    if (k < 4 && height > 500 && ticks() >= 2) {
        halve();
        k *= 2;
    }
    // A band with over 1000 pixels per interval splits a step that is a multiple of five ticks
    // into fifths (100 ticks become 20). One with over 200 pixels per interval halves the step
    // instead.
    if (k > 0 && height / k > 1000 && ticks() % 5 == 0 && ticks() >= 5)
        step = static_cast<double>(ticks() / 5) * unit;
    else if (k > 0 && height / k > 200 && ticks() >= 2)
        halve();
    return step;
}

double ChoosePercentStep(double base, double min, double max)
{
    double h = std::max(max - base, base - min);
    double s = 0.00125;
    static const double factors[] = {2, 2, 2.5};
    // Base 100 with range 90–104 gives h 10, which passes the 1 % test. s then goes 0.00125,
    // 0.0025, 0.005, 0.0125; at 0.0125 eight steps reach 10, so the loop stops at 1.25 %.
    if (h > 0.01 * base)
        for (int i = 0; 8 * s * base < h && i < 200; ++i)
            s *= factors[i % 3];
    return s;
}

void CAxis::DrawGridLine(CDC* dc, int y, int width, bool dotted)
{
    if (!Pane)
        return;
    const CRect& plot = Pane->PlotRect;
    // The line crosses the plot up to the axis band. With the axis on the right it runs from the
    // plot's left to the band's left; otherwise it runs from the band's right to the plot's right.
    int x1 = Side == 1 ? plot.left : right;
    int x2 = Side == 1 ? left : plot.right;
    COLORREF colour = GetChartStyle().AxisColour;
    if (dotted) {
        DrawDottedLineW(dc, x1, y, x2, y, colour, width);
        return;
    }
    CPen pen(PS_SOLID, width, colour);
    CPen* old = dc->SelectObject(&pen);
    dc->MoveTo(x1, y);
    dc->LineTo(x2, y);
    dc->SelectObject(old);
}

void CAxis::Draw(CDC* dc)
{
    if (Horizontal || Height() == 0)
        return;
    switch (Style) {
    case 1: DrawPercent(dc); break;
    case 2:
    case 3: DrawGolden(dc); break;
    case 4: DrawCompound(dc); break;
    default: DrawPlain(dc); break;
    }
}

void CAxis::DrawPlain(CDC* dc)
{
    TickPositions.clear();
    TickLabels.clear();
    const ChartStyle& style = GetChartStyle();
    dc->SetTextColor(style.AxisTextColour);
    dc->SetBkMode(TRANSPARENT);
    if (Min > Max)
        std::swap(Min, Max);
    double range = Max - Min;
    if (std::fabs(range) < 1e-8)
        return;
    auto label = [&](int y, const CString& text) {
        // The inset from the plot gives way to a label as wide as the axis
        // (six digits with decimals), which is then read whole instead of
        // running out of the axis at its outer edge.
        const int spare = std::max(0, Width() - static_cast<int>(dc->GetTextExtent(text).cx));
        CRect r = Side == 1 ? CRect(left + std::min(4, spare), y - 10, right, y + 10)
                            : CRect(left, y - 10, right - std::min(8, spare), y + 10);
        dc->DrawText(text, &r, (Side == 1 ? DT_LEFT : DT_RIGHT) | DT_VCENTER | DT_SINGLELINE);
    };
    // An axis with a TickSource labels the source's rows with its own values and records no rows
    // of its own. The source must already have painted in this paint, as DrawAxes ensures by
    // drawing MainAxis before SecondAxis.
    if (TickSource) {
        for (int y : TickSource->TickPositions) {
            double v = PixelToValue(y, false);
            label(y, IsMainPaneAxis() ? LabelText(v) : FormatPrice(v, 0, 1, true));
        }
        return;
    }
    double step = ChooseAxisStep(range, Height(), IsMainPaneAxis(), MinStep);
    if (step <= 0)
        return;
    // Every line lies on a whole multiple of the step, counted in whole
    // numbers so that no sum of steps drifts off the price it names.
    const double first = std::trunc(Min / step) - 1;
    const bool priced = IsMainPaneAxis();
    const double unit = std::fabs(MinStep) < 1e-8 ? 1 : MinStep;
    // With unit 0.2 and step 10, stepTicks is 50. For Min 3490.3, first is 348, so values run 3480
    // and 3490 (both below Min and skipped), then 3500, each an exact count of ticks.
    const long long stepTicks = priced ? std::llround(step / unit) : 0;
    for (int i = 0; i < 10000; ++i) {
        const double v = priced ? static_cast<double>((static_cast<long long>(first) + i) * stepTicks) * unit
                                : (first + i) * step;
        if (v > Max)
            break;
        if (v < Min)
            continue;
        int y = ValueToPixel(v);
        // Rows within 12 pixels of either edge get neither grid line nor label.
        if (y - top < 12 || bottom - y < 12)
            continue;
        if (style.ValueGrid)
            DrawGridLine(dc, y, 1, true);
        TickPositions.push_back(y);
        TickLabels.push_back(LabelText(v));
        label(y, TickLabels.back());
    }
}

void CAxis::DrawStyledFrame(CDC* dc, COLORREF& textColour)
{
    const ChartStyle& style = GetChartStyle();
    CRect frame(left - (Side == 0 ? 1 : 0), top - GetChartStyleObjects().CaptionHeight - 1, right + 1, bottom);
    dc->Draw3dRect(&frame, style.AxisColour, style.AxisColour);
    textColour = style.BackColour != 0 ? style.AxisColour : RGB(255, 50, 50);
    dc->SetTextColor(textColour);
    dc->SetBkMode(TRANSPARENT);
}

void CAxis::DrawStyledTick(CDC* dc, int y, const CString& label, bool grid)
{
    const ChartStyle& style = GetChartStyle();
    CPen pen(PS_SOLID, 1, style.AxisColour);
    CPen* old = dc->SelectObject(&pen);
    dc->MoveTo(Side == 1 ? left : right, y);
    dc->LineTo(Side == 1 ? left + 6 : right - 6, y);
    dc->SelectObject(old);
    if (grid)
        DrawGridLine(dc, y, 1, true);
    CRect r(left + 8, y - 10, right, y + 10);
    dc->DrawText(label, &r, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
}

void CAxis::DrawPercent(CDC* dc)
{
    if (!Pane || Height() < 5)
        return;
    COLORREF text;
    DrawStyledFrame(dc, text);
    double b = Base < 1e-4 ? (Max + Min) / 2 : Base;
    double s = ChoosePercentStep(b, Min, Max);
    bool grid = GetChartStyle().ValueGrid != 0;
    // Levels go out from the base in both directions, with the base itself drawn once. With base
    // 100 and s 0.0125 they are 100, 101.25, 98.75, 102.5 …; rows within 10 pixels of either edge
    // are skipped.
    for (int k = 0; k < 100; ++k) {
        for (int sign = 1; sign >= -1; sign -= 2) {
            if (k == 0 && sign < 0)
                continue;
            int y = ValueToPixel(b * (1 + sign * k * s));
            if (y < top + 10 || y > bottom - 10)
                continue;
            CString label;
            label.Format("%.3f", k * s * 100);
            TrimTrailing(label, '0');
            TrimTrailing(label, '.');
            if (sign < 0)
                label = "-" + label;
            if (k > 0)
                label += "%";
            DrawStyledTick(dc, y, label, grid);
        }
    }
}

void CAxis::DrawGolden(CDC* dc)
{
    if (Min < 0 || Max < 0 || Base < 0 || Base - Min < 0.001 || Max - Base < 0.001 || Max - Min < 0.001)
        return;
    COLORREF text;
    DrawStyledFrame(dc, text);
    static const double fractions[] = {0, 0.191, 0.333, 0.382, 0.5, 0.618, 0.667, 0.809, 1};
    bool grid = GetChartStyle().ValueGrid && NoGrid == 0;
    for (int i = 8; i >= 0; --i) {
        double f = fractions[i];
        // Style 2 measures each fraction up from Min and style 3 down from Max. For a range of
        // 100–200 and fraction 0.382, that gives 138.2 or 161.8.
        double value = Style == 2 ? Min + f * (Max - Min) : Max - f * (Max - Min);
        int y = ValueToPixel(value);
        if (y > bottom - 20)
            continue;
        CString label;
        label.Format("%.3f", f);
        DrawStyledTick(dc, y, AbbreviateNumber(label, 0), grid);
    }
}

void CAxis::DrawCompound(CDC* dc)
{
    if (Min <= 0 || Max <= 0 || Base <= 0 || Base - Min < 0.001 || Max - Base < 0.001 || Max - Min < 0.001)
        return;
    COLORREF text;
    DrawStyledFrame(dc, text);
    std::vector<double> levels;
    // Levels compound outward from Base: below it by 0.99 (then reversed into ascending order),
    // then Base itself, then above it by 1.01. For Base 100 within 97–103 they are 97.0299, 98.01,
    // 99, 100, 101, 102.01; the size caps bound the list when the range is far wider than Base.
    for (double v = Base * 0.99; v >= Min && levels.size() < 10000; v *= 0.99)
        levels.push_back(v);
    std::reverse(levels.begin(), levels.end());
    levels.push_back(Base);
    for (double v = Base * 1.01; v <= Max && levels.size() < 20000; v *= 1.01)
        levels.push_back(v);
    bool grid = GetChartStyle().ValueGrid && NoGrid == 0;
    for (double v : levels) {
        int y = ValueToPixel(v);
        if (y > bottom - 20)
            continue;
        CString label;
        label.Format("%.*f", Decimals, v);
        // Trailing zeros are trimmed only when decimals were printed, so a whole level such as 100
        // keeps its zeros.
        if (Decimals > 0) {
            TrimTrailing(label, '0');
            TrimTrailing(label, '.');
        }
        DrawStyledTick(dc, y, AbbreviateNumber(label, 0), grid);
    }
}

void CAxis::DrawCursorLabel(CDC* dc)
{
    if (Horizontal || !Pane || !Pane->Browser)
        return;
    CSplitChartBrowser* browser = Pane->Browser;
    CPoint p(browser->MouseX, browser->MouseY);
    if (!browser->CrosshairShown || p.y < top || p.y > bottom || PtInRect(p) || !Pane->Rect.PtInRect(p))
        return;
    int y = p.y;
    CRect box(left, y - 24, right, y);
    // The box takes the 24 pixels above the pointer, or is moved down to the band's top when that
    // would run past it.
    if (y - 24 < top)
        box = CRect(left, top, right, top + 24);
    CString text = LabelText(PixelToValue(y, false));
    CFont* old = dc->SelectObject(GetAppFont(105, 500));
    int width = dc->GetTextExtent(text).cx + 20;
    // The box is the text width plus 20 pixels and sits beside the band over the plot: to its left
    // for a right-side axis, to its right otherwise.
    if (Side == 1) {
        box.right = left;
        box.left = left - width;
    } else {
        box.left = right;
        box.right = right + width;
    }
    const ChartStyle& style = GetChartStyle();
    browser->NoteOverlay(box);
    dc->FillSolidRect(&box, style.BackColour);
    CPen pen(PS_SOLID, 1, style.BoxBorderColour);
    CPen* oldPen = dc->SelectObject(&pen);
    dc->SelectStockObject(NULL_BRUSH);
    dc->Rectangle(&box);
    dc->SelectObject(oldPen);
    dc->SetTextColor(style.HighlightTextColour);
    dc->SetBkMode(TRANSPARENT);
    dc->DrawText(text, &box, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    dc->SelectObject(old);
}
