// The shape factory: one class per shape type.
#include "chart/DotShape.h"
#include "chart/ShapeCurves.h"
#include "chart/ShapeLevels.h"
#include "chart/ShapeLines.h"

namespace {

// Several types share one class (1-2, 3-5 and 7, 11-12, 15-16, 20-21), and that class then
// branches on Type when drawing; an unknown type gives nullptr.
CShape* NewShapeOfType(int type)
{
    switch (type) {
    case 1:
    case 2: return new CHorizVertLine;
    case 3:
    case 4:
    case 5:
    case 7: return new CNormalLine;
    case 6: return new CChannel;
    case 8: return new CPXX;
    case 9: return new CTriangle;
    case 10: return new CRectShape;
    case 11:
    case 12: return new CHJFG_BFBShape;
    case 13: return new CZQXShape;
    case 14: return new CFBLQShape;
    case 15:
    case 16: return new CSZX_GSXShape;
    case 17: return new CXXHG_Shape;
    case 18: return new CArcShape;
    case 19: return new CCircleShape;
    case 20:
    case 21: return new CDotShape;
    case 22: return new CCLGJShape;
    default: return nullptr;
    }
}

} // namespace

// Type is stored on the new object so that the shared classes know which variant to draw; an
// unknown type returns nullptr before any field is set, and otherwise the caller receives the new
// shape.
CShape* CreateShape(int type, int width, COLORREF colour, const std::vector<ChartDot>& points,
                    CTimeAxis* timeAxis, CAxis* valueAxis)
{
    CShape* shape = NewShapeOfType(type);
    if (!shape)
        return nullptr;
    shape->Type = type;
    shape->Width = width;
    shape->Colour = colour;
    shape->Points = points;
    shape->BindPoints(timeAxis, valueAxis);
    return shape;
}
