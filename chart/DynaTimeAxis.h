// The time axis of the intraday chart: one slot per trading minute of the day,
// labelled at session breaks and half hours, with the day's date beside it.
#pragma once

#include "chart/TimeAxis.h"

#include <algorithm>

class CDynaTimeAxis : public CTimeAxis {
public:
    explicit CDynaTimeAxis(CAxisChart* pane) : CTimeAxis(pane, 0, 1) {}

    double GetMax() const override { return SlotCount - 1; }
    int GetRightMargin() const override { return 0; }
    // The intraday pane fixes the range to the day's slots itself.
    void UpdateVisibleRange() override {}
    // The intraday pane keeps the number of minutes with data in LastCount.
    int LastDataBar() const override { return std::max(std::min(LastCount, BarCount()), 0) - 1; }
    void Draw(CDC* dc) override;
    void DrawCursorLabel(CDC* dc) override;

    // Labels between the first and the last minute: session breaks and half
    // hours, each at least 10 pixels after the one before (the first minute's
    // label ends at previousRight); breaks receives the x of each session break.
    std::vector<TimeLabel> BuildSessionLabels(CDC* dc, int previousRight, std::vector<int>* breaks) const;
    // First slot whose bar time is not earlier than time; 0 when none.
    int FindSlot(std::int64_t time) const;
};
