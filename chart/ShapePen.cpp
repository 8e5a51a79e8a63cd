/*
 * Drawing-tool pens turn a user's clicks into chart coordinates and paint the rubber band that
 * follows the mouse until the shape has all its points. CreateShapePen allocates the pen class for
 * a tool type. The chart then feeds it clicks through AddPoint, which stores each click as a bar
 * index and price in Points and, while more clicks are needed, as a pixel in Pixels. Each
 * DrawPreview draws from Pixels to the browser's current mouse position, so it draws nothing
 * before the first click and stops once Complete is set. The time and value axes convert between
 * pixels and bars or prices, and they bound the plot area that extended lines span.
 */
#include "chart/ShapePen.h"

#include "chart/AxisChart.h"
#include "chart/ChartDrawHelpers.h"
#include "chart/ChartStyle.h"
#include "chart/DlgTextInput.h"
#include "chart/MyStatic.h"
#include "chart/ShapeChart.h"
#include "chart/ShapeLines.h"
#include "chart/SplitChartBrowser.h"
#include "chart/TimeAxis.h"
#include "common/draw/DrawHelpers.h"
#include "common/draw/FontCache.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

// Each colour channel is subtracted from 0xFF, so a black background gives a white band and a
// white background gives a black one.
COLORREF PenPreviewColour()
{
    return 0xFFFFFF - GetChartStyle().BackColour;
}

// Returns whole degrees from p0 to m, with screen y growing downward. When m is to the right of
// p0, a point above is positive and a point below is negative; any m to the left gives 180 minus
// the base angle. Example: p0 (0,0) with m (10,-10) gives 45, m (10,10) gives -45, and m (-10,-10)
// gives 135.
int PenAngle(CPoint p0, CPoint m)
{
    // A vertical line (equal x) keeps 90 and skips the division by zero; with m below p0 the
    // result is -90.
    int a = 90;
    // The base angle is the arctangent of the absolute slope, so it lies in 0..90 and is truncated
    // toward zero.
    if (m.x != p0.x)
        a = static_cast<int>(std::atan(std::abs(static_cast<double>(m.y - p0.y) / (m.x - p0.x))) * 180 / 3.14159);
    if (m.x < p0.x)
        return 180 - a;
    if (m.y > p0.y)
        return -a;
    return a;
}

// Builds six lines of text: the bar count and calendar-day span, the price span passed in, the
// close-to-close change with its percentage, the total and average volume, and the change in open
// interest. An empty axis gives an empty string.
CString MeasuringToolText(const CTimeAxis& axis, int i0, int i1, double priceSpan)
{
    int count = axis.BarCount();
    if (count == 0)
        return CString();
    // i0 is forced into the bar range, and last is never before i0, so an i1 to the left of i0 or
    // past the end still leaves at least one bar. Example: with 100 bars, i0 = 98 and i1 = 150
    // give bars 98..99, so bars = 2.
    i0 = std::clamp(i0, 0, count - 1);
    int last = std::max(i0, std::min(i1, count - 1));
    const DC_KData& first = axis.Bar(i0);
    const DC_KData& end = axis.Bar(last);
    double volume = 0;
    for (int i = i0; i <= last; ++i)
        volume += axis.Bar(i).Volume;
    int bars = last - i0 + 1;
    // Integer division plus one counts partial days as whole: two bars 36 hours apart give 129600
    // / 86400 + 1 = 2.
    auto days = static_cast<int>((end.Time - first.Time) / 86400 + 1);
    double change = static_cast<double>(end.Close) - first.Close;
    // A zero first close shows a 0 percent change instead of dividing by zero.
    double percent = first.Close != 0 ? change / first.Close * 100 : 0;
    CString text, line;
    line.Format("时间跨度: %d根 (%d天)\n", bars, days);
    text += line;
    line.Format("区间价格跨度: %g\n", priceSpan);
    text += line;
    line.Format("价格幅度: %g(%.2f%%)\n", change, percent);
    text += line;
    line.Format("成交量: %.0f手\n", volume);
    text += line;
    // bars is at least 1 here, so the average never divides by zero.
    line.Format("均量: %.0f手\n", volume / bars);
    text += line;
    line.Format("增仓: %lld手", static_cast<long long>(end.OpenInterest) - first.OpenInterest);
    text += line;
    return text;
}

// Returns null when either the time axis or its pane is missing.
CSplitChartBrowser* CShapePen::Browser() const
{
    return TimeAxis && TimeAxis->Pane ? TimeAxis->Pane->Browser : nullptr;
}

CPoint CShapePen::Mouse() const
{
    CSplitChartBrowser* browser = Browser();
    // Without a browser the preview draws toward the window origin.
    return browser ? CPoint(browser->MouseX, browser->MouseY) : CPoint(0, 0);
}

// The horizontal plot limits come from the time axis and the vertical ones from the value axis; a
// missing axis yields 0.
int CShapePen::PlotLeft() const
{
    return TimeAxis ? TimeAxis->left : 0;
}

int CShapePen::PlotRight() const
{
    return TimeAxis ? TimeAxis->right : 0;
}

int CShapePen::PlotTop() const
{
    return ValueAxis ? ValueAxis->top : 0;
}

int CShapePen::PlotBottom() const
{
    return ValueAxis ? ValueAxis->bottom : 0;
}

// Stretches the line through a and b to the plot's left and right edges and draws it fully opaque.
void CShapePen::DrawExtended(CDC* dc, POINT a, POINT b, COLORREF colour, int width) const
{
    CLine line = ExtendLineGeometry(a, b, PlotLeft(), PlotRight(), false);
    DrawLineAlpha(dc, POINT{line.x1, line.y1}, POINT{line.x2, line.y2}, colour, width, 255);
}

// Ignored once the shape is complete, or while either axis is missing.
void CShapePen::AddPoint(CPoint point, const ChartSnap* snap)
{
    if (Complete || !TimeAxis || !ValueAxis)
        return;
    // The pixel is converted to a bar index and a price. A snap with a non-negative Value replaces
    // both, so the stored point sits exactly on the snapped bar and value.
    ChartDot dot;
    dot.BarIndex = TimeAxis->IndexAt(point.x);
    dot.Price = ValueAxis->PixelToValue(point.y, false);
    if (snap && snap->Value >= 0) {
        dot.BarIndex = snap->Bar;
        dot.Price = snap->Value;
    }
    // The click that reaches PointCount sets Complete instead of adding a pixel. Pixels therefore
    // holds only the clicks before the last one, and the previews draw from those clicks to the
    // mouse.
    Points.push_back(dot);
    if (static_cast<int>(Points.size()) == PointCount())
        Complete = 1;
    else
        Pixels.push_back(point);
}

// Allocates the pen for a tool type with new; the caller owns it and must delete it. Types that
// share a class (1–2; 3–5 and 7; 11–12; 15–16; 20–21) are told apart inside the class by ToolType.
// Any other type gives nullptr.
CShapePen* CreateShapePen(int type, CTimeAxis* timeAxis, CAxis* valueAxis)
{
    switch (type) {
    case 1:
    case 2: return new CVertHozPen(type, timeAxis, valueAxis);
    case 3:
    case 4:
    case 5:
    case 7: return new CNoramlLinePen(type, timeAxis, valueAxis);
    case 6: return new CChannelPen(type, timeAxis, valueAxis);
    case 8: return new CPXXPen(type, timeAxis, valueAxis);
    case 9: return new CTrianglePen(type, timeAxis, valueAxis);
    case 10: return new CRectPen(type, timeAxis, valueAxis);
    case 11:
    case 12: return new CHJF_BFBGPen(type, timeAxis, valueAxis);
    case 13: return new CZQXPen(type, timeAxis, valueAxis);
    case 14: return new CFBLQPen(type, timeAxis, valueAxis);
    case 15:
    case 16: return new CSZX_GSXPen(type, timeAxis, valueAxis);
    case 17: return new CXXHG_Pen(type, timeAxis, valueAxis);
    case 18: return new CArcPen(type, timeAxis, valueAxis);
    case 19: return new CCirclePen(type, timeAxis, valueAxis);
    case 20:
    case 21: return new CDotPen(type, timeAxis, valueAxis);
    case 22: return new CCLGJ(type, timeAxis, valueAxis);
    default: return nullptr;
    }
}

void CNoramlLinePen::DrawPreview(CDC* dc)
{
    if (!Collecting())
        return;
    // The current angle is drawn in a 60 by 40 box centred on the first click. The text colour and
    // background mode are restored before the line is drawn.
    CPoint p0 = Pixels[0], m = Mouse();
    COLORREF colour = PenPreviewColour();
    CString angle;
    angle.Format("%d", PenAngle(p0, m));
    int oldMode = dc->SetBkMode(TRANSPARENT);
    COLORREF oldColour = dc->SetTextColor(colour);
    CRect box(p0.x - 30, p0.y - 20, p0.x + 30, p0.y + 20);
    dc->DrawText(angle, &box, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    dc->SetTextColor(oldColour);
    dc->SetBkMode(oldMode);
    // Type 3 stretches the line across the plot. Type 4 draws a ray from the first click through
    // the mouse, skipped when its geometry collapses to a point. Type 7 draws an arrow in the
    // style's third colour, and every other type draws a plain segment.
    switch (ToolType) {
    case 3: DrawExtended(dc, p0, m, colour); break;
    case 4: {
        CLine ray = RayGeometry(p0, m);
        if (ray.x1 != ray.x2 || ray.y1 != ray.y2)
            DrawLineXY(dc, ray.x1, ray.y1, ray.x2, ray.y2, colour, 1);
        break;
    }
    case 7: DrawArrowLine(dc, p0, m, GetChartStyle().Colour3, 1, 5); break;
    default: DrawLineXY(dc, p0.x, p0.y, m.x, m.y, colour, 1); break;
    }
}

void CCLGJ::DrawPreview(CDC* dc)
{
    // The measuring tool draws its line first, then a statistics box whose top-left corner is at
    // the mouse.
    CNoramlLinePen::DrawPreview(dc);
    if (!Collecting() || !TimeAxis || !ValueAxis || TimeAxis->BarCount() == 0)
        return;
    CPoint p0 = Pixels[0], m = Mouse();
    // The price span runs from the first click's row to the mouse's row, at pixel precision.
    double span = ValueAxis->PixelToValue(m.y, false) - ValueAxis->PixelToValue(p0.y, false);
    CString text = MeasuringToolText(*TimeAxis, TimeAxis->IndexAt(p0.x), TimeAxis->IndexAt(m.x), span);
    CFont* oldFont = dc->SelectObject(GetAppFont(105, 500));
    // DT_CALCRECT only measures: at a width of 200 the text wraps and measure receives its height.
    // The box adds 12 pixels of padding, 6 per side, which DeflateRect removes again for the text.
    CRect measure(0, 0, 200, 0);
    dc->DrawText(text, &measure, DT_WORDBREAK | DT_CALCRECT);
    CRect box(m.x, m.y, m.x + measure.Width() + 12, m.y + measure.Height() + 12);
    // A box that would run into the time axis is lifted so that its bottom sits on the mouse row.
    if (box.bottom > TimeAxis->top)
        box.OffsetRect(0, m.y - box.bottom);
    FillRoundRectAlpha(dc, box.left, box.top, box.Width(), box.Height(), 4, RGB(100, 100, 100), RGB(10, 20, 30), 255);
    int oldMode = dc->SetBkMode(TRANSPARENT);
    COLORREF oldColour = dc->SetTextColor(RGB(220, 220, 220));
    CRect inner = box;
    inner.DeflateRect(6, 6);
    dc->DrawText(text, &inner, DT_WORDBREAK);
    dc->SetTextColor(oldColour);
    dc->SetBkMode(oldMode);
    // The font in use before GetAppFont's font was selected is put back.
    dc->SelectObject(oldFont);
}

void CChannelPen::DrawPreview(CDC* dc)
{
    if (!Collecting())
        return;
    CPoint p0 = Pixels[0], m = Mouse();
    COLORREF colour = PenPreviewColour();
    // With one click the preview is the extended line to the mouse. With two clicks the base line
    // is drawn two pixels wide, and a copy is shifted by the offset from the FootOnLine point to
    // the mouse, so the parallel follows the mouse.
    if (Pixels.size() == 1) {
        DrawExtended(dc, p0, m, colour);
        return;
    }
    CPoint p1 = Pixels[1];
    DrawExtended(dc, p0, p1, colour, 2);
    CSize offset = m - FootOnLine(p0, p1, m);
    DrawExtended(dc, p0 + offset, p1 + offset, colour);
}

void CPXXPen::DrawPreview(CDC* dc)
{
    if (!Collecting())
        return;
    CPoint p0 = Pixels[0], m = Mouse();
    COLORREF colour = PenPreviewColour();
    if (Pixels.size() == 1) {
        DrawExtended(dc, p0, m, colour);
        return;
    }
    CPoint p1 = Pixels[1];
    DrawExtended(dc, p0, p1, colour, 2);
    // Uses the same offset as the channel pen; copies are repeated at whole multiples of it on
    // both sides of the base line, as many as fit in the plot diagonal.
    CSize offset = m - FootOnLine(p0, p1, m);
    double d = std::sqrt(static_cast<double>(offset.cx) * offset.cx + static_cast<double>(offset.cy) * offset.cy);
    double w = PlotRight() - PlotLeft(), h = PlotBottom() - PlotTop();
    double diagonal = std::sqrt(w * w + h * h);
    // An offset under 5 pixels, or one too large for two copies to fit the diagonal, leaves only
    // the base line. Example: a diagonal of 500 and an offset of 100 give k = 1..4, so eight
    // copies are drawn.
    if (d < 5 || diagonal / d < 2)
        return;
    for (int k = 1; k < diagonal / d; ++k)
        for (int sign : {1, -1}) {
            CSize shift(offset.cx * k * sign, offset.cy * k * sign);
            DrawExtended(dc, p0 + shift, p1 + shift, colour);
        }
}

void CTrianglePen::DrawPreview(CDC* dc)
{
    if (!Collecting())
        return;
    CPoint p0 = Pixels[0], m = Mouse();
    COLORREF colour = PenPreviewColour();
    DrawLineXY(dc, p0.x, p0.y, m.x, m.y, colour, 1);
    // With one click the band is a single side to the mouse; after the second click all three
    // sides close through the mouse.
    if (Pixels.size() < 2)
        return;
    CPoint p1 = Pixels[1];
    DrawLineXY(dc, p0.x, p0.y, p1.x, p1.y, colour, 1);
    DrawLineXY(dc, p1.x, p1.y, m.x, m.y, colour, 1);
}

void CRectPen::DrawPreview(CDC* dc)
{
    if (!Collecting())
        return;
    CPoint p0 = Pixels[0], m = Mouse();
    // The corners are sorted so the rectangle is valid whichever way the mouse moved from the
    // first click.
    CRect r(std::min(p0.x, m.x), std::min(p0.y, m.y), std::max(p0.x, m.x), std::max(p0.y, m.y));
    DrawHollowRect(dc, r, PenPreviewColour());
}

void CHJF_BFBGPen::DrawPreview(CDC* dc)
{
    if (!Collecting())
        return;
    CPoint p0 = Pixels[0], m = Mouse();
    // Rows less than 10 pixels apart draw nothing.
    if (std::abs(m.y - p0.y) < 10)
        return;
    COLORREF colour = PenPreviewColour();
    int left = PlotLeft(), right = PlotRight();
    DrawLineXY(dc, left, p0.y, right, p0.y, colour, 1);
    DrawLineXY(dc, left, m.y, right, m.y, colour, 1);
    CFont font;
    font.CreateFontIndirect(&GetChartStyle().SmallFont);
    CFont* oldFont = dc->SelectObject(&font);
    int oldMode = dc->SetBkMode(TRANSPARENT);
    COLORREF oldColour = dc->SetTextColor(colour);
    // Each label sits in a column as wide as "0.618" plus 10 pixels. The column ends at the value
    // axis's left edge, or at the plot's right edge when there is no value axis.
    int w = dc->GetTextExtent("0.618").cx + 10;
    int edge = ValueAxis ? ValueAxis->left : right;
    // Type 11 uses 0.382, 0.618, 1.382 and 1.618; type 12 uses quarters. Each row lies at the
    // first click plus the ratio times the distance to the mouse, so 1.382 and 1.618 fall beyond
    // the mouse. Example: a first click at y 100, a mouse at 200 and a ratio of 0.618 give y 161.
    std::vector<double> ratios = ToolType == 11 ? std::vector<double>{0.382, 0.618, 1.382, 1.618}
                                                : std::vector<double>{0.25, 0.5, 0.75};
    for (double r : ratios) {
        int y = static_cast<int>(p0.y + (m.y - p0.y) * r);
        DrawDottedLineW(dc, left, y, right, y, colour, 1);
        CString label;
        label.Format("%.3f", r);
        CRect box(edge - w, y, edge, y + 40);
        dc->DrawText(label, &box, DT_LEFT | DT_TOP | DT_SINGLELINE);
    }
    dc->SetTextColor(oldColour);
    dc->SetBkMode(oldMode);
    // The font is deselected before the local CFont goes out of scope and releases it.
    dc->SelectObject(oldFont);
}

void CZQXPen::DrawPreview(CDC* dc)
{
    if (!Collecting() || !TimeAxis || Points.empty())
        return;
    // The first point's stored bar, which may be snapped, and the bar under the mouse set the
    // cycle length; equal bars give no cycle.
    int b0 = Points[0].BarIndex, b1 = TimeAxis->IndexAt(Mouse().x);
    if (b0 == b1)
        return;
    COLORREF colour = PenPreviewColour();
    // Half the bar spacing moves each line to the centre of its bar.
    int half = TimeAxis->BarSpacing() / 2;
    // Lines fall at b0 plus whole multiples of the cycle, moving right or left with the cycle's
    // sign, until one leaves the plot; the 10000 cap bounds the loop. The two clicked bars are
    // solid and the later ones dotted. Example: bars 50 and 60 give lines at 50, 60, 70, 80 and so
    // on.
    for (int k = 0; k < 10000; ++k) {
        int x = TimeAxis->ValueToPixel(b0 + k * (b1 - b0)) + half;
        if (x < PlotLeft() || x > PlotRight())
            break;
        if (k < 2)
            DrawLineXY(dc, x, PlotTop(), x, PlotBottom(), colour, 1);
        else
            DrawDottedLineW(dc, x, PlotTop(), x, PlotBottom(), colour, 1);
    }
}

void CSZX_GSXPen::DrawPreview(CDC* dc)
{
    if (!Collecting())
        return;
    CPoint p0 = Pixels[0], m = Mouse();
    COLORREF colour = PenPreviewColour();
    CRect r(std::min(p0.x, m.x), std::min(p0.y, m.y), std::max(p0.x, m.x), std::max(p0.y, m.y));
    DrawHollowRect(dc, r, colour);
    // Rays are drawn only while the mouse is at or to the right of the first click; otherwise only
    // the rectangle shows.
    if (m.x < p0.x)
        return;
    auto ray = [&](POINT through) {
        CLine line = RayGeometry(p0, through);
        if (line.x1 != line.x2 || line.y1 != line.y2)
            DrawLineXY(dc, line.x1, line.y1, line.x2, line.y2, colour, 1);
    };
    ray(m);
    int h = r.Height(), w = r.Width();
    // Fractions are measured from the first click's row toward the mouse's row, so the rays fan
    // out in whichever vertical direction the mouse lies. Type 15 uses thirds on the mouse's
    // column. Type 16 uses 0.125, 0.25, 0.33 and 0.5, on both that column and the mouse's row.
    // Example: rows 100 and 190 with a ratio of 1/3 give a ray through y 130.
    double sign = p0.y < m.y ? 1 : -1;
    std::vector<double> ratios = ToolType == 15 ? std::vector<double>{1.0 / 3, 2.0 / 3}
                                                : std::vector<double>{0.125, 0.25, 0.33, 0.5};
    for (double ratio : ratios) {
        ray(POINT{m.x, static_cast<int>(p0.y + h * ratio * sign)});
        if (ToolType == 16)
            ray(POINT{static_cast<int>(p0.x + w * ratio), m.y});
    }
}

void CXXHG_Pen::DrawPreview(CDC* dc)
{
    if (!Collecting() || !TimeAxis || !ValueAxis || Points.empty())
        return;
    CPoint p0 = Pixels[0], m = Mouse();
    COLORREF colour = PenPreviewColour();
    // Vertical lines mark the first click and the mouse.
    DrawLineXY(dc, p0.x, PlotTop(), p0.x, PlotBottom(), colour, 1);
    DrawLineXY(dc, m.x, PlotTop(), m.x, PlotBottom(), colour, 1);
    int b0 = Points[0].BarIndex, b1 = TimeAxis->IndexAt(m.x);
    if (b0 == b1)
        return;
    std::vector<double> xs, ys;
    // The fit uses the closes of bars from the lower bar up to, but not including, the higher one,
    // clamped to the bar list, in pixel space. Bars whose close equals FLT_MIN are skipped.
    for (int i = std::max(0, std::min(b0, b1)); i < std::min(std::max(b0, b1), TimeAxis->BarCount()); ++i) {
        const DC_KData& bar = TimeAxis->Bar(i);
        if (bar.Close == FLT_MIN)
            continue;
        xs.push_back(TimeAxis->ValueToPixel(i));
        ys.push_back(ValueAxis->ValueToPixel(bar.Close));
    }
    double a = 0, b = 0;
    // A nonzero return from LeastSquares draws no regression lines.
    if (LeastSquares(xs.data(), ys.data(), static_cast<int>(xs.size()), a, b) != 0)
        return;
    // The largest vertical distance of any fitted close from the line sets the channel width. The
    // fit line and two copies, shifted up and down by that distance truncated to whole pixels,
    // span the plot.
    double e = 0;
    for (size_t i = 0; i < xs.size(); ++i)
        e = std::max(e, std::abs(ys[i] - (a * xs[i] + b)));
    int d = static_cast<int>(e);
    int x0 = PlotLeft(), x1 = PlotRight();
    for (int shift : {0, -d, d})
        DrawExtended(dc, POINT{x0, static_cast<int>(a * x0 + b) + shift}, POINT{x1, static_cast<int>(a * x1 + b) + shift},
                     colour);
}

void CArcPen::DrawPreview(CDC* dc)
{
    if (!Collecting())
        return;
    CPoint p0 = Pixels[0], m = Mouse();
    COLORREF colour = PenPreviewColour();
    // The arc's bounding box is centred on the mouse's column at the first click's row. Its
    // half-width and half-height are the mouse's distances from the first click. Dotted lines show
    // the horizontal diameter and the radius from the mouse to that row.
    int rx = std::abs(m.x - p0.x), ry = std::abs(m.y - p0.y);
    DrawDottedLineW(dc, m.x - rx, p0.y, m.x + rx, p0.y, colour, 1);
    DrawDottedLineW(dc, m.x, m.y, m.x, p0.y, colour, 1);
    // The last argument, 180 when the mouse is above the first click and 0 otherwise, chooses
    // which half of the ellipse is drawn.
    bool upper = m.y < p0.y;
    DrawHalfArc(dc, colour, m.x - rx, p0.y - ry, 2 * rx, 2 * ry, upper ? 180.0f : 0.0f);
}

void CCirclePen::DrawPreview(CDC* dc)
{
    if (!Collecting())
        return;
    CPoint p0 = Pixels[0], m = Mouse();
    COLORREF colour = PenPreviewColour();
    DrawDottedLineW(dc, p0.x, p0.y, m.x, m.y, colour, 1);
    double dx = m.x - p0.x, dy = m.y - p0.y;
    // The radius is the distance from the first click to the mouse; below 10 pixels only the
    // dotted line shows.
    int r = static_cast<int>(std::sqrt(dx * dx + dy * dy));
    if (r < 10)
        return;
    bool upper = p0.y < m.y;
    // Draws three concentric half circles centred on the mouse, with radii from integer division:
    // r = 240 gives 80, 110 and 140.
    for (int radius : {r / 3, r / 3 + r / 8, r / 3 + 2 * (r / 8)})
        DrawHalfArc(dc, colour, m.x - radius, m.y - radius, 2 * radius, 2 * radius, upper ? 180.0f : 0.0f);
}

void CDotPen::AddPoint(CPoint point, const ChartSnap* snap)
{
    if (Complete)
        return;
    // The text note asks for its text in a modal dialog placed at the mouse, in screen
    // coordinates, before the point is stored. Cancelling still stores the point, with empty text.
    // The icon pen adds its point directly.
    if (ToolType == 21) {
        CPoint screen = Mouse();
        CSplitChartBrowser* browser = Browser();
        if (browser && browser->Window && browser->Window->GetSafeHwnd())
            browser->Window->ClientToScreen(&screen);
        CDlgTextInput dialog(browser && browser->Window ? browser->Window : nullptr);
        dialog.Position = screen;
        Text = dialog.DoModal() == IDOK ? dialog.Text : CString();
    }
    CShapePen::AddPoint(point, snap);
}

void CDotPen::DrawPreview(CDC* dc)
{
    if (Complete || ToolType != 20)
        return;
    CSplitChartBrowser* browser = Browser();
    if (!browser)
        return;
    // An icon list without images draws nothing. A negative IconIndex uses the first image, and
    // larger indexes wrap around by the image count.
    int count = browser->IconList8000.GetImageCount();
    if (count == 0)
        return;
    CPoint m = Mouse();
    // The 16-pixel icon is offset by 8 so it is centred on the mouse.
    browser->IconList8000.Draw(dc, (IconIndex < 0 ? 0 : IconIndex) % count, CPoint(m.x - 8, m.y - 8), ILD_TRANSPARENT);
}
