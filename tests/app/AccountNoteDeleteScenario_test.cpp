// Deleting a trade's note from the account page's annotation window: while
// the web service refuses deletes the user is told and the note stays, in the
// window, on the trade and at the service; once it accepts, the note goes.
#include "tests/app/AppScenario.h"

#include "replay/BiaoZhuListItem.h"
#include "replay/DlgBiaoZhu.h"
#include "replay/WndUserPageMain.h"
#include "shell/ChildView.h"

namespace {

class AccountNoteDeleteScenario : public AppScenario {
protected:
    // The painted row (index into CheckRects) of the first trade with notes.
    static int PaintedRowWithNotes(CWndUserPageMain& page)
    {
        for (std::size_t k = 0; k < page.m_list.CheckRows.size(); ++k) {
            const int row = page.m_list.CheckRows[k];
            auto trade = page.m_trades.find(page.m_list.Rows.at(static_cast<std::size_t>(row)));
            if (trade != page.m_trades.end() && trade->second->GetNoteCount() > 0)
                return static_cast<int>(k);
        }
        return -1;
    }
    // Clicks the delete mark of the window's first note and confirms; the
    // answer of the box that follows (if any) goes to *reply.
    void DeleteFirstNote(CDlgBiaoZhu& notes, CString* reply)
    {
        auto* row = dynamic_cast<CBiaoZhuListItem*>(notes.Rows().front().get());
        ASSERT_NE(row, nullptr);
        ASSERT_TRUE(WaitUntil([&] { return !row->GetDeleteRect().IsRectEmpty(); })) << "the delete mark is not painted";
        AnswerNextMessageBox(IDOK, nullptr, kWaitMs, [this, reply] {
            if (reply)
                AnswerNextMessageBox(IDOK, reply, kWaitMs, [this] { Screenshot("AccountNoteDeleteScenario.Refusal"); });
        });
        Click(&notes, row->GetDeleteRect().CenterPoint());
    }
};

TEST_F(AccountNoteDeleteScenario, ARefusedDeleteIsReportedAndKeepsTheNote)
{
    LoginAsDemo();
    CWndUserPageMain* opened = OpenAccountPage();
    ASSERT_NE(opened, nullptr) << "the account page listed no trades";
    CWndUserPageMain& page = *opened;
    int painted = -1;
    ASSERT_TRUE(WaitUntil([&] { return (painted = PaintedRowWithNotes(page)) >= 0; })) << "no trade with a note shows";
    TradeDetail* trade = page.m_trades.at(page.m_list.Rows.at(static_cast<std::size_t>(page.m_list.CheckRows[painted])));
    const int notesBefore = trade->GetNoteCount();
    DoubleClick(&page, CPoint(page.m_list.NoteColumn.CenterPoint().x,
                              page.m_list.CheckRects[static_cast<std::size_t>(painted)].CenterPoint().y));
    CDlgBiaoZhu& notes = page.m_notes;
    ASSERT_TRUE(WaitUntil([&] {
        return notes.GetSafeHwnd() && notes.IsWindowVisible() && notes.GetTrade() == trade &&
               static_cast<int>(notes.Rows().size()) == notesBefore;
    })) << "the annotation window did not list the trade's notes";
    const std::int64_t noteId = notes.Rows().front()->GetNote().noteId;

    // The service refuses: the user is told, and the note stays everywhere.
    Control("/_wqsim/fault?web.delete-fail=xContractNote");
    CString refusal;
    DeleteFirstNote(notes, &refusal);
    ASSERT_TRUE(WaitUntil([&] { return !refusal.IsEmpty(); })) << "the refusal was not shown";
    EXPECT_EQ(refusal, CString("删除批注失败"));
    EXPECT_EQ(static_cast<int>(notes.Rows().size()), notesBefore);
    EXPECT_EQ(notes.Rows().front()->GetNote().noteId, noteId);
    EXPECT_EQ(trade->GetNoteCount(), notesBefore);
    Screenshot("AccountNoteDeleteScenario.RefusedDeleteKeepsTheNote");

    // Accepted now (so the service still held it): the note goes from the
    // window and from the trade.
    Control("/_wqsim/fault?clear=1");
    DeleteFirstNote(notes, nullptr);
    EXPECT_TRUE(WaitUntil([&] { return static_cast<int>(notes.Rows().size()) == notesBefore - 1; }));
    EXPECT_EQ(trade->GetNoteCount(), notesBefore - 1);
}

}  // namespace
