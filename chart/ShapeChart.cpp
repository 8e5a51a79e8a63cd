#include "chart/ShapeChart.h"

#include "chart/ChartFormat.h"
#include "chart/ChartResources.h"
#include "chart/ChartStyle.h"
#include "chart/MyStatic.h"
#include "chart/Shape.h"
#include "chart/SplitChartBrowser.h"
#include "chart/TimeAxis.h"
#include "common/Paths.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Resources.h"

#include <algorithm>
#include <string>

CShapeChart::~CShapeChart()
{
    for (CShape* shape : Shapes)
        delete shape;
}

bool CShapeChart::SnapActive() const
{
    return GetChartStyle().DrawingMode && Pen != nullptr;
}

void CShapeChart::SetDrawTool(int type)
{
    if (!IsMainPane)
        return;
    SelectedShape = nullptr;
    Invalidate(true);
    ToolType = type;
    if (type == 25) {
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
    } else if (type == 20 || type == 24) {
        // The icon and line-style dialogs come with the drawing tools; until
        // then the command ends as if cancelled.
        ToolType = 0;
    }
    Invalidate(true);
}

int CShapeChart::GetCursorKind(CPoint point)
{
    if (!PlotRect.PtInRect(point) || !IsMainPane || ToolType == 0)
        return CAxisChart::GetCursorKind(point);
    if (ToolType == 21)
        return 7;
    return ToolType == 23 ? 6 : 5;
}

bool CShapeChart::OnLButtonDown(CPoint)
{
    return false;
}

void CShapeChart::Paint(CDC* dc, bool)
{
    int saved = dc->SaveDC();
    dc->IntersectClipRect(&PlotRect);
    DrawShapes(dc);
    dc->RestoreDC(saved);
}

int CShapeChart::HitTest(ChartHitInfo* info, CPoint point)
{
    for (size_t i = 0; i < Shapes.size(); ++i) {
        CShape* shape = Shapes[i];
        if (shape->HitTest(point) == -1)
            continue;
        info->Kind = 3;
        info->Id = static_cast<int>(i);
        if (TimeAxis) {
            int count = TimeAxis->BarCount();
            info->BarIndex = TimeAxis->IndexAt(point.x);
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

void CShapeChart::DrawShapes(CDC* dc)
{
    for (CShape* shape : Shapes) {
        if (IsMainPane)
            shape->SetAxes(TimeAxis, MainAxis);
        shape->Draw(dc);
    }
}

CShape* CShapeChart::AddShape(const ShapeInfo* info)
{
    if (!info || !TimeAxis || TimeAxis->BarCount() == 0)
        return nullptr;
    std::vector<ChartDot> points;
    for (int i = 0; i < std::min(info->PointCount, 3); ++i) {
        ChartDot dot;
        dot.Time = info->Points[i].Time;
        dot.Price = info->Points[i].Price;
        points.push_back(dot);
    }
    CShape* shape = CreateShape(info->Type, info->Width, info->Colour, points, TimeAxis, MainAxis);
    char text[sizeof info->Text + 1] = {};
    std::copy(info->Text, info->Text + sizeof info->Text, text);
    shape->Text = text;
    shape->Icon = info->Icon;
    Shapes.push_back(shape);
    return shape;
}

void CShapeChart::TakeShapes(std::vector<CShape*>& shapes)
{
    for (CShape* shape : Shapes)
        if (std::find(shapes.begin(), shapes.end(), shape) == shapes.end())
            delete shape;
    Shapes = shapes;
    SelectedShape = nullptr;
    for (CShape* shape : Shapes)
        for (ChartDot& dot : shape->Points)
            dot.BarIndex = 0;
    shapes.clear();
}

int CShapeChart::GetShapes(IKShape** out, int max) const
{
    int count = static_cast<int>(Shapes.size());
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
    SaveShapes();
}

void CShapeChart::EditShapeStyle(IKShape*)
{
    // The line-style dialog comes with the drawing tools; without it the
    // choice stays as it was and the drawings are written as they stand.
    ToolType = 0;
    SaveShapes();
}

namespace {

// Contract codes come from the web service; one that could lead the file
// name out of the drawing folder is not used to build a path.
bool SafeNamePart(const char* text)
{
    std::string part(text ? text : "");
    return part.find_first_of("/\\:") == std::string::npos && part.find("..") == std::string::npos;
}

} // namespace

void CShapeChart::SaveShapes()
{
    if (!TimeAxis || !TimeAxis->Contract.Breed || !Browser)
        return;
    const DC_Contract& c = TimeAxis->Contract;
    const char* exchange = c.Breed->Exchange ? c.Breed->Exchange->Code : "";
    if (!SafeNamePart(exchange) || !SafeNamePart(c.Breed->Code) || !SafeNamePart(c.Month))
        return;
    CString folder = GetExecutableFolder() + "\\user\\shape\\";
    CreateDirectoryPath(folder);
    CString name;
    name.Format("%s_%s_%s_%d_%d.shape", exchange, c.Breed->Code, c.Month,
                TimeAxis->PeriodKind, TimeAxis->PeriodCount);
    Browser->SaveShapes(folder + name);
}
