// A pane of a K-line chart: its candle series, indicator groups and trade
// marks, the value range of its axes, the painting order, the title lines,
// the event icons and its answers to the browser's mouse calls.
#pragma once

#include "chart/ChartOverlays.h"
#include "chart/ShapeChart.h"
#include "chart/TipButton.h"
#include "chart/TradePointSeries.h"
#include "include/IChartBrowser.h"

#include <map>
#include <memory>
#include <utility>
#include <vector>

class CCandleSeries;
class CIndicatorGroup;
class CIndicatorSeries;
class CSeriesObject;

class CKChart : public CShapeChart {
public:
    CKChart();
    ~CKChart() override;

    void Paint(CDC* dc, bool recompute) override;
    void PaintCursorParts(CDC* dc) override;
    // The main pane's first title row of a K-line chart: the candles'
    // titles, which the layer shows, painted over all else of it.
    bool HasCandleTitleRow() const;
    void PaintCandleTitleRow(CDC* dc);
    void RecalcSeriesAxes() override;
    bool OnClick(CPoint point, bool left) override;
    bool OnDragMove(CPoint press, CPoint point, bool left) override;
    bool OnDragEnd(CPoint press, CPoint point, bool left) override;
    bool OnMouseMove(CPoint point) override;
    void ClearSelection() override;
    int HitTest(ChartHitInfo* info, CPoint point) override;
    void DrawTradeMarks(CDC* dc) override;
    void DrawCursorInfo(CDC* dc) override;
    virtual void CalcValueRange();
    virtual void DrawSeries(CDC* dc);
    // The titles of the indicator groups; returns where they end on the right.
    virtual int DrawTitles(CDC* dc, RECT* rect);

    void AddCandleSeries(int id, CCandleSeries* series);
    void AddIndicatorGroup(int id, CIndicatorGroup* group);
    bool RemoveCandleSeries(int id);
    void RemoveGroup(int id);
    int AddEventIcon(int image, int row, int barIndex, int kind, const char* text, const char* tip, int id);
    void AddTradePoint(const TradePoint& point);
    // Candle series in the order of the class library's hash map: by bucket
    // ((16807 x id) mod 2147483647) mod 17, newest first within a bucket.
    std::vector<std::pair<int, CCandleSeries*>> CandlesInMapOrder() const;
    CCandleSeries* FindCandle(int id) const;

    CCandleSeries* DragSeries = nullptr;
    int DragSeriesId = -1;
    std::vector<std::pair<int, CCandleSeries*>> Candles;  // in the order added
    std::map<int, CIndicatorGroup*> Groups;
    std::map<int, CTradePointSeries*> TradeSeries;
    std::map<int, CTradePointSeries*> GroupTradeSeries;
    bool SelectionMade = false;
    CSeriesObject* SelectedSeries = nullptr;
    CCandleSeries* MainSeries = nullptr;
    CIndicatorGroup* MainGroup = nullptr;
    std::vector<ButtonInfo> EventIcons;
    CTradePointSeries OwnTrades;
    std::vector<TradePoint> TradeRecords;
    CIndicatorSeries* ColourSeries = nullptr;
    // The tip of the event icon under the cursor, made on first use.
    std::unique_ptr<CTipButton> Tip;
    // The label and value fonts of the cursor's info box, made on first use.
    std::unique_ptr<std::pair<CFont, CFont>> InfoFonts;

protected:
    // Returns where the titles end on the right.
    int DrawCandleTitles(CDC* dc, CRect& rect);
    void DrawEventIcons(CDC* dc);
    // Overlays of the main pane (KChartOverlays.cpp).
    void DrawLastPriceTag(CDC* dc);
    void DrawPositionLine(CDC* dc);
    void DrawCountdown(CDC* dc);
    void DrawMarkLabel(CDC* dc, const TradeMark& mark, CPoint point, int x0, int x1, int y);
    void FitOwnScale(CSeriesObject* series, CAxis* axis);
};
