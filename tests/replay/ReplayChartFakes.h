// The replay cells' chart controls are the quote windows' own; behind them
// stand recording chart objects, each found by the control that made it.
#pragma once

#include <map>

#include "quotes/ChartCtrl.h"
#include "tests/quotes/FakeChart.h"

// A recording chart object that keeps the window of the control it serves.
class CellChart : public FakeChart {
public:
    int Create(const DC_Contract* contract, int kind, int count, const RECT* rect, HWND host) override
    {
        this->host = host;
        ++Builds()[host];
        return FakeChart::Create(contract, kind, count, rect, host);
    }
    HWND host = nullptr;

    // How many chart objects were made for each control's window.
    static std::map<HWND, int>& Builds()
    {
        static std::map<HWND, int> builds;
        return builds;
    }
};

// Gives the chart controls recording chart objects for the life of the object.
struct CellChartScope {
    CellChartScope()
    {
        CellChart::Builds().clear();
        CCChartCtrl::SetChartFactory([]() -> IChartBrowser* { return new CellChart; },
                                     [](IChartBrowser* chart) { delete chart; });
    }
    ~CellChartScope() { CCChartCtrl::SetChartFactory(nullptr, nullptr); }

    // The chart object the control shows now.
    static CellChart& ObjectOf(CCChartCtrl* control) { return static_cast<CellChart&>(*control->Chart()); }
    // How many times the control has built its chart (its first one included).
    static int BuildsOf(CCChartCtrl* control) { return CellChart::Builds()[control->GetSafeHwnd()]; }
};
