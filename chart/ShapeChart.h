// The drawing layer every K-line and intraday pane has: the user's drawn
// shapes on top of the series, the current drawing tool, the snap record the
// price-line painters fill, and saving the drawings after each change.
#pragma once

#include "chart/AxisChart.h"
#include "include/IChartBrowser.h"

#include <vector>

class CShapePen;
class CShape;

struct ChartSnap {
    int Reserved = 0;
    int Bar = 0;
    double Value = -1.0;
    int X = 0;
    int Y = 0;
};

class CShapeChart : public CAxisChart {
public:
    ~CShapeChart() override;

    int GetCursorKind(CPoint point) override;
    bool OnLButtonDown(CPoint point) override;
    // The release of a press that placed a drawing tool's point: released
    // away from the press (a drag), it places the next point as a second
    // press there would. True when it did.
    bool OnPenRelease(CPoint press, CPoint point);
    bool OnMouseMove(CPoint point) override;
    bool OnClick(CPoint point, bool left) override;
    void Paint(CDC* dc, bool recompute) override;
    virtual void SetDrawTool(int type);
    virtual int HitTest(ChartHitInfo* info, CPoint point);
    virtual void DrawShapes(CDC* dc);
    // The handles of the shape under the cursor, over the painted pane.
    void DrawHoverHandles(CDC* dc);

    // Whether the price line snaps the cursor: the snapping option is on and
    // a tool is placing points or a shape's point is being moved.
    bool SnapActive() const;
    int GetShapes(IKShape** out, int max) const;
    void DeleteShape(IKShape* shape);
    void EditShapeStyle(IKShape* shape);
    void SaveShapes();
    CShape* AddShape(const ShapeInfo* info);
    std::vector<CShape*> CopyShapes() const { return Shapes; }
    // Takes over shapes read from a drawing file; they find their bars by time.
    void TakeShapes(std::vector<CShape*>& shapes);
    // The pane's drawings become the list (shapes of the pane that it leaves
    // out are deleted; new ones find their bars by time).
    void KeepShapes(const std::vector<CShape*>& shapes);

    // Whether the shape is shown: on a replay chart (ReplayCut) a drawing
    // with a point on a bar after the last bar is not, as that bar has not
    // come yet. Once the last bar is the one the shape was put down with
    // (SeenUntil) or later, its points right of that bar, drawn into the
    // room to come, tell nothing and do not hide it; before that bar they
    // do, wherever the shape was drawn (live, in this replay or another).
    bool IsShown(const CShape* shape) const;
    // The time (low 32 bits) of the last bar with data; 0 without bars.
    int LastShownTime() const;

    ChartSnap Snap;
    bool ReplayCut = false;
    int ToolType = 0;
    CShapePen* Pen = nullptr;
    std::vector<CShape*> Shapes;
    int DefaultWidth = 1;
    COLORREF DefaultColour = 51400;
    CShape* SelectedShape = nullptr;

protected:
    bool OwnsShape(const IKShape* shape) const;
    void FinishPenShape();
    bool PickShapeAt(CPoint point);
    // The shape is put down where it is now, with the bars shown now.
    void PutDown(CShape* shape);
    // Releases the chart window's mouse capture and drag clip before a dialog.
    void ReleaseChartCapture();
};
