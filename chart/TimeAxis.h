// The time axis of a K-line chart, indexed by bar number: the visible range,
// date labels by period kind, day separators, the scroll thumb and the date
// box at the crosshair. Shared by every pane of one chart.
#pragma once

#include "chart/Axis.h"
#include "chart/PaintMemo.h"
#include "chart/SeriesData.h"
#include "include/DC_Records.h"

#include <cmath>
#include <cstdint>
#include <vector>

struct TimeLabel {
    CRect Rect;
    CString Text;
    char Kind = 0;  // 'y' year or month, 'h' hour, 'd' date of a new trading day
};

class CTimeAxis : public CAxis {
public:
    CTimeAxis(CAxisChart* pane, int periodKind, int periodCount);

    void SetRange(double min, double max) override;
    double GetMin() const override;
    double GetMax() const override;
    double GetTotal() const override;
    void Draw(CDC* dc) override;
    int ValueToPixel(double index) const override;
    ValuePixels ValueMap() const override
    {
        ValuePixels own;
        own.Own = this;
        return own;
    }
    // ValueToPixel of whole bar indexes, the same pixels, for a paint that
    // places every visible bar: the bar width is divided out once.
    struct BarPixels {
        int Base;
        double Step;
        double First;
        int operator()(double index) const { return Base + static_cast<int>(Step * std::trunc(index - First)); }
    };
    BarPixels Pixels() const;
    double PixelToValue(int x, bool snap) const override;
    void DrawCursorLabel(CDC* dc) override;
    // The scroll thumb (and the range boxes while it is dragged), over the
    // painted panes.
    void DrawThumb(CDC* dc);

    virtual void SetData(const CSeriesData<DC_KData>* data) { Data = data; }
    virtual int GetRightMargin() const { return 5; }
    virtual void UpdateVisibleRange();

    void SetContract(const DC_Contract* contract);
    // The labels of the visible bars and, when asked, the x of each new
    // trading day (the day separators), measured in dc's current font.
    std::vector<TimeLabel> BuildLabels(CDC* dc, std::vector<int>* separators) const;
    // What the labels depend on: the view, the band, the visible bars'
    // times and the label font.
    std::uint64_t LabelsKey() const;
    int BarCount() const { return Data ? Data->Count() : 0; }
    // The last bar that holds data (-1 without any): the last bar here; the
    // intraday axis's slots run on to the end of the day.
    virtual int LastDataBar() const { return BarCount() - 1; }
    const DC_KData& Bar(int index) const;
    bool HasContract() const { return Contract.Breed != nullptr; }
    // Index of the bar under x (no snap), truncated.
    int IndexAt(int x) const { return static_cast<int>(PixelToValue(x, false)); }
    // Width of one bar slot: the axis width over max(10, visible bars), at least 1.
    int BarSpacing() const;
    // Bar slot centre.
    int BarCentre(int index) const { return ValueToPixel(index) + BarSpacing() / 2; }
    int FirstVisible() const { return static_cast<int>(GetMin()); }
    int LastVisible() const { return static_cast<int>(GetMax()); }

    int VisibleBars = 120;
    int PeriodKind = 5;
    int PeriodCount = 1;
    const CSeriesData<DC_KData>* Data = nullptr;
    DC_Contract Contract;
    CString MonthText;
    bool Dragging = false;
    // The labels last built, kept while LabelsKey stays the same: building
    // them converts the date of every visible bar.
    std::uint64_t CachedLabelsKey = 0;
    std::vector<TimeLabel> CachedLabels;
    std::vector<int> CachedSeparators;
    CRect ThumbRect;
    // The thumb last drawn, put back over the same pixels.
    CPaintMemo ThumbMemo;
    int LastCount = 0;
    int SlotCount = 0;
    int MarkedBar = -1;
    // How many times the host handed the main series over: ticks of one
    // second share a time, so on a tick chart the bars' times do not tell
    // whether the ticks are the ones a drawing point was placed against.
    int Handovers = 0;

protected:
    CString FormatBarLabel(std::int64_t current, std::int64_t previous, bool first, double pixelsPerBar,
                           double daySpan) const;
    std::int64_t BarDate(const DC_KData& bar) const;
    void DrawThumbAndDragBoxes(CDC* dc);
    void DrawDateBox(CDC* dc, const CString& text, int x);
    bool CrosshairOutsideBand(int& x) const;
};
