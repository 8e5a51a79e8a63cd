// The account page of the user centre: a double click on a trade's note
// cell shows the annotation window at the list's lower left corner, on the
// user centre only.
#include "tests/app/AppScenario.h"

#include "replay/DlgBiaoZhu.h"
#include "replay/WndUserPageMain.h"
#include "shell/ChildView.h"
#include "shell/MainFrame.h"

namespace {

using AccountPageScenario = AppScenario;

TEST_F(AccountPageScenario, NoteCellOpensTheAnnotationWindowWhichShowsOnTheUserCentreOnly)
{
    LoginAsDemo();
    CWndUserPageMain* opened = OpenAccountPage();
    ASSERT_NE(opened, nullptr) << "the account page listed no trades";
    CWndUserPageMain& account = *opened;
    const CPoint cell(account.m_list.NoteColumn.CenterPoint().x, account.m_list.CheckRects.front().CenterPoint().y);
    DoubleClick(&account, cell);

    CDlgBiaoZhu& notes = account.m_notes;
    ASSERT_TRUE(WaitUntil([&] { return notes.GetSafeHwnd() && notes.IsWindowVisible(); }))
        << "the annotation window did not show";
    CRect list = account.m_listArea;
    account.ClientToScreen(&list);
    const CRect placed = ScreenRect(&notes);
    EXPECT_EQ(placed.left, list.left + 20);
    EXPECT_EQ(placed.bottom, list.bottom);
    Screenshot("AccountPageScenario.AnnotationWindow");

    ClickPageTab(0);
    EXPECT_TRUE(WaitUntil([&] { return !notes.IsWindowVisible(); })) << "it stayed on the quote page";
    ClickPageTab(1);
    EXPECT_TRUE(WaitUntil([&] { return notes.IsWindowVisible() != FALSE; })) << "it did not come back";
}

} // namespace
