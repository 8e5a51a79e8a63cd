#include "quotes/ChartCtrl.h"

#include <algorithm>
#include <ctime>

#include "include/ILoginRenewal.h"
#include "include/IMarketReplay.h"
#include "include/InstalledService.h"
#include "include/ITickvault.h"
#include "platform/base/CTime.h"
#include "platform/ui/Messaging.h"
#include "quotes/ChartCtrlHost.h"
#include "quotes/ChartMessages.h"
#include "quotes/ChartSeriesConvert.h"
#include "quotes/ContractDisplayName.h"
#include "quotes/FormulaCatalogue.h"
#include "quotes/TaskRunner.h"

namespace {

// A chart beyond this many bars is rebuilt from a fresh request.
constexpr int MAX_GROWN_BARS = 100000;
constexpr int MAX_INTRADAY_DAYS = 10;
constexpr int SERIES_TAG_REPLAY_CHART = 2;

IChartBrowser* DefaultCreate()
{
    return DLL_CreateChart();
}
void DefaultDelete(IChartBrowser* chart)
{
    DLL_DeleteChart(chart);
}
CCChartCtrl::ChartCreateFn g_createChart = DefaultCreate;
CCChartCtrl::ChartDeleteFn g_deleteChart = DefaultDelete;

std::int64_t DefaultReplayClock()
{
    std::tm parts{};
    parts.tm_year = 100;
    parts.tm_mday = 1;
    parts.tm_isdst = -1;
    return static_cast<std::int64_t>(std::mktime(&parts));
}

}  // namespace

void CCChartCtrl::SetChartFactory(ChartCreateFn create, ChartDeleteFn destroy)
{
    g_createChart = create ? create : DefaultCreate;
    g_deleteChart = destroy ? destroy : DefaultDelete;
}

CCChartCtrl::CCChartCtrl() : ReplayClock(DefaultReplayClock()) {}

CCChartCtrl::~CCChartCtrl()
{
    m_history.Reset();
    if (m_runner) {
        m_runner->Shutdown();
        m_runner = nullptr;
    }
    for (CFormulaItem* item : m_formulas)
        delete item;
    m_formulas.clear();
    if (m_chart) {
        g_deleteChart(m_chart);
        m_chart = nullptr;
    }
}

// ---- Owner's setters --------------------------------------------------------

void CCChartCtrl::SetContract(const DC_Contract* contract)
{
    if (!contract || !contract->Breed) {
        m_history.Reset();
        return;
    }
    m_noMoreHistory = false;
    m_requestSize = RequestSizeForContract(m_periodKind, m_periodCount);
    m_contract = *contract;
    m_contract.KeyTag = SeriesTag;
}

void CCChartCtrl::SetRedGreenBars(bool on)
{
    RedGreenBars = on;
    if (!m_chart)
        return;
    // The chart engine names this option by what it does to the main pane.
    m_chart->SetInverted(on);
    m_chart->Redraw();
}

bool CCChartCtrl::SetPeriod(int kind, int count)
{
    if (kind == m_periodKind && count == m_periodCount)
        return false;
    m_noMoreHistory = false;
    m_periodKind = kind;
    m_periodCount = count;
    m_intraday = kind == 0;
    m_requestSize = RequestSizeForPeriod(kind, count);
    return true;
}

std::int64_t CCChartCtrl::Now()
{
    if (Mode == 2)
        return ReplayClock;
    ITickvault* centre = GetTickvault();
    return centre ? centre->GetServerTime(false) : 0;
}

int CCChartCtrl::HeldBarCount()
{
    CScopeLock lock(&m_lock);
    return static_cast<int>(Bars().Bars.size());
}

std::vector<DC_KData> CCChartCtrl::HeldBars()
{
    CScopeLock lock(&m_lock);
    return Bars().Bars;
}

// ---- Window -----------------------------------------------------------------

namespace {

// What a UM_CHART_DATA_READY carries in its word parameter.
constexpr WPARAM kHistoryFailedNote = 1;
constexpr WPARAM kHistoryLoadedNote = 2;
constexpr WPARAM kDayNote = 3;
constexpr WPARAM kRefusedNote = 4;

}  // namespace

int CCChartCtrl::OnCreate(LPCREATESTRUCT cs)
{
    if (CWnd::OnCreate(cs) == -1)
        return -1;
    m_runner = new TaskRunner;
    m_runner->SetOwner(GetSafeHwnd());
    m_billReplay.Join();
    if (m_intraday) {
        m_periodKind = 0;
        m_periodCount = 1;
    }
    m_targetBar.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 0, 0), this, IDC_CHART_TARGET_BAR);
    m_targetBar.FillDefaults();
    m_chart = g_createChart();
    CRect empty(0, 0, 0, 0);
    m_chart->Create(&m_contract, m_periodKind, m_periodCount, &empty, GetSafeHwnd());
    ApplyChartSetters(false);
    if (m_pending.empty())
        QueueDefaultIndicators();
    Layout();
    return 0;
}

void CCChartCtrl::ApplyChartSetters(bool addPanes)
{
    // The chart engine names this option by what it does to the main pane.
    m_chart->SetInverted(RedGreenBars);
    auto* host = dynamic_cast<IChartCtrlHost*>(GetParent());
    m_chart->SetMaxButton(host ? host->ShowLinkButton() : false, IsPaneLinked());
    OnChartSettingChanged();
    if (ShowStripAlways)
        m_chart->ShowSwitchStrip(true);
    m_chart->EnableReplayMenu(Mode != 2);
    ApplyReplayCut();
    m_chart->SetTimeServer(this);
    if (addPanes) {
        for (std::size_t i = 1; i < m_pending.size(); ++i)
            m_chart->AddPane();
    }
    m_chart->SetShowOption(ShowOption);
    m_chart->ShowSwitchStrip(ShowStrip);
}

void CCChartCtrl::ApplyReplayCut()
{
    // A replay chart, and a live chart while market replay feeds it, shows
    // the past up to its last bar: drawings reaching past it wait for it.
    IMarketReplay* replay = InstalledService<IMarketReplay>::Get();
    const bool replaying = Mode == 2 || (Mode == 0 && replay && replay->GetState() != IMarketReplay::Stopped);
    if (m_chart)
        m_chart->DoCommand(replaying ? CHART_COMMAND_REPLAY_CUT : CHART_COMMAND_LIVE);
}

void CCChartCtrl::QueueDefaultIndicators()
{
    if (!m_intraday) {
        ApplyRememberedIndicators();
        return;
    }
    FormulaCatalogue& catalogue = FormulaCatalogue::Instance();
    const std::pair<const char*, int> defaults[] = {{"RedGreenBar", 0}, {"VOL", 1}};
    for (const auto& [name, pane] : defaults) {
        if (FormulaInfo* known = catalogue.Find(name)) {
            FormulaInfo info = *known;
            info.Id = pane;
            m_pending.push_back(info);
        }
    }
}

void CCChartCtrl::OnDestroy()
{
    m_billReplay.Leave();
    {
        CScopeLock lock(&m_lock);
        RemoveAllFormulas();
        if (m_chart) {
            m_chart->Destroy();
            g_deleteChart(m_chart);
            m_chart = nullptr;
        }
        if (m_runner) {
            m_runner->Shutdown();
            m_runner = nullptr;
        }
    }
    CWnd::OnDestroy();
}

void CCChartCtrl::OnSize(UINT type, int cx, int cy)
{
    CWnd::OnSize(type, cx, cy);
    Layout();
}

void CCChartCtrl::Layout()
{
    if (!m_targetBar.GetSafeHwnd())
        return;
    CRect client;
    GetClientRect(&client);
    if (client.Height() == 0)
        return;
    if (m_chart)
        m_chart->MoveTo(&client);
    // The strip keeps its place under the chart but takes no room.
    m_targetBar.MoveWindow(client.left, client.bottom, client.Width(), 0);
    if (m_historyFailed.load() || m_dayMissing.load() || m_refused.load())
        ShowNote();
}

void CCChartCtrl::OnSetFocus(CWnd* old)
{
    CWnd::OnSetFocus(old);
    if (m_chart)
        m_chart->SetFocus();
}

void CCChartCtrl::ActivateChart()
{
    if (!m_chart)
        return;
    if (CWnd* chartWnd = CWnd::FromHandle(m_chart->GetHwnd())) {
        chartWnd->SetActiveWindow();
        chartWnd->SetFocus();
    }
}

void CCChartCtrl::OnChartSettingChanged()
{
    if (!m_chart)
        return;
    // Without the program's settings the chart keeps their defaults.
    IAppSettings* settings = InstalledService<IAppSettings>::Get();
    if (settings)
        m_chart->SetLayout(settings->GetAxisAlign(), settings->GetNewPrice(), settings->GetMouseWheel());
    else
        m_chart->SetLayout(2, 1, 1);
    m_chart->Redraw();
}

// ---- Re-creation ------------------------------------------------------------

void CCChartCtrl::MoveIndicatorsToPending()
{
    CScopeLock lock(&m_lock);
    for (CFormulaItem* item : m_formulas) {
        FormulaInfo info;
        info.Id = item->Id;
        info.Name = item->Name;
        info.Params = item->Params;
        info.OnMainPane = item->OnMainPane;
        info.Remark = item->Remark;
        m_pending.push_back(info);
    }
    RemoveAllFormulas();
}

void CCChartCtrl::RemoveAllFormulas()
{
    CScopeLock lock(&m_lock);
    while (!m_formulas.empty())
        RemoveFormula(m_formulas.back());
}

void CCChartCtrl::RecreateChart()
{
    if (m_periodKind == -1)
        return;
    m_dayMissing = false;
    m_refused = false;
    ClearHistoryFailure();
    m_userAsked = true;
    if (Mode != 2 && m_contract.Breed) {
        ITickvault* centre = GetTickvault();
        RefreshContractNames(m_contract, centre ? centre->GetServerTime(false) : 0,
                             static_cast<std::int64_t>(std::time(nullptr)));
    }
    if (!m_formulas.empty())
        MoveIndicatorsToPending();
    if (m_chart) {
        g_deleteChart(m_chart);
        m_chart = nullptr;
    }
    m_shapesLoaded = false;
    m_firstBarTime = 0;
    m_history.Reset();
    Bars().Bars.clear();
    Bars().Count = 0;
    m_grid.Clear();
    CreateChartObject(true);
    m_contract.KeyTag = SeriesTag;
    if (!m_contract.Breed)
        return;
    if (!m_pending.empty()) {
        std::vector<FormulaInfo> pending;
        pending.swap(m_pending);
        ApplyFormulaList(pending);
    }
    m_formulasDone = false;
    RequestHistory();
    OnBillChanged();
    Layout();
}

void CCChartCtrl::CreateChartObject(bool addPanes)
{
    m_chart = g_createChart();
    CRect client;
    if (GetSafeHwnd())
        GetClientRect(&client);
    m_chart->Create(&m_contract, m_periodKind, m_periodCount, &client, GetSafeHwnd());
    ApplyChartSetters(addPanes);
}

int CCChartCtrl::RequestHistory()
{
    if (Mode == 2)
        return 0;
    int result = 0;
    if (Mode == 1)
        result = m_history.RequestByDate(&m_contract, ByDate, m_requestSize, this, m_periodKind, m_periodCount);
    else
        result = m_history.RequestByCount(&m_contract, m_requestSize, this, m_periodKind, m_periodCount);
    if (result == 1) {
        {
            // The answer may already be in (on a worker): its message ends
            // this loading again.
            CScopeLock lock(&m_lock);
            m_loading = true;
        }
        m_chart->SetLoading(true);
    } else {
        SetBars(nullptr, 0);
    }
    return result;
}

// ---- Bars -------------------------------------------------------------------

// Runs on a data-centre thread or the user-interface thread. The bar lists
// are written under the control's lock (the window reads them under it too);
// the centre is called outside that lock, because it calls its listeners
// while holding its own locks.
void CCChartCtrl::SetBars(const DC_KData* bars, int count)
{
    if (count > m_requestSize) {
        bars += count - m_requestSize;
        count = m_requestSize;
    }
    if (count < 0 || !bars)
        count = 0;
    bool firstArrival = false;
    {
        CScopeLock lock(&m_lock);
        m_loading = false;
        m_wasEmpty = m_firstBarTime == 0;
        firstArrival = m_firstBarTime == 0;
    }
    ITickvault* centre = GetTickvault();
    DC_BarRequest fetched;
    bool haveFetched = false;
    if (Mode == 0 && firstArrival && count == 0 && centre) {
        fetched.Contract = m_contract;
        centre->RequestBars(&m_history, &m_contract, m_periodKind, m_periodCount, &fetched, m_requestSize);
        haveFetched = true;
    } else if (Mode == 0 && !firstArrival && count == 0 && centre) {
        {
            // The centre refreshes a list from its last bar on: only that bar
            // is handed over, so a quote costs the same whatever the chart holds.
            CScopeLock lock(&m_lock);
            fetched.Contract = Bars().Contract;
            fetched.PeriodType = Bars().PeriodType;
            fetched.PeriodCount = Bars().PeriodCount;
            if (!Bars().Bars.empty())
                fetched.Bars.assign(1, Bars().Bars.back());
            fetched.Count = static_cast<int>(fetched.Bars.size());
        }
        centre->RefreshBars(&m_contract, m_periodKind, m_periodCount, &fetched);
        haveFetched = true;
    }
    const std::int64_t now = Now();
    bool post = false;
    {
        CScopeLock lock(&m_lock);
        std::size_t changedFrom = StoreBars(bars, count, firstArrival, haveFetched ? &fetched : nullptr);
        DC_BarRequest& held = Bars();
        if (!held.Bars.empty() && m_periodKind == 0 && m_contract.Breed) {
            m_grid.Update(*m_contract.Breed, held.Bars.data(), static_cast<int>(held.Bars.size()), m_intradayDays,
                          now);
            changedFrom = m_grid.ChangedFrom;
            m_grid.ChangedFrom = quotes::SERIES_NOTHING_CHANGED;
        }
        if (!held.Bars.empty())
            FeedFormulas(changedFrom);
        post = held.Bars.empty() || m_formulas.empty() || m_formulasDone;
    }
    if (post)
        ::PostMessage(GetSafeHwnd(), UM_CHART_DATA_READY, 0, 0);
}

// Under the control's lock. Returns the first held bar that a whole series
// delivered again changed (nothing changed: SERIES_NOTHING_CHANGED; a bar
// brought up to date at the end is no change).
std::size_t CCChartCtrl::StoreBars(const DC_KData* bars, int count, bool firstArrival, DC_BarRequest* fetched)
{
    DC_BarRequest& held = Bars();
    const std::size_t heldBefore = held.Bars.size();
    std::size_t changed = quotes::SERIES_NOTHING_CHANGED;
    // Where a whole series that comes again first differs from what is held.
    auto compare = [&](const DC_KData* with, std::size_t n) {
        if (heldBefore > 0)
            changed = FirstChangedBar(held.Bars.data(), heldBefore, with, n);
    };
    // A whole series comes at the first arrival, and again when the centre
    // loaded it anew (after an outage or a change of trading day): it takes
    // the place of what the chart held.
    if (Mode == 0 && (firstArrival || count > 0)) {
        if (count > 0) {
            compare(bars, static_cast<std::size_t>(count));
            held.Bars.assign(bars, bars + count);
        } else if (fetched) {
            compare(fetched->Bars.data(), fetched->Bars.size());
            held.Bars.swap(fetched->Bars);
        } else {
            changed = 0;
            held.Bars.clear();
        }
        if (!held.Bars.empty())
            m_firstBarTime = held.Bars.front().Time;
        m_noMoreHistory = static_cast<int>(held.Bars.size()) < m_requestSize;
    } else if (Mode == 0) {
        if (fetched && !fetched->Bars.empty() && !held.Bars.empty() &&
            fetched->Bars.front().Time == held.Bars.back().Time) {
            held.Bars.back() = fetched->Bars.front();
            held.Bars.insert(held.Bars.end(), fetched->Bars.begin() + 1, fetched->Bars.end());
        }
    } else {
        if (count > 0) {
            compare(bars, static_cast<std::size_t>(count));
            held.Bars.assign(bars, bars + count);
        }
        if (!held.Bars.empty())
            m_firstBarTime = held.Bars.front().Time;
    }
    held.Count = static_cast<int>(held.Bars.size());
    // The last held bar may still have been forming: it is handed over again anyway.
    return changed != quotes::SERIES_NOTHING_CHANGED && changed + 1 < heldBefore ? changed
                                                                                  : quotes::SERIES_NOTHING_CHANGED;
}

void CCChartCtrl::FeedFormulas(std::size_t changedFrom)
{
    for (CFormulaItem* item : m_formulas)
        FeedFormula(item->Formula, changedFrom);
}

// Under the control's lock: the runner's lock is taken inside it. Bars from
// changedFrom on were corrected since the formula took them: it computes
// again from there.
void CCChartCtrl::FeedFormula(CFormula* formula, std::size_t changedFrom)
{
    if (!formula || !m_runner)
        return;
    if (changedFrom != quotes::SERIES_NOTHING_CHANGED)
        formula->SetCount(static_cast<unsigned>(changedFrom));
    DC_BarRequest& held = Bars();
    if (m_periodKind == 0) {
        if (m_grid.FilledSlots <= 0)
            return;
        formula->SetBars(m_grid.Slots.data(), static_cast<unsigned>(m_grid.FilledSlots), 0);
    } else {
        formula->SetBars(held.Bars.data(), static_cast<unsigned>(held.Bars.size()), 0);
    }
    m_runner->MarkPending(formula);
}

// complete is false only for a failed history request: the bars the centre
// still has are shown, the loading animation ends, the chart says that its
// history could not be loaded and the control asks again after a pause.
void CCChartCtrl::OnHistory(const DC_Contract*, bool complete, const DC_KData* bars, int count)
{
    if (Mode != 0)
        return;
    if (complete) {
        if (m_historyFailed.load())
            ::PostMessage(GetSafeHwnd(), UM_CHART_DATA_READY, kHistoryLoadedNote, 0);
        // Bars handed over (not the nudge of a live quote) are the series
        // whole again: the day that was missing has come.
        if (bars && (m_dayMissing.exchange(false) | m_refused.exchange(false)))
            ::PostMessage(GetSafeHwnd(), UM_CHART_DATA_READY, kDayNote, 0);
        SetBars(bars, count);
        return;
    }
    if (count > 0) {
        SetBars(bars, count);
    } else {
        CScopeLock lock(&m_lock);
        m_loading = false;
    }
    ::PostMessage(GetSafeHwnd(), UM_CHART_DATA_READY, kHistoryFailedNote, 0);
}

void CCChartCtrl::OnDayMissing(const DC_Contract*, const DC_KData* bars, int count)
{
    if (Mode != 0)
        return;
    m_dayMissing = true;
    SetBars(bars, count);
    ::PostMessage(GetSafeHwnd(), UM_CHART_DATA_READY, kDayNote, 0);
}

// The service refused: the chart keeps what it holds and says that the login
// lapsed, without a retry promised.
void CCChartCtrl::OnRefused(const DC_Contract*, bool complete, const DC_KData* bars, int count)
{
    if (Mode != 0)
        return;
    m_refused = true;
    if (complete || count > 0) {
        SetBars(bars, count);
    } else {
        CScopeLock lock(&m_lock);
        m_loading = false;
    }
    ::PostMessage(GetSafeHwnd(), UM_CHART_DATA_READY, kRefusedNote, complete ? 0 : 1);
}

// On the user-interface thread. failed: the chart's own request was refused
// (it holds no history whole); the control asks again once the login is
// back, looking every FIRST_RETRY_MS whether it is while the program knows
// it lapsed (the login offered now makes it known), else after the pause
// that doubles with every failure in a row.
void CCChartCtrl::OnHistoryRefused(bool failed)
{
    if (Mode != 0 || !ValidContract() || !m_refused.load())
        return;
    ILoginRenewal* renewal = InstalledService<ILoginRenewal>::Get();
    const bool offer = m_userAsked && renewal;
    m_userAsked = false;
    if (failed) {
        m_historyFailed = true;
        m_retryDelayMs = m_retryDelayMs > 0 ? std::min(m_retryDelayMs * 2, MAX_RETRY_MS) : FIRST_RETRY_MS;
        const bool waitForLogin = offer || (renewal && renewal->LoginLapsed());
        SetTimer(HISTORY_RETRY_TIMER, static_cast<UINT>(waitForLogin ? FIRST_RETRY_MS : m_retryDelayMs));
    }
    ShowNote();
    if (offer)
        renewal->OfferLogin();
}

// On the user-interface thread.
void CCChartCtrl::OnHistoryFailed()
{
    if (Mode != 0 || !ValidContract())
        return;
    m_refused = false;
    m_userAsked = false;
    m_historyFailed = true;
    m_retryDelayMs = m_retryDelayMs > 0 ? std::min(m_retryDelayMs * 2, MAX_RETRY_MS) : FIRST_RETRY_MS;
    ShowNote();
    SetTimer(HISTORY_RETRY_TIMER, static_cast<UINT>(m_retryDelayMs));
}

void CCChartCtrl::ShowNote()
{
    if (m_refused.load() && Mode == 0 && ValidContract())
        m_loadNote.ShowIn(NoteHost(), CChartLoadNote::kLoginLapsedText);
    else if (m_historyFailed.load())
        m_loadNote.ShowIn(NoteHost(), CChartLoadNote::kText);
    else if (m_dayMissing.load() && Mode == 0 && ValidContract())
        m_loadNote.ShowIn(NoteHost(), CChartLoadNote::kDayMissingText);
    else
        m_loadNote.Hide();
}

// The chart's window, where the user looks for the bars; the control itself
// while the chart has none.
CWnd* CCChartCtrl::NoteHost()
{
    HWND chartWindow = m_chart ? m_chart->GetHwnd() : nullptr;
    return chartWindow ? CWnd::FromHandle(chartWindow) : this;
}

void CCChartCtrl::ClearHistoryFailure()
{
    if (m_historyFailed.exchange(false) && GetSafeHwnd())
        KillTimer(HISTORY_RETRY_TIMER);
    m_retryDelayMs = 0;
    ShowNote();
}

void CCChartCtrl::OnTimer(UINT_PTR id)
{
    if (id != HISTORY_RETRY_TIMER) {
        CWnd::OnTimer(id);
        return;
    }
    KillTimer(HISTORY_RETRY_TIMER);
    if (!m_historyFailed.load() || !m_chart || Mode != 0 || !ValidContract())
        return;
    // While the program knows the login lapsed, asking again would only be
    // refused again: the chart waits for the new login.
    ILoginRenewal* renewal = InstalledService<ILoginRenewal>::Get();
    if (m_refused.load() && renewal && renewal->LoginLapsed()) {
        SetTimer(HISTORY_RETRY_TIMER, static_cast<UINT>(FIRST_RETRY_MS));
        return;
    }
    // 1: the answer follows through OnHistory, which ends the failure or
    // schedules the next try; 0: the bars are there.
    const int result = RequestHistory();
    if (result == 0)
        ClearHistoryFailure();
    else if (result < 0)
        OnHistoryFailed();
}

void CCChartCtrl::OnHistoryBars(const DC_Contract*, int, const DC_KData* bars, int count, bool more)
{
    if (Mode != 1)
        return;
    m_noMoreHistory = more;
    SetBars(bars, count);
}

void CCChartCtrl::OnReset(int kind, std::int64_t)
{
    if (Mode == 0)
        ::PostMessage(GetSafeHwnd(), UM_HISDATA_RESET, static_cast<WPARAM>(kind), 0);
}

// ---- Display ----------------------------------------------------------------

void CCChartCtrl::OnDataReady()
{
    if (!m_chart)
        return;
    {
        // An answer may come before the request that asked for it has marked
        // the loading: whatever came, the loading ends here with the chart's.
        CScopeLock lock(&m_lock);
        m_loading = false;
    }
    m_chart->SetLoading(false);
    if (m_chart->GetBarCount() > MAX_CHART_BARS) {
        RecreateChart();
        return;
    }
    const bool growing = m_growing;
    m_growing = false;
    ShowData(growing);
    // The drawings lie on bars: an answer without any (a reset's first)
    // leaves them for the first one that brings bars.
    if (!m_shapesLoaded && HeldBarCount() > 0) {
        LoadDrawings();
        m_shapesLoaded = true;
    }
}

// The centre calls its listeners while holding its own locks, so its
// snapshot is read before the control's lock is taken.
bool CCChartCtrl::ReadSnapshot(DC_Quote* out)
{
    ITickvault* centre = GetTickvault();
    if (!centre)
        return false;
    DC_ContractQuote quote{};
    // No listener and subscribe 1: only the snapshot is read.
    if (centre->SubscribeQuote(nullptr, &m_contract, &quote, 1) != 0)
        return false;
    *out = quote.Quote;
    return true;
}

void CCChartCtrl::ShowData(bool growing)
{
    IMarketReplay* replay = InstalledService<IMarketReplay>::Get();
    const bool redraw = !(replay && replay->GetState() == IMarketReplay::Playing);
    DC_Quote snapshot{};
    const bool intraday = m_periodKind == 0;
    if (intraday && Mode == 0 && !ReadSnapshot(&snapshot))
        return;
    CScopeLock lock(&m_lock);
    DC_BarRequest& held = Bars();
    if (held.Bars.empty())
        return;
    if (m_periodKind != 0) {
        m_basePrice = held.Bars.front().Open;
        m_chart->SetSeriesBars(held.Bars.data(), static_cast<int>(held.Bars.size()), 0, 0, m_basePrice, redraw);
        if (growing && m_visibleLast > m_visibleFirst + 10) {
            m_chart->SetVisibleRange(0, std::min(static_cast<int>(held.Bars.size()) - 1, 3000));
            m_visibleFirst = m_visibleLast = 0;
        }
    } else {
        ShowIntradayData(redraw, Mode == 0 ? &snapshot : nullptr);
    }
    for (CFormulaItem* item : m_formulas)
        if (!item->Series.Lines.empty())
            HandIndicator(item, redraw);
    if (!redraw)
        m_chart->Paint();
}

// Under the control's lock; snapshot is the quote read in mode 0.
bool CCChartCtrl::ShowIntradayData(bool redraw, const DC_Quote* snapshot)
{
    if (m_grid.Slots.empty())
        return true;
    double reference = m_grid.Slots.front().Open;
    if (snapshot) {
        if (snapshot->PreSettlement > 0 && SeriesTag != SERIES_TAG_REPLAY_CHART)
            reference = snapshot->PreSettlement;
        const std::int64_t update = snapshot->UpdateTime;
        m_chart->SetTitleValues(static_cast<int>(update & 0xFFFFFFFF), static_cast<int>(update >> 32));
    }
    m_basePrice = reference;
    m_chart->SetSeriesBars(m_grid.Slots.data(), static_cast<int>(m_grid.Slots.size()), m_grid.FilledSlots, 0,
                           reference, redraw);
    return true;
}

void CCChartCtrl::HandIndicator(CFormulaItem* item, bool redraw)
{
    if (!m_chart)
        return;
    auto& target = m_chartSeries[item];
    if (!target)
        target = std::make_unique<SeriesGroup>();
    ConvertSeriesGroup(item->Series, *target);
    item->Series.ChangedFrom = quotes::SERIES_NOTHING_CHANGED;
    m_chart->SetIndicatorData(item->GroupId, target.get(), redraw ? 1 : 0, true);
}

const SeriesGroup* CCChartCtrl::ChartSeries(const CFormulaItem* item) const
{
    auto found = m_chartSeries.find(item);
    return found == m_chartSeries.end() ? nullptr : found->second.get();
}

void CCChartCtrl::OnHisDataReset(WPARAM kind)
{
    if (Mode != 0)
        return;
    DC_BarRequest trimmed;
    {
        CScopeLock lock(&m_lock);
        trimmed = Bars();
    }
    if (kind == 0 || trimmed.Bars.empty()) {
        RecreateChart();
        return;
    }
    ApplyReplayCut();
    // The replay clock jumped: drop what lies at or after the new time.
    const std::int64_t now = Now();
    if (m_periodKind > 4) {
        trimmed.Bars.pop_back();
    } else {
        std::size_t keep = trimmed.Bars.size();
        for (std::size_t i = trimmed.Bars.size(); i-- > 0;) {
            if (trimmed.Bars[i].Time < now) {
                keep = i + 1;
                break;
            }
        }
        trimmed.Bars.resize(keep);
    }
    trimmed.Count = static_cast<int>(trimmed.Bars.size());
    if (ITickvault* centre = GetTickvault())
        centre->RefreshBars(&m_contract, m_periodKind, m_periodCount, &trimmed);
    {
        CScopeLock lock(&m_lock);
        Bars().Bars.swap(trimmed.Bars);
        Bars().Count = static_cast<int>(Bars().Bars.size());
        for (CFormulaItem* item : m_formulas) {
            if (!item->Formula)
                continue;
            item->Formula->SetCount(static_cast<unsigned>(Bars().Bars.size()));
            item->Formula->GetResult(&item->Series);
        }
    }
    OnDataReady();
}

LRESULT CCChartCtrl::OnNeedHistory()
{
    if (Mode != 0 || !m_chart)
        return 0;
    m_chart->GetVisibleRange(&m_visibleFirst, &m_visibleLast);
    if (m_noMoreHistory || m_periodKind == 0 || m_loading)
        return 0;
    m_growing = true;
    m_requestSize += m_periodCount > 15 ? 200 : 1000;
    if (static_cast<long long>(m_requestSize) * m_periodCount > MAX_GROWN_BARS)
        return 0;
    MoveIndicatorsToPending();
    m_firstBarTime = 0;
    m_userAsked = true;
    const int result = m_history.RequestByCount(&m_contract, m_requestSize, this, m_periodKind, m_periodCount);
    std::vector<FormulaInfo> pending;
    pending.swap(m_pending);
    ApplyFormulaList(pending);
    if (result != 0)
        m_chart->SetLoading(true);
    else
        SetBars(nullptr, 0);
    return 1;
}

void CCChartCtrl::OnZoomKey(WPARAM key)
{
    if (Mode != 0 || m_periodKind != 0)
        return;
    int days = m_intradayDays;
    if (key == 2 && days < MAX_INTRADAY_DAYS)
        ++days;
    else if (key == 1 && days > 0)
        --days;
    if (days == m_intradayDays)
        return;
    m_intradayDays = days;
    RecreateChart();
    if (m_chart)
        m_chart->SetFocus();
}

LRESULT CCChartCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case UM_CHART_DATA_READY:
        if (wParam == kHistoryFailedNote)
            OnHistoryFailed();
        else if (wParam == kHistoryLoadedNote)
            ClearHistoryFailure();
        else if (wParam == kDayNote)
            ShowNote();
        else if (wParam == kRefusedNote)
            OnHistoryRefused(lParam != 0);
        // Bars that came answered the user's request: a later refusal is
        // the centre's own reload, not one of it.
        if (!m_refused.load() && HeldBarCount() > 0)
            m_userAsked = false;
        OnDataReady();
        return 0;
    case UM_HISDATA_RESET: OnHisDataReset(wParam); return 0;
    case UM_CHART_NEED_HISTORY: return OnNeedHistory();
    case UM_CHART_ZOOM_KEY: OnZoomKey(wParam); return 0;
    case UM_FORMULA_TASK: OnFormulaTask(wParam, lParam); return 0;
    case UM_TARGET_SELECTED: OnTargetSelected(); return 0;
    case UM_CHART_LBUTTONUP: OnChartLButtonUp(static_cast<int>(wParam), static_cast<int>(lParam)); return 0;
    case UM_CHART_RBUTTONUP: OnChartRButtonUp(reinterpret_cast<const ChartHitInfo*>(wParam)); return 0;
    case UM_CHART_CLICK: return OnChartClick(wParam, lParam);
    case UM_CHART_LINE_ORDER: return 0;
    case UM_CHART_DRAW_DONE: OnDrawDone(); return 0;
    case UM_CHART_REPLAY_RANGE: OnReplayRange(reinterpret_cast<ChartTimeSpan*>(wParam)); return 0;
    case UM_CHART_WHEEL: OnChartWheel(wParam); return 0;
    case UM_CHART_MAX_BUTTON: OnMaxButton(); return 0;
    default: return CWnd::WindowProc(message, wParam, lParam);
    }
}
