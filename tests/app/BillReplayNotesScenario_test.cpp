// Notes in bill replay, as the user meets them: a card's note icon opens the
// annotation window, which stays on the page it was opened from (the user
// centre or the bill market), takes a new note and deletes it again, and
// moves with the pointer when dragged by its caption; a replay that the user
// leaves for another tab or page is paused.
#include "tests/app/BillReplaySteps.h"

#include <QTest>

#include <set>

#include "platform/base/Clock.h"
#include "replay/BiaoZhuListItem.h"
#include "replay/DlgBiaoZhu.h"
#include "replay/NoteJson.h"
#include "tests/app/HeldNotes.h"
#include "replay/OrderBackPlayManager.h"
#include "replay/OrderMarketView.h"
#include "replay/UserCenterView.h"
#include "replay/WndBZEditor.h"
#include "replay/WndOrderBackPlay.h"
#include "replay/WndUserPageMain.h"
#include "shell/ChildView.h"
#include "shell/MainFrame.h"
#include "widgets/WndTabBar.h"

namespace {

class BillReplayNotesScenario : public BillReplaySteps {
protected:
    // Whether the window is still shown after ms (it is watched meanwhile).
    bool StaysVisible(CWnd& window, DWORD ms)
    {
        const std::int64_t until = GetTickCount64Ms() + ms;
        WaitUntil([&] { return !window.IsWindowVisible() || GetTickCount64Ms() >= until; }, static_cast<int>(ms) + kWaitMs);
        return window.IsWindowVisible() != FALSE;
    }
    static std::int64_t GetTickCount64Ms() { return static_cast<std::int64_t>(GetTickCount()); }

    CDlgBiaoZhu* OpenNotesOfFirstCard(CWndOrderBackPlay& replay)
    {
        // While a trade's bars load the strip takes no clicks; the user waits for the charts.
        WaitUntil([&] { return !replay.ChartManager.IsCacheLoading(); }, 120000);
        Click(&replay, replay.Slots.front().NoteIcon.CenterPoint());
        CDlgBiaoZhu* notes = nullptr;
        WaitUntil([&] {
            notes = replay.NoteDialog.get();
            return notes && notes->GetSafeHwnd() && notes->IsWindowVisible() && notes->GetTrade();
        });
        return notes;
    }

    // Types a note (typed, whose text is shown), saves it, and deletes it
    // with its delete mark.
    void AddAndDeleteANote(CDlgBiaoZhu& notes, const QString& typed, const CString& shown)
    {
        auto* editor = dynamic_cast<CWndBZEditor*>(notes.GetDlgItem(CDlgBiaoZhu::kEditorId));
        ASSERT_NE(editor, nullptr);
        TradeDetail* trade = notes.GetTrade();
        const std::size_t before = notes.Rows().size();
        const int counted = trade->GetNoteCount();
        ClickCenter(&editor->TextBox());
        TypeText(&editor->TextBox(), typed);
        Click(editor, editor->m_sendButton.CenterPoint());
        ASSERT_TRUE(WaitUntil([&] { return notes.Rows().size() == before + 1; })) << "the note was not added";
        EXPECT_EQ(notes.Rows().back()->GetNote().txt, shown);
        EXPECT_EQ(trade->GetNoteCount(), counted + 1);
        Screenshot(std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + ".NoteAdded");

        auto* row = dynamic_cast<CBiaoZhuListItem*>(notes.Rows().back().get());
        ASSERT_NE(row, nullptr);
        ASSERT_TRUE(WaitUntil([&] { return !row->GetDeleteRect().IsRectEmpty(); })) << "the delete mark is not painted";
        AnswerNextMessageBox(IDOK);
        Click(&notes, row->GetDeleteRect().CenterPoint());
        EXPECT_TRUE(WaitUntil([&] { return notes.Rows().size() == before; })) << "the note was not deleted";
        EXPECT_EQ(trade->GetNoteCount(), counted);
    }

    // Closes the annotation window with its close mark or with Escape in its
    // text box, as the user does.
    void CloseNotes(CDlgBiaoZhu& notes, bool escape)
    {
        if (escape) {
            auto* editor = dynamic_cast<CWndBZEditor*>(notes.GetDlgItem(CDlgBiaoZhu::kEditorId));
            ASSERT_NE(editor, nullptr);
            Key(&editor->TextBox(), Qt::Key_Escape);
        } else {
            Click(&notes, notes.m_closeMark.CenterPoint());
        }
        EXPECT_TRUE(WaitUntil([&] { return !notes.IsWindowVisible(); })) << "the annotation window did not close";
    }
    // Whether the window shows once its visibility tick has run (the one its
    // 200-ms timer runs, here run at once).
    bool ShownAfterATick(CDlgBiaoZhu& notes)
    {
        notes.SendMessage(WM_TIMER, CDlgBiaoZhu::kVisibilityTimer, 0);
        Settle();
        return notes.IsWindowVisible() != FALSE;
    }
    // Another page of the main view and back.
    void LeavePageAndComeBack(int page)
    {
        ClickPageTab(page == 1 ? 0 : 1);
        ASSERT_TRUE(WaitUntil([&] { return MainView().GetCurrentPage() != page; }));
        ClickPageTab(page);
        ASSERT_TRUE(WaitUntil([&] { return MainView().GetCurrentPage() == page; }));
    }
    // A tab of the user centre, as the user clicks it.
    void ClickUserCentreTab(int tab)
    {
        CWndTabBar& tabs = UserCentre().TabBar();
        Click(&tabs, tabs.m_tabRects[static_cast<std::size_t>(tab)].CenterPoint());
        ASSERT_TRUE(WaitUntil([&] { return UserCentre().GetCurrentTab() == tab; }));
    }

    // Opens the notes of a card by its note icon.
    void ClickNoteIcon(CWndOrderBackPlay& replay, int card)
    {
        for (const CardSlot& slot : replay.Slots)
            if (slot.Index == card)
                return Click(&replay, slot.NoteIcon.CenterPoint());
        ADD_FAILURE() << "card " << card << " is not in the strip";
    }
};

TEST_F(BillReplayNotesScenario, TheUserCentresReplayKeepsItsNoteWindowWhichFollowsThePointerAndPausesWhenLeft)
{
    LoginAsDemo();
    // The frame away from the screen's corner: a window moved by its own code
    // must follow the pointer wherever the frame is.
    MainFrame()->ShowWindow(SW_RESTORE);
    MainFrame()->MoveWindow(100, 80, 1400, 800);
    ASSERT_TRUE(WaitUntil([&] { return ScreenRect(MainFrame()).TopLeft() == CPoint(100, 80); }));
    CWndOrderBackPlay* opened = ReplayFromTheUserCentre();
    ASSERT_NE(opened, nullptr) << "the bill replay did not open in the user centre";
    CWndOrderBackPlay& replay = *opened;

    CDlgBiaoZhu* notes = OpenNotesOfFirstCard(replay);
    ASSERT_NE(notes, nullptr) << "the note icon opened no annotation window";
    EXPECT_TRUE(StaysVisible(*notes, 1500)) << "the annotation window vanished from the user centre";
    AddAndDeleteANote(*notes, QString::fromUtf16(u"回放里写的批注"), "回放里写的批注");

    // Dragged by its caption, the window moves as far as the pointer does.
    const CRect before = ScreenRect(notes);
    const CPoint grip = before.TopLeft() + CSize(notes->m_caption.left + 120, notes->m_caption.CenterPoint().y);
    QWidget* widget = uitest::WidgetOf(notes);
    // The pointer at a screen point, as the dialog's widget sees it now.
    auto at = [&](CPoint screen) {
        const CPoint origin = ScreenRect(notes).TopLeft();
        return QPoint(screen.x - origin.x, screen.y - origin.y);
    };
    QTest::mouseMove(widget, at(grip));
    QTest::mousePress(widget, Qt::LeftButton, Qt::NoModifier, at(grip));
    QTest::mouseMove(widget, at(grip + CSize(10, 6)));
    Settle();
    EXPECT_EQ(ScreenRect(notes).TopLeft() - before.TopLeft(), CSize(10, 6));
    QTest::mouseMove(widget, at(grip + CSize(30, 20)));
    Settle();
    QTest::mouseRelease(widget, Qt::LeftButton, Qt::NoModifier, at(grip + CSize(30, 20)));
    Settle();
    const CRect after = ScreenRect(notes);
    EXPECT_EQ(after.TopLeft() - before.TopLeft(), CSize(30, 20)) << "the window did not follow the pointer";
    EXPECT_EQ(after.Size(), before.Size());
    EXPECT_TRUE(StaysVisible(*notes, 300));
    Screenshot("BillReplayNotesScenario.Dragged");

    // Another tab of the user centre pauses the replay; coming back keeps it paused.
    ASSERT_TRUE(WaitUntilPlaying(replay)) << "the replay did not start";
    CWndTabBar& tabs = UserCentre().TabBar();
    Click(&tabs, tabs.m_tabRects[0].CenterPoint());
    ASSERT_TRUE(WaitUntil([&] { return UserCentre().GetCurrentTab() == 0; }));
    EXPECT_TRUE(replay.Paused) << "the replay ran on behind the account page";
    const std::int64_t pausedAt = replay.Time;
    EXPECT_TRUE(WaitUntil([&] { return !notes->IsWindowVisible(); })) << "the note window stayed over the account page";
    Click(&tabs, tabs.m_tabRects[1].CenterPoint());
    ASSERT_TRUE(WaitUntil([&] { return UserCentre().GetCurrentTab() == 1; }));
    EXPECT_TRUE(replay.Paused);
    EXPECT_EQ(replay.Time, pausedAt) << "no replay time passed while paused";
    EXPECT_TRUE(WaitUntil([&] { return notes->IsWindowVisible() != FALSE; })) << "the note window did not come back";

    // Another page of the main view pauses it too.
    ClickPlay(replay);
    ASSERT_TRUE(WaitUntilPlaying(replay));
    ClickPageTab(0);
    ASSERT_TRUE(WaitUntil([&] { return MainView().GetCurrentPage() == 0; }));
    EXPECT_TRUE(replay.Paused) << "the replay ran on behind the quote page";
    EXPECT_TRUE(WaitUntil([&] { return !notes->IsWindowVisible(); }));
    ClickPageTab(1);
    EXPECT_TRUE(WaitUntil([&] { return notes->IsWindowVisible() != FALSE; }));
}

TEST_F(BillReplayNotesScenario, TheBillMarketsReplayKeepsItsNoteWindowAndPausesWhenLeft)
{
    LoginAsDemo();
    CWndOrderBackPlay* opened = ReplayFromTheBillMarket();
    ASSERT_NE(opened, nullptr) << "the bill did not load into a replay tab";
    CWndOrderBackPlay& replay = *opened;

    CDlgBiaoZhu* notes = OpenNotesOfFirstCard(replay);
    ASSERT_NE(notes, nullptr) << "the note icon opened no annotation window";
    EXPECT_TRUE(StaysVisible(*notes, 1500)) << "the annotation window vanished from the bill market";
    AddAndDeleteANote(*notes, QString::fromUtf16(u"账单市场的批注"), "账单市场的批注");

    ASSERT_TRUE(WaitUntilPlaying(replay)) << "the replay did not start";
    COrderMarketView& market = BillMarket();
    Click(&market.m_tabBar, market.m_tabBar.m_tabRects[0].CenterPoint());
    ASSERT_TRUE(WaitUntil([&] { return !market.m_bReplayTabCurrent; }));
    EXPECT_TRUE(replay.Paused) << "the replay ran on behind the market's web page";
    EXPECT_TRUE(WaitUntil([&] { return !notes->IsWindowVisible(); }));
    Click(&market.m_tabBar, market.m_tabBar.m_tabRects[1].CenterPoint());
    ASSERT_TRUE(WaitUntil([&] { return market.m_bReplayTabCurrent; }));
    EXPECT_TRUE(WaitUntil([&] { return notes->IsWindowVisible() != FALSE; }));

    ClickPlay(replay);
    ASSERT_TRUE(WaitUntilPlaying(replay));
    ClickPageTab(1);
    ASSERT_TRUE(WaitUntil([&] { return MainView().GetCurrentPage() == 1; }));
    EXPECT_TRUE(replay.Paused) << "the replay ran on behind the user centre";
    EXPECT_TRUE(WaitUntil([&] { return !notes->IsWindowVisible(); }));
    ClickPageTab(3);
    EXPECT_TRUE(WaitUntil([&] { return notes->IsWindowVisible() != FALSE; }));
}

// Another bill replayed in the same tab while a card's notes are open: the
// notes window no longer shows a trade of the bill that went; it stays
// closed until the user opens the notes of a card of the new bill.
TEST_F(BillReplayNotesScenario, AnotherBillInTheSameTabClosesTheNotesOfThePreviousOne)
{
    LoginAsDemo();
    CWndOrderBackPlay* opened = ReplayFromTheBillMarket();
    ASSERT_NE(opened, nullptr) << "the bill did not load into a replay tab";
    CWndOrderBackPlay& replay = *opened;
    CDlgBiaoZhu* notes = OpenNotesOfFirstCard(replay);
    ASSERT_NE(notes, nullptr) << "the note icon opened no annotation window";
    std::set<std::int64_t> previous;
    for (const auto& card : replay.Cards)
        previous.insert(card->Trades.front()->Id);

    COrderMarketView& market = BillMarket();
    RunPageScript(market.m_pWebView,
                  "document.querySelectorAll('a[href^=\"wqprotocol://playorder\"]')[1].click(); true");
    ASSERT_TRUE(WaitUntil([&] {
        return !market.m_bLoading && !replay.Cards.empty() && !previous.count(replay.Cards.front()->Trades.front()->Id);
    }, 60000)) << "the second bill did not load into the tab";
    EXPECT_FALSE(ShownAfterATick(*notes)) << "the notes window stayed open over the new bill";
    EXPECT_TRUE(!notes->GetTrade() || !previous.count(notes->GetTrade()->Id))
        << "the notes window holds a trade of the previous bill";
    Screenshot("BillReplayNotesScenario.AnotherBill");

    ASSERT_EQ(OpenNotesOfFirstCard(replay), notes) << "the new bill's notes did not open";
    EXPECT_EQ(notes->GetTrade(), replay.Cards.front()->Trades.front());
}

// Saving a note with a picture while the store holds the upload for ten
// seconds: the program answers meanwhile (a timer runs while the note is
// still on its way and the editor says it is sending), and the note arrives
// with its picture once the store has it.
TEST_F(BillReplayNotesScenario, ANoteWithAPictureWaitsForTheStoreOffTheInterfaceThread)
{
    LoginAsDemo();
    CWndUserPageMain* opened = OpenAccountPage();
    ASSERT_NE(opened, nullptr) << "the account page listed no trades";
    CWndUserPageMain& page = *opened;
    DoubleClick(&page, CPoint(page.m_list.NoteColumn.CenterPoint().x, page.m_list.CheckRects.front().CenterPoint().y));
    CDlgBiaoZhu& notes = page.m_notes;
    ASSERT_TRUE(WaitUntil([&] { return notes.GetSafeHwnd() && notes.IsWindowVisible() && notes.GetTrade(); }));
    auto* editor = dynamic_cast<CWndBZEditor*>(notes.GetDlgItem(CDlgBiaoZhu::kEditorId));
    ASSERT_NE(editor, nullptr);
    editor->AttachPicture(WQ_ASSETS_DIR "/icon/editor/star0.png");  // the file the picture dialog returned
    ClickCenter(&editor->TextBox());
    TypeText(&editor->TextBox(), QString::fromUtf16(u"带图的批注"));
    const std::size_t before = notes.Rows().size();

    Control("/_wqsim/fault?store.delay=10000");
    bool ticked = false;
    std::size_t rowsAtTick = 0;
    bool sendingAtTick = false;
    RunSoon([&] {
        ticked = true;
        rowsAtTick = notes.Rows().size();
        sendingAtTick = editor->IsSending();
        Screenshot("BillReplayNotesScenario.Sending");
    }, 1000);
    Click(editor, editor->m_sendButton.CenterPoint());
    ASSERT_TRUE(WaitUntil([&] { return ticked; }));
    EXPECT_EQ(rowsAtTick, before) << "the interface waited for the store";
    EXPECT_TRUE(sendingAtTick) << "the editor did not say it was sending";
    ASSERT_TRUE(WaitUntil([&] { return notes.Rows().size() == before + 1; }, 60000)) << "the note never arrived";
    Control("/_wqsim/fault?clear=1");
    EXPECT_FALSE(editor->IsSending());
    const NoteInfo sent = notes.Rows().back()->GetNote();
    EXPECT_EQ(sent.txt, CString("带图的批注"));
    EXPECT_FALSE(sent.img.IsEmpty());
    EXPECT_NE(sent.img, CString("blank")) << "the store held the picture";
    EXPECT_TRUE(editor->GetPicture().IsEmpty()) << "a saved note empties the editor";
}

// A note with a picture saved on one card while the store is slow, and the
// user opens another card's notes before the picture is up: the note is the
// first card's, in the window and at the service (what a new start loads).
TEST_F(BillReplayNotesScenario, ANoteSavedWhileTheStoreIsSlowStaysOnItsCardWhenAnotherCardsNotesOpen)
{
    LoginAsDemo();
    CWndOrderBackPlay* opened = ReplayFromTheUserCentre();
    ASSERT_NE(opened, nullptr) << "the bill replay did not open in the user centre";
    CWndOrderBackPlay& replay = *opened;
    ASSERT_GE(replay.Cards.size(), 2u);
    CDlgBiaoZhu* notes = OpenNotesOfFirstCard(replay);
    ASSERT_NE(notes, nullptr) << "the note icon opened no annotation window";
    // Held, so that no card of its own loads while the user writes.
    if (!replay.Paused)
        ClickPlay(replay);
    ASSERT_TRUE(replay.Paused);
    const TradeDetail* first = replay.Cards[0]->Trades.front();
    const TradeDetail* second = replay.Cards[1]->Trades.front();
    ASSERT_EQ(notes->GetTrade(), first);
    const std::int64_t firstId = first->Id, secondId = second->Id;
    const int firstBefore = first->GetNoteCount(), secondBefore = second->GetNoteCount();

    auto* editor = dynamic_cast<CWndBZEditor*>(notes->GetDlgItem(CDlgBiaoZhu::kEditorId));
    ASSERT_NE(editor, nullptr);
    editor->AttachPicture(WQ_ASSETS_DIR "/icon/editor/star0.png");  // the file the picture dialog returned
    ClickCenter(&editor->TextBox());
    const CString text = "写给第一张卡";
    TypeText(&editor->TextBox(), QString::fromUtf16(u"写给第一张卡"));
    Control("/_wqsim/fault?store.delay=8000");
    Click(editor, editor->m_sendButton.CenterPoint());
    ASSERT_TRUE(editor->IsSending()) << "the picture did not wait for the store";
    ClickNoteIcon(replay, 1);
    ASSERT_TRUE(WaitUntil([&] { return notes->GetTrade() == second; })) << "the second card's notes did not open";
    const std::size_t secondShown = notes->Rows().size();
    ASSERT_TRUE(WaitUntil([&] { return !editor->IsSending(); }, 60000)) << "the save never ended";
    Control("/_wqsim/fault?clear=1");
    Settle();
    EXPECT_EQ(notes->Rows().size(), secondShown) << "the note showed on the card opened meanwhile";
    EXPECT_EQ(second->GetNoteCount(), secondBefore);
    EXPECT_EQ(first->GetNoteCount(), firstBefore + 1);
    Screenshot("BillReplayNotesScenario.SecondCardAfterTheSave");

    ClickNoteIcon(replay, 0);
    ASSERT_TRUE(WaitUntil([&] { return notes->GetTrade() == first; }));
    ASSERT_EQ(static_cast<int>(notes->Rows().size()), firstBefore + 1);
    EXPECT_EQ(notes->Rows().back()->GetNote().txt, text);
    const NoteInfo saved = notes->Rows().back()->GetNote();
    EXPECT_FALSE(saved.img.IsEmpty());
    EXPECT_NE(saved.img, CString("blank")) << "the store held the picture";

    // A new start knows only what the service holds: the note is dropped
    // here and the account page loads its trades' notes afresh.
    ASSERT_EQ(NotesWithText(firstId, text), std::vector<int>{static_cast<int>(saved.noteId)});
    COrderBackPlayManager::GetInstance().RemoveNoteText(firstId, static_cast<int>(saved.noteId));
    ASSERT_NE(AccountPageInstance, nullptr);
    AccountPageInstance->Refresh();
    ASSERT_TRUE(WaitUntil([&] { return !NotesWithText(firstId, text).empty(); }, 60000))
        << "the service does not hold the note for the first card";
    EXPECT_EQ(NotesWithText(firstId, text), std::vector<int>{static_cast<int>(saved.noteId)});
    EXPECT_TRUE(NotesWithText(secondId, text).empty()) << "the service holds the note for the second card";
}

// Closed with its close mark or Escape, the annotation window of a bill
// replay stays closed (its visibility ticks, the market's tabs and the main
// view's pages leave it closed) until the user opens a card's notes again.
TEST_F(BillReplayNotesScenario, TheBillMarketsReplayNoteWindowStaysClosedUntilTheUserOpensNotesAgain)
{
    LoginAsDemo();
    CWndOrderBackPlay* opened = ReplayFromTheBillMarket();
    ASSERT_NE(opened, nullptr) << "the bill did not load into a replay tab";
    CWndOrderBackPlay& replay = *opened;
    COrderMarketView& market = BillMarket();
    for (const bool escape : {false, true}) {
        SCOPED_TRACE(escape ? "closed with Escape" : "closed with its close mark");
        CDlgBiaoZhu* notes = OpenNotesOfFirstCard(replay);
        ASSERT_NE(notes, nullptr) << "the note icon opened no annotation window";
        CloseNotes(*notes, escape);
        EXPECT_FALSE(ShownAfterATick(*notes)) << "the closed annotation window came back";
        Click(&market.m_tabBar, market.m_tabBar.m_tabRects[0].CenterPoint());
        ASSERT_TRUE(WaitUntil([&] { return !market.m_bReplayTabCurrent; }));
        Click(&market.m_tabBar, market.m_tabBar.m_tabRects[1].CenterPoint());
        ASSERT_TRUE(WaitUntil([&] { return market.m_bReplayTabCurrent; }));
        EXPECT_FALSE(ShownAfterATick(*notes)) << "the closed annotation window came back with the replay's tab";
        LeavePageAndComeBack(3);
        EXPECT_FALSE(ShownAfterATick(*notes)) << "the closed annotation window came back with the bill market";
    }
    CDlgBiaoZhu* notes = OpenNotesOfFirstCard(replay);
    ASSERT_NE(notes, nullptr) << "the note icon did not open the closed annotation window again";
    EXPECT_TRUE(ShownAfterATick(*notes));
}

// In the user centre both annotation windows, the account page's and its
// bill replay's, stay closed across the centre's tabs and the main view's
// pages until the user opens notes again.
TEST_F(BillReplayNotesScenario, TheUserCentresNoteWindowsStayClosedUntilTheUserOpensNotesAgain)
{
    LoginAsDemo();
    CWndUserPageMain* page = OpenAccountPage();
    ASSERT_NE(page, nullptr) << "the account page listed no trades";
    CDlgBiaoZhu& accountNotes = page->m_notes;
    auto openAccountNotes = [&] {
        DoubleClick(page, CPoint(page->m_list.NoteColumn.CenterPoint().x, page->m_list.CheckRects[0].CenterPoint().y));
        return WaitUntil([&] { return accountNotes.GetSafeHwnd() && accountNotes.IsWindowVisible(); });
    };
    ASSERT_TRUE(openAccountNotes()) << "a double click on the note cell opened no annotation window";
    CloseNotes(accountNotes, false);
    EXPECT_FALSE(ShownAfterATick(accountNotes)) << "the account page's closed annotation window came back";

    CWndOrderBackPlay* opened = ReplayFromTheUserCentre();
    ASSERT_NE(opened, nullptr) << "the bill replay did not open in the user centre";
    CWndOrderBackPlay& replay = *opened;
    ClickUserCentreTab(0);
    EXPECT_FALSE(ShownAfterATick(accountNotes)) << "the closed window came back with the account tab";
    LeavePageAndComeBack(1);
    EXPECT_FALSE(ShownAfterATick(accountNotes)) << "the closed window came back with the user centre";

    ClickUserCentreTab(1);
    CDlgBiaoZhu* replayNotes = OpenNotesOfFirstCard(replay);
    ASSERT_NE(replayNotes, nullptr) << "the note icon opened no annotation window";
    CloseNotes(*replayNotes, true);
    EXPECT_FALSE(ShownAfterATick(*replayNotes)) << "the replay's closed annotation window came back";
    ClickUserCentreTab(0);
    ClickUserCentreTab(1);
    EXPECT_FALSE(ShownAfterATick(*replayNotes)) << "the replay's closed window came back with its tab";

    ClickUserCentreTab(0);
    ASSERT_TRUE(openAccountNotes()) << "the account page's notes did not open again";
    EXPECT_TRUE(ShownAfterATick(accountNotes));
}

} // namespace
