// The chart view of a workspace pane: an intraday chart and a K-line chart,
// one of them visible and active. It takes the pane's contract and period,
// switches between the two displays, zooms, flips the colouring, steps
// through the pane's contracts and stores its state in the page layout.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/base/CArchive.h"
#include "platform/ui/Wnd.h"
#include "quotes/ChartCmdNotify.h"
#include "quotes/ChartCtrl.h"
#include "quotes/ChartCtrlHost.h"
#include "widgets/BaseQuoteWnd.h"

class CChartContainer;
class CPngBtnToolbar;

constexpr UINT IDC_KCHART_KLINE = 1000;
constexpr UINT IDC_KCHART_INTRADAY = 2000;
constexpr UINT IDC_KCHART_STRIP = 1002;

// One row of the period table: a toolbar button and the period it picks.
struct KChartPeriod {
    int Id;
    const char* Caption;
    const char* Picture;
    int Kind;
    int Count;
};

class CWndKChart : public CBaseQuoteWnd, public IChartCmdNotify, public IChartCtrlHost {
public:
    CWndKChart();
    ~CWndKChart() override;

    static const KChartPeriod* Periods();
    static int PeriodCount();

    void SetContract(const DC_Contract* contract, bool force) override;
    void RecalcLayout() override;
    void SetPeriod(const int period[2], bool force) override;
    void Activate() override;
    virtual void SetSwitchStrip(int on);
    virtual void SetContractForced(const DC_Contract* contract) { SetContract(contract, true); }
    // Scrolls the K-line chart to a time; only while shown with the K-line chart.
    void GotoTime(std::int64_t time) override;

    void SetShowOption(bool on);
    void ShowSwitchStrip();
    void ShowKLine(bool recreate);
    void ShowIntraday(bool recreate);
    // The chart's switch box: K-line to intraday or back; the pane learns
    // which view it shows.
    void SwitchChartKind();
    void OpenContract(DC_Contract contract);
    void ToolbarCommand(int id);
    void Serialize(CArchive& ar);

    // IChartCtrlHost
    bool ShowLinkButton() override { return ShowLinkButtonFlag; }
    void ToggleLinked() override;
    void StepContract(bool forward) override;
    void ChooseContract(const DC_Contract& contract) override { OpenContract(contract); }

    CCChartCtrl* ActiveChart() const { return m_active; }
    bool IntradayActive() const { return m_active == &IntradayChart; }
    CChartContainer* Pane() const;

    CCChartCtrl KLineChart;
    CCChartCtrl IntradayChart;
    std::unique_ptr<CPngBtnToolbar> Strip;
    bool StripShown = false;
    bool ShowLinkButtonFlag = false;
    bool ShowOptionFlag = false;
    bool SwitchStripFlag = false;
    bool Flip = false;
    int SwitchStripValue = 0;
    // Set before creation by the one-day history dialog: the window opens on
    // its intraday chart.
    bool HistoryDay = false;

protected:
    int OnCreate(LPCREATESTRUCT cs) override;
    void OnDestroy() override;
    void OnSize(UINT type, int cx, int cy) override;
    BOOL OnEraseBkgnd(CDC* dc) override;
    void OnSetFocus(CWnd* oldWnd) override;
    void OnShowWindow(BOOL show, UINT status) override;
    BOOL PreTranslateMessage(MSG* msg) override;
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

private:
    void ChoosePeriod(int kind, int count);
    void Zoom(bool in);
    void MakeActive(CCChartCtrl* chart);
    void SetPaneCaption();
    void ToggleDrawPalette();
    // Moves an open palette that serves another chart next to this window.
    void RetargetPalette();
    void PlacePalette();
    bool StepKey(bool previous);

    CCChartCtrl* m_active = nullptr;
};
