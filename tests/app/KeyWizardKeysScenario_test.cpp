// The key wizard as the user's keyboard drives it through the X server
// (scripts/xvfb-wm): letters typed in the quote list open it, Down moves from
// its edit box to the second row and Enter opens that row's contract; Delete
// on the chart opens no wizard, a letter after it does, with the letter alone.
#include "tests/app/AppScenario.h"
#include "tests/app/KeyReleaseProbe.h"

#include "quotes/ChartContainer.h"
#include "quotes/DlgKeyWizard.h"
#include "quotes/GridStyle.h"
#include "quotes/WndKChart.h"
#include "quotes/WndQuoteGird.h"
#include "shell/MainFrame.h"
#include "tests/platform/ui/X11Desktop.h"

#include <string>

namespace {

class KeyWizardKeysScenario : public AppScenario {
protected:
    static bool WizardShows()
    {
        return KeyWizardInstance && KeyWizardInstance->GetSafeHwnd() && KeyWizardInstance->IsWindowVisible();
    }
    // One key on the X server's keyboard (an xdotool name), once the window
    // it is meant for holds the keyboard (the wizard is a window of its own);
    // true once the program has taken it.
    bool Press(const CWnd* into, const char* name, int qtKey)
    {
        KeyReleaseProbe probe(qtKey);
        return WaitUntil([into] { return HoldsTheKeyboard(into); }) && xdesk::PressKeys(name) &&
               WaitUntil([&] { return probe.Seen(); }, 10000);
    }
    // The main window as the user meets it before clicking into it: on the
    // X server's screen where the program has it (the window manager maps a
    // window some time after the program showed it; a click before that
    // lands on what lies there).
    bool MainWindowOnScreen() const
    {
        CRect rc;
        MainFrame()->GetWindowRect(&rc);
        const xdesk::XWindow native = xdesk::NativeOf(MainFrame());
        int x = -1, y = -1;
        return xdesk::Viewable(native) && xdesk::ScreenOrigin(native, &x, &y) && CPoint(x, y) == rc.TopLeft();
    }
    static std::string Row(int index)
    {
        CString text;
        KeyWizardInstance->List.GetText(index, text);
        return text.GetString();
    }
    static std::string EditText()
    {
        CString text;
        KeyWizardInstance->Edit.GetWindowText(text);
        return text.GetString();
    }
};

TEST_F(KeyWizardKeysScenario, DownThenEnterOpensTheSecondRowAndDeleteOnTheChartOpensNoWizard)
{
    XDESK_SKIP_WITHOUT_WINDOW_MANAGER("the keys go through an X display with a window manager");
    CChartContainer* pane = LoginToTheQuoteList(3);
    ASSERT_NE(pane, nullptr);
    // The user clicks into the quote list and types "dy".
    CQuoteGridCtrl& table = pane->GridView->Table;
    const int height = GetGridStyle().RowHeight;
    CPoint row(60, (2 - table.TopRow + 1) * height + height / 2);
    table.ClientToScreen(&row);
    ASSERT_TRUE(WaitUntil([this] { return MainWindowOnScreen(); }))
        << "the main window is not on the X server's screen where the program has it";
    ASSERT_TRUE(xdesk::ClickAt(row.x, row.y));
    ASSERT_TRUE(WaitUntil([&] { return table.SelectedRow == 2; }))
        << "the click did not reach the quote list's third row: row " << table.SelectedRow << " is selected";
    ASSERT_TRUE(Press(MainFrame(), "d", Qt::Key_D));
    ASSERT_TRUE(Press(KeyWizardInstance, "y", Qt::Key_Y));
    ASSERT_TRUE(WaitUntil([] { return WizardShows() && EditText() == "dy" && KeyWizardInstance->List.GetCount() >= 2; }))
        << "the wizard does not list two rows for dy";
    const std::string first = Row(0), second = Row(1);
    Screenshot("KeyWizardKeysScenario.Typed");

    ASSERT_TRUE(Press(KeyWizardInstance, "Down", Qt::Key_Down));
    ASSERT_TRUE(Press(KeyWizardInstance, "Return", Qt::Key_Return));
    ASSERT_TRUE(WaitUntil([&] { return !WizardShows() && pane->ViewKind == 1 && pane->ChartView; }))
        << "Enter opened no chart";
    const std::string opened = pane->Contract.Name;
    EXPECT_NE(second.find(opened), std::string::npos)
        << "Down, Enter opened " << opened << ", not the second row " << second << " (first row " << first << ")";

    // Delete on the chart: no wizard; a letter then opens it with the letter alone.
    CWnd* chart = &pane->ChartView->KLineChart;
    ASSERT_TRUE(WaitUntil([&] {
        CWnd* focus = CWnd::GetFocus();
        return focus && (focus == chart || chart->IsChild(focus) || pane->IsChild(focus));
    })) << "the chart did not take the focus";
    ASSERT_TRUE(Press(MainFrame(), "Delete", Qt::Key_Delete));
    Settle();
    EXPECT_FALSE(WizardShows()) << "Delete opened the wizard with \"" << EditText() << "\"";
    ASSERT_TRUE(Press(MainFrame(), "m", Qt::Key_M));
    ASSERT_TRUE(WaitUntil(WizardShows)) << "a letter on the chart opened no wizard";
    EXPECT_EQ(EditText(), "m");
}

} // namespace
