#include "replay/DlgTimeCenter.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <vector>

#include "include/BackPlayNotify.h"
#include "platform/base/CTime.h"
#include "platform/ui/Resources.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Screenshot.h"
#include "replay/DlgBackPlayBuffing.h"
#include "replay/OrderBackPlayManager.h"
#include "tests/platform/ui/UiTestSupport.h"
#include "tests/replay/ReplayFakes.h"
#include "tests/widgets/support/PopupAnswers.h"

namespace {

// The bar's background picture, as the program folder ships it, for every
// drawing of the bar in this program (the bar loads it once).
const bool kBackgroundShipped = [] {
    // Runs during static initialisation, so the picture is registered as PNG resource 320 before
    // any bar loads it; an unreadable file leaves the bytes empty and the flag false, which the
    // compositing test checks first.
    std::ifstream file(WQ_ASSETS_DIR "/icon/res/PNG/320.png", std::ios::binary);
    std::vector<BYTE> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    RegisterBinaryResource("PNG", 320, bytes);
    return !bytes.empty();
}();

// kNow is 10:30 and kNine 09:00 of the same day; kNine is the bar's default start, and the fakes'
// clock starts at kNow.
const std::int64_t kNow = CTime(2026, 12, 14, 10, 30, 0).GetTime();
const std::int64_t kNine = CTime(2026, 12, 14, 9, 0, 0).GetTime();

// Counts each notice apart: a start or an end per state change, depending on the flag, and a stop
// per stop notice, so tests can prove each is sent once.
struct CountingListener : BackPlayNotify {
    void OnReplayStateChanged(bool replaying) override { (replaying ? started : ended)++; }
    void OnReplayStopped() override { ++stopped; }
    int started = 0, ended = 0, stopped = 0;
};

class TimeCenterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        AddBackPlayListener(&first);
        AddBackPlayListener(&second);
        ShowTimeCenter(true);
        // ShowTimeCenter publishes the bar through TimeCenterInstance; the tests reach the bar
        // only through that pointer.
        ASSERT_NE(TimeCenterInstance, nullptr);
        bar = TimeCenterInstance;
        ASSERT_TRUE(uitest::WaitUntilActive(bar));
        // Pins the end to kNow so the expected calls can name it; clearing the calls afterwards
        // drops any the bar made while it was being shown.
        bar->m_end = kNow;
        fakes.centre.replayCalls.clear();
    }
    void TearDown() override
    {
        // The bar may already be gone, closed by a test, so it is destroyed only if the instance
        // is still set; it is first put back to Stopped at normal speed.
        if (TimeCenterInstance) {
            TimeCenterInstance->m_state = CDlgTimeCenter::Stopped;
            TimeCenterInstance->m_speedIndex = 1;
            TimeCenterInstance->DestroyWindow();
        }
        if (BuffingDialog().GetSafeHwnd())
            BuffingDialog().DestroyWindow();
        // The listeners are members of this fixture, so they are removed here, before the fixture
        // that owns them is destroyed.
        RemoveBackPlayListener(&first);
        RemoveBackPlayListener(&second);
    }

    ScopedReplayFakes fakes{kNow};
    CountingListener first, second;
    CDlgTimeCenter* bar = nullptr;
};

TEST_F(TimeCenterTest, PlayPauseStopDriveTheCentreAndTellListenersOnce)
{
    EXPECT_EQ(bar->m_start, kNine);
    bar->DoCommand(CDlgTimeCenter::CmdPlay);
    EXPECT_EQ(bar->m_state, CDlgTimeCenter::Playing);
    bar->DoCommand(CDlgTimeCenter::CmdPause);
    EXPECT_EQ(bar->m_state, CDlgTimeCenter::Paused);
    // The listeners must see one start for the two plays and one end for the stop; the four
    // recorded calls are play, pause as speed 0, play again and stop.
    bar->DoCommand(CDlgTimeCenter::CmdPlay);  // resuming is no new start
    bar->DoCommand(CDlgTimeCenter::CmdStop);
    EXPECT_EQ(bar->m_state, CDlgTimeCenter::Stopped);

    const std::vector<ReplayCall> expected = {
        {kNine, 1, kNow}, {kNine, 0, kNow}, {kNine, 1, kNow}, {0, 0, 0}};
    EXPECT_EQ(fakes.centre.replayCalls, expected);
    for (const CountingListener* l : {&first, &second}) {
        EXPECT_EQ(l->started, 1);
        EXPECT_EQ(l->stopped, 1);
        EXPECT_EQ(l->ended, 1);
    }
    // An empty list of messages shows that no box was raised on this path.
    EXPECT_TRUE(fakes.boxes.messages.empty());
}

// The replay runs up to the market's present when play is pressed: minutes
// after the bar was made, and on a machine whose clock is a day ahead of
// the market's, where the bar's today is the market's.
TEST_F(TimeCenterTest, PlayRunsFromTheMarketsTodayToItsPresent)
{
    // Nine minutes later the play's end follows the clock: it is kNow + 540, not the kNow pinned
    // in SetUp.
    fakes.now = kNow + 540;
    bar->DoCommand(CDlgTimeCenter::CmdPlay);
    bar->DoCommand(CDlgTimeCenter::CmdStop);

    // With the centre's clock offset by a day, the machine's now is kNow + 86400 and the market's
    // present is that minus the offset, kNow. The bar is made anew so its start is again taken
    // from the market's day, kNine.
    fakes.centre.clockOffset = 86400;
    fakes.now = kNow + 86400;
    bar->DestroyWindow();
    ShowTimeCenter(true);
    ASSERT_NE(TimeCenterInstance, nullptr);
    bar = TimeCenterInstance;
    ASSERT_TRUE(uitest::WaitUntilActive(bar));
    EXPECT_EQ(bar->m_start, kNine);
    bar->DoCommand(CDlgTimeCenter::CmdPlay);
    bar->DoCommand(CDlgTimeCenter::CmdStop);

    const std::vector<ReplayCall> expected = {{kNine, 1, kNow + 540}, {0, 0, 0}, {kNine, 1, kNow}, {0, 0, 0}};
    EXPECT_EQ(fakes.centre.replayCalls, expected);
}

// A caller that gives the end (a range marked on a chart) has it played to
// that end, also when the range is played again with the play button; once
// a day is picked in the time box, play runs to the present again.
TEST_F(TimeCenterTest, ARangeGivenByACallerEndsWhereItWasMarked)
{
    // The range runs from 09:10 to 09:30. PlayFrom stops first, recorded as {0,0,0}, then plays
    // from to to; replaying with the play button keeps the end at to even though the clock has
    // moved.
    const std::int64_t from = kNine + 600, to = kNine + 1800;
    fakes.now = kNow + 60;
    bar->PlayFrom(from, to);
    bar->DoCommand(CDlgTimeCenter::CmdStop);
    fakes.now = kNow + 120;
    bar->DoCommand(CDlgTimeCenter::CmdPlay);
    bar->DoCommand(CDlgTimeCenter::CmdStop);
    DatePickerAnswers picker([&](CDlgStartEndTimeCtrl* d) {
        DatePickerAnswers::Press(d, d->m_startCalendar.dayCells.at(CTime(2026, 12, 3, 0, 0, 0).GetTime()));
        DatePickerAnswers::Press(d, d->m_rcOk);
    });
    // A click at (200, 30) opens the time box. Picking a day keeps the start's 09:10 time of day
    // and releases the end, so the last play runs to kNow + 180.
    uitest::Click(bar, QPoint(200, 30));
    ASSERT_EQ(picker.shown, 1);
    fakes.now = kNow + 180;
    bar->DoCommand(CDlgTimeCenter::CmdPlay);

    const std::vector<ReplayCall> expected = {{0, 0, 0},          {from, 1, to}, {0, 0, 0}, {from, 1, to},
                                              {0, 0, 0},          {CTime(2026, 12, 3, 9, 10, 0).GetTime(), 1, kNow + 180}};
    EXPECT_EQ(fakes.centre.replayCalls, expected);
}

TEST_F(TimeCenterTest, PlayFromStoppedShowsTheLoadingDialogUntilBufferingEnds)
{
    // While the centre reports buffering, play opens the loading dialog; the dialog reads the load
    // position of 40 as the pumping goes on, and it hides once buffering ends.
    fakes.centre.buffering = true;
    fakes.centre.loadPosition = 40;
    bar->DoCommand(CDlgTimeCenter::CmdPlay);
    ASSERT_TRUE(BuffingDialog().GetSafeHwnd());
    EXPECT_TRUE(BuffingDialog().IsWindowVisible());
    EXPECT_TRUE(uitest::PumpUntil([] { return BuffingDialog().Position() == 40; }));
    EXPECT_EQ(CDlgBackPlayBuffing::ProgressText(40), CString("数据加载中，请稍后...  40%"));
    fakes.centre.buffering = false;
    EXPECT_TRUE(uitest::PumpUntil([] { return !BuffingDialog().IsWindowVisible(); }));
}

TEST_F(TimeCenterTest, TheBarAndItsLoadingDialogAreTranslucent)
{
    fakes.centre.buffering = true;
    bar->DoCommand(CDlgTimeCenter::CmdPlay);
    ASSERT_TRUE(BuffingDialog().GetSafeHwnd());
    // The bar and its loading dialog each report a layered opacity of 200.
    for (HWND window : {bar->GetSafeHwnd(), BuffingDialog().GetSafeHwnd()}) {
        BYTE alpha = 0;
        ASSERT_TRUE(GetLayeredWindowAttributes(window, nullptr, &alpha, nullptr));
        EXPECT_EQ(alpha, 200);
    }
}

// Where the window system composites, only what the bar draws shows: the
// 8 rows above its picture are transparent, the picture and what is drawn
// on it are opaque, and the window has no opacity of its own. Where nothing
// composites, the bar is a dark bar with one opacity.
TEST_F(TimeCenterTest, OnACompositingScreenOnlyWhatTheBarDrawsShows)
{
    // The composition source is swapped only around the bar's creation, so each pass destroys the
    // bar and shows it anew. Each pass then counts the 8 × 750 top pixels and the 52 × 750 pixels
    // below them.
    ASSERT_TRUE(kBackgroundShipped);
    for (const bool composited : {true, false}) {
        SCOPED_TRACE(composited ? "composited" : "not composited");
        bar->DestroyWindow();
        SetCompositionSource([composited] { return composited; });
        ShowTimeCenter(true);
        ResetCompositionSource();
        ASSERT_NE(TimeCenterInstance, nullptr);
        bar = TimeCenterInstance;
        const UiImage image = GrabWindow(bar->GetSafeHwnd());
        ASSERT_EQ(image.width, 750);
        ASSERT_EQ(image.height, 60);
        int clearTop = 0, opaqueBelow = 0, darkTop = 0;
        for (int y = 0; y < 60; ++y)
            for (int x = 0; x < 750; ++x) {
                if (y < 8) {
                    clearTop += image.AlphaAt(x, y) == 0;
                    darkTop += image.At(x, y) == 0xFF1C242Fu;
                } else {
                    opaqueBelow += image.AlphaAt(x, y) == 255;
                }
            }
        EXPECT_EQ(clearTop, composited ? 8 * 750 : 0);
        EXPECT_EQ(darkTop, composited ? 0 : 8 * 750);
        EXPECT_EQ(opaqueBelow, 52 * 750);
        // The pixel at (30, 30) is the status lamp, which is grey while live data shows, as the
        // lamp test confirms.
        EXPECT_EQ(image.ColorAt(30, 30), RGB(150, 150, 150));
        BYTE alpha = 0;
        ASSERT_TRUE(GetLayeredWindowAttributes(bar->GetSafeHwnd(), nullptr, &alpha, nullptr));
        EXPECT_EQ(alpha, composited ? 255 : 200);
    }
}

TEST_F(TimeCenterTest, StartAfterNowIsRefused)
{
    // At 08:30 the default 09:00 start lies after now, so play is refused: there is no replay
    // call, one error box appears and no listener hears of a start.
    fakes.now = CTime(2026, 12, 14, 8, 30, 0).GetTime();  // before the default 09:00 start
    bar->DoCommand(CDlgTimeCenter::CmdPlay);
    EXPECT_EQ(bar->m_state, CDlgTimeCenter::Stopped);
    EXPECT_TRUE(fakes.centre.replayCalls.empty());
    ASSERT_EQ(fakes.boxes.messages.size(), 1u);
    EXPECT_EQ(std::get<0>(fakes.boxes.messages[0]), "开始时间不能超过当前时间");
    EXPECT_EQ(std::get<1>(fakes.boxes.messages[0]), "错误");
    EXPECT_EQ(first.started, 0);
}

TEST_F(TimeCenterTest, SpeedTakesEffectAtOnceOnlyWhilePlaying)
{
    // A speed chosen while playing is sent at once as a new play call; one chosen while paused is
    // only held, and it is used by the next play.
    bar->m_speedIndex = 5;
    bar->DoCommand(CDlgTimeCenter::CmdPlay);
    bar->ChooseSpeed(1);
    EXPECT_EQ(fakes.centre.replayCalls.back(), (ReplayCall{kNine, 1, kNow}));
    bar->DoCommand(CDlgTimeCenter::CmdPause);
    const std::size_t calls = fakes.centre.replayCalls.size();
    bar->ChooseSpeed(8);
    EXPECT_EQ(fakes.centre.replayCalls.size(), calls);
    bar->DoCommand(CDlgTimeCenter::CmdPlay);
    EXPECT_EQ(fakes.centre.replayCalls.back(), (ReplayCall{kNine, 8, kNow}));
}

TEST_F(TimeCenterTest, SpeedBoxOffersTenSpeedsAndTakesTheChosenKey)
{
    PopupListAnswers list;
    list.choice = "10";
    uitest::Click(bar, QPoint(650, 33));
    ASSERT_EQ(list.entries.size(), 10u);
    EXPECT_EQ(std::make_pair(list.entries[0].key, list.entries[0].text), std::make_pair(CString("1"), CString("常速")));
    EXPECT_EQ(std::make_pair(list.entries[9].key, list.entries[9].text), std::make_pair(CString("10"), CString("900X")));
    EXPECT_EQ(bar->m_speedIndex, 10);
    list.choice.Empty();
    uitest::Click(bar, QPoint(650, 33));
    EXPECT_EQ(list.shown, 2);
    EXPECT_EQ(bar->m_speedIndex, 10);
}

TEST_F(TimeCenterTest, TimeBoxPicksTheStartOnlyWhileStopped)
{
    // The picker opens on the start's month; a day is clicked, then "确定".
    int day = 3;
    // The day is captured by reference, so the second click would pick day 5 if the picker opened;
    // its count staying at 1 shows it does not open while playing.
    DatePickerAnswers picker([&](CDlgStartEndTimeCtrl* d) {
        DatePickerAnswers::Press(d, d->m_startCalendar.dayCells.at(CTime(2026, 12, day, 0, 0, 0).GetTime()));
        DatePickerAnswers::Press(d, d->m_rcOk);
    });
    const std::int64_t picked = CTime(2026, 12, 3, 9, 0, 0).GetTime();  // the start's time of day stays
    // Clearing the end shows that picking a day also sets the end back to the present, kNow.
    bar->m_end = 0;
    uitest::Click(bar, QPoint(200, 30));
    EXPECT_EQ(picker.shown, 1);
    EXPECT_EQ(bar->m_start, picked);
    EXPECT_EQ(bar->m_end, kNow);
    bar->DoCommand(CDlgTimeCenter::CmdPlay);
    day = 5;
    uitest::Click(bar, QPoint(200, 30));
    EXPECT_EQ(picker.shown, 1);
    EXPECT_EQ(bar->m_start, picked);
    EXPECT_EQ(fakes.centre.replayCalls.back(), (ReplayCall{picked, 1, kNow}));
}

// A replay that starts while the picker is open (a chart's replay command
// posted before it opened, say) keeps the start it plays from: the day
// picked afterwards is dropped.
TEST_F(TimeCenterTest, ADayPickedAfterTheReplayStartedIsDropped)
{
    DatePickerAnswers picker([&](CDlgStartEndTimeCtrl* d) {
        if (bar->m_state == CDlgTimeCenter::Stopped)
            bar->DoCommand(CDlgTimeCenter::CmdPlay);
        DatePickerAnswers::Press(d, d->m_startCalendar.dayCells.at(CTime(2026, 12, 3, 0, 0, 0).GetTime()));
        DatePickerAnswers::Press(d, d->m_rcOk);
    });
    uitest::Click(bar, QPoint(200, 30));
    EXPECT_EQ(picker.shown, 1);
    EXPECT_EQ(bar->m_state, CDlgTimeCenter::Playing);
    EXPECT_EQ(bar->m_start, kNine);
    EXPECT_EQ(fakes.centre.replayCalls.back(), (ReplayCall{kNine, 1, kNow}));
}

TEST_F(TimeCenterTest, ForwardStepsFifteenTimesTheSpeedUpToNow)
{
    struct Case {
        int speed;
        std::int64_t serverTime;
        bool buffering;
        std::vector<int> steps;
    };
    // Index 1 steps 15 seconds, and index 10 is held to 900. Index 3's step, taken 100 seconds
    // before now, would pass now, so nothing is stepped; buffering also blocks a step.
    const Case cases[] = {
        {10, kNow - 3600, false, {900}},   // capped at 900 seconds
        {1, kNow - 3600, false, {15}},
        {3, kNow - 100, false, {}},        // would pass the current time
        {3, kNow - 3600, true, {}},        // the centre still buffers
    };
    bar->DoCommand(CDlgTimeCenter::CmdPlay);
    for (const Case& c : cases) {
        fakes.centre.steps.clear();
        bar->m_speedIndex = c.speed;
        fakes.centre.serverTime = c.serverTime;
        fakes.centre.buffering = c.buffering;
        bar->DoCommand(CDlgTimeCenter::CmdForward);
        EXPECT_EQ(fakes.centre.steps, c.steps) << "speed " << c.speed;
    }
    fakes.centre.buffering = false;
    bar->DoCommand(CDlgTimeCenter::CmdStop);
    fakes.centre.steps.clear();
    // Once stopped, forward steps nothing.
    bar->DoCommand(CDlgTimeCenter::CmdForward);
    EXPECT_TRUE(fakes.centre.steps.empty());
}

TEST_F(TimeCenterTest, TradePointSlowsFastReplayOnly)
{
    bar->m_speedIndex = 2;
    bar->DoCommand(CDlgTimeCenter::CmdPlay);
    const std::size_t calls = fakes.centre.replayCalls.size();
    // At speed index 2 a trade point leaves the replay as it is. At index 6 it replays at index 2,
    // while m_speedIndex still holds 6.
    bar->OnTradePointReached(0);
    EXPECT_EQ(fakes.centre.replayCalls.size(), calls);
    bar->ChooseSpeed(6);
    bar->OnTradePointReached(0);
    EXPECT_EQ(fakes.centre.replayCalls.back(), (ReplayCall{kNine, 2, kNow}));
    EXPECT_EQ(bar->m_speedIndex, 6);
}

TEST_F(TimeCenterTest, EndOfReplayIsAnnouncedOnceAndReturnsToLiveData)
{
    bar->DoCommand(CDlgTimeCenter::CmdPlay);
    fakes.centre.finished = true;
    // The second clock tick must not raise a second box. The end is recorded as a pause followed
    // by a stop, and listeners hear one end.
    bar->OnReplayClock();
    bar->OnReplayClock();
    ASSERT_EQ(fakes.boxes.messages.size(), 1u);
    EXPECT_EQ(std::get<0>(fakes.boxes.messages[0]), "行情回放已结束");
    EXPECT_EQ(bar->m_state, CDlgTimeCenter::Stopped);
    const auto& calls = fakes.centre.replayCalls;
    ASSERT_GE(calls.size(), 3u);
    EXPECT_EQ(calls[calls.size() - 2], (ReplayCall{kNine, 0, kNow}));
    EXPECT_EQ(calls.back(), (ReplayCall{0, 0, 0}));
    EXPECT_EQ(first.ended, 1);
}

TEST_F(TimeCenterTest, BarShowsOnTheFirstPageOnly)
{
    EXPECT_TRUE(bar->IsWindowVisible());
    // The bar follows the shell's page: it hides on page 2 and shows again on page 0.
    fakes.shell.page = 2;
    EXPECT_TRUE(uitest::PumpUntil([this] { return !bar->IsWindowVisible(); }));
    fakes.shell.page = 0;
    EXPECT_TRUE(uitest::PumpUntil([this] { return bar->IsWindowVisible() != FALSE; }));
}

TEST_F(TimeCenterTest, ClosingWhileReplayingAsksFirst)
{
    bar->DoCommand(CDlgTimeCenter::CmdPlay);
    bar->DoCommand(CDlgTimeCenter::CmdPause);
    // Refusing the question keeps the bar and its paused state. Confirming through the close mark,
    // 18 pixels from the right edge, destroys the bar and stops the replay.
    fakes.boxes.confirm = false;
    ShowTimeCenter(false);
    EXPECT_EQ(TimeCenterInstance, bar);
    EXPECT_EQ(bar->m_state, CDlgTimeCenter::Paused);
    ASSERT_EQ(fakes.boxes.messages.size(), 1u);
    EXPECT_EQ(std::get<0>(fakes.boxes.messages[0]), "您确实要停止行情回放吗?");

    fakes.boxes.confirm = true;
    uitest::MousePress(bar, QPoint(750 - 18, 22));  // the close mark
    EXPECT_EQ(TimeCenterInstance, nullptr);
    EXPECT_EQ(fakes.centre.replayCalls.back(), (ReplayCall{0, 0, 0}));
    EXPECT_EQ(first.ended, 1);
}

TEST_F(TimeCenterTest, PlayTellsTheBillWhichTradeComesNext)
{
    // The manager is a shared singleton, so the trade registered here is cleared by Reset at the
    // end. The bar shows the manager's status text, and after play the trade at 09:10 is the next
    // trade, since the replay starts at 09:00.
    COrderBackPlayManager& manager = COrderBackPlayManager::GetInstance();
    TradeDetail trade;
    trade.Id = 9001;
    trade.Month = "1810";
    trade.BreedCode = "RB";
    trade.Time = kNine + 600;
    manager.RegisterTrade(trade);
    manager.SetStatusText("账单");
    manager.AddTrade(9001);
    EXPECT_EQ(bar->m_statusText, CString("账单"));
    bar->DoCommand(CDlgTimeCenter::CmdPlay);
    ASSERT_NE(bar->m_nextTrade, nullptr);
    EXPECT_EQ(bar->m_nextTrade->Id, 9001);
    manager.Reset();
}

TEST_F(TimeCenterTest, RandomStartPicksAPastWeekdaySession)
{
    for (DWORD seed : {1u, 77u, 4242u, 99999u, 123456u}) {
        // Fixing the tick count makes each random start repeatable. For every seed the start must
        // fall on a weekday, between 09 and 11 or between 21 and 23 o'clock on a quarter hour, no
        // later than now, and the replay must run to now.
        SetTickCountSource([seed] { return seed; });
        fakes.centre.replayCalls.clear();
        bar->RandomStart();
        ASSERT_GE(fakes.centre.replayCalls.size(), 2u);
        const ReplayCall play = fakes.centre.replayCalls.back();
        const CTime start(play.start);
        EXPECT_LE(play.start, kNow);
        EXPECT_EQ(play.end, kNow);
        EXPECT_NE(start.GetDayOfWeek(), 1) << seed;  // never a Sunday
        EXPECT_NE(start.GetDayOfWeek(), 7) << seed;  // nor a Saturday
        const int hour = start.GetHour();
        EXPECT_TRUE((hour >= 9 && hour <= 11) || (hour >= 21 && hour <= 23)) << seed;
        EXPECT_EQ(start.GetMinute() % 15, 0);
        EXPECT_EQ(bar->m_state, CDlgTimeCenter::Playing);
    }
    ResetTickCountSource();
    // Played again minutes later, it runs to the present of then.
    bar->DoCommand(CDlgTimeCenter::CmdStop);
    // After the tick source is reset, a later play's end follows the moved clock, kNow + 300.
    fakes.now = kNow + 300;
    bar->DoCommand(CDlgTimeCenter::CmdPlay);
    EXPECT_EQ(fakes.centre.replayCalls.back().end, kNow + 300);
}

TEST_F(TimeCenterTest, StatusLampTurnsRedWhileReplaying)
{
    // The lamp pixel is grey while live and red while replaying. While playing, buffering takes
    // over the status text; once paused, the paused text shows even while buffering.
    UiImage live = GrabWindow(bar->GetSafeHwnd());
    ASSERT_EQ(live.width, 750);
    EXPECT_EQ(live.ColorAt(30, 30), RGB(150, 150, 150));
    EXPECT_EQ(bar->StatusText(), CString("实时行情"));
    bar->DoCommand(CDlgTimeCenter::CmdPlay);
    UiImage playing = GrabWindow(bar->GetSafeHwnd());
    EXPECT_EQ(playing.ColorAt(30, 30), RGB(255, 0, 0));
    EXPECT_EQ(bar->StatusText(), CString("正在回放行情"));
    fakes.centre.buffering = true;
    EXPECT_EQ(bar->StatusText(), CString("正在缓冲数据"));
    bar->DoCommand(CDlgTimeCenter::CmdPause);
    EXPECT_EQ(bar->StatusText(), CString("已暂停"));
    fakes.centre.buffering = false;
}

// A plain test with no fixture: it first asserts that no bar is left, then calls the pause with no
// bar present.
TEST(PauseMarketReplay, DoesNothingWithoutTheBar)
{
    ASSERT_EQ(TimeCenterInstance, nullptr);
    PauseMarketReplay();
}

}  // namespace
