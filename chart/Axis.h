// The vertical value axis of a pane: a band beside the plot plus the mapping
// between values and pixels, its tick choice, labels, grid lines and the value
// box at the crosshair, in five display styles.
#pragma once

#include "platform/ui/Dc.h"

#include <vector>

class CAxisChart;

// A value whose integer part is one of these stays out of value ranges and maps
// to the band's top or bottom edge.
constexpr int AXIS_TOP_MARKER = -19872;
constexpr int AXIS_BOTTOM_MARKER = -19873;

class CAxis : public CRect {
public:
    explicit CAxis(CAxisChart* pane = nullptr) : Pane(pane) {}
    virtual ~CAxis() = default;

    virtual void SetRange(double min, double max);
    virtual double GetMin() const { return Min; }
    virtual double GetMax() const { return Max; }
    virtual double GetTotal() const { return 1000000; }
    virtual void Draw(CDC* dc);
    virtual int ValueToPixel(double value) const;
    // ValueToPixel with the band and the range read once, for a paint that
    // places many values: the same pixels without a call per value.
    struct ValuePixels {
        const CAxis* Own = nullptr;  // an axis that places values its own way
        double Min = 0;
        double Span = 0;
        int Top = 0;
        int Bottom = 0;
        int Right = 0;
        int Extent = 0;
        bool Horizontal = false;
        bool Inverted = false;
        int operator()(double value) const
        {
            if (Own)
                return Own->ValueToPixel(value);
            if (Horizontal)
                return Span == 0 ? Right : Right - static_cast<int>((value - Min) / Span * Extent);
            const int marker = static_cast<int>(value);
            if (marker == AXIS_TOP_MARKER)
                return Top + 5;
            if (marker == AXIS_BOTTOM_MARKER)
                return Bottom - 5;
            const int d = Span == 0 ? 0 : static_cast<int>((value - Min) / Span * Extent);
            return Inverted ? Top + 10 + d : Bottom - 10 - d;
        }
    };
    // An axis that overrides ValueToPixel overrides this too.
    virtual ValuePixels ValueMap() const;
    virtual double PixelToValue(int pixel, bool snap) const;
    virtual void DrawCursorLabel(CDC* dc);

    void SetBand(const RECT& r) { CRect::operator=(r); }

    int Style = 0;   // 0 plain, 1 percent of base, 2/3 golden section, 4 compounded 1 % steps
    std::vector<int> TickPositions;
    // The label of each of those lines, as drawn.
    std::vector<CString> TickLabels;
    CAxis* TickSource = nullptr;
    double Base = 50.0;
    int NoGrid = 0;
    double Min = 0;
    double Max = 100;
    int Side = 1;    // 1 right of the plot, 0 left
    CAxisChart* Pane = nullptr;
    int Horizontal = 0;
    double MinStep = 1.0;
    int Decimals = 0;
    int Inverted = 0;

protected:
    bool IsMainPaneAxis() const;
    CString LabelText(double value) const;
    void DrawGridLine(CDC* dc, int y, int width, bool dotted);
    void DrawPlain(CDC* dc);
    void DrawStyledFrame(CDC* dc, COLORREF& textColour);
    void DrawStyledTick(CDC* dc, int y, const CString& label, bool grid);
    void DrawPercent(CDC* dc);
    void DrawGolden(CDC* dc);
    void DrawCompound(CDC* dc);
};

// The step between labels of a plain axis: prices on the main pane walk
// minStep x 2, 5, 2, 5 ...; other panes divide the range into intervals.
double ChooseAxisStep(double range, int height, bool mainPane, double minStep);
// The level step of the percent style as a fraction of base: 0.125 % while
// the range stays within 1 % of base, then 0.25, 0.5, 1.25, 2.5, 5, 12.5 % ...
// until eight steps cover it.
double ChoosePercentStep(double base, double min, double max);
