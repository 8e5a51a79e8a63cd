// The child window that owns one chart object of the chart engine and keeps
// it supplied with bars (live by count, live by date, or pushed in replay),
// with indicators computed on its own task runner, and that answers the
// chart window's clicks, menus and replay choices.
#pragma once

#include <atomic>
#include <map>
#include <memory>
#include <vector>

#include "common/HisDataClient.h"
#include "include/IAppSettings.h"
#include "include/IChartBrowser.h"
#include "include/OrderBackPlayNotify.h"
#include "platform/base/CArchive.h"
#include "platform/base/Sync.h"
#include "platform/ui/Wnd.h"
#include "quotes/BillReplayMembership.h"
#include "quotes/ChartCtrlLoadNote.h"
#include "quotes/ChartSessions.h"
#include "quotes/FormulaItem.h"
#include "quotes/FormulaParams.h"
#include "quotes/TargetBar.h"

#include <functional>

class TaskRunner;
class CMenu;

// The chart dialogs a chart control opens; the dialogs' side fills them in.
struct ChartDialogHooks {
    // Edits a copy of the parameters of the named indicator; true after OK.
    std::function<bool(CWnd* owner, const CString& formula, FormulaParamList& params, bool& saveAsDefault)>
        EditParams;
    // The time locator, opened with a bar time for the target window.
    std::function<void(CWnd* target, std::int64_t time)> TimeLocator;
    // The one-day history chart of a contract.
    std::function<void(CWnd* owner, const DC_Contract& contract, int tradingDay)> MiniHistory;
    static ChartDialogHooks& Instance();
};

// Called when a chart finished a drawing (the palette forgets its tool).
void SetChartDrawDoneHook(void (*hook)());
// "(a, b)" of an indicator's parameters, empty without parameters.
CString FormatParamText(const FormulaParamList& params);

// Control id of the indicator strip inside a chart control.
constexpr UINT IDC_CHART_TARGET_BAR = 1003;

class CCChartCtrl : public CWnd,
                    public IHisDataNotify,
                    public IOrderBackPlayNotify,
                    public IChartTimeServer,
                    public ISettingCfgNotify {
public:
    CCChartCtrl();
    ~CCChartCtrl() override;

    virtual void ActivateChart();

    // Set by the owner before the chart is (re)built.
    int Mode = 0;  // 0 live by count, 1 live by date, 2 replay
    int ByDate = 0;
    std::int64_t ReplayClock;
    int SeriesTag = 1;
    bool RedGreenBars = false;
    bool ShowOption = false;
    bool ShowStrip = false;
    bool ShowStripAlways = false;

    void SetContract(const DC_Contract* contract);
    bool SetPeriod(int kind, int count);
    // "K线反转": stores the flag and applies it to the chart at once.
    void SetRedGreenBars(bool on);
    void RecreateChart();
    void SetBars(const DC_KData* bars, int count);

    // Indicators.
    bool AddFormula(CString name, FormulaInfo* info, bool replace);
    int AddIndicatorByName(CString name, int pane);
    void ApplyFormulaList(const std::vector<FormulaInfo>& list);
    int PaneForIndicator(int id);
    void SetPaneCount(int n);
    void RemoveFormula(CFormulaItem* item);
    void FillEmptyPanes();
    void RememberIndicators();
    void ApplyRememberedIndicators();
    void Serialize(CArchive& archive);
    // The K-line arrangement new K-line charts start with: the shell's
    // default indicator list, which the frame layout keeps.
    static std::vector<std::pair<int, CString>>& RememberedIndicators();
    // Most indicators a layout record may list; a chart shows six panes.
    static constexpr int MAX_STORED_INDICATORS = 32;

    // Drawings and marks.
    void LoadDrawings();
    // Tells the chart whether it replays the past (drawings wait for their bars).
    void ApplyReplayCut();
    CString DrawingsPath() const;
    bool IsPaneLinked();
    void OnBillChanged() override;

    // IChartTimeServer
    std::int64_t Now() override;
    void Reserved1(int) override {}
    void Reserved2(int) override {}
    // IHisDataNotify
    void OnHistory(const DC_Contract* contract, bool complete, const DC_KData* bars, int count) override;
    void OnReset(int kind, std::int64_t time) override;
    void OnHistoryBars(const DC_Contract* contract, int date, const DC_KData* bars, int count, bool more) override;
    void OnDayMissing(const DC_Contract* contract, const DC_KData* bars, int count) override;
    void OnRefused(const DC_Contract* contract, bool complete, const DC_KData* bars, int count) override;
    // ISettingCfgNotify
    void OnQuoteSettingChanged() override {}
    void OnChartSettingChanged() override;

    BOOL PreTranslateMessage(MSG* msg) override;

    // State readers for owners and tests.
    IChartBrowser* Chart() const { return m_chart; }
    const DC_Contract& Contract() const { return m_contract; }
    int PeriodKind() const { return m_periodKind; }
    int PeriodCount() const { return m_periodCount; }
    bool Intraday() const { return m_intraday; }
    int RequestSize() const { return m_requestSize; }
    bool NoMoreHistory() const { return m_noMoreHistory; }
    bool Loading() const { return m_loading; }
    std::int64_t FirstBarTime() const { return m_firstBarTime; }
    // The reference price last handed to the chart with its bars (an
    // intraday chart's base of the percentage scale).
    double BasePrice() const { return m_basePrice; }
    int IntradayDays() const { return m_intradayDays; }
    void SetIntradayDays(int days) { m_intradayDays = days; }
    const IntradayGrid& Grid() const { return m_grid; }
    const std::vector<CFormulaItem*>& Formulas() const { return m_formulas; }
    const std::vector<FormulaInfo>& PendingFormulas() const { return m_pending; }
    const SeriesGroup* ChartSeries(const CFormulaItem* item) const;
    CTargetBar& TargetBar() { return m_targetBar; }
    TaskRunner* Runner() const { return m_runner; }
    CCriticalSection& Lock() { return m_lock; }
    int HeldBarCount();
    // A copy of the bars the control holds (a K-line chart's series).
    std::vector<DC_KData> HeldBars();
    // The last history request failed and the control asks again after
    // RetryDelayMs, a pause that doubles with every failure in a row; the
    // note over the chart says so until bars come.
    bool HistoryFailed() const { return m_historyFailed.load(); }
    // The chart shows its history without today's data, which the centre
    // asks for again; the note says so until the day has come.
    bool DayMissing() const { return m_dayMissing.load(); }
    // The history service refused the chart's history (the login lapsed);
    // the note says so until bars come.
    bool Refused() const { return m_refused.load(); }
    int RetryDelayMs() const { return m_retryDelayMs; }
    const CChartLoadNote& LoadNote() const { return m_loadNote; }
    static constexpr UINT_PTR HISTORY_RETRY_TIMER = 0x5254;
    static constexpr int FIRST_RETRY_MS = 2000;
    static constexpr int MAX_RETRY_MS = 60000;

    // Where chart objects come from; tests put a recording chart here.
    using ChartCreateFn = IChartBrowser* (*)();
    using ChartDeleteFn = void (*)(IChartBrowser*);
    static void SetChartFactory(ChartCreateFn create, ChartDeleteFn destroy);

protected:
    int OnCreate(LPCREATESTRUCT cs) override;
    void OnDestroy() override;
    void OnSize(UINT type, int cx, int cy) override;
    void OnSetFocus(CWnd* old) override;
    void OnTimer(UINT_PTR id) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    // Feed.
    void CreateChartObject(bool addPanes);
    void ApplyChartSetters(bool addPanes);
    // The result of the history client's request (1: the answer follows).
    int RequestHistory();
    void OnDataReady();
    void OnHistoryFailed();
    void OnHistoryRefused(bool failed);
    void ClearHistoryFailure();
    // The note for the failed history, else for the missing day, else none.
    void ShowNote();
    CWnd* NoteHost();
    void ShowData(bool growing);
    bool ShowIntradayData(bool redraw, const DC_Quote* snapshot);
    bool ReadSnapshot(DC_Quote* out);
    void OnHisDataReset(WPARAM kind);
    LRESULT OnNeedHistory();
    void OnZoomKey(WPARAM key);
    std::size_t StoreBars(const DC_KData* bars, int count, bool firstArrival, DC_BarRequest* fetched);
    void FeedFormulas(std::size_t changedFrom);
    void FeedFormula(CFormula* formula, std::size_t changedFrom = quotes::SERIES_NOTHING_CHANGED);
    void Layout();
    void QueueDefaultIndicators();
    void MoveIndicatorsToPending();
    void RemoveAllFormulas();
    void HandIndicator(CFormulaItem* item, bool redraw);
    DC_BarRequest& Bars() { return m_history.Request(); }

    // Indicator messages.
    void OnFormulaTask(WPARAM what, LPARAM formula);
    bool OnFormulaResult(WPARAM what, LPARAM formula);
    void OnTargetSelected();
    CFormulaItem* FindByFormula(LPARAM formula);
    CFormulaItem* FindByGroup(int groupId);
    // Under the control's lock: indicators above a removed pane move down one.
    void ShiftPanesAbove(int pane);

    // Chart messages and menus.
    void OnChartLButtonUp(int x, int y);
    void OnChartRButtonUp(const ChartHitInfo* hit);
    LRESULT OnChartClick(WPARAM what, LPARAM value);
    void OnChartWheel(WPARAM delta);
    void OnMaxButton();
    void OnDrawDone();
    void OnReplayRange(ChartTimeSpan* span);
    void IndicatorMenu(int groupId);
    void IndicatorChoiceMenu(int groupId);
    void ShapeMenu(IKShape* shape);
    void ContextMenu(const ChartHitInfo* hit);
    void RunContextCommand(UINT id, const ChartHitInfo* hit);
    void ClosePane(int pane);
    void EditIndicatorParams(CFormulaItem* item);
    void OpenTimeLocator(std::int64_t barTime);
    void OpenMiniHistory(int tradingDay);
    void StartReplayAt(std::int64_t barTime);
    UINT AppendIndicatorMenu(CMenu& menu, int paneFilter);
    UINT TrackMenu(CMenu& menu);
    CWnd* GrandParent() const;
    bool ValidContract() const { return m_contract.Breed != nullptr; }

    DC_Contract m_contract{};
    int m_periodKind = 5;
    int m_periodCount = 1;
    bool m_intraday = false;
    int m_requestSize = 3000;
    CHisDataClient m_history;
    IntradayGrid m_grid;
    std::int64_t m_firstBarTime = 0;
    int m_intradayDays = 1;
    bool m_noMoreHistory = false;
    bool m_loading = false;
    bool m_growing = false;
    bool m_wasEmpty = false;
    bool m_shapesLoaded = false;
    bool m_formulasDone = false;
    int m_visibleFirst = 0;
    int m_visibleLast = 0;
    double m_basePrice = 0;
    IChartBrowser* m_chart = nullptr;
    TaskRunner* m_runner = nullptr;
    CCriticalSection m_lock;
    std::vector<CFormulaItem*> m_formulas;
    std::map<const CFormulaItem*, std::unique_ptr<SeriesGroup>> m_chartSeries;
    std::vector<FormulaInfo> m_pending;
    std::map<UINT, CString> m_menuMap;
    CTargetBar m_targetBar;
    std::atomic<bool> m_historyFailed{false};
    std::atomic<bool> m_dayMissing{false};
    std::atomic<bool> m_refused{false};
    // The user asked for this chart's history (opened or grew the chart):
    // a refusal of that request offers the login again.
    bool m_userAsked = false;
    int m_retryDelayMs = 0;
    CChartLoadNote m_loadNote;
    // Last, so that the control leaves the bill replay before any other member goes.
    BillReplayMembership m_billReplay{this};
};
