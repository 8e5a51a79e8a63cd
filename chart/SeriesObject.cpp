/*
 * Implements the geometry every series shares: it owns its value axis, which follows the pane it
 * is set on, and turns bar indexes into pixel columns from the time axis' visible range and width.
 * HandleSpacer remembers the x of the last handle it drew, so that handles on dense points are
 * thinned out.
 */
#include "chart/SeriesObject.h"

#include "chart/ChartDrawHelpers.h"
#include "chart/ChartStyle.h"
#include "chart/KChart.h"
#include "chart/SolidBatch.h"
#include "chart/TimeAxis.h"

#include <algorithm>

CSeriesObject::CSeriesObject() : ValueAxis(new CAxis(nullptr)) {}

CSeriesObject::~CSeriesObject()
{
    delete ValueAxis;
}

void CSeriesObject::SetPane(CKChart* pane)
{
    Pane = pane;
    ValueAxis->Pane = pane;
}

void CSeriesObject::ReplaceValueAxis(CAxis* axis)
{
    if (axis == ValueAxis)
        return;
    // The old axis is freed before the new one is taken, so the series owns exactly one; passing
    // the current axis returns early so that it is not freed.
    delete ValueAxis;
    ValueAxis = axis;
}

COLORREF CSeriesObject::LineColour() const
{
    return PaletteFlag ? GetChartStyle().Palette[Colour & 15] : Colour;
}

int CSeriesObject::VisibleCount() const
{
    if (!TimeAxis)
        return 10;
    return std::max(10, static_cast<int>(TimeAxis->GetMax() - TimeAxis->GetMin() + 1));
}

int CSeriesObject::Spacing() const
{
    if (!TimeAxis)
        return 1;
    // For example, 500 pixels over 50 visible bars gives 10 pixels per bar; the result is never
    // below 1.
    return std::max(1, static_cast<int>(TimeAxis->Width()) / VisibleCount());
}

int CSeriesObject::BarX(int index) const
{
    return TimeAxis->ValueToPixel(index) + Spacing() / 2;
}

int CSeriesObject::FirstVisible() const
{
    return TimeAxis ? static_cast<int>(TimeAxis->GetMin()) : 0;
}

int CSeriesObject::LastVisible() const
{
    return TimeAxis ? static_cast<int>(TimeAxis->GetMax()) : -1;
}

void HandleSpacer::MarkOver(CDC* dc, CSolidBatch& batch, POINT p)
{
    if (!Due(p))
        return;
    batch.Flush(dc);
    Mark(dc, p);
}

void HandleSpacer::Mark(CDC* dc, POINT p)
{
    if (!Due(p))
        return;
    DrawXorHandle(dc, p);
    m_lastX = p.x;
}
