// A pane with value axes: their layout, dragging an axis to shift or stretch
// its range, the rubber-band selection of bars and the region commands.
#pragma once

#include "chart/Axis.h"
#include "chart/RectChart.h"

#include <vector>

class CTimeAxis;

class CAxisChart : public CRectChart {
public:
    ~CAxisChart() override;

    CRect GetRect() const override { return PlotRect; }
    int GetCursorKind(CPoint point) override;
    void Layout() override;
    bool OnDragMove(CPoint press, CPoint point, bool left) override;
    bool OnClick(CPoint point, bool left) override;
    bool OnDragEnd(CPoint press, CPoint point, bool left) override;
    bool OnDoubleClick(CPoint point, bool left) override;
    void SetAutoScale(bool on) override { AutoScale = on; }
    virtual void CreateAxes();
    virtual void RecalcSeriesAxes() {}
    virtual void Reserved19() {}
    virtual void Reserved20() {}

    void DrawAxes(CDC* dc);
    void DrawRegion(CDC* dc);
    // The bars of the selected region (or the visible bars); moves RegionRect
    // onto their centres.
    void GetRegionBars(int& first, int& last, bool keepRect);
    void ZoomToRegion();
    void PostReplayRange();
    void SetDragClip(const CRect& rect, bool isAxis);
    void ReleaseDragClip();
    bool PointInWindow(CPoint point) const;
    bool IsIntraday() const;
    int BarCount() const;

    CTimeAxis* TimeAxis = nullptr;
    CAxis* MainAxis = nullptr;
    CAxis* SecondAxis = nullptr;
    std::vector<CAxis*> ExtraAxes;
    bool AutoScale = true;
    bool Interactive = true;
    bool TwoAxes = false;
    int AxisDrag = -1;
    bool AxisDragLeft = false;
    bool IsMainPane = false;
    CRect RubberBand;
    double DragMin = 0;
    double DragMax = 0;
    CRect RegionRect;
};
