// One trading day of a contract in a small K-line window; Page Up and Page
// Down step through the weekdays.
#pragma once

#include <memory>

#include "include/DC_Records.h"
#include "platform/ui/Dialog.h"

constexpr UINT IDD_MINI_HIS_CHART = 321;

class CWndKChart;

class CDlgMiniHisDynaChart : public CDialog {
public:
    explicit CDlgMiniHisDynaChart(CWnd* parent = nullptr);
    ~CDlgMiniHisDynaChart() override;

    DC_Contract Contract{};
    int Day = 0;  // yyyymmdd

    void ApplyDay();
    // The weekday before (or after) day yyyymmdd.
    static int StepWeekday(int day, bool forward);
    CString Caption() const;
    CWndKChart* Chart() const { return m_chart.get(); }

protected:
    BOOL OnInitDialog() override;
    BOOL PreTranslateMessage(MSG* msg) override;
    void OnSize(UINT type, int cx, int cy) override;

private:
    std::unique_ptr<CWndKChart> m_chart;
};
