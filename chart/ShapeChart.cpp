/*
 * Holds the drawn shapes of a pane and owns them along with the active pen. With a pen, each press
 * adds a point, and once the pen is complete a shape is built from its points, stamped with the
 * last shown bar by PutDown and appended. Without a pen, a press picks the topmost shape under it
 * and starts a drag; mouse moves drag it, and the next press puts it down. During a replay cut,
 * shapes drawn against bars not yet replayed are hidden. Changes end with SaveShapes, which has
 * the browser write a file named after the contract and period.
 */
#include "chart/ShapeChart.h"

#include "chart/ChartFormat.h"
#include "chart/ChartResources.h"
#include "chart/ChartStyle.h"
#include "chart/DlgIconSelect.h"
#include "chart/DlgLineTypeSel.h"
#include "chart/MyStatic.h"
#include "chart/Shape.h"
#include "chart/ShapePen.h"
#include "chart/SplitChartBrowser.h"
#include "chart/TimeAxis.h"
#include "common/Paths.h"
#include "include/DC_Period.h"
#include "platform/ui/Input.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Resources.h"

#include <algorithm>
#include <cstdlib>
#include <string>

CShapeChart::~CShapeChart()
{
    // Both the shapes and the pen are owned here.
    for (CShape* shape : Shapes)
        delete shape;
    delete Pen;
}

bool CShapeChart::SnapActive() const
{
    // Snapping works only in drawing mode, while a pen is active or a single point of the selected
    // shape is moving.
    bool movingPoint = SelectedShape && SelectedShape->DragIndex >= 0;
    return GetChartStyle().DrawingMode && (Pen != nullptr || movingPoint);
}

int CShapeChart::LastShownTime() const
{
    // The intraday axis runs on to the end of the day: its last bar with
    // data is its last minute with data.
    const int lastBar = TimeAxis ? TimeAxis->LastDataBar() : -1;
    // 0 means no bar with data, and callers take it as nothing shown.
    return lastBar < 0 ? 0 : static_cast<int>(TimeAxis->Bar(lastBar).Time);
}

bool CShapeChart::IsShown(const CShape* shape) const
{
    if (!ReplayCut || !TimeAxis)
        return true;
    const int last = LastShownTime();
    if (last == 0)
        return false;
    // From the bar the drawing was put down with on, its points beyond the
    // last bar lie in the room that chart had to come: they tell nothing.
    // Before that bar the drawing was made with bars not yet replayed.
    if (shape->SeenUntil != 0 && last >= shape->SeenUntil)
        return true;
    for (const ChartDot& dot : shape->Points)
        if (dot.Time > last)
            return false;
    return true;
}

void CShapeChart::PutDown(CShape* shape)
{
    const int last = LastShownTime();
    // With no bar shown there is nothing to stamp, so SeenUntil keeps its value.
    if (last == 0)
        return;
    // A tick's slots to come are counted from the last tick: the points
    // right of it are counted again from the last tick now.
    if (TimeAxis->PeriodKind == PERIOD_TICK)
        shape->TimeTheSlotsToCome();
    shape->SeenUntil = last;
}

bool CShapeChart::OwnsShape(const IKShape* shape) const
{
    return std::find(Shapes.begin(), Shapes.end(), shape) != Shapes.end();
}

void CShapeChart::ReleaseChartCapture()
{
    if (!Browser || !Browser->Window || !Browser->Window->GetSafeHwnd())
        return;
    if (::GetCapture() == Browser->Window->GetSafeHwnd()) {
        Browser->DragClipRect.SetRectEmpty();
        ReleaseCapture();
    }
}

void CShapeChart::SetDrawTool(int type)
{
    // Only the main pane handles drawing tools.
    if (!IsMainPane)
        return;
    // A shape still being carried is dropped where it is before the tool changes, and stamped with
    // the current bars.
    if (SelectedShape && SelectedShape->Dragging) {
        SelectedShape->StartOrStopDrag(CPoint());
        PutDown(SelectedShape);
    }
    SelectedShape = nullptr;
    delete Pen;
    Pen = nullptr;
    Invalidate(true);
    ToolType = type;
    CWnd* owner = Browser ? Browser->Window : nullptr;
    // Tool 20 needs an icon: cancelling the dialog leaves no tool and no pen.
    if (type == 20) {
        CDlgIconSelect dialog(owner);
        if (dialog.DoModal() == IDOK) {
            Pen = CreateShapePen(20, TimeAxis, MainAxis);
            Pen->IconIndex = dialog.Chosen;
        } else {
            ToolType = 0;
        }
    } else if (type == 24) {
        ReleaseChartCapture();
        CDlgLineTypeSel dialog(owner);
        dialog.LineWidth = DefaultWidth;
        dialog.Colour = DefaultColour;
        if (dialog.DoModal() == IDOK) {
            DefaultWidth = dialog.LineWidth;
            DefaultColour = dialog.Colour;
        }
        ToolType = 0;
    } else if (type == 25) {
        ToolType = 0;
        if (Shapes.empty())
            return;
        RegisterChartResources();
        if (AfxMessageBox(LoadStringResource(IDS_CHART_DELETE_ALL), MB_OKCANCEL) == IDOK) {
            for (CShape* shape : Shapes)
                delete shape;
            Shapes.clear();
        }
        SaveShapes();
    } else {
        Pen = CreateShapePen(type, TimeAxis, MainAxis);
    }
    Invalidate(true);
}

int CShapeChart::GetCursorKind(CPoint point)
{
    if (!PlotRect.PtInRect(point) || !IsMainPane)
        return CAxisChart::GetCursorKind(point);
    // Each tool shows its own cursor kind; tools 21 and 23 have their own, and every other tool
    // shares 5.
    if (ToolType != 0) {
        if (ToolType == 21)
            return 7;
        return ToolType == 23 ? 6 : 5;
    }
    if (SelectedShape) {
        // A whole-shape drag, and types 20 and 21, which have only a bounding box, show the
        // whole-move cursor; a point drag shows the point cursor.
        bool whole = SelectedShape->DragIndex == -1 || SelectedShape->Type == 20 || SelectedShape->Type == 21;
        return whole ? 10 : 11;
    }
    for (CShape* shape : Shapes) {
        if (!IsShown(shape))
            continue;
        // The axes are refreshed first so that the hit test uses points placed against the current
        // bars.
        shape->SetAxes(TimeAxis, MainAxis);
        int hit = shape->HitTest(point);
        if (hit == -2)
            return 8;
        if (hit >= 0)
            return 9;
    }
    return CAxisChart::GetCursorKind(point);
}

void CShapeChart::FinishPenShape()
{
    // The icon and text are copied before SetDrawTool(0), which deletes the pen.
    CShape* shape = CreateShape(ToolType, DefaultWidth, DefaultColour, Pen->Points, TimeAxis, MainAxis);
    if (shape) {
        shape->Icon = Pen->IconIndex;
        shape->Text = Pen->Text;
        PutDown(shape);
        Shapes.push_back(shape);
    }
    SetDrawTool(0);
    if (Browser)
        Browser->PostToParent(UM_CHART_DRAW_DONE, 0, 0);
}

bool CShapeChart::PickShapeAt(CPoint point)
{
    // Reverse order: the last shape is drawn last and lies on top, so it is picked first.
    for (size_t i = Shapes.size(); i-- > 0;) {
        CShape* shape = Shapes[i];
        if (!IsShown(shape) && !shape->Dragging)
            continue;
        shape->SetAxes(TimeAxis, MainAxis);
        // A shape still being carried is put down; the press goes on to the
        // shapes below it.
        const bool carried = shape->Dragging;
        // An idle shape starts a drag only when hit; a carried one stops whatever the point.
        shape->StartOrStopDrag(point);
        if (carried)
            PutDown(shape);
        // A miss, or a shape just put down, passes the press on to the next shape down.
        if (!shape->Dragging)
            continue;
        // The erase tool (23) deletes the hit shape instead of selecting it, clearing the
        // selection first if it pointed there.
        if (ToolType == 23) {
            if (SelectedShape == shape)
                SelectedShape = nullptr;
            delete shape;
            // Erasing by index is sound here because the loop returns at once.
            Shapes.erase(Shapes.begin() + static_cast<long>(i));
            Invalidate(true);
            // Erased is deleted: the file follows at once, as for every other deletion.
            SaveShapes();
            return true;
        }
        SelectedShape = shape;
        Invalidate(true);
        return true;
    }
    return false;
}

bool CShapeChart::OnLButtonDown(CPoint point)
{
    if (!IsMainPane)
        return false;
    if (Pen) {
        // A snapped press uses the snap pixel in place of the mouse.
        if (Snap.Value >= 0)
            point = CPoint(Snap.X, Snap.Y);
        Pen->AddPoint(point, &Snap);
        if (Pen->Complete)
            FinishPenShape();
        Invalidate(true);
        // The file is saved after every pen point, so an unfinished drawing is written too.
        SaveShapes();
        return true;
    }
    if (!SelectedShape)
        return PickShapeAt(point);
    CShape* shape = SelectedShape;
    // A snap applies only when a single point is moving: that point takes the snap's bar, value
    // and bar time.
    if (Snap.Value >= 0 && shape->DragIndex >= 0 && static_cast<size_t>(shape->DragIndex) < shape->Points.size()) {
        ChartDot& dot = shape->Points[static_cast<size_t>(shape->DragIndex)];
        dot.BarIndex = Snap.Bar;
        dot.Price = Snap.Value;
        if (TimeAxis)
            CShape::TakeTimeOfSlot(dot, *TimeAxis);
    }
    // Dragging is set, so this call only stops the drag; the point is not tested.
    shape->StartOrStopDrag(point);
    PutDown(shape);
    SelectedShape = nullptr;
    Invalidate(true);
    SaveShapes();
    return true;
}

bool CShapeChart::OnPenRelease(CPoint press, CPoint point)
{
    if (!IsMainPane || !Pen || Pen->Complete || Pen->Pixels.empty())
        return false;
    // Within the chart window's drag threshold the release ends a click.
    if (std::abs(point.x - press.x) <= 3 && std::abs(point.y - press.y) <= 3)
        return false;
    // Keeps the release inside the plot. The max guard stops an empty rect from inverting the
    // clamp: left 10 and right 10 clamp x to 10.
    point.x = std::clamp<LONG>(point.x, PlotRect.left, std::max<LONG>(PlotRect.left, PlotRect.right - 1));
    point.y = std::clamp<LONG>(point.y, PlotRect.top, std::max<LONG>(PlotRect.top, PlotRect.bottom - 1));
    // A drag far enough from the press counts as a second press, adding the next pen point.
    return OnLButtonDown(point);
}

bool CShapeChart::OnMouseMove(CPoint point)
{
    if (!TimeAxis || !MainAxis)
        return false;
    if (Pen)
        Invalidate(true);
    // While a shape is selected, every move drags it, with snapping.
    if (SelectedShape) {
        SelectedShape->DragTo(point, &Snap);
        Invalidate(true);
        return true;
    }
    // The handles of a hovered shape are part of the cursor layer, which the
    // browser repaints after every move.
    for (CShape* shape : Shapes)
        shape->Hovered = IsShown(shape) && shape->HitTest(point) != -1 ? 1 : 0;
    // Returns false so that the caller goes on with its own move handling.
    return false;
}

bool CShapeChart::OnClick(CPoint point, bool left)
{
    if (Pen) {
        // Adds the point directly; unlike OnLButtonDown, it neither finishes a complete pen nor
        // saves.
        Pen->AddPoint(point, &Snap);
        return true;
    }
    return CAxisChart::OnClick(point, left);
}

void CShapeChart::Paint(CDC* dc, bool)
{
    int saved = dc->SaveDC();
    // Shapes are clipped to the plot, and the DC state is restored afterwards.
    dc->IntersectClipRect(&PlotRect);
    DrawShapes(dc);
    dc->RestoreDC(saved);
}

int CShapeChart::HitTest(ChartHitInfo* info, CPoint point)
{
    for (size_t i = 0; i < Shapes.size(); ++i) {
        CShape* shape = Shapes[i];
        if (!IsShown(shape) || shape->HitTest(point) == -1)
            continue;
        info->Kind = 3;
        // The first shown shape hit in list order is reported, with its position in Shapes as Id.
        info->Id = static_cast<int>(i);
        if (TimeAxis) {
            int count = TimeAxis->BarCount();
            info->BarIndex = TimeAxis->IndexAt(point.x);
            // The bar index may lie past the last bar; only the time lookup is clamped to the last
            // bar.
            info->BarTime = static_cast<int>(TimeAxis->Bar(std::min(info->BarIndex, count - 1)).Time);
        }
        if (MainAxis)
            info->Value = MainAxis->PixelToValue(point.y, false);
        info->ShapeKind = shape->Type;
        info->Shape = shape;
        return 1;
    }
    return 0;
}

void CShapeChart::DrawHoverHandles(CDC* dc)
{
    int saved = dc->SaveDC();
    dc->IntersectClipRect(&PlotRect);
    for (CShape* shape : Shapes) {
        if (!shape->Hovered || shape->Dragging)
            continue;
        if (Browser) {
            // The browser is told which rectangles the handles cover: the box grown by 2 pixels,
            // or 22 by 22 around each point, covering the 16-pixel circle with a margin.
            if (shape->Type == 20 || shape->Type == 21) {
                CRect box = shape->BoundingBox;
                box.InflateRect(2, 2);
                Browser->NoteOverlay(box);
            } else {
                for (const ChartDot& dot : shape->Points) {
                    const CPoint p = shape->PointToPixel(dot);
                    Browser->NoteOverlay(CRect(p.x - 11, p.y - 11, p.x + 11, p.y + 11));
                }
            }
        }
        shape->DrawHandles(dc);
    }
    dc->RestoreDC(saved);
}

void CShapeChart::DrawShapes(CDC* dc)
{
    // The drag colour is the inverse of the background: a white 0xFFFFFF background gives 0.
    COLORREF dragColour = 0xFFFFFF - GetChartStyle().BackColour;
    for (CShape* shape : Shapes) {
        if (IsMainPane)
            shape->SetAxes(TimeAxis, MainAxis);
        // Draw records fresh segments, so old ones are cleared first, and a hidden shape keeps
        // none.
        shape->Segments.clear();
        if (!IsShown(shape) && !shape->Dragging)
            continue;
        if (shape->Dragging) {
            // The colour is swapped only for this Draw, so a carried shape shows in the drag
            // colour and keeps its own.
            shape->SavedColour = shape->Colour;
            shape->Colour = dragColour;
            shape->Draw(dc);
            shape->Colour = shape->SavedColour;
        } else {
            shape->Draw(dc);
        }
        if (shape->Dragging)
            shape->DrawHandles(dc);
    }
    if (Pen)
        Pen->DrawPreview(dc);
}

CShape* CShapeChart::AddShape(const ShapeInfo* info)
{
    // Shapes are added only when bars exist to place their times on.
    if (!info || !TimeAxis || TimeAxis->BarCount() == 0)
        return nullptr;
    std::vector<ChartDot> points;
    // At most three points are taken; each gets its time and price, and the rest of ChartDot keeps
    // its defaults.
    for (int i = 0; i < std::min(info->PointCount, 3); ++i) {
        ChartDot dot;
        dot.Time = info->Points[i].Time;
        dot.Price = info->Points[i].Price;
        points.push_back(dot);
    }
    CShape* shape = CreateShape(info->Type, info->Width, info->Colour, points, TimeAxis, MainAxis);
    if (!shape)
        return nullptr;
    // The buffer is one byte longer than Text, so a Text array filled to the end still ends in a
    // zero.
    char text[sizeof info->Text + 1] = {};
    std::copy(info->Text, info->Text + sizeof info->Text, text);
    shape->Text = text;
    shape->Icon = info->Icon;
    PutDown(shape);
    Shapes.push_back(shape);
    return shape;
}

void CShapeChart::TakeShapes(std::vector<CShape*>& shapes)
{
    // Old shapes not in the new list are deleted; the others move over unchanged.
    for (CShape* shape : Shapes)
        if (std::find(shapes.begin(), shapes.end(), shape) == shapes.end())
            delete shape;
    Shapes = shapes;
    SelectedShape = nullptr;
    for (CShape* shape : Shapes)
        for (ChartDot& dot : shape->Points) {
            // Resetting the stamps makes SetAxes place every point again by its time.
            dot.BarIndex = 0;
            dot.PlacedCount = -1;
        }
    // The caller's vector is emptied because the shapes now belong to this pane.
    shapes.clear();
}

void CShapeChart::KeepShapes(const std::vector<CShape*>& shapes)
{
    // The same list is left alone, so nothing is deleted or repainted.
    if (shapes == Shapes)
        return;
    for (CShape* shape : Shapes) {
        if (std::find(shapes.begin(), shapes.end(), shape) != shapes.end())
            continue;
        if (SelectedShape == shape)
            SelectedShape = nullptr;
        delete shape;
    }
    Shapes = shapes;
    Invalidate(true);
}

int CShapeChart::GetShapes(IKShape** out, int max) const
{
    int count = static_cast<int>(Shapes.size());
    // Returns the total count even when max is smaller or out is null.
    for (int i = 0; out && i < count && i < max; ++i)
        out[i] = Shapes[static_cast<size_t>(i)];
    return count;
}

void CShapeChart::DeleteShape(IKShape* shape)
{
    auto it = std::find(Shapes.begin(), Shapes.end(), static_cast<CShape*>(shape));
    if (it != Shapes.end()) {
        if (SelectedShape == *it)
            SelectedShape = nullptr;
        delete *it;
        Shapes.erase(it);
        Invalidate(true);
    }
    // The file is saved even when the shape was not found.
    SaveShapes();
}

void CShapeChart::EditShapeStyle(IKShape* target)
{
    // The cast below relies on OwnsShape having found the pointer in Shapes.
    if (OwnsShape(target)) {
        auto* shape = static_cast<CShape*>(target);
        ReleaseChartCapture();
        CDlgLineTypeSel dialog(Browser ? Browser->Window : nullptr);
        dialog.LineWidth = shape->Width;
        dialog.Colour = shape->Colour;
        if (dialog.DoModal() == IDOK) {
            shape->Width = dialog.LineWidth;
            shape->Colour = dialog.Colour;
        }
        ToolType = 0;
        Invalidate(true);
    }
    SaveShapes();
}

namespace {

// Contract codes come from the web service; one that could lead the file
// name out of the drawing folder is not used to build a path.
bool SafeNamePart(const char* text)
{
    std::string part(text ? text : "");
    // A part with a slash, backslash, colon or ".." is refused, so the name stays a single file in
    // the shape folder.
    return part.find_first_of("/\\:") == std::string::npos && part.find("..") == std::string::npos;
}

} // namespace

void CShapeChart::SaveShapes()
{
    // Without a contract breed or a browser, nothing is saved.
    if (!TimeAxis || !TimeAxis->Contract.Breed || !Browser)
        return;
    const DC_Contract& c = TimeAxis->Contract;
    const char* exchange = c.Breed->Exchange ? c.Breed->Exchange->Code : "";
    if (!SafeNamePart(exchange) || !SafeNamePart(c.Breed->Code) || !SafeNamePart(c.Month))
        return;
    CString folder = GetExecutableFolder() + "\\user\\shape\\";
    CreateDirectoryPath(folder);
    CString name;
    // For example, exchange EX, code AB, month M1, period kind 2 and count 15 give
    // EX_AB_M1_2_15.shape.
    name.Format("%s_%s_%s_%d_%d.shape", exchange, c.Breed->Code, c.Month,
                TimeAxis->PeriodKind, TimeAxis->PeriodCount);
    Browser->SaveShapes(folder + name);
}
