/*
 * Implements the replay time bar, a single instance kept by TimeCenterBar and published in
 * TimeCenterInstance while its window exists. The bar keeps a state (stopped, playing or paused),
 * a start, an end and a speed index, and it pushes them to the market-data centre through
 * SetReplay. Buttons, the date box, the random button and the speed list all end in DoCommand,
 * ChooseSpeed or PlayFrom. While the bar plays, a worker thread posts UM_REPLAY_CLOCK, and its
 * handler repaints, detects the end of the replay and applies the page rule. The order-replay
 * manager feeds status text and trade events through the listener interface.
 */
#include "replay/DlgTimeCenter.h"

#include <cstdlib>

#include "common/draw/DrawHelpers.h"
#include "common/draw/FontCache.h"
#include "common/draw/MemDC.h"
#include "include/BackPlayNotify.h"
#include "include/ITickvault.h"
#include "platform/base/Clock.h"
#include "platform/base/CTime.h"
#include "platform/ui/AboveProgram.h"
#include "platform/ui/Input.h"
#include "platform/ui/UiApp.h"
#include "replay/DlgBackPlayBuffing.h"
#include "replay/OrderBackPlayManager.h"
#include "replay/ReplayResources.h"
#include "replay/ReplayShell.h"
#include "replay/ReplaySpeedTable.h"
#include "widgets/DlgStartEndTimeCtrl.h"
#include "widgets/MyMessageBox.h"
#include "widgets/PopupList.h"

// Set in OnInitDialog and cleared in OnDestroy, so a non-null value means the bar's window exists;
// PlaceTimeCenter and PauseMarketReplay depend on this.
CDlgTimeCenter* TimeCenterInstance = nullptr;

namespace {

constexpr int kBarWidth = 750;
constexpr int kBarHeight = 60;
constexpr UINT_PTR kRepaintTimer = 33;
constexpr UINT_PTR kPageTimer = 7;
constexpr UINT_PTR kRestoreSpeedTimer = 9;
constexpr UINT kBackgroundPng = 320;
// The opacity of the whole bar where per-pixel alpha is not used, the same 200 the date and speed
// boxes are drawn with.
constexpr BYTE kBarAlpha = 200;
// Forward steps are capped at 900 seconds whatever the speed.
constexpr int kMaxForwardStep = 900;
// How long after a stop the memory the replay held is given back.
constexpr int kGiveBackDelayMs = 2000;
constexpr const char* kStopQuestion = "您确实要停止行情回放吗?";

// The market's present: the machine's clock corrected by the server's, so
// that a machine whose clock is off (a user abroad, a clock past midnight
// while the market's day has not turned) replays the market's today. The
// machine's clock until the centre knows the server's.
std::int64_t Now()
{
    const std::int64_t market = GetTickvault()->GetServerTime(true);
    return market > 0 ? market : GetLocalTime64();
}

// Today 09:00:00 of the market's date.
std::int64_t TodayAtNine()
{
    const CTime now(Now());
    return CTime(now.GetYear(), now.GetMonth(), now.GetDay(), 9, 0, 0).GetTime();
}

LOGFONT FontOf(int size10, int weight)
{
    LOGFONT font{};
    GetAppFont(size10, weight)->GetLogFont(&font);
    return font;
}

}  // namespace

CDlgTimeCenter::CDlgTimeCenter()
    : CDialog(IDD_TIME_CENTER, nullptr), m_start(TodayAtNine()), m_end(Now()), m_clockEvent(FALSE, FALSE, "TimeCenter")
{
    // The manager must outlive the bar, which leaves its listener set on the way out.
    COrderBackPlayManager::GetInstance();
}

CDlgTimeCenter::~CDlgTimeCenter()
{
    // Repeats OnDestroy's cleanup; StopClock joins only a thread it still holds, so a second call
    // just sets the flag and the event.
    COrderBackPlayManager::GetInstance().RemoveListener(this);
    StopClock();
}

CRect CDlgTimeCenter::RandomButtonRect() const
{
    const CRect box = TimeBoxRect();
    const LOGFONT font = FontOf(105, 400);
    // The width follows the text: its measured width plus 10 pixels on each side.
    const int width = MeasureText("随机", font).cx + 20;
    return CRect(box.right + 10, box.top, box.right + 10 + width, box.bottom);
}

CRect CDlgTimeCenter::CloseMarkRect() const
{
    return CRect(kBarWidth - 26, 14, kBarWidth - 10, 30);
}

bool CDlgTimeCenter::IsBuffering() const
{
    int position = 0;
    // The return value is the buffering flag; the position is read and then dropped.
    return GetTickvault()->GetReplayState(&position);
}

void CDlgTimeCenter::CreateButtons()
{
    m_buttons.clear();
    // The push order must match the Cmd values, because buttons are indexed by command and a click
    // passes the button's index to DoCommand.
    m_buttons.push_back(std::make_unique<CButtonBackward>());
    m_buttons.push_back(std::make_unique<CButtonPlay>());
    m_buttons.push_back(std::make_unique<CButtonPause>());
    m_buttons.push_back(std::make_unique<CButtonStop>());
    m_buttons.push_back(std::make_unique<CButtonForward>());
    // Play and pause share one place, and ShowPlayButton shows one of them at a time.
    const int lefts[] = {420, 465, 465, 510, 555};
    for (int i = 0; i < 5; ++i)
        m_buttons[i]->m_rect = CRect(lefts[i], 23, lefts[i] + 30, 43);
    ShowPlayButton(true);
    // A new bar is stopped, so play is the only button that can be pressed.
    m_buttons[CmdBackward]->m_enabled = false;
    m_buttons[CmdStop]->m_enabled = false;
    m_buttons[CmdForward]->m_enabled = false;
}

void CDlgTimeCenter::ShowPlayButton(bool playVisible)
{
    if (m_buttons.size() < 5)
        return;
    m_buttons[CmdPlay]->m_visible = playVisible;
    m_buttons[CmdPlay]->m_enabled = playVisible;
    m_buttons[CmdPause]->m_visible = !playVisible;
    m_buttons[CmdPause]->m_enabled = !playVisible;
}


void CDlgTimeCenter::SwitchToPaused()
{
    // Speed 0 with the same range pauses; m_speedIndex is kept, so play resumes at the chosen
    // speed.
    m_state = Paused;
    ShowPlayButton(true);
    if (m_buttons.size() == 5)
        m_buttons[CmdStop]->m_visible = m_buttons[CmdStop]->m_enabled = true;
    GetTickvault()->SetReplay(m_start, 0, m_end);
}

void CDlgTimeCenter::DoCommand(int command)
{
    ITickvault* centre = GetTickvault();
    switch (command) {
    case CmdPlay: {
        // The start is compared with the market's present, and a future start is refused before
        // anything changes.
        if (m_start > Now()) {
            ::MyMessageBox("开始时间不能超过当前时间", "错误", 0);
            return;
        }
        const bool fromStopped = m_state == Stopped;
        if (fromStopped) {
            // A replay runs up to the present: the end is taken when it
            // starts, not when the bar was made or its day chosen, minutes
            // or hours before; an end given with the start stays.
            if (!m_endGiven)
                m_end = Now();
            // Only a play from stopped shows the buffering pop-up; resuming from pause does not.
            ShowBuffingDialog();
        }
        ShowPlayButton(false);
        if (m_buttons.size() == 5)
            m_buttons[CmdStop]->m_enabled = true;
        // Index 0 is the paused speed (see SwitchToPaused), so play starts at index 1 or above.
        if (m_speedIndex == 0)
            m_speedIndex = 1;
        centre->SetReplay(m_start, m_speedIndex, m_end);
        // The order-replay manager is moved to the start each time play is pressed, resuming
        // included.
        COrderBackPlayManager::GetInstance().SeekTo(m_start);
        if (fromStopped)
            NotifyReplayStateChanged(true);
        // Cleared so that OnReplayClock can report the end of this run.
        m_ended = false;
        m_state = Playing;
        break;
    }
    case CmdPause:
        SwitchToPaused();
        break;
    case CmdStop: {
        m_state = Stopped;
        ShowPlayButton(true);
        if (m_buttons.size() == 5)
            for (int i : {CmdStop, CmdForward, CmdBackward})
                m_buttons[i]->m_enabled = false;
        // The stop notice goes out before SetReplay(0, 0, 0) clears the range, and the
        // state-change notice after it.
        NotifyReplayStopped();
        centre->SetReplay(0, 0, 0);
        NotifyReplayStateChanged(false);
        // The charts and tables drop the replayed data as they handle the reset.
        UiReturnFreeMemorySoon(kGiveBackDelayMs);
        break;
    }
    case CmdForward: {
        // Forward needs a replay that is playing or paused and not buffering.
        if ((m_state != Paused && m_state != Playing) || IsBuffering())
            return;
        // Example: a table value of 10 gives a 150-second step, while 100 gives 1500, which is cut
        // to 900.
        int step = 15 * ReplaySpeedTable(m_speedIndex);
        if (step > kMaxForwardStep)
            step = kMaxForwardStep;
        // A step that would pass the market's present is dropped, not shortened.
        if (centre->GetServerTime(false) + step > Now())
            return;
        centre->StepReplay(step);
        break;
    }
    default:
        return;
    }
    // Every handled command ends here; refused ones returned earlier without a redraw.
    RedrawLayered();
}

void CDlgTimeCenter::PlayFrom(std::int64_t start, std::int64_t end)
{
    // Stopping first turns the play below into a play from stopped, so the buffering pop-up and
    // the state-change notice follow, and m_endGiven keeps the given end.
    DoCommand(CmdStop);
    m_start = start;
    m_end = end;
    m_endGiven = true;
    RedrawLayered();
    // If the start lies in the future, the play is refused and the bar stays stopped with the new
    // range.
    DoCommand(CmdPlay);
}

void CDlgTimeCenter::PauseIfPlaying()
{
    // Only a playing bar pauses; a stopped or paused one is left as it is.
    if (m_state != Playing)
        return;
    SwitchToPaused();
    RedrawLayered();
}

void CDlgTimeCenter::ChooseSpeed(int index)
{
    m_speedIndex = index;
    // When paused or stopped, the index is only stored and takes effect at the next play.
    if (m_state == Playing)
        GetTickvault()->SetReplay(m_start, m_speedIndex, m_end);
    RedrawLayered();
}

void CDlgTimeCenter::RandomStart()
{
    std::srand(GetTickCount());
    const CTime now(Now());
    // rand() % 8 gives 0 to 7, so the year runs from seven years back up to the current year.
    const int year = now.GetYear() - 7 + std::rand() % 8;
    const int days = std::rand() % 365;
    std::int64_t t = CTime(year, 1, 1, 9, 0, 0).GetTime() + static_cast<std::int64_t>(days) * 86400;
    // A draw later than now falls back to 09:00 five days (432000 s) before today.
    if (t > now.GetTime())
        t = TodayAtNine() - 432000;
    // CTime numbers Sunday 1 and Saturday 7; Sunday goes back three days and Saturday back two,
    // landing on a Thursday.
    const int weekday = CTime(t).GetDayOfWeek();
    if (weekday == 1)
        t -= 259200;
    else if (weekday == 7)
        t -= 172800;
    // Half the draws move 12 hours on, from 09:00 to 21:00.
    if (std::rand() % 2 == 0)
        t += 43200;
    // The start then moves on by 0 to 9 quarter hours of 900 s each.
    t += static_cast<std::int64_t>(std::rand() % 10) * 900;
    PlayFrom(t, Now());
    // Played again later, it runs to the present of then.
    m_endGiven = false;
}

void CDlgTimeCenter::OnStatusText(CString text)
{
    m_statusText = text;
    RedrawLayered();
}

void CDlgTimeCenter::OnTradePointReached(int)
{
    // Only speed index 3 and above is slowed down; another trade within 15 s restarts the timer,
    // since SetTimer with the same id replaces it.
    if (m_speedIndex < 3)
        return;
    // Slow down to five times real time for 15 seconds around the trade,
    // keeping the chosen speed for afterwards.
    if (GetSafeHwnd())
        SetTimer(kRestoreSpeedTimer, 15000);
    GetTickvault()->SetReplay(m_start, 2, m_end);
}

void CDlgTimeCenter::OnNextTrade(TradeDetail* trade)
{
    // A null trade leaves the previous one in place.
    if (trade)
        m_nextTrade = trade;
}

BOOL CDlgTimeCenter::OnInitDialog()
{
    CDialog::OnInitDialog();
    // The layered style is needed for both per-pixel and whole-window alpha.
    ModifyStyleEx(0, WS_EX_LAYERED);
    // Where the window system composites, the bar shows only what it draws;
    // elsewhere it is a dark bar, as translucent as its boxes, with one
    // opacity.
    m_perPixelAlpha = UseLayeredPerPixelAlpha(GetSafeHwnd()) != FALSE;
    if (!m_perPixelAlpha)
        SetLayeredWindowAttributes(GetSafeHwnd(), 0, kBarAlpha, LWA_ALPHA);
    // The bar serves the whole program: it stays above the main window and
    // the floating frames alike, and goes behind another program's window
    // with them.
    KeepAboveProgramWindows(GetSafeHwnd());
    COrderBackPlayManager& manager = COrderBackPlayManager::GetInstance();
    manager.AddListener(this);
    m_statusText = manager.GetStatusText();
    // Cleared before the thread starts, so a bar created again after a destroy runs its clock;
    // StopClock had set it.
    m_stopClock = false;
    m_clockThread = StartThread([this] { ClockLoop(); });
    TimeCenterInstance = this;
    GetReplayShell()->OnReplayBarChanged();
    SetTimer(kRepaintTimer, 200);
    m_start = TodayAtNine();
    CreateButtons();
    SetTimer(kPageTimer, 100);
    // PlaceTimeCenter finds the bar through TimeCenterInstance, which was set above.
    PlaceTimeCenter();
    RedrawLayered();
    return TRUE;
}

void CDlgTimeCenter::ClockLoop()
{
    DWORD last = GetTickCount();
    while (!m_stopClock) {
        // Unsigned DWORD subtraction stays correct across the tick counter's wrap. With the 100 ms
        // wait between checks, ticks come about every 100 ms.
        if (GetTickCount() - last > 80) {
            // Posting instead of calling runs OnReplayClock on the window's thread.
            if (m_state == Playing)
                PostMessage(UM_REPLAY_CLOCK);
            last = GetTickCount();
        }
        m_clockEvent.Wait(100);
    }
}

void CDlgTimeCenter::StopClock()
{
    m_stopClock = true;
    // Wakes the thread from its wait so that Join does not wait up to 100 ms.
    m_clockEvent.SetEvent();
    if (m_clockThread)
        m_clockThread->Join();
    m_clockThread.reset();
}

void CDlgTimeCenter::OnDestroy()
{
    // The listener is removed and the clock stopped before the window goes, so no new ticks are
    // posted to it.
    COrderBackPlayManager::GetInstance().RemoveListener(this);
    StopClock();
    // The instance pointer is cleared only if this bar is the one published.
    if (TimeCenterInstance == this) {
        TimeCenterInstance = nullptr;
        GetReplayShell()->OnReplayBarChanged();
    }
    // CreateButtons rebuilds them at the next OnInitDialog.
    m_buttons.clear();
    CDialog::OnDestroy();
}

LRESULT CDlgTimeCenter::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // The clock thread's message is handled ahead of the dialog's usual routing.
    if (message == UM_REPLAY_CLOCK) {
        OnReplayClock();
        return 0;
    }
    return CDialog::WindowProc(message, wParam, lParam);
}

void CDlgTimeCenter::OnReplayClock()
{
    if (m_state == Playing)
        RedrawLayered();
    // m_ended is set before the modal box, so ticks that arrive while it is open do not announce
    // the end twice.
    if (!m_ended && GetTickvault()->IsReplayFinished()) {
        SwitchToPaused();
        RedrawLayered();
        m_ended = true;
        ::MyMessageBox("行情回放已结束", "提示", 0);
        // Once the box is closed, the replay stops as if the stop button had been pressed.
        DoCommand(CmdStop);
        return;
    }
    ApplyPageRule();
}

void CDlgTimeCenter::ApplyPageRule()
{
    if (!GetSafeHwnd())
        return;
    // Out of sight with the main window too (the boss key hid it, or it is
    // minimised: the window manager minimises the windows of one owner with
    // it, and the bar goes with the whole program).
    const int page = GetReplayShell()->GetCurrentPageIndex();
    CWnd* main = AfxGetMainWnd();
    // A page index of 0 or less counts as the bar's page; without a main window, the page alone
    // decides.
    const bool show =
        page <= 0 && (!main || !main->GetSafeHwnd() || (main->IsWindowVisible() && !main->IsIconic()));
    if (show != static_cast<bool>(IsWindowVisible()))
        ShowWindow(show ? SW_SHOWNOACTIVATE : SW_HIDE);
}

void CDlgTimeCenter::OnTimer(UINT_PTR id)
{
    switch (id) {
    case kRepaintTimer:
        RedrawLayered();
        break;
    case kRestoreSpeedTimer:
        // The restore is one-shot.
        KillTimer(kRestoreSpeedTimer);
        GetTickvault()->SetReplay(m_start, m_speedIndex, m_end);
        break;
    case kPageTimer:
        ApplyPageRule();
        break;
    default:
        CDialog::OnTimer(id);
    }
}

bool CDlgTimeCenter::ConfirmStop()
{
    if (m_state == Stopped)
        return true;
    // The stop goes ahead only when the box returns 1; any other answer keeps the replay running
    // and the bar open.
    if (::MyMessageBox(kStopQuestion, "提示", 1) != 1)
        return false;
    DoCommand(CmdStop);
    return true;
}

void CDlgTimeCenter::OnLButtonDown(UINT, CPoint point)
{
    // Hit tests run in order: close mark, random button, date box, speed box, buttons, and
    // otherwise a drag.
    if (CloseMarkRect().PtInRect(point)) {
        if (ConfirmStop())
            DestroyWindow();
        return;
    }
    if (RandomButtonRect().PtInRect(point)) {
        // Random start works only while stopped and not buffering.
        if (m_state == Stopped && !IsBuffering())
            RandomStart();
        return;
    }
    if (TimeBoxRect().PtInRect(point)) {
        if (m_state == Stopped)
            OnTimeBoxClick();
        return;
    }
    if (SpeedBoxRect().PtInRect(point)) {
        OnSpeedBoxClick();
        return;
    }
    // All pressed flags are cleared first, so at most one button shows pressed.
    for (auto& button : m_buttons)
        button->m_pressed = false;
    for (std::size_t i = 0; i < m_buttons.size(); ++i) {
        CGidButton& button = *m_buttons[i];
        if (button.m_visible && button.m_enabled && button.m_rect.PtInRect(point)) {
            button.m_pressed = true;
            DoCommand(static_cast<int>(i));
            return;
        }
    }
    // A press on no control drags the bar, and the grab offset is kept in client coordinates.
    m_dragging = true;
    m_dragOffset = point;
    GetWindowRect(&m_dragRect);
    SetCapture();
}

void CDlgTimeCenter::OnTimeBoxClick()
{
    // The picker opens upwards from the bar's top edge above the date box:
    // all of it, its OK button too, lies above the bar.
    CRect anchor = TimeBoxRect();
    ClientToScreen(&anchor);
    CRect bar;
    GetWindowRect(&bar);
    anchor.top = anchor.bottom = bar.top;
    CDlgStartEndTimeCtrl picker(AfxGetMainWnd());
    picker.StartTime = m_start;
    // End equals start because only a single date is chosen.
    picker.EndTime = m_start;
    picker.SingleDate = 1;
    picker.OpenUpward = 1;
    picker.Anchor = anchor.TopLeft();
    // The start is the stopped bar's to change: a replay that began while
    // the picker was open keeps the start it plays from.
    if (picker.DoModal() != IDOK || m_state != Stopped)
        return;
    m_start = picker.StartTime;
    // A newly chosen day runs to the present, taken now and again at play since m_endGiven is
    // false.
    m_end = Now();
    m_endGiven = false;
    RedrawLayered();
}

void CDlgTimeCenter::OnSpeedBoxClick()
{
    CRect box = SpeedBoxRect();
    ClientToScreen(&box);
    CPopupList list(AfxGetMainWnd());
    // Index 0 (paused) is not offered; each item's key is its index as text, read back with atoi.
    for (int index = 1; index < kReplaySpeedCount; ++index) {
        CString key, text;
        key.Format("%d", index);
        if (index == 1)
            text = "常速";
        else
            text.Format("%dX", ReplaySpeedTable(index));
        list.AddItem(0, key, text);
    }
    // A box in the top 300 pixels of the screen anchors the list under it; otherwise the list is
    // anchored at the box's top.
    const bool below = box.top < 300;
    list.m_nDirection = below ? 1 : 2;
    CString chosenText;
    const CString key = list.Popup(box.left, below ? box.bottom : box.top, chosenText, box.Width());
    // An empty key means nothing was chosen.
    if (key.IsEmpty())
        return;
    ChooseSpeed(std::atoi(key));
}

void CDlgTimeCenter::OnMouseMove(UINT, CPoint point)
{
    m_hoverPoint = point;
    if (m_dragging) {
        CPoint screen = point;
        ClientToScreen(&screen);
        CRect window;
        GetWindowRect(&window);
        // The window keeps its size, and m_dragRect is what ReportDocking tests.
        m_dragRect = CRect(CPoint(screen.x - m_dragOffset.x, screen.y - m_dragOffset.y), window.Size());
        MoveWindow(&m_dragRect, TRUE);
        return;
    }
    for (auto& button : m_buttons)
        if (button->m_visible)
            button->m_hover = button->m_rect.PtInRect(point) != FALSE;
}

void CDlgTimeCenter::OnLButtonUp(UINT, CPoint)
{
    if (m_dragging) {
        ReleaseCapture();
        // Docking is reported once the drag ends, whether by release or by losing focus.
        ReportDocking();
    }
    m_dragging = false;
    for (auto& button : m_buttons)
        button->m_pressed = false;
    RedrawLayered();
}

void CDlgTimeCenter::OnKillFocus(CWnd*)
{
    if (m_dragging) {
        ReleaseCapture();
        ReportDocking();
    }
    m_dragging = false;
}

void CDlgTimeCenter::ReportDocking()
{
    CRect dock;
    if (!GetSafeHwnd() || !GetReplayShell()->GetReplayBarDock(&dock))
        return;
    CRect inside;
    // The bar counts as docked only when it lies wholly inside the dock, because the intersection
    // then equals the bar's rectangle.
    inside.IntersectRect(&m_dragRect, &dock);
    GetReplayShell()->OnReplayBarDocked(inside == m_dragRect);
}

BOOL CDlgTimeCenter::PreTranslateMessage(MSG* msg)
{
    // Escape and Enter are swallowed, so neither ends the bar through the dialog defaults.
    if (msg->message == WM_KEYDOWN && (msg->wParam == VK_ESCAPE || msg->wParam == VK_RETURN))
        return TRUE;
    return CDialog::PreTranslateMessage(msg);
}

CString CDlgTimeCenter::StatusText() const
{
    // Paused takes priority over buffering and buffering over playing; a stopped bar that is not
    // buffering reads 实时行情.
    if (m_state == Paused)
        return "已暂停";
    if (IsBuffering())
        return "正在缓冲数据";
    return m_state == Playing ? "正在回放行情" : "实时行情";
}

void CDlgTimeCenter::RedrawLayered()
{
    if (GetSafeHwnd())
        Invalidate(FALSE);
}

BOOL CDlgTimeCenter::OnEraseBkgnd(CDC*)
{
    return TRUE;
}

void CDlgTimeCenter::OnPaint()
{
    CPaintDC paint(this);
    Quenvi::CMemDC dc(&paint);
    Draw(&dc);
}

void CDlgTimeCenter::Draw(CDC* dc)
{
    CRect client;
    GetClientRect(&client);
    if (!m_perPixelAlpha)
        dc->FillSolidRect(&client, RGB(28, 36, 47));
    // The image is loaded once, on the first paint, and reused.
    static Gdiplus::Image* background = LoadPngResource(kBackgroundPng);
    if (background)
        DrawImageCentered(dc, background, client.left, client.bottom - 52, client.right, client.bottom);
    // Checked on every paint: forward is off while stopped or buffering, and backward is only ever
    // switched off here.
    const bool forwardUsable = m_state != Stopped && !IsBuffering();
    if (m_buttons.size() == 5) {
        m_buttons[CmdForward]->m_enabled = forwardUsable;
        if (!forwardUsable)
            m_buttons[CmdBackward]->m_enabled = false;
    }
    for (auto& button : m_buttons)
        if (button->m_visible)
            button->draw(dc);
    DrawTimeBox(dc);
    DrawRandomButton(dc);
    const CRect close = CloseMarkRect();
    DrawCloseX(dc, 0, close.PtInRect(m_hoverPoint) ? RGB(255, 0, 0) : RGB(205, 205, 205), close);
    DrawStatus(dc);
    DrawSpeedBox(dc);
}

void CDlgTimeCenter::DrawTimeBox(CDC* dc)
{
    const CRect box = TimeBoxRect();
    if (m_state == Stopped) {
        const COLORREF fill = box.PtInRect(m_hoverPoint) ? RGB(40, 60, 90) : RGB(37, 48, 76);
        DrawRoundRectAA(dc, box.left, box.top, box.Width(), box.Height(), 6, fill, 1, fill, TRUE, 200);
    }
    // A stopped bar shows the chosen start; otherwise it shows the centre's replay time.
    const std::int64_t shown = m_state == Stopped ? m_start : GetTickvault()->GetServerTime(false);
    const CString text = CTime(shown).Format("%Y.%m.%d %H:%M:%S");
    int size = 105;
    LOGFONT font = FontOf(size, 600);
    // The font shrinks by 5 until the text fits the box with 10 pixels to spare, stopping at size
    // 10.
    while (size > 10 && MeasureText(text, font).cx >= box.Width() - 10) {
        size -= 5;
        font = FontOf(size, 600);
    }
    DrawTextAA(dc, text, RGB(230, 230, 0), box, 1, &font);
}

void CDlgTimeCenter::DrawRandomButton(CDC* dc)
{
    const CRect button = RandomButtonRect();
    const bool enabled = m_state == Stopped && !IsBuffering();
    const bool hover = button.PtInRect(m_hoverPoint) != FALSE;
    COLORREF fill = RGB(50, 50, 50), text = RGB(80, 80, 80);
    if (enabled) {
        fill = hover ? RGB(40, 60, 90) : RGB(37, 48, 76);
        text = hover ? RGB(255, 240, 0) : RGB(222, 225, 230);
    }
    DrawRoundRectAA(dc, button.left, button.top, button.Width(), button.Height(), 4, fill, 1, fill, TRUE, 255);
    const LOGFONT font = FontOf(105, 400);
    DrawTextAA(dc, "随机", text, button, 1, &font);
}

void CDlgTimeCenter::DrawStatus(CDC* dc)
{
    // The dot is grey while stopped and red otherwise.
    FillCircle(dc, 30, 30, m_state == Stopped ? RGB(150, 150, 150) : RGB(255, 0, 0), 4, 255);
    const LOGFONT font = FontOf(105, 400);
    DrawTextAA(dc, StatusText(), RGB(210, 215, 220), CRect(50, 12, 170, 52), 0, &font);
}

void CDlgTimeCenter::DrawSpeedBox(CDC* dc)
{
    const CRect box = SpeedBoxRect();
    const COLORREF fill = box.PtInRect(m_hoverPoint) ? RGB(40, 60, 90) : RGB(37, 48, 76);
    DrawRoundRectAA(dc, box.left, box.top, box.Width(), box.Height(), 6, fill, 1, fill, TRUE, 200);
    const LOGFONT font = FontOf(105, 400);
    DrawTextAA(dc, ReplaySpeedCaption(m_speedIndex), RGB(210, 215, 220), box, 1, &font);
}

CDlgTimeCenter& TimeCenterBar()
{
    // Constructed on the first call and destroyed at exit; ShowTimeCenter creates its window.
    static CDlgTimeCenter bar;
    return bar;
}

void ShowTimeCenter(bool show)
{
    EnsureReplayResources();
    CDlgTimeCenter& bar = TimeCenterBar();
    if (show) {
        // Creating the window runs OnInitDialog, which registers the listener and starts the
        // clock.
        if (!bar.GetSafeHwnd() && !bar.Create(IDD_TIME_CENTER, nullptr))
            return;
        bar.ShowWindow(SW_SHOWNOACTIVATE);
        return;
    }
    if (!bar.GetSafeHwnd())
        return;
    // Closing a running bar asks first; declining leaves it running and open.
    if (bar.m_state != CDlgTimeCenter::Stopped) {
        if (::MyMessageBox(kStopQuestion, "提示", 1) != 1)
            return;
        bar.DoCommand(CDlgTimeCenter::CmdStop);
    }
    bar.DestroyWindow();
}

void CloseTimeCenter()
{
    CDlgTimeCenter& bar = TimeCenterBar();
    if (bar.GetSafeHwnd())
        bar.DestroyWindow();
}

void PlaceTimeCenter()
{
    CDlgTimeCenter* bar = TimeCenterInstance;
    if (!bar || !bar->GetSafeHwnd())
        return;
    // Without a main window, the bar is centred on this rectangle, which puts it at (0, 0).
    CRect main(0, 0, kBarWidth, kBarHeight);
    if (CWnd* frame = AfxGetMainWnd(); frame && frame->GetSafeHwnd())
        frame->GetWindowRect(&main);
    // In the strip the main view keeps for the bar, where there is one.
    int bottom = main.bottom;
    if (CRect dock; GetReplayShell()->GetReplayBarDock(&dock))
        bottom = dock.bottom;
    // The bar is centred horizontally on the main window with its bottom at the dock's or window's
    // bottom. Example: a window from 100 to 1700 gives x = 900 - 375 = 525.
    bar->MoveWindow((main.left + main.right) / 2 - kBarWidth / 2, bottom - kBarHeight, kBarWidth, kBarHeight, TRUE);
    // A bar placed here is reported as docked.
    GetReplayShell()->OnReplayBarDocked(true);
}

void PauseMarketReplay()
{
    // Does nothing while the bar has no window.
    if (TimeCenterInstance)
        TimeCenterInstance->PauseIfPlaying();
}
