// The bars of one contract in a K-line pane: candlesticks, OHLC bars, a close
// line, a tower chart or close dots with two average lines; swing-point labels,
// the title, hit tests, and snapping of the drawing cursor to highs and lows.
#pragma once

#include "chart/SeriesData.h"
#include "chart/SeriesObject.h"

#include <vector>

class CSolidBatch;

class CCandleSeries : public CSeriesObject {
public:
    void Init(const DC_Contract& contract, int periodKind, int periodCount);
    void SetBars(const DC_KData* bars, int count);
    void UpdateCloseSum();

    void Draw(CDC* dc) override;
    bool GetValueRange(double* min, double* max) override;
    double GetBaseValue() override;
    int HitTest(CPoint point) override;
    void DrawExtras(CDC* dc) override;
    int DrawTitle(CDC* dc, const RECT& area) override;

    void DrawNameTag(CDC* dc);
    void FindSwingPoints(int first, int last);
    // The title's first text: the contract name, the overlay scale, or the series name.
    CString TitleText() const;

    int SwingFirst = 0;
    int SwingLast = 0;
    double SwingHigh = 0.0;
    double SwingLow = 999999999.0;
    int Id = -1;
    double Scale = 1.0;
    int Overlay = 0;
    CSeriesData<DC_KData> Bars;
    int PeriodKind = 5;
    int PeriodCount = 1;
    DC_Contract Contract;
    CRect TitleRect;
    int ChartKind = 0;
    int SumCount = 0;
    double LastClose = 0;
    double CloseSum = 0;
    std::vector<int> SwingMarkList;
    int SwingCacheCount = -1;
    int SwingCacheFirst = -1;

private:
    int HalfWidth() const;
    double PixelsPerBar() const;
    void DrawTower(CDC* dc, int first, int last);
    void DrawDots(CDC* dc, int first, int last);
    void DrawSwingLabel(CDC* dc, int index, int mark);
    // Snaps the drawing cursor to the bar; the ring it draws goes over what pending holds.
    void TrySnap(CDC* dc, CSolidBatch& pending, int index, int x, const DC_KData& bar, bool& snapped);
};
