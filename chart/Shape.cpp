#include "chart/Shape.h"

#include "chart/TimeAxis.h"

#include <algorithm>
#include <cstring>

void CShape::GetInfo(ShapeInfo* out)
{
    if (!out)
        return;
    *out = ShapeInfo{};
    out->Type = Type;
    out->Colour = Colour;
    out->Width = Width;
    std::strncpy(out->Text, Text, sizeof out->Text - 1);
    out->Icon = Icon;
    out->PointCount = static_cast<int>(std::min<size_t>(Points.size(), 3));
    for (int i = 0; i < out->PointCount; ++i) {
        out->Points[i].Time = Points[static_cast<size_t>(i)].Time;
        out->Points[i].Price = Points[static_cast<size_t>(i)].Price;
    }
}

int CShape::GetPrices(double*, int)
{
    return 0;
}

int FindBarOfTime(const CTimeAxis& axis, int time)
{
    int count = axis.BarCount();
    for (int i = 0; i < count; ++i)
        if (static_cast<int>(axis.Bar(i).Time) >= time)
            return i;
    return count > 0 ? count - 1 : 0;
}

void CShape::SetAxes(CTimeAxis* timeAxis, CAxis* valueAxis)
{
    TimeAxis = timeAxis;
    ValueAxis = valueAxis;
    if (!TimeAxis || Points.empty() || Points[0].BarIndex != 0)
        return;
    for (ChartDot& dot : Points)
        if (dot.Time > 0)
            dot.BarIndex = FindBarOfTime(*TimeAxis, dot.Time);
}

void CShape::Serialize(CArchive& archive)
{
    if (archive.IsStoring()) {
        archive << 2 << Width << static_cast<int>(Colour) << Icon << Text << Type << 0
                << static_cast<int>(Points.size());
        for (const ChartDot& dot : Points)
            archive << dot.Price << dot.Time;
        return;
    }
    int version = 0, colour = 0, reserved = 0, count = 0;
    archive >> version;
    if (version < 2)
        return;
    archive >> Width >> colour >> Icon >> Text >> Type >> reserved >> count;
    Colour = static_cast<COLORREF>(colour);
    Points.clear();
    for (int i = 0; i < count && !archive.IsFailed(); ++i) {
        ChartDot dot;
        archive >> dot.Price >> dot.Time;
        if (!archive.IsFailed())
            Points.push_back(dot);
    }
}

CShape* CreateShape(int type, int width, COLORREF colour, const std::vector<ChartDot>& points,
                    CTimeAxis* timeAxis, CAxis* valueAxis)
{
    auto* shape = new CShape;
    shape->Type = type;
    shape->Width = width;
    shape->Colour = colour;
    shape->Points = points;
    shape->TimeAxis = timeAxis;
    shape->ValueAxis = valueAxis;
    if (timeAxis)
        for (ChartDot& dot : shape->Points) {
            if (dot.Time < 1 && dot.BarIndex >= 0 && dot.BarIndex < timeAxis->BarCount())
                dot.Time = static_cast<int>(timeAxis->Bar(dot.BarIndex).Time);
            else if (dot.Time >= 1)
                dot.BarIndex = FindBarOfTime(*timeAxis, dot.Time);
        }
    return shape;
}
