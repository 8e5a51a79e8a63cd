// A top-level window that holds one chart control, as a pane does: a chart
// of one contract and period opened on its own, read as the user sees it.
#pragma once

#include <vector>

#include "include/DC_Records.h"
#include "quotes/ChartCtrl.h"

struct StandaloneChart {
    CWnd host;
    CCChartCtrl chart;

    StandaloneChart(const DC_Contract& contract, int kind, int count)
    {
        host.CreateEx(0, nullptr, "chart", WS_POPUP | WS_VISIBLE, CRect(0, 0, 900, 560), nullptr, 0);
        chart.SetPeriod(kind, count);
        chart.Create(nullptr, "Chart", WS_CHILD | WS_VISIBLE, CRect(0, 0, 900, 560), &host, 101);
        chart.SetContract(&contract);
        chart.RecreateChart();
    }
    ~StandaloneChart()
    {
        chart.DestroyWindow();
        host.DestroyWindow();
    }
    bool Shown()
    {
        return chart.HeldBarCount() > 0 && !chart.Loading() && chart.Chart()->GetBarCount() > 0;
    }
    // The filled slots of an intraday chart, the bars of a K-line chart.
    std::vector<DC_KData> Slots()
    {
        if (!chart.Intraday())
            return chart.HeldBars();
        CScopeLock lock(&chart.Lock());
        const IntradayGrid& grid = chart.Grid();
        return std::vector<DC_KData>(grid.Slots.begin(), grid.Slots.begin() + grid.FilledSlots);
    }
};
