// Drawing-tool pens: the short-lived objects that collect the clicks of one
// drawing tool and draw its rubber band until the shape has all its points.
// One class per tool family; CreateShapePen picks it by tool type.
#pragma once

#include "chart/Shape.h"

#include <vector>

class CTimeAxis;
class CAxis;
class CSplitChartBrowser;
struct ChartSnap;

class CShapePen {
public:
    CShapePen(int type, CTimeAxis* timeAxis, CAxis* valueAxis) : ToolType(type), TimeAxis(timeAxis), ValueAxis(valueAxis) {}
    CShapePen(const CShapePen&) = delete;
    CShapePen& operator=(const CShapePen&) = delete;
    virtual ~CShapePen() = default;
    virtual void AddPoint(CPoint point, const ChartSnap* snap);
    virtual void DrawPreview(CDC*) {}
    virtual int PointCount() const { return 0; }

    std::vector<ChartDot> Points;
    std::vector<CPoint> Pixels;
    CString Text;
    int IconIndex = 0;
    int Complete = 0;
    int ToolType = 0;
    CTimeAxis* TimeAxis = nullptr;
    CAxis* ValueAxis = nullptr;

protected:
    CSplitChartBrowser* Browser() const;
    // The current mouse position in the chart window.
    CPoint Mouse() const;
    // Whether the rubber band has something to draw from.
    bool Collecting() const { return !Complete && !Pixels.empty(); }
    int PlotLeft() const;
    int PlotRight() const;
    int PlotTop() const;
    int PlotBottom() const;
    void DrawExtended(CDC* dc, POINT a, POINT b, COLORREF colour, int width = 1) const;
};

// The rubber band colour: the inverse of the chart background.
COLORREF PenPreviewColour();
// The angle of the mouse seen from the first click, as the line pens show it.
int PenAngle(CPoint p0, CPoint m);
// The range statistics of the measuring tool between bars i0 and i1.
CString MeasuringToolText(const CTimeAxis& axis, int i0, int i1, double priceSpan);

CShapePen* CreateShapePen(int type, CTimeAxis* timeAxis, CAxis* valueAxis);

class CVertHozPen : public CShapePen {
public:
    using CShapePen::CShapePen;
    int PointCount() const override { return 1; }
};

class CNoramlLinePen : public CShapePen {
public:
    using CShapePen::CShapePen;
    void DrawPreview(CDC* dc) override;
    int PointCount() const override { return 2; }
};

class CCLGJ : public CNoramlLinePen {
public:
    using CNoramlLinePen::CNoramlLinePen;
    void DrawPreview(CDC* dc) override;
};

class CChannelPen : public CShapePen {
public:
    using CShapePen::CShapePen;
    void DrawPreview(CDC* dc) override;
    int PointCount() const override { return 3; }
};

class CPXXPen : public CShapePen {
public:
    using CShapePen::CShapePen;
    void DrawPreview(CDC* dc) override;
    int PointCount() const override { return 3; }
};

class CTrianglePen : public CShapePen {
public:
    using CShapePen::CShapePen;
    void DrawPreview(CDC* dc) override;
    int PointCount() const override { return 3; }
};

class CRectPen : public CShapePen {
public:
    using CShapePen::CShapePen;
    void DrawPreview(CDC* dc) override;
    int PointCount() const override { return 2; }
};

class CHJF_BFBGPen : public CShapePen {
public:
    using CShapePen::CShapePen;
    void DrawPreview(CDC* dc) override;
    int PointCount() const override { return 2; }
};

class CZQXPen : public CShapePen {
public:
    using CShapePen::CShapePen;
    void DrawPreview(CDC* dc) override;
    int PointCount() const override { return 2; }
};

class CFBLQPen : public CShapePen {
public:
    using CShapePen::CShapePen;
    int PointCount() const override { return 1; }
};

class CSZX_GSXPen : public CShapePen {
public:
    using CShapePen::CShapePen;
    void DrawPreview(CDC* dc) override;
    int PointCount() const override { return 2; }
};

class CXXHG_Pen : public CShapePen {
public:
    using CShapePen::CShapePen;
    void DrawPreview(CDC* dc) override;
    int PointCount() const override { return 2; }
};

class CArcPen : public CShapePen {
public:
    using CShapePen::CShapePen;
    void DrawPreview(CDC* dc) override;
    int PointCount() const override { return 2; }
};

class CCirclePen : public CShapePen {
public:
    using CShapePen::CShapePen;
    void DrawPreview(CDC* dc) override;
    int PointCount() const override { return 2; }
};

// Icon (type 20) and text note (type 21): one click; the text note asks for
// its text first.
class CDotPen : public CShapePen {
public:
    using CShapePen::CShapePen;
    void AddPoint(CPoint point, const ChartSnap* snap) override;
    void DrawPreview(CDC* dc) override;
    int PointCount() const override { return 1; }
};
