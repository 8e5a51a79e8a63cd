/*
 * Draws the value labels of the intraday main pane at ten evenly spaced levels around the
 * reference price Base. The axis with Side 0 prints prices and the other prints the percent change
 * against Base. ChoosePercentRange picks the band, Draw steps through it, and only the pane's main
 * axis adds grid lines.
 */
#include "chart/DynaPctAxis.h"

#include "chart/AxisChart.h"
#include "chart/ChartFormat.h"
#include "chart/ChartStyle.h"
#include "chart/TimeAxis.h"

#include <cmath>

CDynaPctAxis::CDynaPctAxis(CAxisChart* pane, int side) : CAxis(pane)
{
    Min = 0.0;
    Max = 20.0;
    Base = 10.0;
    Side = side;
}

// Tries the fractions from small to large and returns the first whose band (1-r)*base..(1+r)*base
// holds min..max, or 0. Example: base 1000, min 992, max 1007: 0.005 gives 995..1005, which fails,
// and 0.01 gives 990..1010, so the result is 0.01.
double ChoosePercentRange(double min, double max, double base)
{
    static const double fractions[] = {0.0025, 0.005, 0.01, 0.02, 0.03, 0.04, 0.05,
                                       0.06,   0.08,  0.2,  100,  200,  500,  1000};
    for (double r : fractions)
        if (max <= (1 + r) * base && min >= (1 - r) * base)
            return r;
    return 0;
}

void CDynaPctAxis::Draw(CDC* dc)
{
    if (!Pane || !Pane->TimeAxis || Pane->TimeAxis->BarCount() == 0 || Pane->TimeAxis->SlotCount == 0)
        return;
    // Labels need a nonzero Base lying strictly inside (Min, Max).
    if (std::fabs(Base) < 1e-5 || !(Min < Base && Base < Max))
        return;
    double r = ChoosePercentRange(Min, Max, Base);
    if (r <= 0)
        return;
    const ChartStyle& style = GetChartStyle();
    dc->SetBkMode(TRANSPARENT);
    bool leftAxis = Pane->MainAxis == this;
    for (int i = 0; i < 10; ++i) {
        // With r 0.01 and Base 1000 the levels are 990, 992, …, with 1000 at i 5.
        double v = (1 - r) * Base + i * r * Base / 5;
        int y = ValueToPixel(v);
        // Pixel y falls as the value rises, so once a level is above the top margin every later
        // one is too.
        if (y >= bottom - 20)
            continue;
        if (y < top + 10)
            break;
        COLORREF colour = i == 5 ? style.HighlightTextColour : (v < Base ? style.FallTextColour : style.RiseTextColour);
        dc->SetTextColor(colour);
        CString text;
        if (Side == 0) {
            text = FormatPrice(v, Decimals, 1, false);
            CRect lr(left, y - 10, right - 5, y + 10);
            dc->DrawText(text, &lr, DT_RIGHT | DT_VCENTER | DT_SINGLELINE);
        } else {
            double change = (v - Base) / Base * 100;
            text.Format(change > 1e-6 ? "+%.2f%%" : "%.2f%%", change);
            CRect lr(left + 5, y - 10, right, y + 10);
            dc->DrawText(text, &lr, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
        }
        if (style.ValueGrid && leftAxis)
            DrawGridLine(dc, y, i == 5 ? 3 : 1, false);
    }
}
