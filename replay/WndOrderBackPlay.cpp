/*
 * Drives the bill replay window. AddCard gives each trade whose contract resolves a card, sorts
 * the cards by trade time once the last trade arrives, and posts UM_BILL_DATA_READY; that message
 * goes to a card at once if the window is seen, or waits for SetSeen. GoToCard loads the charts
 * for a window of kTradeMargin seconds around the trade, then either starts stepping or shows a
 * title card first. Title, step and scroll ticks come from the pseudo timers through
 * UM_REPLAY_TIMER_TICK. Step moves the shared clock (Time, SubStep) and folds in a following card
 * of the same contract and day. At WindowEnd it goes to the next card or marks the bill ended.
 */
#include "replay/WndOrderBackPlay.h"

#include <algorithm>
#include <cstring>

#include "common/ContractKey.h"
#include "common/Paths.h"
#include "common/draw/FontCache.h"
#include "include/ITickvault.h"
#include "platform/base/CTime.h"
#include "platform/ui/Dc.h"
#include "platform/ui/UiApp.h"
#include "quotes/ChartMessages.h"
#include "replay/BiaoZhuTipWnd.h"
#include "replay/DlgBiaoZhu.h"
#include "replay/KLineCache.h"
#include "replay/OrderBackPlayManager.h"
#include "replay/ReplayDrawPalette.h"
#include "replay/VoiceQueue.h"
#include "replay/WavePlayer.h"
#include "widgets/PngBtnToolbar.h"
#include "widgets/ShellMessages.h"

namespace {

struct PeriodButton {
    int Id;
    const char* Picture;
    const char* Text;
    int Kind;
    int Count;
};

constexpr PeriodButton kPeriodButtons[] = {
    {1001, "dyna.png", "分时", 0, 1},     {1002, "T.png", "Tick", 1, 1},      {1003, "30秒.png", "30秒", 2, 30},
    {1004, "1.png", "1分钟", 3, 1},       {1005, "3.png", "3分钟", 3, 3},     {1006, "5.png", "5分钟", 3, 5},
    {1007, "15.png", "15分", 3, 15},      {1008, "30.png", "30分", 3, 30},    {1009, "60.png", "60分", 3, 60},
    {1010, "日.png", "日线", 5, 1},       {1011, "周.png", "周线", 6, 1},     {1012, "月.png", "月线", 7, 1},
    {1013, "season.png", "季线", 7, 3},   {1014, "年.png", "年线", 8, 1},
};

struct CommandButton {
    int Id;
    const char* Picture;
    const char* Text;
};

constexpr CommandButton kCommandButtons[] = {
    {3013, "自.png", "自定义周期"}, {3003, "放大.png", "放大"},   {3004, "缩小.png", "缩小"},
    {3002, "反转.png", "K线反转"},  {3001, "draw.png", "画线"},
};

constexpr int kTradeMargin = 15;      // seconds replayed before and after a trade
constexpr DWORD kNearStepMs = 500;
constexpr DWORD kFarStepMs = 30;
constexpr DWORD kTitleStepMs = 50;
constexpr DWORD kScrollStepMs = 50;
constexpr DWORD kRepaintMs = 500;
constexpr int kTitleSteps = 50;
// How long after the window closes the memory its charts held is given back.
constexpr int kGiveBackDelayMs = 2000;
constexpr int kFoldedColumn = 14;

// Seconds added per step while far from a trade, chosen from the gap left before the trade's
// lead-in. A gap of 700 gives 60, a gap of 200 gives 2, and 120 or less gives 0, so Step falls
// back to one second every two ticks.
int JumpFor(std::int64_t gap)
{
    if (gap > 3600)
        return 120;
    if (gap > 600)
        return 60;
    if (gap > 300)
        return 10;
    if (gap > 120)
        return 2;
    return 0;
}

// MergeNextCard compares these keys to tell whether two cards share a contract.
std::string KeyOf(DC_Contract contract)
{
    return GetContractKey(contract);
}

} // namespace

// The pseudo timers get no target until OnCreate has a window handle to give them.
CWndOrderBackPlay::CWndOrderBackPlay(IBillReplayOwner* owner, IPiZhuMgr* notes)
    : m_owner(owner), m_notes(notes), m_timers(nullptr)
{
}

// The timers are detached before the window goes. The cards are cleared last, after DestroyWindow
// has run OnDestroy.
CWndOrderBackPlay::~CWndOrderBackPlay()
{
    m_timers.SetTarget(nullptr);
    if (GetSafeHwnd())
        DestroyWindow();
    Cards.clear();
}

// Without a notes source given at construction, the bill replay manager singleton answers.
IPiZhuMgr& CWndOrderBackPlay::Notes()
{
    return m_notes ? *m_notes : static_cast<IPiZhuMgr&>(COrderBackPlayManager::GetInstance());
}

int CWndOrderBackPlay::OnCreate(LPCREATESTRUCT cs)
{
    if (CWnd::OnCreate(cs) == -1)
        return -1;
    BuildToolbar();
    InfoPanel = std::make_unique<CCXGlancerCtrl>();
    if (!InfoPanel->Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 0, 0), this, kInfoPanelId))
        return -1;
    // The panel reads its replay data from the chart manager rather than subscribing itself.
    InfoPanel->SetReplaySource(&ChartManager);
    ChartManager.Attach(this);
    // Only now is there a handle for the pseudo timers to target.
    m_timers.SetTarget(GetSafeHwnd());
    // A real window timer, used only for repainting; OnTimer handles it, while the pseudo timers
    // arrive as messages.
    SetTimer(kRepaintTimer, kRepaintMs);
    // A size given with the creation arrived before the parts existed.
    CRect client;
    GetClientRect(&client);
    RecalcLayout(client.Width(), client.Height());
    return 0;
}

void CWndOrderBackPlay::BuildToolbar()
{
    Toolbar = std::make_unique<CPngBtnToolbar>();
    Toolbar->m_clrBk = RGB(36, 44, 63);
    const CString folder = GetModuleDir() + "\\icon\\";
    for (const PeriodButton& b : kPeriodButtons) {
        Toolbar->AddButton(b.Id, b.Text, folder + b.Picture);
        // Each period button's kind and count are stored in the chart manager's table, indexed by
        // the id's offset from REPLAY_PERIOD_FIRST_ID.
        ChartManager.PeriodButtons[b.Id - REPLAY_PERIOD_FIRST_ID] = {b.Kind, b.Count};
    }
    for (const CommandButton& b : kCommandButtons)
        Toolbar->AddButton(b.Id, b.Text, folder + b.Picture);
    Toolbar->Create(nullptr, "Toolbar", WS_CHILD | WS_VISIBLE, CRect(0, 0, 0, 0), this, kToolbarId);
    // The chart manager keeps a plain pointer; Toolbar owns the control.
    ChartManager.Toolbar = Toolbar.get();
}

// The timers are detached first, so nothing steps the clock while the charts, dialog and voices
// are torn down.
void CWndOrderBackPlay::OnDestroy()
{
    m_timers.SetTarget(nullptr);
    KillTimer(kRepaintTimer);
    HideNoteTip();
    ReleaseReplayPalette(this);
    if (NoteDialog && NoteDialog->GetSafeHwnd())
        NoteDialog->DestroyWindow();
    ChartManager.Reset();
    DropVoices();
    // The shared manager singleton is reset even when a different notes source was given.
    COrderBackPlayManager::GetInstance().Reset();
    // The charts' caches are freed by their loader threads soon after.
    UiReturnFreeMemorySoon(kGiveBackDelayMs);
    CWnd::OnDestroy();
}

// Any real window timer with the same id is killed first, so only the pseudo timer delivers this
// id. KillTimer needs a window, hence the handle check.
void CWndOrderBackPlay::SetPseudoTimer(UINT_PTR id, DWORD intervalMs)
{
    if (GetSafeHwnd())
        KillTimer(id);
    m_timers.Set(id, intervalMs);
}

void CWndOrderBackPlay::KillPseudoTimer(UINT_PTR id)
{
    if (GetSafeHwnd())
        KillTimer(id);
    m_timers.Kill(id);
}

// Does nothing before the window exists.
void CWndOrderBackPlay::ClearCards()
{
    if (!GetSafeHwnd())
        return;
    ChartManager.Reset();
    StopStepping();
    KillPseudoTimer(kScrollTimer);
    HideNoteTip();
    // The notes window showed a trade of the bill that goes: it closes, as
    // the user closes it, until the user opens a card's notes again.
    if (NoteDialog && NoteDialog->GetSafeHwnd()) {
        // The trade is dropped before closing, so the dialog keeps no pointer into the departing
        // bill.
        NoteDialog->SetTrade(nullptr);
        NoteDialog->OnCancel();
    }
    Cards.clear();
    Slots.clear();
    ScrollOffset = 0;
    // With no current card, CurrentTrade returns null and Step does nothing.
    Current = -1;
    // The next bill starts afresh: playing, from its first trade's lead-in.
    Paused = false;
    Ended = false;
    StartSeen = false;
    BeginWhenSeen = false;
    DropVoices();
    // No card of the bill that went stays raised.
    ClearHover();
    Invalidate(FALSE);
}

void CWndOrderBackPlay::DropVoices()
{
    CWavePlayer& voices = CWavePlayer::GetInstance();
    voices.StopAndClear(this);
    voices.Resume(this);
}

// A trade whose contract cannot be made, or has no breed, gets no card. A last call still sorts
// and posts if any cards exist.
void CWndOrderBackPlay::AddCard(TradeDetail* trade, bool last)
{
    DC_Contract contract;
    if (trade && GetTickvault()->MakeContract(trade->BreedCode, trade->Month, &contract) && contract.Breed) {
        auto card = std::make_unique<ReplayCard>();
        card->Month = trade->Month;
        card->Title.Format("%s%s", contract.Breed->Name, trade->Month.GetString());
        // The card's title is the contract's display name in the panel too.
        std::strncpy(contract.Name, card->Title.GetString(), sizeof contract.Name - 1);
        contract.Name[sizeof contract.Name - 1] = 0;
        card->Contract = contract;
        card->Trades.push_back(trade);
        Cards.push_back(std::move(card));
    }
    if (!last || Cards.empty())
        return;
    // stable_sort keeps trades with equal times in the order they were added.
    std::stable_sort(Cards.begin(), Cards.end(), [](const auto& a, const auto& b) {
        return a->Trades.front()->Time < b->Trades.front()->Time;
    });
    // The new bill's cards came under the pointer where it rests.
    FollowPointer();
    // OnWndMsg handles this message; it goes to a card or waits until the window is seen.
    PostMessage(UM_BILL_DATA_READY);
}

// Null while Current is -1 or out of range. Each card from AddCard holds exactly one trade, so its
// first trade is the card's trade.
TradeDetail* CWndOrderBackPlay::CurrentTrade() const
{
    if (Current < 0 || Current >= static_cast<int>(Cards.size()))
        return nullptr;
    return Cards[static_cast<std::size_t>(Current)]->Trades.front();
}

void CWndOrderBackPlay::ShowInfoPanel(bool show)
{
    if (InfoPanel && InfoPanel->GetSafeHwnd())
        InfoPanel->ShowWindow(show ? SW_SHOWNOACTIVATE : SW_HIDE);
}

// The title timer is always stopped. The charts and panel are shown again only if a title card was
// up, so StopStepping can call this at any time.
void CWndOrderBackPlay::EndTitleCard()
{
    const bool showing = TitleState != 0;
    TitleState = 0;
    KillPseudoTimer(kTitleTimer);
    if (!showing)
        return;
    ChartManager.ShowCharts(true);
    ShowInfoPanel(true);
}

// A Time of zero also keeps UM_KLINE_CACHE_READY from advancing the charts.
void CWndOrderBackPlay::StopStepping()
{
    EndTitleCard();
    Time = 0;
    SubStep = 0;
    TimeShown = false;
    StepInterval = 0;
    KillPseudoTimer(kStepTimer);
}

void CWndOrderBackPlay::RestartStepTimer(DWORD interval)
{
    StepInterval = interval;
    SetPseudoTimer(kStepTimer, interval);
}

// Play starts slow at the window start, and the first Step lets ChooseSpeed adjust it. If the
// window is seen, StartSeen is set, so hiding it later does not queue a restart.
void CWndOrderBackPlay::BeginPlay()
{
    Time = WindowStart;
    SubStep = 0;
    TimeShown = true;
    if (Seen)
        StartSeen = true;
    ChartManager.AdvanceTo(Time, SubStep);
    RestartStepTimer(kNearStepMs);
}

void CWndOrderBackPlay::GoToCard(int index, bool titleCard)
{
    if (index < 0 || index >= static_cast<int>(Cards.size()))
        return;
    Ended = false;
    StopStepping();
    Current = index;
    const ReplayCard& card = *Cards[static_cast<std::size_t>(index)];
    const TradeDetail& trade = *card.Trades.front();
    QueueTradeVoices(Notes(), trade.Id, CWavePlayer::GetInstance(), true, Paused, this);
    // The panel joins the chart manager's listeners instead of subscribing.
    if (InfoPanel)
        InfoPanel->SetContract(&card.Contract, false);
    // When paused, the window starts one second after the trade instead of at its lead-in. For a
    // trade at 10:00:00, that gives 10:00:01 to 10:00:15; unpaused, it gives 09:59:45 to 10:00:15.
    WindowStart = Paused ? trade.Time + 1 : trade.Time - kTradeMargin;
    WindowEnd = trade.Time + kTradeMargin;
    // If the charts' data is not ready, or a title card is asked for, the title card shows.
    // TitleTick then begins play after about 2.5 seconds.
    const bool ready = ChartManager.Load(trade.TradingDay, WindowStart, WindowEnd, card.Contract);
    if (ready && !titleCard) {
        BeginPlay();
    } else {
        TitleTime = CTime(WindowStart).Format("%Y年-%m月-%d日 %H:%M:%S");
        TitleText = card.Title;
        TitleCounter = 0;
        TitleState = 1;
        ChartManager.ShowCharts(false);
        ShowInfoPanel(false);
        SetPseudoTimer(kTitleTimer, kTitleStepMs);
    }
    // The strip scrolls toward the new card unless the user is dragging it.
    if (!Dragging)
        SetPseudoTimer(kScrollTimer, kScrollStepMs);
    Invalidate(FALSE);
}

void CWndOrderBackPlay::OnTimer(UINT_PTR id)
{
    if (id == kRepaintTimer) {
        Invalidate(FALSE);
        return;
    }
    CWnd::OnTimer(id);
}

// Called for UM_REPLAY_TIMER_TICK; the pseudo timer's id arrives in the word parameter.
void CWndOrderBackPlay::OnTimerTick(UINT_PTR id)
{
    if (id == kTitleTimer)
        TitleTick();
    else if (id == kStepTimer)
        Step();
    else if (id == kScrollTimer)
        ScrollTick();
}

void CWndOrderBackPlay::TitleTick()
{
    if (TitleState == 0)
        return;
    // Counts 50 ticks of 50 ms, repainting on each, before play begins.
    if (TitleCounter < kTitleSteps) {
        ++TitleCounter;
        Invalidate(FALSE);
        return;
    }
    EndTitleCard();
    BeginPlay();
}

// When the next card has the same contract and trading day, its trade joins the running window.
// Current moves to that card and WindowEnd stretches to its trade plus the margin, with no reload
// and no title card.
bool CWndOrderBackPlay::MergeNextCard()
{
    if (Current + 1 >= static_cast<int>(Cards.size()))
        return false;
    const ReplayCard& now = *Cards[static_cast<std::size_t>(Current)];
    const ReplayCard& next = *Cards[static_cast<std::size_t>(Current + 1)];
    if (KeyOf(now.Contract) != KeyOf(next.Contract) ||
        now.Trades.front()->TradingDay != next.Trades.front()->TradingDay)
        return false;
    ++Current;
    WindowEnd = next.Trades.front()->Time + kTradeMargin;
    // The merged trade is reached without going to its card; its voices
    // follow those of the trade before it.
    QueueTradeVoices(Notes(), next.Trades.front()->Id, CWavePlayer::GetInstance(), false, false, this);
    if (!Dragging)
        SetPseudoTimer(kScrollTimer, kScrollStepMs);
    return true;
}

void CWndOrderBackPlay::ChooseSpeed()
{
    const TradeDetail* trade = CurrentTrade();
    if (!trade)
        return;
    Jump = 0;
    // Near means the clock is inside the current trade's lead-in, or still within the margin after
    // the previous card's trade. Far example: a trade at T with Time at T-1000 gives a gap of 985,
    // so Jump is 60 on 30 ms ticks.
    bool near = Time >= trade->Time - kTradeMargin;
    if (Current > 0)
        near = near || Time < Cards[static_cast<std::size_t>(Current - 1)]->Trades.front()->Time + kTradeMargin;
    DWORD interval = kNearStepMs;
    if (!near) {
        interval = kFarStepMs;
        Jump = JumpFor(trade->Time - Time - kTradeMargin);
    }
    // The timer restarts only when the interval changes, so a steady speed does not reset the tick
    // phase.
    if (interval != StepInterval)
        RestartStepTimer(interval);
}

void CWndOrderBackPlay::Step()
{
    if (Paused || !CurrentTrade())
        return;
    // With no jump, each second takes two ticks: SubStep 600 at the same Time, then Time+1 with
    // SubStep 0.
    if (Jump != 0) {
        Time += Jump;
        SubStep = 0;
    } else if (SubStep == 0) {
        SubStep = 600;
    } else {
        Time += 1;
        SubStep = 0;
    }
    ChartManager.AdvanceTo(Time, SubStep);
    if (Time >= WindowEnd) {
        StepInterval = 0;
        KillPseudoTimer(kStepTimer);
        if (Current + 1 < static_cast<int>(Cards.size()))
            GoToCard(Current + 1);
        else
            Ended = true;
        Invalidate(FALSE);
        return;
    }
    // Merging is checked on the step that lands exactly on the trade's second.
    if (Time == CurrentTrade()->Time)
        MergeNextCard();
    ChooseSpeed();
    CRect client;
    GetClientRect(&client);
    // Only a 50-pixel band inside the card strip is repainted on each step.
    CRect band(0, client.bottom - 160, client.right, client.bottom - 110);
    InvalidateRect(&band, FALSE);
}

void CWndOrderBackPlay::ScrollTick()
{
    CRect client;
    GetClientRect(&client);
    const int width = client.Width();
    const int count = static_cast<int>(Cards.size());
    // Scrolling stops while dragging, or when the cards fit. At width 1000, for example, 5 cards
    // stop it and 6 scroll.
    if (Dragging || count < width / kCardWidth) {
        KillPseudoTimer(kScrollTimer);
        return;
    }
    // Centres the current card. Current 10 at width 1000 gives 1600 - 500 + 80 = 1180.
    const int target = std::max(Current * kCardWidth - width / 2 + kCardWidth / 2, 0);
    const int distance = target - ScrollOffset;
    if (distance == 0) {
        KillPseudoTimer(kScrollTimer);
        return;
    }
    HideNoteTip();
    const int size = std::abs(distance);
    // Within 100 pixels, the strip moves at most 20 per tick; farther away, it moves 30 percent of
    // the distance. From 0 toward 1180, the first move is 354.
    int move = size <= 100 ? std::min(size, 20) : std::max(size * 30 / 100, 1);
    ScrollOffset += distance > 0 ? move : -move;
    // The strip moved under a resting pointer.
    FollowPointer();
    Invalidate(FALSE);
}

int CWndOrderBackPlay::StripTop() const
{
    CRect client;
    GetClientRect(&client);
    return client.bottom - kStripHeight;
}

int CWndOrderBackPlay::PanelWidth()
{
    CClientDC dc(this);
    CFont* old = dc.SelectObject(GetAppFont(105, 400));
    // Three and a half times the width of "88:88:88" in this app font, never narrower than 240
    // pixels.
    const int width = dc.GetTextExtent("88:88:88").cx * 7 / 2;
    dc.SelectObject(old);
    return std::max(width, 240);
}

void CWndOrderBackPlay::OnSize(UINT type, int cx, int cy)
{
    CWnd::OnSize(type, cx, cy);
    RecalcLayout(cx, cy);
}

void CWndOrderBackPlay::RecalcLayout(int cx, int cy)
{
    // Zero sizes are skipped; OnCreate calls this again once the parts exist.
    if (cx <= 0 || cy <= 0)
        return;
    const int panel = PanelWidth();
    if (Toolbar && Toolbar->GetSafeHwnd())
        Toolbar->MoveWindow(0, 0, cx - panel, kToolbarHeight);
    const int height = cy - 204;
    const bool folded = InfoPanel && InfoPanel->Collapsed != 0;
    // A folded info panel keeps only a 14-pixel column, and the charts take the rest of the width.
    const int chartsWidth = folded ? cx - kFoldedColumn : cx - panel;
    ChartManager.Layout(0, kToolbarHeight, chartsWidth, height);
    if (InfoPanel && InfoPanel->GetSafeHwnd())
        InfoPanel->MoveWindow(chartsWidth, kToolbarHeight, cx - chartsWidth, height);
    FollowPointer();
    Invalidate(FALSE);
}

BOOL CWndOrderBackPlay::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    switch (message) {
    case UM_REPLAY_TIMER_TICK:
        OnTimerTick(static_cast<UINT_PTR>(wParam));
        return TRUE;
    case UM_KLINE_CACHE_READY:
        // Until a card plays there is no replay time to show yet.
        if (TimeShown && Time != 0)
            ChartManager.AdvanceTo(Time, SubStep);
        return TRUE;
    case UM_BILL_DATA_READY:
        if (Cards.empty())
            return TRUE;
        // Nothing plays or speaks where the user cannot see it.
        if (Seen)
            GoToCard(std::max(Current, 0));
        else
            BeginWhenSeen = true;
        return TRUE;
    case UM_TOOLBAR_CLICK:
        // The toolbar passes the clicked command in the long parameter.
        ChartManager.OnToolbarCommand(Toolbar.get(), static_cast<int>(lParam));
        return TRUE;
    case UM_DRAW_TOOL:
        // The palette targets this window; its tools belong to the active chart.
        ChartManager.DrawCommand(static_cast<int>(wParam));
        return TRUE;
    default:
        return CWnd::OnWndMsg(message, wParam, lParam, result);
    }
}

void CWndOrderBackPlay::SetNotesVisible(bool visible)
{
    // Showing only records the flag; hiding also hides an open dialog.
    if (NoteDialog) {
        NoteDialog->m_visible = visible;
        if (NoteDialog->GetSafeHwnd() && !visible)
            NoteDialog->ShowWindow(SW_HIDE);
    }
}

void CWndOrderBackPlay::SetSeen(bool seen)
{
    Seen = seen;
    // A bill that has cards but whose start was not yet seen is marked to restart once the window
    // is seen.
    if (!seen) {
        ClearHover();
        if (!Cards.empty() && !StartSeen)
            BeginWhenSeen = true;
        return;
    }
    FollowPointer();
    if (!BeginWhenSeen)
        return;
    BeginWhenSeen = false;
    if (Cards.empty())
        return;
    // What played of the start unseen (held) goes; the bill starts playing
    // from its title card as if it had just come.
    DropVoices();
    Paused = false;
    GoToCard(std::max(Current, 0), true);
}

void CWndOrderBackPlay::PauseIfRunning()
{
    // Nothing changes before a card plays or a title card shows.
    if (TimeShown || TitleState != 0)
        SetPaused(true);
}

void CWndOrderBackPlay::SetPaused(bool paused)
{
    // A repeated call with the same state leaves the voices alone.
    if (paused == Paused)
        return;
    Paused = paused;
    CWavePlayer& voices = CWavePlayer::GetInstance();
    if (paused)
        voices.Hold(this);
    else
        voices.Resume(this);
    if (GetSafeHwnd())
        Invalidate(FALSE);
}

CString CWndOrderBackPlay::ReplayTimeText() const
{
    // A title card stands for its card's start: the time its replay begins at.
    if (TitleState != 0)
        return CTime(WindowStart).Format("%Y-%m-%d %H:%M:%S");
    // Empty until BeginPlay shows the clock, and again after StopStepping.
    if (!TimeShown)
        return CString();
    return CTime(Time).Format("%Y-%m-%d %H:%M:%S");
}

void CWndOrderBackPlay::SetGrid(int rows, int cols)
{
    ChartManager.SetGrid(rows, cols);
    // Each grid change is saved at once.
    ChartManager.SaveLayout();
}
