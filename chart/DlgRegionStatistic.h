// The statistics of the bar range selected in a pane, with up-downs that move
// the range's start and end one bar at a time.
#pragma once

#include "chart/SplitChartBrowser.h"
#include "platform/ui/Dialog.h"

class CDlgRegionStatistic : public CDialog {
public:
    CDlgRegionStatistic(const RegionStats& stats, CSplitChartBrowser* browser, CWnd* parent = nullptr);
    BOOL OnInitDialog() override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    BOOL PreTranslateMessage(MSG* msg) override;
    // The start (end = false) or end time as the range's period shows it.
    CString FormatRangeTime(bool end) const;
    // Moves the start (or the end) one bar earlier (delta +1) or later (-1).
    void MoveRange(bool end, int delta);
    void Refresh();

    RegionStats Stats;
    CSplitChartBrowser* Browser = nullptr;
};
