// A pane of the intraday chart: the day's price line minute by minute, the
// running average price, overlaid contracts with their own scales, name tags
// and the information line of the minute under the crosshair.
#pragma once

#include "chart/KChart.h"
#include "chart/SeriesData.h"

#include <vector>

struct DynaOverlay {
    DC_Contract Contract;
    int Id = 0;
    int LastIndex = -1;
    double Reference = 0.0;
    std::vector<DC_KData> Minutes;
    double Low = 0;
    double High = 0;
    CAxis* Axis = nullptr;
};

class CDynaChart : public CKChart {
public:
    CDynaChart();
    ~CDynaChart() override;

    void CreateAxes() override;
    void CalcValueRange() override;
    void DrawSeries(CDC* dc) override;
    int DrawTitles(CDC* dc, RECT* rect) override;

    void SetContract(const DC_Contract* contract);
    void SetReference(double price, int seriesId);
    void SetMinutes(const DC_KData* bars, int count, int valid, int seriesId);
    int AddOverlay(const DC_Contract* contract);
    int RemoveOverlay(const DC_Contract* contract);
    void ClearData();

    // Whether bars are the slots the minutes hold (same count, same first minute).
    bool SameSlots(const DC_KData* bars, int count) const;
    // The symmetric range around reference in steps of ten price steps that
    // holds [low, high]; false when no step up to 9999 does.
    static bool SymmetricRange(double reference, double step, double low, double high, double& min, double& max);

    DC_Contract Contract;
    std::vector<DC_KData> Minutes;
    std::vector<double> AverageLine;
    CSeriesData<DC_KData> MinuteSeries;
    int Destroying = 0;
    int ContractSet = 0;
    double DayLow = 900.0;
    double DayHigh = 1100.0;
    double Reference = 1000.0;
    int Decimals = 0;
    double PriceStep = 1.0;
    int LastIndex = -1;
    int ValidCount = 0;
    CString PaneName = "无数据";
    std::vector<DynaOverlay*> Overlays;

private:
    void DrawIntradayLines(CDC* dc);
    void DrawNameTagAt(CDC* dc, int x, int y, const CString& text, COLORREF colour);
    // Returns where the line ends on the right.
    int DrawInfoLine(CDC* dc, const CRect& rect);
    int ShownMinute() const;
};
