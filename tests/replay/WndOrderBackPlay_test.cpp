/*
 * Drives the bill replay window through BillWindowFixture with fake charts, notes and data centre.
 * A bill is built with AddCard, one trade at a time; once a call passes true the window goes to
 * card 0 by itself, otherwise a test calls GoToCard. Time moves only when a test moves it, through
 * the fixture's Step and FinishTitleCard or through timer messages sent directly. Voice tests put
 * a CWavePlayer in place with SetInstanceOverride, and destroy the window before the player shuts
 * down and the override is cleared.
 */
#include "replay/WndOrderBackPlay.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <utility>

#include "platform/base/CTime.h"
#include "platform/base/Thread.h"
#include "platform/ui/Screenshot.h"
#include "replay/BiaoZhuTipWnd.h"
#include "replay/KLineCache.h"
#include "replay/OrderBackPlayManager.h"
#include "replay/WavePlayer.h"
#include "tests/common/StubTickvault.h"
#include "tests/replay/BillWindowFixture.h"
#include "tests/common/WaitUntil.h"
#include "tests/platform/ui/UiTestSupport.h"
#include "tests/replay/ReplayChartFakes.h"
#include "tests/platform/ui/ReviewPicture.h"

namespace {

// Seconds for a calendar time, via CTime. Window times are compared as these numbers, so 9:30:00
// less the 15 s lead-in equals At(..., 9, 29, 45).
std::int64_t At(int y, int mo, int d, int h, int mi, int s)
{
    return CTime(y, mo, d, h, mi, s).GetTime();
}

// Opens nothing and plays for ever; the queue is what the tests look at.
struct MuteOutput : IVoiceOutput {
    bool Open(const char*) override { return true; }
    bool Play() override { return true; }
    DWORD GetMode() override { return 526; }
    void Stop() override {}
    void Close() override {}
};

using bill_fakes::VoiceNote;
using bill_fakes::HeardOutput;
using CardCentre = bill_fakes::CardCentre;

// Counts bill changes and keeps each status text in the order it came.
class RecordingBillListener : public IOrderBackPlayNotify {
public:
    void OnBillChanged() override { ++changes; }
    void OnStatusText(CString text) override { titles.push_back(text.GetString()); }
    int changes = 0;
    std::vector<std::string> titles;
};

class BillReplayWindowTest : public BillWindowFixture<CardCentre> {
protected:
    // The card of the trade at `time` plays from its lead-in, 15 seconds
    // before the trade, half a second a step.
    void ExpectPlayFromTheLeadInOf(std::int64_t time)
    {
        // For a trade at 9:10:00 the window starts at 9:09:45, and twelve steps later the time
        // reads 9:09:51.
        EXPECT_EQ(window->WindowStart, time - 15);
        Step(12);
        EXPECT_EQ(window->Time, time - 15 + 6) << CTime(window->Time).Format("%H:%M:%S").GetString();
    }
};

TEST_F(BillReplayWindowTest, CardsAreSortedByTimeAndTradesWithoutAContractGetNone)
{
    CCXGlancerCtrl* panel = window->InfoPanel.get();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->ReplaySource, &window->ChartManager);
    // Trade 2 gets a voice note and a text note. Only the current card's notes are asked for, as
    // notes.asked shows below.
    notes.notes[2] = {TradeNote{"", 3, "voice-a", 0}, TradeNote{"看多", 0, "", 0}};
    window->AddCard(Trade(1, "RB", At(2018, 9, 4, 10, 0, 0)), false);
    // XX has no contract, so trade 9 gets no card even though it is the earliest. The other two
    // sort by time, trade 2 (9:30) before trade 1 (10:00).
    window->AddCard(Trade(9, "XX", At(2018, 9, 4, 9, 0, 0)), false);
    window->AddCard(Trade(2, "RB", At(2018, 9, 4, 9, 30, 0)), true);
    ASSERT_EQ(window->Cards.size(), 2u);
    EXPECT_EQ(window->Cards[0]->Trades.front()->Id, 2);
    EXPECT_EQ(window->Cards[0]->Title, CString("螺纹钢1901"));
    // The ready message goes to the first card: its bars load behind a title card.
    ASSERT_TRUE(uitest::PumpUntil([this] { return window->Current == 0; }));
    EXPECT_EQ(window->TitleState, 1);
    EXPECT_EQ(window->TitleText, CString("螺纹钢1901"));
    // The window is the trade's time with 15 s on either side: 9:29:45 to 9:30:15.
    EXPECT_EQ(window->WindowStart, At(2018, 9, 4, 9, 29, 45));
    EXPECT_EQ(window->WindowEnd, At(2018, 9, 4, 9, 30, 15));
    EXPECT_EQ(notes.asked, (std::vector<std::int64_t>{2}));
    EXPECT_EQ(panels.Names(), (std::vector<std::string>{"螺纹钢1901"}));
    // The info panel stays hidden while the title card shows. It appears, with the time, once the
    // title card ends, and play starts at the window's start.
    EXPECT_FALSE(panel->IsWindowVisible());
    FinishTitleCard();
    EXPECT_TRUE(panel->IsWindowVisible());
    EXPECT_TRUE(window->TimeShown);
    EXPECT_EQ(window->Time, window->WindowStart);

    // Clearing leaves no current card (-1) and no contract in the chart manager.
    window->ClearCards();
    EXPECT_TRUE(window->Cards.empty());
    EXPECT_EQ(window->Current, -1);
    EXPECT_FALSE(window->ChartManager.HasContract());
}

TEST_F(BillReplayWindowTest, MouseDrivesCardsAndPlayControls)
{
    // Three cards a minute apart, and only the last add passes true. The test waits for each
    // card's load before the next click.
    for (int i = 0; i < 3; ++i)
        window->AddCard(Trade(10 + i, "RB", At(2018, 9, 4, 9, 10 + i, 0)), i == 2);
    ASSERT_TRUE(uitest::PumpUntil([this] { return window->Current == 0; }));
    WaitForLoad();
    ClickAt(CardOf(2));
    EXPECT_EQ(window->Current, 2);
    WaitForLoad();
    ClickAt(window->BackwardRect);
    EXPECT_EQ(window->Current, 1);
    WaitForLoad();
    ClickAt(window->ForwardRect);
    EXPECT_EQ(window->Current, 2);
    WaitForLoad();
    ClickAt(window->ForwardRect);  // no card after the last
    EXPECT_EQ(window->Current, 2);

    EXPECT_FALSE(window->Paused);
    // The play button toggles pause. Stop leaves closing to the owner, which records the window it
    // was asked to close.
    ClickAt(window->PlayRect);
    EXPECT_TRUE(window->Paused);
    ClickAt(window->PlayRect);
    EXPECT_FALSE(window->Paused);
    ClickAt(window->StopRect);
    EXPECT_EQ(owner.closed, (std::vector<CWnd*>{window.get()}));
}

// The tip of a card's notes shows over its note icon and, once it has faded
// by itself (its window destroyed), shows again when the cursor comes back.
TEST_F(BillReplayWindowTest, TheNoteTipComesBackAfterItFaded)
{
    notes.notes[40] = {TradeNote{"看多", 0, "", 0}};
    window->AddCard(Trade(40, "RB", At(2018, 9, 4, 9, 10, 0)), true);
    ASSERT_TRUE(uitest::PumpUntil([this] { return window->Current == 0; }));
    window->UpdateWindow();
    ASSERT_FALSE(window->Slots.empty());
    const CRect icon = window->Slots.front().NoteIcon;
    uitest::MouseMove(window.get(), CentreOf(icon));
    ASSERT_TRUE(window->NoteTip && window->NoteTip->GetSafeHwnd()) << "no tip over the note icon";
    window->NoteTip->DestroyWindow();  // the end of its fade
    // The cursor moves within the same icon. The tip object is kept, and only its window has to
    // come back.
    uitest::MouseMove(window.get(), CentreOf(icon) + QPoint(1, 1));
    EXPECT_TRUE(window->NoteTip->GetSafeHwnd()) << "the tip did not come back";
}

TEST_F(BillReplayWindowTest, DraggingTheThumbToTheRightEndGoesToTheLastCard)
{
    for (int i = 0; i < 12; ++i)
        window->AddCard(Trade(20 + i, "RB", At(2018, 9, 4, 9, 10 + i, 0)), i == 11);
    ASSERT_TRUE(uitest::PumpUntil([this] { return window->Current == 0; }));
    window->UpdateWindow();
    ASSERT_FALSE(window->ThumbRect.IsRectEmpty());
    const QPoint thumb = CentreOf(window->ThumbRect);
    // Press, move and release are separate events, so Dragging is checked between them. Releasing
    // at x = 995 must pick the last of the twelve cards, index 11.
    uitest::MousePress(window.get(), thumb);
    EXPECT_TRUE(window->Dragging);
    uitest::MouseMove(window.get(), QPoint(995, thumb.y()));
    uitest::MouseRelease(window.get(), QPoint(995, thumb.y()));
    EXPECT_FALSE(window->Dragging);
    EXPECT_EQ(window->Current, 11);
}

TEST_F(BillReplayWindowTest, GapsBetweenTradesAreFastForwardedAndTheLastWindowEnds)
{
    // Two trades 7200 s apart. The time between the first window's end and the second's lead-in is
    // the gap that is fast-forwarded.
    const std::int64_t first = At(2018, 9, 4, 9, 10, 0);
    const std::int64_t second = first + 7200;
    window->AddCard(Trade(31, "RB", first), false);
    window->AddCard(Trade(32, "RB", second), false);
    window->GoToCard(0);
    WaitForLoad();
    FinishTitleCard();
    ASSERT_EQ(window->Time, first - 15);
    // speeds keeps each new (Jump, StepInterval) pair, starting from the one before any tick. Step
    // ticks are sent directly, at most 20000, until the replay ends.
    std::vector<std::pair<int, DWORD>> speeds{{window->Jump, window->StepInterval}};
    bool merged = false;
    for (int i = 0; i < 20000 && !window->Ended; ++i) {
        window->SendMessage(UM_REPLAY_TIMER_TICK, CWndOrderBackPlay::kStepTimer);
        if (window->Time == first && window->Current == 1)
            merged = merged || window->TitleState == 0;
        const std::pair<int, DWORD> now{window->Jump, window->StepInterval};
        // A change seen on the tick that ends the replay is not recorded.
        if (!window->Ended && now != speeds.back())
            speeds.push_back(now);
    }
    EXPECT_TRUE(merged);
    // Normal play is a jump of 0 every 500 ms. Through the gap the interval drops to 30 ms and the
    // jump goes 120, 60, 10, 2, 0; then normal play comes back for the second trade's window.
    const std::vector<std::pair<int, DWORD>> expected{{0, 500}, {120, 30}, {60, 30}, {10, 30},
                                                      {2, 30},  {0, 30},   {0, 500}};
    EXPECT_EQ(speeds, expected);
    EXPECT_TRUE(window->Ended);
    // The replay ends no earlier than the last trade plus 15 s, the end of its window.
    EXPECT_GE(window->Time, second + 15);
}

TEST_F(BillReplayWindowTest, AMergedCardQueuesItsVoicesBehindThoseOfTheTradeBeforeIt)
{
    // A player whose output never finishes is put in place of the shared one, so the queue holds
    // still while the test reads it.
    CWavePlayer player(std::make_unique<MuteOutput>());
    CWavePlayer::SetInstanceOverride(&player);
    const std::int64_t first = At(2018, 9, 4, 9, 10, 0);
    window->AddCard(Trade(51, "RB", first), false);
    window->AddCard(Trade(52, "RB", first + 20), true);
    // The empty TradeNote between trade 51's two voices is not queued.
    notes.notes[51] = {VoiceNote("order_remark/u/a1.wav"), TradeNote{}, VoiceNote("order_remark/u/a2.wav")};
    notes.notes[52] = {VoiceNote("order_remark/u/b1.wav")};
    // A voice already queued for this window before any card starts.
    player.Play("order_remark/u/earlier.wav", true, false, window.get());
    window->GoToCard(0);
    WaitForLoad();
    FinishTitleCard();
    auto keys = [&player] {
        std::vector<std::string> out;
        for (const VoiceQueueItem& item : player.GetQueue())
            out.push_back(item.key.GetString());
        return out;
    };
    EXPECT_EQ(keys(), (std::vector<std::string>{"order_remark/u/a1.wav", "order_remark/u/a2.wav"}))
        << "going to a card replaces the replay's queue";
    // Step ticks run until the second card, 20 s later, becomes current.
    for (int i = 0; i < 1000 && window->Current == 0; ++i)
        window->SendMessage(UM_REPLAY_TIMER_TICK, CWndOrderBackPlay::kStepTimer);
    ASSERT_EQ(window->Current, 1);
    EXPECT_EQ(window->TitleState, 0) << "merged, not reloaded";
    EXPECT_EQ(keys(), (std::vector<std::string>{"order_remark/u/a1.wav", "order_remark/u/a2.wav",
                                                "order_remark/u/b1.wav"}));
    // The window goes first, while the player still stands, and the override is cleared only after
    // Shutdown.
    window.reset();
    player.Shutdown();
    CWavePlayer::SetInstanceOverride(nullptr);
}

// A bill whose start the user did not see (its page or tab was left before
// the data came, after its first card came, or during its title card) starts
// once seen, from its title card, playing; one whose play the user saw begin
// is paused when left and stays paused when seen again.
TEST_F(BillReplayWindowTest, ABillWhoseStartWentUnseenPlaysFromItsTitleCardOnceSeen)
{
    // Four moments at which the user can leave the page. Each case runs on a freshly cleared
    // window that is seen at its start.
    enum Moment { kBeforeTheData, kAfterTheFirstCard, kDuringTheTitleCard, kAfterItsPlayBegan };
    const struct {
        const char* name;
        Moment left;
    } kMoments[] = {
        {"left before the data", kBeforeTheData},
        {"left after the first card came", kAfterTheFirstCard},
        {"left during the title card", kDuringTheTitleCard},
        {"left after its play began", kAfterItsPlayBegan},
    };
    std::int64_t id = 61;
    for (const auto& moment : kMoments) {
        SCOPED_TRACE(moment.name);
        window->ClearCards();
        window->SetSeen(true);
        // What the page does when the user leaves it.
        auto leave = [this] {
            window->PauseIfRunning();
            window->SetSeen(false);
        };
        // Each case gets its own trade id and a time 10 minutes after the last one, so id 63
        // trades at 9:30:00. The time is taken before AddCard increments id.
        const std::int64_t time = At(2018, 9, 4, 9, 10, 0) + 600 * (id - 61);
        if (moment.left == kBeforeTheData)
            leave();
        window->AddCard(Trade(id++, "RB", time), true);
        if (moment.left == kAfterTheFirstCard)
            leave();
        // Only the last two cases wait for the title card before leaving. kAfterItsPlayBegan also
        // ends the title card, so play has begun.
        if (moment.left == kDuringTheTitleCard || moment.left == kAfterItsPlayBegan) {
            ASSERT_TRUE(uitest::PumpUntil([this] { return window->Current == 0; }));
            ASSERT_EQ(window->TitleState, 1) << "no title card";
        }
        if (moment.left == kAfterItsPlayBegan) {
            WaitForLoad();
            FinishTitleCard();
            ASSERT_TRUE(window->TimeShown);
        }
        if (moment.left == kDuringTheTitleCard)
            leave();
        if (moment.left == kAfterItsPlayBegan) {
            leave();
            EXPECT_TRUE(window->Paused);
        }
        // Unseen, the title card ends and the step timer ticks: nothing plays.
        uitest::Pump();
        WaitForLoad();
        FinishTitleCard();
        const std::int64_t unseenAt = window->Time;
        Step(12);
        EXPECT_EQ(window->Time, unseenAt) << "the replay ran on unseen";

        window->SetSeen(true);
        uitest::Pump();
        if (moment.left == kAfterItsPlayBegan) {
            EXPECT_TRUE(window->Paused) << "the replay the user saw play went on by itself";
            EXPECT_EQ(window->TitleState, 0);
            continue;
        }
        EXPECT_FALSE(window->Paused) << "the bill waits for play";
        EXPECT_EQ(window->Current, 0);
        EXPECT_EQ(window->TitleState, 1) << "the bill did not start from its title card";
        WaitForLoad();
        FinishTitleCard();
        ExpectPlayFromTheLeadInOf(time);
    }
}

// The replay's info panel lists the replay's own ticks, none at all before
// the day's first: never the centre's live ones of today.
TEST_F(BillReplayWindowTest, TheInfoPanelNeverShowsTheCentresLiveTicks)
{
    // Every GetTraces call answers with one live tick whose trading day is not the replay's. No
    // row with that day may reach the panel.
    struct LiveTicksCentre : CardCentre {
        int GetTraces(IDataCenterNotify*, std::vector<DC_TraceData>* out, const DC_Contract*) override
        {
            DC_TraceData live;
            live.LastPrice = 4242;
            live.TradingDay = 20261214;
            if (out)
                out->assign(1, live);
            return 1;
        }
    } live;
    // This test's centre replaces the fixture's until the end of the test.
    CurrentTestCentre() = &live;
    window->AddCard(Trade(91, "RB", At(2018, 9, 4, 9, 10, 0)), true);
    ASSERT_NO_FATAL_FAILURE(PlayFirstCard());
    ASSERT_TRUE(window->TimeShown);
    Step(4);
    FakeGlancer* panel = FakeGlancer::Last();
    ASSERT_NE(panel, nullptr);
    ASSERT_FALSE(panel->feeds.empty()) << "the replay fed its panel nothing";
    for (const FakeGlancer::Feed& feed : panel->feeds)
        for (const DC_TraceData& row : feed.rows)
            EXPECT_NE(row.TradingDay, 20261214) << "the bill replay's panel lists today's live ticks";
    // live is local to this test. So the window goes, and the cache's workers are given up to 60 s
    // to finish, before the fixture's centre is put back and live goes out of scope.
    window.reset();
    EXPECT_TRUE(KLineCache::WaitForWorkers(60000));
    CurrentTestCentre() = &centre;
}

// Paused (by the user, or by leaving the page), the replay stops the voice
// that plays and holds the rest; playing again goes on with the stopped one.
TEST_F(BillReplayWindowTest, PausingStopsTheVoiceAndHoldsTheQueueUntilPlayGoesOn)
{
    auto output = std::make_unique<HeardOutput>();
    // sound is kept as a reference before the output moves into the player, which then owns it.
    HeardOutput& sound = *output;
    CWavePlayer player(std::move(output));
    CWavePlayer::SetInstanceOverride(&player);
    notes.notes[71] = {VoiceNote("order_remark/u/v1.wav"), VoiceNote("order_remark/u/v2.wav")};
    window->AddCard(Trade(71, "RB", At(2018, 9, 4, 9, 10, 0)), true);
    ASSERT_NO_FATAL_FAILURE(PlayFirstCard());
    // Both downloads answer with success and an empty local path.
    player.OnFileDownloaded(1, "order_remark/u/v1.wav", "");
    player.OnFileDownloaded(1, "order_remark/u/v2.wav", "");
    const std::string first = "/nonexistent/order_remark/u/v1.wav";
    // first is the path the output is expected to hear for v1.
    ASSERT_TRUE(WaitUntil([&] { return sound.Heard().size() == 1 && player.IsDeviceOpen(); }, 30000));
    EXPECT_EQ(sound.Heard().front(), first);

    // Pausing closes the device within the call and keeps both voices. The first is no longer
    // marked playing, so play starts it again.
    window->PauseIfRunning();
    EXPECT_FALSE(player.IsDeviceOpen()) << "the voice played on in a paused replay";
    const std::vector<VoiceQueueItem> held = player.GetQueue();
    ASSERT_EQ(held.size(), 2u) << "the paused replay's voices were dropped";
    EXPECT_EQ(held[0].key, CString("order_remark/u/v1.wav"));
    EXPECT_FALSE(held[0].playing);

    window->UpdateWindow();
    ClickAt(window->PlayRect);
    ASSERT_FALSE(window->Paused);
    ASSERT_TRUE(WaitUntil([&] { return sound.Heard().size() == 2 && player.IsDeviceOpen(); }, 30000));
    EXPECT_EQ(sound.Heard().back(), first) << "play did not go on with the stopped voice";
    EXPECT_EQ(player.GetQueue().size(), 2u);
    window.reset();
    player.Shutdown();
    CWavePlayer::SetInstanceOverride(nullptr);
}

// Left (its tab or page changed) the replay pauses; the next bill started in
// the same window plays from its own lead-in without a press of play.
TEST_F(BillReplayWindowTest, ABillStartedAfterLeavingTheLastOnePlaysFromItsLeadIn)
{
    window->AddCard(Trade(101, "RB", At(2018, 9, 4, 9, 10, 0)), true);
    ASSERT_NO_FATAL_FAILURE(PlayFirstCard());
    window->PauseIfRunning();
    ASSERT_TRUE(window->Paused);

    window->ClearCards();
    const std::int64_t time = At(2018, 9, 5, 10, 0, 0);
    window->AddCard(Trade(102, "RB", time), true);
    ASSERT_NO_FATAL_FAILURE(PlayFirstCard());
    EXPECT_FALSE(window->Paused) << "the new bill starts paused";
    ExpectPlayFromTheLeadInOf(time);
}

// Two replays (the user centre's and the bill market's) with a voice note
// each: the play, pause and steps of one never start, stop or hold the
// other's voices.
TEST_F(BillReplayWindowTest, OneReplaysPlayPauseAndStepsLeaveTheOthersVoicesAlone)
{
    // Whatever ends the test, no window reaches the player after it went.
    struct OverrideEnds {
        ~OverrideEnds() { CWavePlayer::SetInstanceOverride(nullptr); }
    } overrideEnds;
    auto output = std::make_unique<HeardOutput>();
    HeardOutput& sound = *output;
    CWavePlayer player(std::move(output));
    CWavePlayer::SetInstanceOverride(&player);
    notes.notes[81] = {VoiceNote("order_remark/u/a1.wav")};
    notes.notes[82] = {VoiceNote("order_remark/u/a2.wav")};
    notes.notes[91] = {VoiceNote("order_remark/u/b1.wav")};
    const std::string a1 = "/nonexistent/order_remark/u/a1.wav", b1 = "/nonexistent/order_remark/u/b1.wav";
    auto keys = [&player] {
        std::vector<std::string> out;
        for (const VoiceQueueItem& item : player.GetQueue())
            out.push_back(item.key.GetString());
        return out;
    };
    // Repaints first so the button rects are laid out, then clicks the centre of the rect named by
    // the member pointer. One helper then serves both windows and every button.
    auto press = [](CWndOrderBackPlay& replay, CRect CWndOrderBackPlay::*button) {
        replay.UpdateWindow();
        const CRect& r = replay.*button;
        uitest::Click(&replay, QPoint(r.CenterPoint().x, r.CenterPoint().y));
    };

    // The first replay has two cards on different days; a1 is heard, then the replay is paused
    // with its play button.
    window->AddCard(Trade(81, "RB", At(2018, 9, 4, 9, 10, 0)), false);
    window->AddCard(Trade(82, "RB", At(2018, 9, 5, 9, 10, 0)), true);
    ASSERT_NO_FATAL_FAILURE(PlayFirstCard());
    player.OnFileDownloaded(1, "order_remark/u/a1.wav", "");
    ASSERT_TRUE(WaitUntil([&] { return sound.Heard() == std::vector<std::string>{a1} && player.IsDeviceOpen(); }, 30000));
    press(*window, &CWndOrderBackPlay::PlayRect);
    ASSERT_TRUE(window->Paused);

    // A second replay on the same owner and notes. Its title card is ended with title timer ticks,
    // at most 51.
    CWndOrderBackPlay other(&owner, &notes);
    ASSERT_TRUE(other.CreateEx(0, nullptr, "", WS_POPUP | WS_VISIBLE, CRect(0, 0, 1000, 700), nullptr, 0));
    other.AddCard(Trade(91, "RB", At(2018, 9, 6, 9, 10, 0)), true);
    ASSERT_TRUE(uitest::PumpUntil([&] { return other.Current == 0; }));
    ASSERT_TRUE(WaitUntil([&] { return !other.ChartManager.IsCacheLoading(); }, 60000));
    for (int i = 0; i <= 50 && other.TitleState != 0; ++i)
        other.SendMessage(UM_REPLAY_TIMER_TICK, CWndOrderBackPlay::kTitleTimer);
    EXPECT_EQ(keys(), (std::vector<std::string>{"order_remark/u/a1.wav", "order_remark/u/b1.wav"}))
        << "the other replay's card dropped the paused replay's voice";
    player.OnFileDownloaded(1, "order_remark/u/b1.wav", "");
    ASSERT_TRUE(WaitUntil([&] { return sound.Heard().size() == 2 && player.IsDeviceOpen(); }, 30000));
    EXPECT_EQ(sound.Heard().back(), b1) << "the paused replay's voice played";

    // Played and paused again, the first replay leaves the other's voice playing.
    press(*window, &CWndOrderBackPlay::PlayRect);
    press(*window, &CWndOrderBackPlay::PlayRect);
    ASSERT_TRUE(window->Paused);
    EXPECT_TRUE(player.IsDeviceOpen()) << "one replay's pause stopped the other's voice";

    // The other paused, the first played: its own voice plays, not the other's.
    press(other, &CWndOrderBackPlay::PlayRect);
    ASSERT_TRUE(other.Paused);
    press(*window, &CWndOrderBackPlay::PlayRect);
    ASSERT_FALSE(window->Paused);
    ASSERT_TRUE(WaitUntil([&] { return sound.Heard().size() == 3 && player.IsDeviceOpen(); }, 30000));
    EXPECT_EQ(sound.Heard().back(), a1) << "play on one replay played the other's voice";

    // A step to the first replay's next card replaces its own voices only.
    press(*window, &CWndOrderBackPlay::ForwardRect);
    ASSERT_EQ(window->Current, 1);
    EXPECT_EQ(keys(), (std::vector<std::string>{"order_remark/u/b1.wav", "order_remark/u/a2.wav"}));
    EXPECT_TRUE(player.IsHeld(&other));
    other.DestroyWindow();
    EXPECT_EQ(keys(), (std::vector<std::string>{"order_remark/u/a2.wav"})) << "a closed replay's voices stay";
    window.reset();
    player.Shutdown();
}

// The replay time in the control strip: none before a card plays, the card's
// own start while its title card shows, the replay's time while it plays.
TEST_F(BillReplayWindowTest, TheStripShowsTheTimeOfTheCardOnShow)
{
    window->AddCard(Trade(111, "RB", At(2018, 9, 4, 9, 10, 0)), false);
    window->AddCard(Trade(112, "RB", At(2018, 9, 5, 21, 30, 0)), true);
    struct Row {
        const char* state;
        std::function<void()> go;
        const char* shown;
    };
    // The rows run in order on one window, each going on from the last. The title card shows
    // 9:10:00 less 15 s, four steps of play add 2 s, and the next card's title card shows 21:30:00
    // less 15 s.
    const Row rows[] = {
        {"before any card", [] {}, ""},
        {"the first card's title card", [&] { ASSERT_TRUE(uitest::PumpUntil([&] { return window->TitleState == 1; })); },
         "2018-09-04 09:09:45"},
        {"playing",
         [&] {
             WaitForLoad();
             FinishTitleCard();
             Step(4);
         },
         "2018-09-04 09:09:47"},
        {"the next card's title card", [&] { window->GoToCard(1); }, "2018-09-05 21:29:45"},
        {"a paused replay's title card",
         [&] {
             window->SetPaused(true);
             window->GoToCard(0);
         },
         "2018-09-04 09:10:01"},
        {"cleared", [&] { window->ClearCards(); }, ""},
    };
    for (const Row& row : rows) {
        row.go();
        EXPECT_EQ(window->ReplayTimeText().GetString(), std::string(row.shown)) << row.state;
    }
}

// A card's title keeps the contract's month: a long name loses the end of
// its product part instead, and what shows fits the card.
TEST_F(BillReplayWindowTest, LongCardNamesKeepTheirMonth)
{
    struct Row {
        const char* breed;
        const char* month;
        const char* title;
        bool whole;
    };
    // Each row gives the product, month, expected title and whether that title fits whole.
    const Row rows[] = {
        {"RB", "1901", "螺纹钢1901", true},
        {"TA", "1705", "精对苯二甲酸1705", false},
        {"TA", "705", "精对苯二甲酸705", false},
    };
    for (int i = 0; i < 3; ++i)
        window->AddCard(Trade(120 + i, rows[i].breed, At(2018, 9, 4, 9, 10 + i, 0), 'B', 'O', rows[i].month), i == 2);
    ASSERT_EQ(window->Cards.size(), 3u);
    CClientDC dc(window.get());
    for (int i = 0; i < 3; ++i) {
        const Row& row = rows[i];
        SCOPED_TRACE(row.title);
        ASSERT_EQ(window->Cards[static_cast<std::size_t>(i)]->Title, CString(row.title));
        // FitCardTitle returns the text to draw and the font to draw it with. The width is
        // measured with that font selected, then the old font is put back.
        const CardTitleLook look =
            CWndOrderBackPlay::FitCardTitle(&dc, window->Cards[static_cast<std::size_t>(i)]->Title,
                                            CWndOrderBackPlay::kCardTitleWidth);
        const std::string shown = look.Text.GetString();
        EXPECT_TRUE(shown.ends_with(row.month)) << shown;
        if (row.whole) {
            EXPECT_EQ(shown, row.title);
        } else {
            // A shortened title keeps its first characters and marks the cut with an ellipsis
            // before the month.
            EXPECT_TRUE(shown.starts_with("精对") && shown.find("…") != std::string::npos) << shown;
        }
        CFont* old = dc.SelectObject(look.Font);
        EXPECT_LE(dc.GetTextExtent(look.Text).cx, CWndOrderBackPlay::kCardTitleWidth) << shown;
        dc.SelectObject(old);
    }
}

TEST_F(BillReplayWindowTest, TheBillRoadTellsListenersAndClosingResetsTheBill)
{
    // The manager is a single instance, so the listener is removed before it goes out of scope at
    // the end.
    COrderBackPlayManager& bill = COrderBackPlayManager::GetInstance();
    RecordingBillListener listener;
    bill.AddListener(&listener);
    bill.SetStatusText("账单一");
    // The second trade is earlier (9:01), so its card, trade 41, comes first.
    const std::int64_t times[] = {At(2018, 9, 4, 9, 5, 0), At(2018, 9, 4, 9, 1, 0)};
    for (int i = 0; i < 2; ++i) {
        TradeDetail* trade = bill.RegisterTrade(*Trade(40 + i, "RB", times[i]));
        window->AddCard(trade, i == 1);
        bill.AddTrade(trade->Id);
    }
    const int before = listener.changes;
    // One notify gives the listener the status text and one more change.
    bill.NotifyBillChanged();
    EXPECT_EQ(listener.titles, (std::vector<std::string>{"账单一"}));
    EXPECT_EQ(listener.changes, before + 1);
    EXPECT_EQ(bill.GetTradeList().size(), 2u);
    EXPECT_EQ(window->Cards.front()->Trades.front()->Id, 41);

    // Destroying the window empties the bill's trade list and tells listeners again.
    window->DestroyWindow();
    EXPECT_TRUE(bill.GetTradeList().empty());
    EXPECT_GT(listener.changes, before + 1);
    bill.RemoveListener(&listener);
}

TEST_F(BillReplayWindowTest, ReviewScreenshot)
{
    uitest::PointerAway();
    // The toolbar pictures come from the program folder: show the real ones.
    const char* before = std::getenv("WQ_PROGRAM_DIR");
    const std::string saved = before ? before : "";
    ::setenv("WQ_PROGRAM_DIR", WQ_ASSETS_DIR, 1);
    // The picture shows the real chart engine and info panel (the window of
    // the set-up goes with the recording ones).
    window.reset();
    CCChartCtrl::SetChartFactory(nullptr, nullptr);
    CCXGlancerCtrl::CreatePanel = &DLL_CreateGlancer;
    CCXGlancerCtrl::DeletePanel = &DLL_DeleteGlancer;
    window = std::make_unique<CWndOrderBackPlay>(&owner, &notes);
    ASSERT_TRUE(window->CreateEx(0, nullptr, "", WS_POPUP | WS_VISIBLE, CRect(0, 0, 1000, 700), nullptr, 0));
    // Seven trades seven minutes apart, with directions and offsets mixed so the cards differ;
    // trade 51 gets a text note.
    const char directions[] = {'B', 'S', 'B', 'S', 'B', 'S', 'B'};
    const char offsets[] = {'O', 'O', 'C', 'C', 'O', 'C', 'O'};
    for (int i = 0; i < 7; ++i)
        window->AddCard(Trade(50 + i, "RB", At(2018, 9, 4, 9, 10 + 7 * i, 0), directions[i], offsets[i]), false);
    notes.notes[51] = {TradeNote{"突破前高", 0, "", 0}};
    // The picture shows card 1, eight steps into play; it is saved and then compared with the
    // reference picture.
    window->GoToCard(1);
    WaitForLoad();
    FinishTitleCard();
    Step(8);
    window->Invalidate(FALSE);
    window->UpdateWindow();
    std::filesystem::create_directories(WQ_SCREENS_DIR);
    EXPECT_TRUE(SaveWindowPng(window->GetSafeHwnd(), WQ_SCREENS_DIR "/bill_replay_window.png"));
    uitest::ExpectReferencePicture(WQ_SCREENS_DIR "/bill_replay_window.png");
    if (before)
        ::setenv("WQ_PROGRAM_DIR", saved.c_str(), 1);
    else
        ::unsetenv("WQ_PROGRAM_DIR");
}

} // namespace
