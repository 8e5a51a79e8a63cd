/*
 * Draws the one-point shapes, either an icon from the browser's icon list or a text box, and
 * records the area each draw covered. HitTest checks a point only against that recorded box, so a
 * hit reflects the last draw.
 */
#include "chart/DotShape.h"

#include "chart/AxisChart.h"
#include "chart/ChartStyle.h"
#include "chart/SplitChartBrowser.h"
#include "chart/TimeAxis.h"
#include "common/draw/DrawHelpers.h"

namespace {

CImageList* ShapeIcons(CTimeAxis* axis)
{
    // A null anywhere from the axis to the browser gives no icon list. The icon then draws nothing
    // but still sets its box.
    if (!axis || !axis->Pane || !axis->Pane->Browser)
        return nullptr;
    return &axis->Pane->Browser->IconList8000;
}

} // namespace

void CDotShape::Draw(CDC* dc)
{
    if (Points.empty())
        return;
    CPoint p1 = Pixel(0);
    if (Type == 20) {
        // The 16×16 box is set before drawing, so the icon can be hit even when no image is drawn.
        BoundingBox = CRect(p1.x - 8, p1.y - 8, p1.x + 8, p1.y + 8);
        CImageList* icons = ShapeIcons(TimeAxis);
        int count = icons ? icons->GetImageCount() : 0;
        if (count > 0)
            icons->Draw(dc, (Icon < 0 ? 0 : Icon) % count, CPoint(p1.x - 8, p1.y - 8), ILD_TRANSPARENT);
        return;
    }
    // An empty note draws nothing and keeps the box from an earlier draw.
    if (Text.IsEmpty())
        return;
    CFont* oldFont = dc->SelectObject(&GetChartStyleObjects().SmallFontObj);
    int oldMode = dc->SetBkMode(TRANSPARENT);
    CSize size = dc->GetTextExtent(Text);
    // The box starts at the point and is padded 10 px beyond the text extent; the text is centred
    // inside it.
    CRect box(p1.x, p1.y, p1.x + size.cx + 10, p1.y + size.cy + 10);
    COLORREF axis = GetChartStyle().AxisColour;
    FillRectAlpha(dc, box, axis, axis, 1, 180);
    COLORREF oldColour = dc->SetTextColor(Colour);
    dc->DrawText(Text, &box, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    dc->SetTextColor(oldColour);
    dc->SetBkMode(oldMode);
    dc->SelectObject(oldFont);
    BoundingBox = box;
}

int CDotShape::HitTest(CPoint point)
{
    return BoundingBox.PtInRect(point) ? 0 : -1;
}
