/*
 * Owns a pane's two value axes, created by CreateAxes and freed by the destructor, and divides the
 * pane's Rect into caption, plot and axis bands in Layout. A drag that starts on an axis of the
 * main pane shifts or stretches the range saved at the press, while a drag in the plot draws a
 * rubber band. OnDragEnd turns a wide enough band into a region menu. The region commands then
 * work from that band: GetRegionBars snaps it to bars for DrawRegion, ZoomToRegion sets the time
 * axis to it, and PostReplayRange sends its bar times to the parent window.
 */
#include "chart/AxisChart.h"

#include "chart/ChartDrawHelpers.h"
#include "chart/ChartStyle.h"
#include "chart/MyStatic.h"
#include "chart/SplitChartBrowser.h"
#include "chart/TimeAxis.h"
#include "common/draw/DrawHelpers.h"
#include "include/IChartBrowser.h"
#include "platform/ui/Input.h"

#include <algorithm>

CAxisChart::~CAxisChart()
{
    delete MainAxis;
    delete SecondAxis;
}

void CAxisChart::CreateAxes()
{
    // Any previous axes are freed first, so repeated calls replace them. None of ExtraAxes is
    // created or freed here or in the destructor.
    delete MainAxis;
    delete SecondAxis;
    MainAxis = new CAxis(this);
    SecondAxis = new CAxis(this);
}

bool CAxisChart::IsIntraday() const
{
    return TimeAxis && TimeAxis->PeriodKind == 0;
}

int CAxisChart::BarCount() const
{
    return TimeAxis ? TimeAxis->BarCount() : 0;
}

void CAxisChart::Layout()
{
    PlotRect = CaptionRect = Rect;
    int caption = GetChartStyleObjects().CaptionHeight;
    // The main pane keeps two caption rows above the plot unless it is intraday; other panes keep
    // one.
    int c = IsMainPane && !IsIntraday() ? 2 * caption : caption;
    PlotRect.top += c;
    CaptionRect.bottom = Rect.top + c;
    int align = IsIntraday() ? 2 : (Browser ? Browser->AxisAlign : 2);
    int w = Browser ? Browser->AxisLabelWidth : 0;
    // Without a browser, or in a compact layout, the label width comes off the plot and caption on
    // the axis side. Align 2 puts the band right of the plot and any other value puts it left.
    if (!Browser || Browser->CompactLayout) {
        if (align == 1) {
            PlotRect.left += w;
            CaptionRect.left += w;
        } else {
            PlotRect.right -= w;
            CaptionRect.right -= w;
        }
    }
    CRect axisRect = align == 2 ? CRect(PlotRect.right, PlotRect.top, Rect.right, Rect.bottom + 1)
                                : CRect(Rect.left, PlotRect.top, PlotRect.left, Rect.bottom + 1);
    // The plot and caption are laid out even before the axes exist.
    if (!MainAxis || !SecondAxis)
        return;
    // An intraday pane shows both axes at the same width: SecondAxis in the right band, and
    // MainAxis in a band of equal width at the pane's left edge, which the plot gives up.
    // SecondAxis then labels MainAxis's rows.
    if (IsIntraday()) {
        SecondAxis->SetBand(axisRect);
        SecondAxis->Side = 1;
        int width = axisRect.Width();
        MainAxis->SetBand(CRect(Rect.left, PlotRect.top, Rect.left + width, Rect.bottom + 1));
        MainAxis->Side = 0;
        PlotRect.left += width;
        CaptionRect.left += width;
        SecondAxis->TickSource = MainAxis;
        return;
    }
    MainAxis->SetBand(axisRect);
    MainAxis->Side = align == 2 ? 1 : 0;
    for (CAxis* axis : ExtraAxes) {
        axis->SetBand(axisRect);
        axis->Side = MainAxis->Side;
    }
}

int CAxisChart::GetCursorKind(CPoint point)
{
    if (IsIntraday() || !TimeAxis || !TimeAxis->HasContract())
        return 0;
    if (AxisDrag != -1)
        return 4;
    if (Browser && Browser->SideArrowRect.PtInRect(point))
        return 0;
    auto inAxis = [&](const CAxis* axis) {
        if (!axis || !axis->PtInRect(point))
            return 0;
        // Only the inner part of an axis, 4 pixels in from each side, gives cursor kind 4. The
        // edge strips give -1, which is reported as 0 and also keeps SecondAxis from being tested.
        return point.x >= axis->left + 4 && point.x < axis->right - 4 ? 4 : -1;
    };
    int kind = inAxis(MainAxis);
    if (kind == 0 && TwoAxes)
        kind = inAxis(SecondAxis);
    return kind > 0 ? kind : 0;
}

void CAxisChart::SetDragClip(const CRect& rect, bool isAxis)
{
    if (!Browser || !Browser->Window || !Browser->Window->GetSafeHwnd())
        return;
    CRect screen = rect;
    // The clip is stored in screen coordinates, and the mouse is captured so the window keeps
    // receiving the drag after the pointer leaves it.
    Browser->Window->ClientToScreen(&screen);
    Browser->DragClipRect = screen;
    Browser->DragClipIsAxis = isAxis;
    Browser->Window->SetCapture();
}

void CAxisChart::ReleaseDragClip()
{
    if (!Browser || !Browser->Window)
        return;
    if (::GetCapture() == Browser->Window->GetSafeHwnd()) {
        Browser->DragClipRect.SetRectEmpty();
        ReleaseCapture();
    }
}

bool CAxisChart::PointInWindow(CPoint point) const
{
    if (!Browser || !Browser->Window || !Browser->Window->GetSafeHwnd())
        return false;
    CRect client;
    Browser->Window->GetClientRect(&client);
    return client.PtInRect(point) != FALSE;
}

bool CAxisChart::OnDragMove(CPoint press, CPoint point, bool left)
{
    if (!Interactive || !MainAxis)
        return false;
    AxisDragLeft = left;
    // The first move decides the drag. A press on an axis of the main pane turns off auto-scaling,
    // saves the range in DragMin/DragMax and sets AxisDrag to 1 or 2. An axis press on another
    // pane is refused. A plot press leaves AxisDrag at -1, so it is re-clipped on every move.
    if (AxisDrag == -1) {
        bool inMain = MainAxis->PtInRect(press), inSecond = TwoAxes && SecondAxis && SecondAxis->PtInRect(press);
        if (inMain || inSecond) {
            if (!IsMainPane)
                return false;
            CAxis* axis = inMain ? MainAxis : SecondAxis;
            AutoScale = false;
            DragMin = axis->Min;
            DragMax = axis->Max;
            AxisDrag = inMain ? 1 : 2;
            SetDragClip(*axis, true);
        } else {
            SetDragClip(PlotRect, false);
        }
    }
    if (AxisDrag == 1 || AxisDrag == 2) {
        double span = DragMax - DragMin;
        if (left) {
            // The left button shifts the range by the pixels moved, scaled to the range. With a
            // span of 100 on a 200-pixel axis, dragging 20 pixels down adds 10 to both limits;
            // inversion flips the sign. Each move starts from DragMin/DragMax, not from the
            // previous move's range.
            double g = MainAxis->Height() ? (point.y - press.y) * span / MainAxis->Height() : 0;
            if (MainAxis->Inverted)
                g = -g;
            MainAxis->SetRange(DragMin + g, DragMax + g);
        } else {
            double below = MainAxis->bottom - point.y;
            // Other buttons stretch the range: the press's height above the bottom divided by the
            // pointer's, clamped to 0.2–5, scales the span from a fixed DragMin (or DragMax when
            // inverted). Pressing 100 pixels up and moving to 50 doubles the span, and reaching
            // the bottom row gives 5.
            double f = below != 0 ? (MainAxis->bottom - press.y) / below : 5.0;
            f = std::clamp(f, 0.2, 5.0);
            double l = span * f;
            if (MainAxis->Inverted)
                MainAxis->SetRange(DragMax - l, DragMax);
            else
                MainAxis->SetRange(DragMin, DragMin + l);
        }
        // Whichever axis was pressed, MainAxis takes the new range and SecondAxis copies it.
        if (SecondAxis)
            SecondAxis->SetRange(MainAxis->Min, MainAxis->Max);
    } else if (PlotRect.PtInRect(press) && PlotRect.PtInRect(point)) {
        RubberBand = CRect(press, point);
        RubberBand.NormalizeRect();
    }
    Invalidate(false);
    return true;
}

bool CAxisChart::OnClick(CPoint, bool)
{
    RubberBand.SetRectEmpty();
    RegionRect.SetRectEmpty();
    return false;
}

bool CAxisChart::OnDragEnd(CPoint, CPoint point, bool)
{
    AxisDrag = -1;
    if (TimeAxis)
        TimeAxis->Dragging = false;
    if (Browser) {
        Browser->CursorKind = 0;
        Browser->ApplyCursor();
    }
    ReleaseDragClip();
    // A band narrower than 51 pixels or with no height counts as no selection; otherwise the
    // region menu opens at the release point.
    if (RubberBand.Width() < 51 || RubberBand.Height() < 1) {
        RubberBand.SetRectEmpty();
    } else if (Browser && Browser->Window) {
        Browser->Window->ShowRegionMenu(point);
    }
    return true;
}

bool CAxisChart::OnDoubleClick(CPoint, bool)
{
    AutoScale = true;
    Invalidate(false);
    return false;
}

void CAxisChart::DrawAxes(CDC* dc)
{
    CFont* old = dc->SelectObject(&GetChartStyleObjects().SmallFontObj);
    // Inversion applies only on the main pane and is set on each axis just before it draws.
    // MainAxis draws first, which a SecondAxis using it as TickSource relies on.
    bool inverted = Browser && Browser->Inverted && IsMainPane;
    if (MainAxis) {
        MainAxis->Inverted = inverted;
        MainAxis->Draw(dc);
    }
    if (TwoAxes && SecondAxis) {
        SecondAxis->Inverted = inverted;
        SecondAxis->Draw(dc);
    }
    dc->SelectObject(old);
}

void CAxisChart::DrawRegion(CDC* dc)
{
    if (RegionRect.IsRectEmpty())
        return;
    COLORREF line = GetChartStyle().HighlightTextColour;
    for (int x : {static_cast<int>(RegionRect.left), static_cast<int>(RegionRect.right)})
        if (x >= PlotRect.left && x < PlotRect.right)
            DrawDottedLineW(dc, x, RegionRect.top, x, RegionRect.bottom, line, 1);
    CRect fill = RegionRect;
    fill.left = std::max(fill.left, PlotRect.left);
    fill.right = std::min(fill.right, PlotRect.right);
    FillRectAlpha(dc, fill, RGB(64, 100, 255), RGB(255, 255, 255), 1, 80);
}

void CAxisChart::GetRegionBars(int& first, int& last, bool keepRect)
{
    if (!TimeAxis)
        return;
    int count = BarCount();
    if (!keepRect) {
        RegionRect = Rect;
        RegionRect.top += GetChartStyleObjects().CaptionHeight;
        // Without a band, the region covers the visible bars, clamped to the last bar. With a
        // band, its left edge picks a bar through PixelToValue with snapping and its right edge
        // through IndexAt. With keepRect, the caller's first and last are used as given.
        if (RubberBand.IsRectEmpty()) {
            first = TimeAxis->FirstVisible();
            last = std::min(TimeAxis->LastVisible(), count - 1);
        } else {
            RegionRect.left = RubberBand.left;
            RegionRect.right = RubberBand.right;
            first = static_cast<int>(TimeAxis->PixelToValue(RubberBand.left, true));
            last = std::min(TimeAxis->IndexAt(RubberBand.right), count - 1);
        }
    }
    // An empty or out-of-range selection drops the band and returns before RegionRect's edges are
    // moved.
    if (first < 0 || last >= count || last < first) {
        RubberBand.SetRectEmpty();
        return;
    }
    int half = TimeAxis->BarSpacing() / 2;
    RegionRect.left = TimeAxis->ValueToPixel(first) + half;
    RegionRect.right = TimeAxis->ValueToPixel(last) + half;
    RubberBand.SetRectEmpty();
    Invalidate(true);
}

void CAxisChart::ZoomToRegion()
{
    if (!TimeAxis)
        return;
    int first = TimeAxis->IndexAt(RubberBand.left), last = TimeAxis->IndexAt(RubberBand.right);
    // A region is widened to at least ten bars by moving its start back: bars 5–8 become -1–8,
    // which becomes 0 to min(9, total).
    if (last - first < 9) {
        first = last - 9;
        if (first < 0) {
            first = 0;
            last = std::min(9, static_cast<int>(TimeAxis->GetTotal()));
        }
    }
    TimeAxis->VisibleBars = last - first + 1;
    TimeAxis->SetRange(first, last);
    RubberBand.SetRectEmpty();
    Invalidate(false);
}

void CAxisChart::PostReplayRange()
{
    int first = 0, last = 0;
    GetRegionBars(first, last, false);
    if (Browser && Browser->Window && Browser->Window->GetSafeHwnd() && TimeAxis && first >= 0 &&
        last < BarCount() && first <= last) {
        auto* span = new ChartTimeSpan{TimeAxis->Bar(first).Time, TimeAxis->Bar(last).Time};
        CWnd* parent = Browser->Window->GetParent();
        // The span is allocated on the heap and passed by pointer. If there is no parent or the
        // post fails it is freed here; otherwise it goes to whoever handles UM_CHART_REPLAY_RANGE.
        if (!parent || !parent->PostMessage(UM_CHART_REPLAY_RANGE, reinterpret_cast<WPARAM>(span), 0))
            delete span;
    }
    RubberBand.SetRectEmpty();
    RegionRect.SetRectEmpty();
    Invalidate(true);
}
