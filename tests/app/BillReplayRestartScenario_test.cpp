// A bill replay that the user leaves and starts again, and a note whose
// picture is still on its way when its replay closes, as the user meets
// them in the user centre: the second bill plays from its own lead-in
// without a press of play, and the note reaches the service.
#include "tests/app/AppScenario.h"

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include <json/json.h>
#include <set>
#include <sstream>

#include "replay/DlgBiaoZhu.h"
#include "replay/NoteJson.h"
#include "tests/app/HeldNotes.h"
#include "replay/OrderBackPlayManager.h"
#include "replay/PendingNotePosts.h"
#include "replay/UserCenterView.h"
#include "replay/WndBZEditor.h"
#include "replay/WndOrderBackPlay.h"
#include "replay/WndUserPageMain.h"
#include "shell/ChildView.h"
#include "widgets/WndTabBar.h"

namespace {

// The replayed quote handed to the bill replay's info panel.
struct QuoteSeen : IStaticQuoteListener {
    void OnStaticQuote(const DC_Quote* q, const std::vector<DC_TraceData>&) override { quote = *q; }
    DC_Quote quote{};
};

class BillReplayRestartScenario : public AppScenario {
protected:
    CUserCenterView& UserCentre() { return *dynamic_cast<CUserCenterView*>(MainView().m_pages[1].second); }
    CWndOrderBackPlay* ReplayWindow()
    {
        IBillReplayTab* tab = UserCentre().BillReplay();
        return tab ? dynamic_cast<CWndOrderBackPlay*>(tab->Window()) : nullptr;
    }

    // Ticks exactly the rows given on the account page and presses its
    // "账单回放" button; the replay window once it shows the bill's cards.
    CWndOrderBackPlay* ReplayRows(CWndUserPageMain& page, const std::set<int>& rows)
    {
        // The check-all box clears every tick while any is set.
        if (!page.m_list.Checked.empty())
            Click(&page, page.m_checkAll.CenterPoint());
        for (std::size_t i = 0; i < page.m_list.CheckRects.size(); ++i)
            if (rows.count(page.m_list.CheckRows[i]))
                Click(&page, page.m_list.CheckRects[i].CenterPoint());
        if (page.m_list.Checked != rows)
            return nullptr;
        Click(&page, page.m_replayButton.CenterPoint());
        CWndOrderBackPlay* replay = nullptr;
        WaitUntil([&] {
            replay = ReplayWindow();
            return replay && replay->IsWindowVisible() && replay->Cards.size() == rows.size() && !replay->Slots.empty();
        }, 60000);
        return replay;
    }

    // Logs in as the demo user and replays the first two trades of the
    // account page; the replay window, or null with the failure told.
    CWndOrderBackPlay* ReplayTheFirstTwoTrades()
    {
        LoginAsDemo();
        CWndUserPageMain* page = OpenAccountPage();
        if (!page || page->m_list.CheckRects.size() < 2) {
            ADD_FAILURE() << "the account page listed too few trades";
            return nullptr;
        }
        CWndOrderBackPlay* replay = ReplayRows(*page, {0, 1});
        if (!replay)
            ADD_FAILURE() << "the bill did not open";
        return replay;
    }

    bool WaitUntilPlaying(CWndOrderBackPlay& replay)
    {
        return WaitUntil([&] { return replay.TimeShown && !replay.Paused; }, 120000);
    }

    // On the held replay, the first card's note icon, a picture and a text,
    // and "发送" while the store holds every upload back for `delayMs`: the
    // note waits for its picture. `tradeId` is the note's trade.
    void SendNoteWithAPictureTheStoreHoldsBack(CWndOrderBackPlay& replay, const char16_t* text, int delayMs,
                                               std::int64_t* tradeId)
    {
        ASSERT_TRUE(WaitUntil([&] { return !replay.ChartManager.IsCacheLoading(); }, 120000));
        // Held, so that no card of its own loads while the user writes.
        if (!replay.Paused)
            Click(&replay, replay.PlayRect.CenterPoint());
        ASSERT_TRUE(replay.Paused);
        Click(&replay, replay.Slots.front().NoteIcon.CenterPoint());
        CDlgBiaoZhu* notes = nullptr;
        ASSERT_TRUE(WaitUntil([&] {
            notes = replay.NoteDialog.get();
            return notes && notes->GetSafeHwnd() && notes->IsWindowVisible() && notes->GetTrade();
        })) << "the note icon opened no annotation window";
        *tradeId = notes->GetTrade()->Id;
        auto* editor = dynamic_cast<CWndBZEditor*>(notes->GetDlgItem(CDlgBiaoZhu::kEditorId));
        ASSERT_NE(editor, nullptr);
        editor->AttachPicture(WQ_ASSETS_DIR "/icon/editor/star0.png");  // the file the picture dialog returned
        ClickCenter(&editor->TextBox());
        TypeText(&editor->TextBox(), QString::fromUtf16(text));
        Control("/_wqsim/fault?store.delay=" + std::to_string(delayMs));
        Click(editor, editor->m_sendButton.CenterPoint());
        ASSERT_TRUE(editor->IsSending()) << "the picture did not wait for the store";
    }

    // The texts of the notes that wqsim's web service holds for a trade.
    std::vector<CString> ServiceNoteTexts(std::int64_t tradeId)
    {
        return NoteTextsIn(Control("/_wqsim/state"), tradeId);
    }
};

TEST_F(BillReplayRestartScenario, ABillReplayedAfterLeavingTheLastOnePlaysFromItsLeadIn)
{
    LoginAsDemo();
    CWndUserPageMain* page = OpenAccountPage();
    ASSERT_NE(page, nullptr) << "the account page listed no trades";
    ASSERT_GE(page->m_list.CheckRects.size(), 3u);
    CWndOrderBackPlay* first = ReplayRows(*page, {0, 1});
    ASSERT_NE(first, nullptr) << "the first bill did not open";
    ASSERT_TRUE(WaitUntilPlaying(*first)) << "the first bill did not play";

    // Back to the account page: the replay behind it pauses.
    CWndTabBar& tabs = UserCentre().TabBar();
    Click(&tabs, tabs.m_tabRects[0].CenterPoint());
    ASSERT_TRUE(WaitUntil([&] { return UserCentre().GetCurrentTab() == 0; }));
    ASSERT_TRUE(first->Paused) << "the replay ran on behind the account page";

    CWndOrderBackPlay* second = ReplayRows(*page, {2});
    ASSERT_NE(second, nullptr) << "the second bill did not open";
    ASSERT_EQ(UserCentre().GetCurrentTab(), 1) << "the replay's tab was not brought up";
    const std::int64_t trade = second->Cards.front()->Trades.front()->Time;
    EXPECT_TRUE(WaitUntilPlaying(*second)) << "the second bill waits for a press of play";
    EXPECT_EQ(second->WindowStart, trade - 15) << "the bill does not start at its lead-in";
    EXPECT_TRUE(WaitUntil([&] { return second->Time > trade - 15; }, 60000)) << "the replay time stays put";

    // The info panel's 外盘 and 内盘: the day's replayed volume, split by
    // where its trades printed, never more than the day's volume.
    QuoteSeen seen;
    second->ChartManager.Listeners.insert(&seen);
    EXPECT_TRUE(WaitUntil([&] { return seen.quote.Volume > 0; }, 60000)) << "no replayed trade reached the panel";
    second->ChartManager.Listeners.erase(&seen);
    EXPECT_GT(seen.quote.InnerVolume + seen.quote.OuterVolume, 0) << "the panel's outer and inner volumes stay empty";
    EXPECT_LE(seen.quote.InnerVolume + seen.quote.OuterVolume, seen.quote.Volume);
    Screenshot("BillReplayRestartScenario.SecondBill");
}

// The stop control closes the replay's tab while the note's picture waits
// for a slow store: the note still reaches the service for its trade.
TEST_F(BillReplayRestartScenario, ANoteWhosePictureUploadsWhenItsReplayClosesReachesTheService)
{
    CWndOrderBackPlay* opened = ReplayTheFirstTwoTrades();
    ASSERT_NE(opened, nullptr);
    CWndOrderBackPlay& replay = *opened;
    const CString text = "关标签前保存";
    std::int64_t tradeId = 0;
    ASSERT_NO_FATAL_FAILURE(SendNoteWithAPictureTheStoreHoldsBack(replay, u"关标签前保存", 6000, &tradeId));

    replay.UpdateWindow();
    Click(&replay, replay.StopRect.CenterPoint());
    ASSERT_TRUE(WaitUntil([&] { return ReplayWindow() == nullptr; })) << "the stop control left the tab open";
    ASSERT_TRUE(WaitForPendingNotes(60000)) << "the note's save never ended";
    Control("/_wqsim/fault?clear=1");

    // What the service holds, as a new start loads it.
    const std::vector<int> kept = NotesWithText(tradeId, text);
    ASSERT_EQ(kept.size(), 1u) << "the note was lost with its replay";
    COrderBackPlayManager::GetInstance().RemoveNoteText(tradeId, kept.front());
    ASSERT_NE(AccountPageInstance, nullptr);
    AccountPageInstance->Refresh();
    ASSERT_TRUE(WaitUntil([&] { return !NotesWithText(tradeId, text).empty(); }, 60000))
        << "the service does not hold the note for its trade";
    std::map<int, CString> held;
    COrderBackPlayManager::GetInstance().CopyNotes(tradeId, held);
    NoteInfo stored;
    ReadNoteJson(held.at(kept.front()), stored);
    EXPECT_FALSE(stored.img.IsEmpty());
    EXPECT_NE(stored.img, CString("blank")) << "the store held the picture";
}

// The program is closed while a note's picture still waits for a slow store:
// the end waits for the note, so by the time the program is over the
// service holds it (what a new start would load).
TEST_F(BillReplayRestartScenario, ANoteWhosePictureUploadsWhenTheProgramEndsReachesTheServiceBeforeTheEnd)
{
    CWndOrderBackPlay* replay = ReplayTheFirstTwoTrades();
    ASSERT_NE(replay, nullptr);
    std::int64_t tradeId = 0;
    // The picture takes two answers of the store, each held back two
    // seconds: well within the ten seconds the end gives such notes, however
    // busy the machine, and well past an end that does not wait for them.
    ASSERT_NO_FATAL_FAILURE(SendNoteWithAPictureTheStoreHoldsBack(*replay, u"退出前保存", 2000, &tradeId));
    const CString text = "退出前保存";
    auto stored = [&] {
        const std::vector<CString> texts = ServiceNoteTexts(tradeId);
        return std::count(texts.begin(), texts.end(), text);
    };
    ASSERT_EQ(stored(), 0) << "the note was stored before its picture";

    EndAsMainDoes();
    EXPECT_EQ(stored(), 1) << "the note was lost with the program's end";
}

} // namespace
