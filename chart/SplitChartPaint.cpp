// Painting of the chart window in two layers: the layer (panes, axes,
// series, drawings, frames) is painted once per change and kept; the cursor
// layer (crosshair, its labels, the info box, the titles with the values of
// the bar under the cursor, the tip and the hover buttons) is painted on top
// of it and records where it drew, so that a cursor move repaints only there.
#include "chart/SplitChartBrowser.h"

#include "chart/ChartDrawHelpers.h"
#include "chart/ChartResources.h"
#include "chart/ChartStyle.h"
#include "chart/KChart.h"
#include "chart/MyStatic.h"
#include "chart/TimeAxis.h"
#include "common/draw/DrawHelpers.h"

#include <algorithm>
#include <sstream>

void CSplitChartBrowser::PlaceMaxButton()
{
    if (!MaxButtonShown)
        return;
    // The button's left edge follows the main pane's plot area when AxisAlign is 1 or the chart is
    // a time chart; otherwise it sits at x 0. It is 20 by 24 at the top. When the button is
    // hidden, MaxButtonRect keeps whatever value it had, which PaintLayer empties first.
    int x = AxisAlign == 1 || !IsKLine() ? (Panes.empty() ? 0 : Panes[0]->PlotRect.left) : 0;
    MaxButtonRect = CRect(x, 0, x + 20, 24);
}

void CSplitChartBrowser::PaintMaxButton(CDC* dc)
{
    // The button is placed again on every paint so that its hit box follows the current pane
    // layout.
    PlaceMaxButton();
    if (!MaxButtonShown)
        return;
    // The icons are loaded on first use. A load that returns null is tried again on the next
    // paint, and until one succeeds the drawn fallback below is used.
    if (!UnlinkedIcon)
        UnlinkedIcon = LoadPngResource(IDP_CHART_UNLINKED);
    if (!LinkedIcon)
        LinkedIcon = LoadPngResource(IDP_CHART_LINKED);
    const CRect button = MaxButtonRect;
    const int x = button.left;
    if (button.PtInRect(CPoint(MouseX, MouseY)))
        dc->FillSolidRect(&button, RGB(0x32, 0x50, 0x78));
    Gdiplus::Image* image = MaxButtonMaximized ? LinkedIcon : UnlinkedIcon;
    if (image) {
        DrawImageCentered(dc, image, button.left, button.top, button.right, button.bottom);
    } else {
        // Without the pictures a linked chain is drawn as two joined links, a broken one apart.
        COLORREF c = RGB(200, 200, 200);
        // With gap 3 and integer halving, the left link ends at x+9 and the right one starts at
        // x+11, leaving them two pixels apart. With gap 0 both meet at x+10.
        int gap = MaxButtonMaximized ? 0 : 3;
        CBrush frame(c);
        CRect a(x + 3, 9, x + 10 - gap / 2, 15), b(x + 10 + gap / 2, 9, x + 17, 15);
        dc->FrameRect(&a, &frame);
        dc->FrameRect(&b, &frame);
    }
}

void CSplitChartBrowser::PaintCrosshair(CDC* dc)
{
    CPoint p(MouseX, MouseY);
    // No crosshair while a splitter or the window is being dragged, or while the cursor is outside
    // the chart.
    if (!CrosshairShown || SplitterDrag != -1 || (Window && Window->Dragging) || !PointInChart(p))
        return;
    int pane = PaneAt(p);
    if (pane < 0 || !Panes[static_cast<size_t>(pane)]->PlotRect.PtInRect(p) || Panes.empty())
        return;
    const CRect& main = Panes[0]->Rect;
    int x1, x2;
    // These choose the horizontal line's span so that it stops short of the price-label column.
    // That column is on the right for time charts and for AxisAlign 2, where the line also keeps
    // 16 px clear of the left edge; otherwise the labels are on the left.
    if (!IsKLine()) {
        x1 = main.right - AxisLabelWidth;
        x2 = Rect.left;
    } else if (AxisAlign == 2) {
        x1 = main.right - AxisLabelWidth;
        x2 = Rect.left + 16;
    } else {
        x1 = main.right;
        x2 = Rect.left + AxisLabelWidth;
    }
    // The vertical line starts below the caption row, so it never crosses the titles.
    const int top = Rect.top + GetChartStyleObjects().CaptionHeight;
    DrawLineAlpha(dc, {x1, MouseY}, {x2, MouseY}, RGB(255, 255, 255), 1, 160);
    DrawLineAlpha(dc, {MouseX, Rect.bottom}, {MouseX, top}, RGB(255, 255, 255), 1, 160);
    // min and max are used because x1 usually lies right of x2. The +1 turns a one-pixel line into
    // a non-empty box; MouseY 100 notes rows 100 to 101.
    NoteOverlay(CRect(std::min(x1, x2), MouseY, std::max(x1, x2) + 1, MouseY + 1));
    NoteOverlay(CRect(MouseX, top, MouseX + 1, Rect.bottom + 1));
    LastCrosshairX = MouseX;
    LastCrosshairY = MouseY;
}

void CSplitChartBrowser::PaintSideArrow(CDC* dc)
{
    // The rect is emptied each pass, so once the cursor leaves the chart a stale rect no longer
    // answers to hits.
    SideArrowRect.SetRectEmpty();
    if (!SideArrowShown || !Rect.PtInRect(CPoint(MouseX, MouseY)))
        return;
    int cy = (Rect.top + Rect.bottom) / 2;
    SideArrowRect = CRect(Rect.right - 20, cy - 30, Rect.right, cy + 30);
    bool hover = SideArrowRect.PtInRect(CPoint(MouseX, MouseY));
    NoteOverlay(CRect(SideArrowRect.left, cy - 30, Rect.right, cy + 30));
    // The disc's centre lies 10 px right of Rect.right at mid-height. It is drawn brighter and
    // more opaque while hovered.
    FillDiscAlpha(dc, SideArrowRect.left + 30, cy, hover ? 0x6E5A2D : 0x53392D, hover ? 250 : 130);
    int l = SideArrowRect.left;
    // These are two strokes meeting at l+8 in a left-pointing chevron.
    DrawLineAlpha(dc, {l + 17, cy - 8}, {l + 8, cy}, 0xE6DCC8, 2, 255);
    DrawLineAlpha(dc, {l + 17, cy + 8}, {l + 8, cy}, 0xE6DCC8, 2, 255);
}

void CSplitChartBrowser::PaintSwitchBox(CDC* dc)
{
    if (!SwitchBoxShown)
        return;
    // The box is 18 by 20 in the top-right corner, starting 2 px above Rect.top. NoteOverlay clips
    // it to Rect.
    SwitchBoxRect = CRect(Rect.right - 18, Rect.top - 2, Rect.right, Rect.top + 18);
    COLORREF c = SwitchBoxRect.PtInRect(CPoint(MouseX, MouseY)) ? 0x00F0F0 : 0xD2B4A0;
    int l = SwitchBoxRect.left, t = SwitchBoxRect.top;
    NoteOverlay(SwitchBoxRect);
    DrawArrowLine(dc, {l + 3, t + 7}, {l + 15, t + 7}, c, 1, 4);
    DrawArrowLine(dc, {l + 15, t + 13}, {l + 3, t + 13}, c, 1, 4);
}

void CSplitChartBrowser::PaintTip(CDC* dc)
{
    if (ShownTip < 0 || ShownTip != HoveredTip || ShownTip >= static_cast<int>(Tips.size()))
        return;
    // '#' separates lines. Leading and trailing '#' are stripped and blank lines are dropped, so
    // "#Title#a # b#" gives the lines Title, a and b.
    std::string text(Tips[static_cast<size_t>(ShownTip)].Text);
    while (!text.empty() && text.front() == '#')
        text.erase(0, 1);
    while (!text.empty() && text.back() == '#')
        text.pop_back();
    std::vector<CString> lines;
    std::stringstream stream(text);
    for (std::string line; std::getline(stream, line, '#');) {
        CString trimmed(line.c_str());
        trimmed.Trim();
        if (!trimmed.IsEmpty())
            lines.push_back(trimmed);
    }
    if (lines.empty())
        return;
    const ChartStyle& style = GetChartStyle();
    CFont* old = dc->SelectObject(&GetChartStyleObjects().CaptionFontObj);
    // The box is as wide as the widest line plus 20, and each row is at least 22 px high.
    int width = 0, lineHeight = 22;
    for (const CString& line : lines) {
        CSize size = dc->GetTextExtent(line);
        width = std::max<int>(width, size.cx + 20);
        lineHeight = std::max<int>(lineHeight, size.cy + 4);
    }
    int height = lineHeight * static_cast<int>(lines.size());
    CRect box(MouseX, MouseY, MouseX + width, MouseY + height);
    // The box drops 20 px when the cursor is within 50 px of the top. It flips above the cursor
    // when it would come within 10 px of the bottom, and flips left near the right edge. For
    // example, with Rect.right 800, MouseX 700 and width 150, the gap 100 is below 160, so the box
    // spans 550 to 700.
    if (MouseY - Rect.top < 50)
        box.OffsetRect(0, 20);
    if (Rect.bottom - box.top < height + 10)
        box.OffsetRect(0, -height);
    if (Rect.right - box.left < width + 10)
        box.OffsetRect(-width, 0);
    NoteOverlay(box);
    FillBoxAlpha(dc, box, style.BackColour, style.AxisColour, 170);
    dc->SetBkMode(TRANSPARENT);
    for (size_t i = 0; i < lines.size(); ++i) {
        CRect row(box.left, box.top + static_cast<int>(i) * lineHeight, box.right,
                  box.top + static_cast<int>(i + 1) * lineHeight);
        // With two or more lines, the first is a centred white heading on an axis-coloured band. A
        // lone line is drawn as body text.
        if (i == 0 && lines.size() >= 2) {
            FillRectAlpha(dc, row, style.AxisColour, 1, 0, 170);
            dc->SetTextColor(RGB(255, 255, 255));
            dc->DrawText(lines[i], &row, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
            continue;
        }
        row.left += 5;
        dc->SetTextColor(style.HighlightTextColour);
        dc->DrawText(lines[i], &row, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
    }
    dc->SelectObject(old);
}

void CSplitChartBrowser::NoteOverlay(const CRect& rect)
{
    CRect r = rect;
    r.NormalizeRect();
    // Anti-aliased edges and pens reach a pixel beyond the box they are given.
    r.InflateRect(1, 1);
    // The result is clipped to the chart, and an empty box is not recorded.
    r.IntersectRect(&r, &Rect);
    if (!r.IsRectEmpty())
        OverlayRects.push_back(r);
}

bool CSplitChartBrowser::HasChartData() const
{
    return TimeAxis && TimeAxis->HasContract();
}

void CSplitChartBrowser::PaintAll(CDC* dc)
{
    PaintLayer(dc);
    PaintOverlay(dc);
}

void CSplitChartBrowser::PaintLayer(CDC* dc)
{
    const ChartStyle& style = GetChartStyle();
    // The button rect and the countdown value are reset before the early return, so that both
    // reflect only this paint.
    MaxButtonRect.SetRectEmpty();
    CountdownShown = 0;
    dc->FillSolidRect(&Rect, RGB(0, 0, 0));
    if (!HasChartData()) {
        // Without data the button is placed for hit testing but not drawn.
        PlaceMaxButton();
        return;
    }
    PaintMaxButton(dc);
    // Tips are rebuilt only on a dirty paint. Dirty is cleared only after every pane has been
    // painted with the same flag.
    if (Dirty) {
        Tips.clear();
        HoveredTip = -1;
    }
    int axisWidth = Panes.empty() || !Panes[0]->MainAxis ? 0 : Panes[0]->MainAxis->Width();
    CPen cross(PS_SOLID, 1, style.AxisTextColour);
    for (size_t k = 0; k < Panes.size(); ++k) {
        CKChart* pane = Panes[k];
        pane->PaintPane(dc, Dirty);
        // Pane 0 gets no close cross.
        if (k == 0)
            continue;
        // The cross is an 8 by 8 box, 8 px in from the pane's top-right corner. For a pane with
        // right 600 and top 200, it spans (584,208) to (592,216). Unless AxisAlign is 1, it is
        // shifted left by the main axis width, so 60 moves it to 524–532.
        pane->CloseRect = CRect(pane->Rect.right - 16, pane->Rect.top + 8, pane->Rect.right - 8, pane->Rect.top + 16);
        if (AxisAlign != 1)
            pane->CloseRect.OffsetRect(-axisWidth, 0);
        CPen* old = dc->SelectObject(&cross);
        const CRect& c = pane->CloseRect;
        dc->MoveTo(c.left, c.top);
        dc->LineTo(c.right, c.bottom);
        dc->MoveTo(c.right, c.top);
        dc->LineTo(c.left, c.bottom);
        dc->SelectObject(old);
    }
    Dirty = false;
    CPen separator(PS_SOLID, 1, style.AxisColour);
    CPen* oldPen = dc->SelectObject(&separator);
    // A separator is drawn at the top of every pane after the first and spans the time axis's
    // width.
    for (size_t k = 1; k < Panes.size(); ++k) {
        dc->MoveTo(TimeAxis->left, Panes[k]->Rect.top);
        dc->LineTo(TimeAxis->right, Panes[k]->Rect.top);
    }
    dc->SelectObject(oldPen);
    // While a splitter is dragged, a dotted XOR line marks the cursor's row.
    if (SplitterDrag != -1) {
        CPen dotted(PS_DOT, 1, RGB(255, 255, 255));
        CPen* old = dc->SelectObject(&dotted);
        int rop = dc->SetROP2(R2_XORPEN);
        dc->MoveTo(Rect.left, MouseY);
        dc->LineTo(Rect.right, MouseY);
        dc->SetROP2(rop);
        dc->SelectObject(old);
    }
    PaintActiveFrame(dc);
    PaintMainFrame(dc);
    TimeAxis->DrawThumb(dc);
    for (CKChart* pane : Panes)
        pane->PaintCandleTitleRow(dc);
}

void CSplitChartBrowser::PaintOverlay(CDC* dc)
{
    // The list is rebuilt on every pass, so it holds only what this pass drew. Without data, only
    // the side arrow and switch box are drawn.
    OverlayRects.clear();
    if (!HasChartData()) {
        PaintSideArrow(dc);
        PaintSwitchBox(dc);
        return;
    }
    for (CKChart* pane : Panes)
        pane->PaintCursorParts(dc);
    PaintCrosshair(dc);
    for (CKChart* pane : Panes) {
        if (pane->MainAxis)
            pane->MainAxis->DrawCursorLabel(dc);
        if (pane->TwoAxes && pane->SecondAxis)
            pane->SecondAxis->DrawCursorLabel(dc);
    }
    PaintActiveFrame(dc);
    // The hovered tip is worked out before painting, so the tip matches the current cursor
    // position.
    UpdateHoveredTip();
    PaintTip(dc);
    PaintSideArrow(dc);
    if (!Panes.empty()) {
        CKChart* main = Panes[0];
        // The main frame is also redrawn here, over the crosshair, before the time-axis label and
        // the info box go on top.
        PaintMainFrame(dc);
        TimeAxis->DrawCursorLabel(dc);
        main->DrawCursorInfo(dc);
        main->DrawTradeMarks(dc);
    }
    PaintSwitchBox(dc);
}

// A frame is part of the layer; the cursor layer draws it again over the
// crosshair, where it lay before the cursor layer existed. Its pixels are
// the layer's except where the cursor layer's other parts cross it, and
// those places are noted by those parts: the frame notes none of its own.
void CSplitChartBrowser::PaintActiveFrame(CDC* dc)
{
    // Only panes after the first get this three-pixel frame, each ring inset one pixel. Pane 0 has
    // the main frame instead.
    if (ActivePane < 1 || ActivePane >= GetPaneCount())
        return;
    const CRect& r = Panes[static_cast<size_t>(ActivePane)]->Rect;
    CBrush frame(GetChartStyle().AxisColour);
    for (int i = 0; i < 3; ++i) {
        CRect f(TimeAxis->left + 1 + i, r.top + i, TimeAxis->right - 1 - i, r.bottom - i);
        dc->FrameRect(&f, &frame);
    }
}

void CSplitChartBrowser::PaintMainFrame(CDC* dc)
{
    if (Panes.empty())
        return;
    CKChart* main = Panes[0];
    // The frame spans from the caption's bottom down to the time axis. With AxisAlign 2 it starts
    // one pixel left of the plot area.
    CRect frame(main->PlotRect.left - (AxisAlign == 2 ? 1 : 0), GetChartStyleObjects().CaptionHeight,
                main->PlotRect.right, TimeAxis->top);
    // What follows draws with no brush, as it did after the frame's rectangle.
    dc->SelectStockObject(NULL_BRUSH);
    DrawSolidFrame(dc, frame, GetChartStyle().BoxBorderColour);
}
