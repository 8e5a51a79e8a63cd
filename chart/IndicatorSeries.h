// One output line of an indicator: polyline, columns, sticks, signal lines,
// segments, icons, symbols, small candles, or the colouring of the candles.
#pragma once

#include "chart/IndicatorItems.h"
#include "chart/SeriesObject.h"
#include "include/IChartBrowser.h"

#include <cmath>

class CIndicatorGroup;

class CIndicatorSeries : public CSeriesObject {
public:
    void SetLine(const SeriesLine& line, int reset);

    void Draw(CDC* dc) override;
    bool GetValueRange(double* min, double* max) override;
    double GetBaseValue() override;
    int HitTest(CPoint point) override;

    // The colour a colour word stands for.
    static COLORREF ColourOf(int word);
    // Whether a value counts in a range (not empty, not one of the edge markers).
    static bool Counts(double value);
    // No value to draw: the empty marker, or a value that is not a number.
    bool IsEmpty(int index) const { return IsEmptyItemValue(Items.ValueAt(index)); }
    static bool IsEmptyItemValue(double value) { return IsEmptyValue(value) || !std::isfinite(value); }

    int Kind = 1;
    CIndicatorGroup* Group = nullptr;
    CIndicatorItems Items;

private:
    void DrawPolyline(CDC* dc, int first, int last);
    void DrawColumns(CDC* dc, int first, int last, bool sticks);
    void DrawSignals(CDC* dc, int first, int last);
    void DrawSegments(CDC* dc, int first, int last);
    void DrawIcons(CDC* dc, int first, int last);
    void DrawSymbols(CDC* dc, int first, int last);
    void DrawSmallCandles(CDC* dc, int first, int last);
    int SlotLeft(int index) const;
};
