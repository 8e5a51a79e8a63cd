// The chart object handed to the host: the split browser plus the registries
// of candle series, indicator groups and trade-point series.
#pragma once

#include "chart/SplitChartBrowser.h"

#include <map>
#include <set>
#include <string>
#include <unordered_map>

class CCandleSeries;
class CIndicatorGroup;
class CTradePointSeries;

class CQutoChartBrowser : public CSplitChartBrowser {
public:
    CQutoChartBrowser();
    ~CQutoChartBrowser() override;

    void EditShapeStyle(IKShape* shape) override;
    int Create(const DC_Contract* contract, int periodKind, int periodCount, const RECT* rect, HWND parent) override;
    void Destroy() override;
    void SetVisibleRange(int first, int last) override;
    int LocateBar(int indexOrTime, bool byTime) override;
    void GetVisibleRange(int* first, int* last) override;
    std::int64_t GetFirstBarTime() override;
    void RemovePane(int index) override;
    void SetKLineType(int value) override;
    void SetSeriesStyle(int value, int groupId) override;
    int AddCandleSeries(const DC_Contract* contract, const int* period, int pane, double scale) override;
    bool RemoveCandleSeries(const DC_Contract* contract) override;
    void SetSeriesDefault(int style) override;
    void SetSeriesParam(int tag) override;
    void SetSeriesBars(const DC_KData* bars, int count, int extra, int seriesId, double basePrice,
                       bool redraw) override;
    int AddIndicatorGroup(const char* name, const char* text, int pane) override;
    void SetIndicatorData(int groupId, const SeriesGroup* data, int ignored, bool redraw) override;
    void RemoveObject(int id) override;
    void SetGroupTitle(int groupId, const char* text) override;
    void SetTradePoints(int groupId, const TradePointGroup* trades) override;
    ChartHitInfo* HitTest(ChartHitInfo* out, int x, int y) override;
    void DoCommand(int id) override;
    void SetShapeDefaults(COLORREF colour, int width) override;
    int GetDrawState() override;
    int GetBarCount() override;
    void CopyBars(int from, int to, DC_BarRequest* out) override;
    void SetSeriesName(const char* name) override;
    void ScrollToTime(int time) override;
    void GetVisibleTimes(int* firstTime, int* lastTime) override;
    void SaveShapes(const char* path) override;
    void LoadShapes(const char* path) override;
    void SetGroupTradePoints(int groupId, const TradePointGroup* trades) override;
    int AddButton(int image, int row, int barIndex, int kind, const char* text, const char* tip, int id) override;
    void ClearButtons() override;
    void AddTradePoint(TradePoint point) override;
    IKShape* AddShape(const ShapeInfo* info) override;
    int GetShapes(IKShape** out, int max) override;
    void DeleteShape(IKShape* shape) override;
    void SetMarks(const std::vector<FillRecord>* fills, bool replace) override;

    // Index of the bar for a time: by trading day for daily and longer periods.
    int FindBarByTime(std::int64_t time) const;
    CIndicatorGroup* FindGroup(int id) const;

    std::unordered_map<int, CCandleSeries*> CandleSeries;
    std::map<int, CIndicatorGroup*> IndicatorGroups;
    std::unordered_map<int, CTradePointSeries*> TradePointSeries;
    std::unordered_map<int, CTradePointSeries*> GroupTradePointSeries;
    CCandleSeries* MainSeries = nullptr;
    int NextSeriesId = 0;
    bool Destroying = true;
    // Per drawing file, the records of this chart's drawings as it last read
    // or wrote them there: the base against which a save tells the changes of
    // another chart of the same contract and period from its own.
    std::map<std::string, std::multiset<std::string>> KnownShapeRecords;

private:
    void ReleaseSeries();
    void SetTradeSeries(std::unordered_map<int, CTradePointSeries*>& registry, bool compact, int groupId,
                        const TradePointGroup* trades);
};

// Ids of indicator groups, unique in the process.
int NextIndicatorGroupId();
