// Executed trades on the K-line pane: an arrow with the quantity above or
// below each bar, a pointer at the price, a tip with the details, dashed
// profit/loss lines between paired trades and the cumulative result.
#pragma once

#include "chart/SeriesObject.h"
#include "include/IChartBrowser.h"

#include <vector>

struct TradePoint_Line {
    int Open = 0;
    int Close = 0;
    int ShortPosition = 0;
};

class CTradePointSeries : public CSeriesObject, public TradePointGroup {
public:
    CTradePointSeries();
    ~CTradePointSeries() override;

    void Draw(CDC* dc) override;
    int HitTest(CPoint) override { return 0; }
    int DrawTitle(CDC* dc, const RECT& area) override;

    // Copies a block of records, growing the buffer to count + 100 when needed.
    void Fill(const TradePointGroup& trades);
    // Points at records kept elsewhere (the pane's own trade array).
    void Borrow(TradePoint* records, int count);
    void BuildTradeLines();
    static CString GetTradeTip(const TradePoint& record, int decimals);
    COLORREF TypeColour(int type) const;

    CString GroupName;
    std::vector<TradePoint_Line> TradeLines;
    std::vector<TradePoint> Working;
    int FirstPairable = 0;

private:
    void DrawMarks(CDC* dc);
    void DrawTradeLines(CDC* dc);
    bool m_ownsRecords = false;
};
