// A drawn shape: its anchor points in chart coordinates (bar time, bar index,
// price), its style, its text and icon, its record in the drawing file, and
// the pixel geometry every kind shares: converting points to pixels, binding
// them to bars by time, handles, hit segments and dragging. The kinds that
// draw themselves derive from it (ShapeLines.h, ShapeLevels.h, ShapeCurves.h,
// DotShape.h).
#pragma once

#include "include/IChartBrowser.h"
#include "platform/base/CArchive.h"

#include <vector>

class CTimeAxis;
class CAxis;
struct ChartSnap;

struct ChartDot {
    int Time = 0;      // low 32 bits of the bar's time, 0 = not yet known
    int BarIndex = 0;
    double Price = 0;
    // The bars BarIndex was found against (first and last bar time, bar
    // count, the time axis' handover; PlacedCount -1 before the point was
    // placed): while they stay, the point stays, and a point off the bars is
    // not counted out again.
    int PlacedFirst = 0;
    int PlacedLast = 0;
    int PlacedCount = -1;
    int PlacedHandover = 0;
    // On a tick chart, a point put right of the last tick is as many ticks
    // after the tick its shape was put down with (SeenUntil) as its time
    // counts slots to come from that tick. Once its tick has come the point
    // takes that tick's time, and the counted time, kept here (0 for any
    // other point), still places it and is what the drawing file holds.
    int CountedTime = 0;
    // The time the drawing file holds.
    int StoredTime() const { return CountedTime != 0 ? CountedTime : Time; }
};

// One hit segment of a drawn shape, in client pixels.
struct CLine {
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};

class CShape : public IKShape {
public:
    void GetInfo(ShapeInfo* out) override;
    int GetPrices(double* out, int max) override;
    int HitTest(CPoint point) override;
    void Draw(CDC*) override {}

    // Reads or writes the shape's record of the drawing file.
    void Serialize(CArchive& archive);
    // Binds the points to the axes at creation: a point without a time takes
    // its bar's time, a point with one finds its bar.
    void BindPoints(CTimeAxis* timeAxis, CAxis* valueAxis);
    // Refreshes the axes before a hit test or draw; points read from a file
    // (bar index 0), and points whose bar no longer carries their time (the
    // series was replaced or grew at its front), are placed by their times.
    void SetAxes(CTimeAxis* timeAxis, CAxis* valueAxis);
    // The point in the middle of its bar slot; (-1, -1) without both axes.
    CPoint PointToPixel(const ChartDot& dot) const;
    CPoint Pixel(size_t i) const { return PointToPixel(Points[i]); }
    // Picks the shape up at the point (a handle or the whole shape) or puts it down.
    void StartOrStopDrag(CPoint point);
    void DragTo(CPoint point, const ChartSnap* snap);
    void DrawHandles(CDC* dc);
    // The handle under the point, else -2 on a hit segment, else -1.
    int HitHandlesAndSegments(CPoint point) const;
    bool HitSegments(CPoint point) const;
    void AddSegment(POINT a, POINT b) { Segments.push_back(CLine{a.x, a.y, b.x, b.y}); }
    void AddSegment(const CLine& line) { Segments.push_back(line); }
    // Pixel range of the plot the shape is drawn in.
    int PlotLeft() const;
    int PlotRight() const;
    int PlotTop() const;
    int PlotBottom() const;
    // The straight line through two points, drawn across xmin..xmax (from p1
    // onwards when fromP1 is set).
    CLine ExtendLine(CDC* dc, POINT p1, POINT p2, COLORREF colour, int width, int xmin, int xmax,
                     bool fromP1 = false);
    // The line from p1 through p2 to the edge of the pixel space.
    CLine Ray(CDC* dc, POINT p1, POINT p2, COLORREF colour, int width);
    // Gives a point the time of its bar slot: its bar's time on the bars,
    // the time that bar will carry right of the last bar (the first bar's
    // time left of the first). A counted time is dropped.
    static void TakeTimeOfSlot(ChartDot& dot, const CTimeAxis& axis);
    // Finds a point's slot by its time: its bar on the bars, the slot of
    // that time among the bars to come or gone before off them. On a tick
    // chart a counted time after `anchor` (the last tick when the point was
    // put right of it) counts its slots from the tick of that time, while
    // that tick is held; the point takes the time of its tick once it came.
    static void PlaceByTime(ChartDot& dot, const CTimeAxis& axis, int anchor = 0);
    // Gives the points right of the last bar the times of their slots
    // counted from the last bar now (the shape is put down with these bars);
    // a point on the bars is placed by its own time from now on.
    void TimeTheSlotsToCome();
    // Price of the line through two points at the last bar; 0 when it has none.
    double PriceAtLastBar(const ChartDot& a, const ChartDot& b) const;

    std::vector<ChartDot> Points;
    std::vector<CPoint> DragPixels;
    int DragStartX = 0;
    int DragStartY = 0;
    std::vector<CPoint> Reserved;
    std::vector<CLine> Segments;
    int DragIndex = -1;
    int Width = 1;
    int Dragging = 0;
    COLORREF Colour = 0;
    CAxis* ValueAxis = nullptr;
    CTimeAxis* TimeAxis = nullptr;
    int Icon = 0;
    CString Text;
    CRect BoundingBox;
    int ReservedFlag = 0;
    // The time (low 32 bits) of the last bar the chart showed when the shape
    // was put down; 0 when not known (a record of an older file). A point
    // after that bar lay in the room to come: it tells nothing of the price.
    int SeenUntil = 0;
    int Type = 0;
    int Hovered = 0;
    COLORREF SavedColour = 0;
    int ReservedInt = -1;
};

// Builds the shape of a type from its points; null for a type outside 1..22.
CShape* CreateShape(int type, int width, COLORREF colour, const std::vector<ChartDot>& points,
                    CTimeAxis* timeAxis, CAxis* valueAxis);
// Index of the bar whose time is the given low 32 bits of a time: the first
// bar at or after it, the last bar when none.
int FindBarOfTime(const CTimeAxis& axis, int time);

// Geometry shared by shapes and pens.
CLine ExtendLineGeometry(POINT p1, POINT p2, int xmin, int xmax, bool fromP1);
CLine RayGeometry(POINT p1, POINT p2);
// Least-squares line through n pairs: 0 with slope and intercept, -1 (outputs
// untouched) for missing arrays or n <= 0.
int LeastSquares(const double* x, const double* y, int n, double& slope, double& intercept);
// Whether p lies on the upper (upper = true) or lower half of the ellipse
// inscribed in r, within 5 pixels.
bool HalfEllipseHit(CPoint p, const CRect& r, bool upper);
