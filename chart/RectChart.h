// A pane: one horizontal band of the chart with a caption row, a plot area and
// value axes; the virtual operations through which the browser drives it.
#pragma once

#include "platform/ui/Dc.h"

class CSplitChartBrowser;

class CRectChart {
public:
    CRectChart() = default;
    CRectChart(const CRectChart&) = delete;
    CRectChart& operator=(const CRectChart&) = delete;
    virtual ~CRectChart() = default;

    virtual CRect GetRect() const { return Rect; }
    virtual int GetCursorKind(CPoint) { return 0; }
    // Marks the browser for recomputation unless only a repaint is asked for.
    virtual void Invalidate(bool keepGeometry);
    virtual void DrawTradeMarks(CDC*) {}
    virtual void Layout() {}
    virtual void PaintPane(CDC* dc, bool recompute) { Paint(dc, recompute); }
    // What of the pane follows the cursor, drawn over the painted pane.
    virtual void PaintCursorParts(CDC*) {}
    virtual void DrawCursorInfo(CDC*) {}
    virtual bool OnDragMove(CPoint, CPoint, bool) { return false; }
    virtual bool OnClick(CPoint, bool) { return false; }
    virtual bool OnDragEnd(CPoint, CPoint, bool) { return false; }
    virtual bool OnDoubleClick(CPoint, bool) { return false; }
    virtual bool OnMouseMove(CPoint) { return false; }
    virtual bool OnLButtonDown(CPoint) { return false; }
    virtual void ClearSelection() = 0;
    virtual void SetAutoScale(bool on) = 0;
    virtual void Paint(CDC*, bool) {}

    CRect PlotRect;
    CRect CaptionRect;
    CRect Rect;
    CRect CloseRect;
    double Ratio = 0;
    int Index = -1;
    CSplitChartBrowser* Browser = nullptr;
};
