// Locates a time on one K-line chart or on all of them.
#pragma once

#include <cstdint>

#include "platform/ui/Dialog.h"
#include "quotes/ChartCmdNotify.h"

constexpr UINT IDD_SEL_TIME = 326;
constexpr UINT IDC_SEL_DATE = 1007;
constexpr UINT IDC_SEL_CLOCK = 1008;
constexpr UINT IDC_SEL_ALL_CHARTS = 1009;

class CDlgSelTime : public CDialog {
public:
    explicit CDlgSelTime(CWnd* parent = nullptr);

    std::int64_t Time = 0;              // 0 or less: none given
    IChartCmdNotify* Target = nullptr;  // the K-line window of the request

    // The time the pickers show: the date of one and the time of day of the other.
    std::int64_t ChosenTime();

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
};
