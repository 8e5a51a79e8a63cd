// A K-line chart in a window of its own, 800 x 500, for the drawing tests:
// its main pane and its picture over a range of bars.
#pragma once

#include "tests/chart/ChartFixture.h"

struct OpenChart {
    charttest::HostWnd host;
    CQutoChartBrowser chart;
    bool Open(DC_Contract* contract, int kind, int count)
    {
        RECT area{0, 0, 800, 500};
        return host.CreateEx(0, nullptr, "host", WS_POPUP | WS_VISIBLE, CRect(0, 0, 820, 520), nullptr, 0) &&
               chart.Create(contract, kind, count, &area, host.m_hWnd) != 0;
    }
    CKChart* Main() const { return chart.Panes[0]; }
    UiImage Picture(int first, int last)
    {
        chart.SetVisibleRange(first, last);
        chart.Redraw();
        return GrabWindow(chart.GetHwnd());
    }
};
