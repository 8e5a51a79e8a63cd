// A drawn shape: its anchor points in chart coordinates (bar time, bar index,
// price), its style, its text and icon, and its record in the drawing file.
// The kinds that draw themselves derive from it; the base keeps and stores a
// shape of any type without drawing it.
#pragma once

#include "include/IChartBrowser.h"
#include "platform/base/CArchive.h"

#include <vector>

class CTimeAxis;
class CAxis;

struct ChartDot {
    int Time = 0;      // low 32 bits of the bar's time, 0 = not yet known
    int BarIndex = 0;
    double Price = 0;
};

class CShape : public IKShape {
public:
    void GetInfo(ShapeInfo* out) override;
    int GetPrices(double* out, int max) override;
    int HitTest(CPoint) override { return -1; }
    void Draw(CDC*) override {}

    // Reads or writes the shape's record of the drawing file.
    void Serialize(CArchive& archive);
    // Binds the points to the axes: a point with a time finds its bar again.
    void SetAxes(CTimeAxis* timeAxis, CAxis* valueAxis);

    std::vector<ChartDot> Points;
    int DragIndex = -1;
    int Width = 1;
    int Dragging = 0;
    COLORREF Colour = 0;
    CAxis* ValueAxis = nullptr;
    CTimeAxis* TimeAxis = nullptr;
    int Icon = 0;
    CString Text;
    int Type = 0;
    int Hovered = 0;
};

// Builds the shape of a type from its points (the factory of every kind).
CShape* CreateShape(int type, int width, COLORREF colour, const std::vector<ChartDot>& points,
                    CTimeAxis* timeAxis, CAxis* valueAxis);
// Index of the bar whose time is the given low 32 bits of a time: the first
// bar at or after it, the last bar when none.
int FindBarOfTime(const CTimeAxis& axis, int time);
