// One cell of the bill replay's chart grid: its own chart control of the
// quote windows, in replay mode with its own period, following the replay
// clock.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "platform/base/Geometry.h"
#include "quotes/ChartCtrl.h"

// The control id of every replay chart window.
constexpr UINT REPLAY_CHART_ID = 101;

class ReplayChartHolder {
public:
    ReplayChartHolder(CWnd* parent, int kind, int count);
    ~ReplayChartHolder();
    ReplayChartHolder(const ReplayChartHolder&) = delete;
    ReplayChartHolder& operator=(const ReplayChartHolder&) = delete;

    void PushBars(std::int64_t time, std::span<const DC_KData> bars);
    void SetPeriod(int kind, int count);
    void SetContract(const DC_Contract& contract);
    void ToggleRedGreen();

    CCChartCtrl* Chart() const { return m_chart.get(); }
    // The control's chart object, null until the control has made one.
    IChartBrowser* ChartObject() const { return m_chart ? m_chart->Chart() : nullptr; }

    CRect Rect;
    DC_Contract Contract;
    bool RedGreen = false;
    std::int64_t LastTime = 0;
    int Kind = 0;
    int Count = 0;

private:
    std::unique_ptr<CCChartCtrl> NewChart(bool visible);
    void ReplaceChart();
    // Makes the chart object again, keeping what the cell set on it.
    void Remake();
    void ApplyCellLook();

    std::unique_ptr<CCChartCtrl> m_chart;
    CWnd* m_parent = nullptr;
};
