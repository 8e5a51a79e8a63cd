// The program's pop-ups on the user's desktop: the date picker of the replay
// bar and of the account page holds the pointer while it is open, closes on
// a click outside it without applying what it shows and without the click
// reaching the window behind, also after the boss key hid and showed it;
// the replay bar dragged out of its strip gives the strip back to the page;
// the main window's maximise button acts on its release. Under a window
// manager (scripts/xvfb-wm) the clicks and keys go through the X server and
// the server says who holds the pointer; the picker's checks need it.
#include "tests/app/AppScenario.h"

#include "platform/base/Clock.h"
#include "platform/ui/Input.h"
#include "platform/ui/UiApp.h"
#include "quotes/ChartContainer.h"
#include "quotes/GridStyle.h"
#include "quotes/WndQuoteGird.h"
#include "replay/DlgTimeCenter.h"
#include "replay/WndUserPageMain.h"
#include "shell/ChildView.h"
#include "shell/DlgTradePanelContainer.h"
#include "shell/MainFrame.h"
#include "shell/PageQuote.h"
#include "trade/TradeResources.h"
#include "widgets/DlgStartEndTimeCtrl.h"
#include "tests/platform/ui/X11Desktop.h"

#include <QDeadlineTimer>
#include <QTimer>

#include <string>
#include <vector>

namespace {

class PopupScenario : public AppScenario {
protected:
    // The active pane's quote list once it holds rows enough to click.
    CQuoteGridCtrl* QuoteList()
    {
        CChartContainer* pane = nullptr;
        const bool filled = WaitUntil([&] {
            pane = ActivePane();
            return pane && pane->GridView && pane->GridView->Table.RowCount() > 12;
        });
        return filled ? &pane->GridView->Table : nullptr;
    }
};

std::vector<CDlgStartEndTimeCtrl*> ShownPickers()
{
    std::vector<CDlgStartEndTimeCtrl*> out;
    for (HWND wnd : GetTopLevelWindows())
        if (auto* picker = dynamic_cast<CDlgStartEndTimeCtrl*>(CWnd::FromHandle(wnd)); picker && ::IsWindowVisible(wnd))
            out.push_back(picker);
    return out;
}

// Where the picker's window is for the program and on the X server.
struct PickerPlace {
    CPoint program, server{-1, -1};
};

PickerPlace PlaceOf(const CDlgStartEndTimeCtrl* picker)
{
    PickerPlace place;
    CRect rc;
    picker->GetWindowRect(&rc);
    place.program = rc.TopLeft();
    xdesk::ScreenOrigin(xdesk::NativeOf(picker), &place.server.x, &place.server.y);
    return place;
}

// The open picker as the user meets it before clicking beside it: on the
// screen, where the program has it (the window manager's placing and the
// program's idea of it agree), and holding the pointer (its capture, and a
// grab that the X server refuses to anyone else).
bool PickerHoldsThePointer()
{
    const auto pickers = ShownPickers();
    if (pickers.size() != 1 || ::GetCapture() != pickers.front()->m_hWnd)
        return false;
    const PickerPlace place = PlaceOf(pickers.front());
    return xdesk::Viewable(xdesk::NativeOf(pickers.front())) && place.program == place.server &&
           xdesk::PointerGrabbed();
}

// Where the open picker is and whether it holds the pointer, for a failure.
std::string PickerState()
{
    const auto pickers = ShownPickers();
    if (pickers.size() != 1)
        return " (" + std::to_string(pickers.size()) + " pickers open)";
    const PickerPlace place = PlaceOf(pickers.front());
    return " (the picker at " + std::to_string(place.program.x) + "," + std::to_string(place.program.y) +
           " for the program, at " + std::to_string(place.server.x) + "," + std::to_string(place.server.y) +
           " on the X server, " + (::GetCapture() == pickers.front()->m_hWnd ? "its capture, " : "no capture, ") +
           (xdesk::PointerGrabbed() ? "a pointer grab)" : "no pointer grab)");
}

// Counts the pickers on the screen at once while a scenario runs, and ends
// those still open once a part of the scenario is over its time: a picker
// that a stray click opened runs its own modal loop, which would hold the
// scenario for ever.
class PickerWatch {
public:
    PickerWatch()
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            const auto pickers = ShownPickers();
            m_most = std::max(m_most, static_cast<int>(pickers.size()));
            if (m_deadline.hasExpired())
                for (CDlgStartEndTimeCtrl* picker : pickers)
                    picker->EndDialog(IDCANCEL);
        });
        m_timer.start(5);
    }
    // A part of the scenario begins: its pickers end after the time given.
    void Part(int ms)
    {
        m_most = 0;
        m_deadline.setRemainingTime(ms);
    }
    void PartDone() { m_deadline = QDeadlineTimer(QDeadlineTimer::Forever); }
    int Most() const { return m_most; }

private:
    QTimer m_timer;
    QDeadlineTimer m_deadline{QDeadlineTimer::Forever};
    int m_most = 0;
};

CPoint OnScreen(const CWnd* wnd, CPoint client)
{
    wnd->ClientToScreen(&client);
    return client;
}

// The outcome of one opening of the picker, driven from inside its loop.
struct PickerRun {
    bool shown = false;
    bool grabbed = false;
    bool closed = false;
    std::string beforeClick, afterClick;
};

TEST_F(PopupScenario, ReplayBarPickerClosesOnAClickOutsideWhichReachesNothingBehindIt)
{
    XDESK_SKIP_WITHOUT_WINDOW_MANAGER("the pointer grab needs an X display with a window manager");
    LoginAsDemo();
    CQuoteGridCtrl* list = QuoteList();
    ASSERT_NE(list, nullptr) << "the quote list did not fill";
    CQuoteGridCtrl& table = *list;
    ClickSideEntry(CChildView::kReplay);
    ASSERT_TRUE(WaitUntil([] { return TimeCenterInstance && TimeCenterInstance->IsWindowVisible(); }));
    CDlgTimeCenter* bar = TimeCenterInstance;
    const std::int64_t start = bar->m_start;
    const int selected = table.SelectedRow;
    // A quote row that a click would select, far from the bar and the picker.
    const int row = selected == 5 ? 6 : 5;
    const int height = GetGridStyle().RowHeight;
    const CPoint rowPoint = OnScreen(&table, CPoint(60, (row - table.TopRow + 1) * height + height / 2));
    const CPoint dateBox = OnScreen(bar, CDlgTimeCenter::TimeBoxRect().CenterPoint());
    PickerWatch watch;

    // Once with a click on a quote row, once with a click on the date box
    // itself, which opens no second picker.
    for (const CPoint outside : {rowPoint, dateBox}) {
        SCOPED_TRACE(outside == rowPoint ? "a click on a quote row" : "a click on the date box");
        PickerRun run;
        watch.Part(30000);
        RunSoon([&] {
            run.shown = WaitUntil([] { return !ShownPickers().empty(); });
            run.grabbed = run.shown && WaitUntil(PickerHoldsThePointer, 10000);
            if (run.shown && !run.grabbed)
                run.beforeClick = PickerState();
            if (run.shown && xdesk::ClickAt(outside.x, outside.y))
                run.closed = WaitUntil([] { return ShownPickers().empty(); }, 10000);
            if (!run.closed)
                run.afterClick = PickerState();
        });
        Click(bar, CDlgTimeCenter::TimeBoxRect().CenterPoint());
        ASSERT_TRUE(WaitUntil([] { return ShownPickers().empty(); }, 40000));
        watch.PartDone();
        ASSERT_TRUE(run.shown) << "the date picker did not open";
        EXPECT_TRUE(run.grabbed) << "the open picker is not where the program has it or does not hold the pointer"
                                 << run.beforeClick;
        EXPECT_TRUE(run.closed) << "the click outside did not close the picker" << run.afterClick;
        EXPECT_EQ(watch.Most(), 1) << "pickers shown at once";
        Settle();
        EXPECT_EQ(bar->m_start, start) << "the picker applied its date without OK";
        EXPECT_EQ(table.SelectedRow, selected) << "the click reached the quote table behind the picker";
    }
}

TEST_F(PopupScenario, AccountPagePickerClosesOnAClickOutsideAndOnEscapeAlsoAfterTheBossKey)
{
    XDESK_SKIP_WITHOUT_WINDOW_MANAGER("the pointer grab needs an X display with a window manager");
    LoginAsDemo();
    CWndUserPageMain* page = OpenAccountPage();
    ASSERT_NE(page, nullptr) << "no account page";
    const std::int64_t start = page->m_start, end = page->m_end;
    // The side bar's quote tab: a click that reached it would leave the page.
    const CPoint quoteTab = OnScreen(&MainView(), MainView().m_rcTabs[0].CenterPoint());
    PickerWatch watch;

    enum class Close { Click, BossKeyThenClick, BossKeyThenEscape };
    for (const Close way : {Close::Click, Close::BossKeyThenClick, Close::BossKeyThenEscape}) {
        SCOPED_TRACE(way == Close::Click              ? "a click outside"
                     : way == Close::BossKeyThenClick ? "the boss key twice, then a click outside"
                                                      : "the boss key twice, then Escape");
        PickerRun run;
        bool back = true;
        watch.Part(40000);
        RunSoon([&] {
            run.shown = WaitUntil([] { return !ShownPickers().empty(); });
            run.grabbed = run.shown && WaitUntil(PickerHoldsThePointer, 10000);
            if (!run.shown)
                return;
            if (way != Close::Click) {
                xdesk::PressKeys("ctrl+j");
                WaitUntil([&] { return ShownPickers().empty() && !MainFrame()->IsWindowVisible(); }, 10000);
                // The second press as a user makes it, not as the key's
                // auto-repeat (which the boss key ignores).
                const DWORD until = GetTickCount() + 1500;
                WaitUntil([&] { return GetTickCount() > until; }, 5000);
                xdesk::PressKeys("ctrl+j");
                back = WaitUntil([&] { return !ShownPickers().empty() && MainFrame()->IsWindowVisible(); }, 10000);
                // What the user sees again: the picker, holding the pointer.
                run.grabbed = back && WaitUntil(PickerHoldsThePointer, 10000);
            }
            if (!run.grabbed)
                run.beforeClick = PickerState();
            const bool sent = way == Close::BossKeyThenEscape ? xdesk::PressKeys("Escape")
                                                              : xdesk::ClickAt(quoteTab.x, quoteTab.y);
            if (sent)
                run.closed = WaitUntil([] { return ShownPickers().empty(); }, 10000);
            if (!run.closed)
                run.afterClick = PickerState();
        });
        Click(page, page->m_dateBox.CenterPoint());
        ASSERT_TRUE(WaitUntil([] { return ShownPickers().empty(); }, 60000));
        watch.PartDone();
        ASSERT_TRUE(run.shown) << "the date picker did not open";
        EXPECT_TRUE(back) << "the boss key did not bring the picker back";
        EXPECT_TRUE(run.grabbed) << "the open picker is not where the program has it or does not hold the pointer"
                                 << run.beforeClick;
        EXPECT_TRUE(run.closed) << "the picker did not close" << run.afterClick;
        EXPECT_EQ(watch.Most(), 1) << "pickers shown at once";
        Settle();
        EXPECT_EQ(page->m_start, start) << "the picker applied its range without OK";
        EXPECT_EQ(page->m_end, end) << "the picker applied its range without OK";
        EXPECT_EQ(MainView().GetCurrentPage(), 1) << "the click reached the side bar behind the picker";
        if (!MainFrame()->IsWindowVisible())
            MainFrame()->ToggleBossKey();
        ASSERT_TRUE(WaitUntil([&] { return MainFrame()->IsWindowVisible() && page->IsWindowVisible(); }));
    }
}

TEST_F(PopupScenario, ReplayBarDraggedOutOfItsStripGivesTheStripBackToThePage)
{
    ASSERT_TRUE(xdesk::Running() || !xdesk::Expected()) << "no window manager on the X display";
    LoginAsDemo();
    ClickSideEntry(CChildView::kReplay);
    ASSERT_TRUE(WaitUntil([] { return TimeCenterInstance && TimeCenterInstance->IsWindowVisible(); }));
    CDlgTimeCenter* bar = TimeCenterInstance;
    CWnd* page = MainView().m_pages[0].second;
    // Between the quote page and the status bar: the bar's strip, or nothing.
    auto strip = [&] { return ScreenRect(&MainView().m_stateBar).top - ScreenRect(page).bottom; };
    ASSERT_TRUE(WaitUntil([&] { return strip() == 60; })) << "no strip for the bar: " << strip();
    const xdesk::XWindow native = xdesk::NativeOf(bar);
    if (xdesk::Running()) {
        // The user presses on the bar where it shows.
        ASSERT_TRUE(WaitUntil([&] {
            CPoint shown(-1, -1);
            return xdesk::Viewable(native) && xdesk::ScreenOrigin(native, &shown.x, &shown.y) &&
                   shown == ScreenRect(bar).TopLeft();
        })) << "the bar is not on the screen where the program has it";
    }
    const CRect docked = ScreenRect(bar);
    // The status text's place is no control: a press there drags the bar.
    const CPoint grip(100, 30);
    const CPoint from = OnScreen(bar, grip);
    if (xdesk::Running()) {
        ASSERT_TRUE(xdesk::PressAt(from.x, from.y));
        ASSERT_TRUE(xdesk::MoveTo(from.x - 100, from.y - 150));
        ASSERT_TRUE(xdesk::MoveTo(from.x - 200, from.y - 300));
        ASSERT_TRUE(WaitUntil([&] { return ScreenRect(bar).top <= docked.top - 250; })) << "the bar did not follow";
        // A busy window manager tells the bar late where it lay before the
        // drag: that notice comes just before the release.
        ASSERT_TRUE(xdesk::SendPlaceNotice(native, docked.left, docked.top, docked.Width(), docked.Height()));
        ASSERT_TRUE(xdesk::Release());
    } else {
        uitest::MousePress(bar, QPoint(grip.x, grip.y));
        uitest::MouseMove(bar, QPoint(grip.x - 100, grip.y - 150));
        uitest::MouseMove(bar, QPoint(grip.x - 200, grip.y - 300));
        uitest::MouseRelease(bar, QPoint(grip.x - 200, grip.y - 300));
    }
    EXPECT_TRUE(WaitUntil([&] { return ScreenRect(bar).top <= docked.top - 250; })) << "the bar was not dragged";
    EXPECT_TRUE(WaitUntil([&] { return strip() == 0; }, 10000)) << "the page leaves the bar's strip empty: " << strip();
    Screenshot("PopupScenario.ReplayBarDraggedAway");

    // The main window moves: the bar goes back into its strip, which the
    // page leaves to it again.
    PlaceTimeCenter();
    EXPECT_TRUE(WaitUntil([&] { return strip() == 60 && ScreenRect(bar) == docked; }, 10000))
        << "the bar did not dock again: strip " << strip();
}

TEST_F(PopupScenario, MaximiseAndRestoreButtonsActOnTheirReleaseAndNothingBelowSeesTheClick)
{
    ASSERT_TRUE(xdesk::Running() || !xdesk::Expected()) << "no window manager on the X display";
    LoginAsDemo();
    CQuoteGridCtrl* list = QuoteList();
    ASSERT_NE(list, nullptr) << "the quote list did not fill";
    CQuoteGridCtrl& table = *list;
    ClickSideEntry(CChildView::kTrade);
    CWnd* panel = nullptr;
    ASSERT_TRUE(WaitUntil([&] {
        if (!TradePanelHost || !TradePanelHost->GetSafeHwnd() || !TradePanelHost->IsWindowVisible())
            return false;
        panel = TradePanelHost->GetWindow(GW_CHILD);
        return panel && panel->GetDlgItem(IDC_CONTRACT_EDIT);
    })) << "the trade panel did not show";
    CWnd* contractBox = panel->GetDlgItem(IDC_CONTRACT_EDIT);

    // The user picks a contract in the quote list: the panel follows.
    const int height = GetGridStyle().RowHeight;
    const int row = 3;
    Click(&table, CPoint(60, (row - table.TopRow + 1) * height + height / 2));
    const CString code = table.Rows[static_cast<size_t>(row)]->Contract.Code;
    ASSERT_TRUE(WaitUntil([&] { return table.SelectedRow == row && TextOf(contractBox).Find(code) >= 0; }))
        << "the panel shows " << TextOf(contractBox).GetString();

    CMainFrame* frame = MainFrame();
    CWndTabBar& tabs = MainView().GetQuotePage()->m_tabBar;
    ASSERT_TRUE(frame->IsZoomed());
    // Restore, then maximise: after the second the pointer lies over the
    // quote list, where the restored window's button was.
    for (const bool zoomed : {true, false}) {
        SCOPED_TRACE(zoomed ? "restore" : "maximise");
        ASSERT_TRUE(WaitUntil([&] { return !tabs.m_rcMax.IsRectEmpty(); }));
        const CPoint button = tabs.m_rcMax.CenterPoint();
        const CPoint at = OnScreen(&tabs, button);
        const CRect before = ScreenRect(frame);
        // The window manager may keep its own word on the state: what the
        // user sees is the window's size.
        auto acted = [&] { return (frame->IsZoomed() != FALSE) != zoomed || ScreenRect(frame) != before; };
        if (xdesk::Running())
            ASSERT_TRUE(xdesk::PressAt(at.x, at.y));
        else
            uitest::MousePress(&tabs, QPoint(button.x, button.y));
        // Held down, the button has taken the press and done nothing yet.
        WaitUntil([&] { return ::GetCapture() == tabs.m_hWnd || acted(); }, 10000);
        Settle();
        EXPECT_FALSE(acted()) << "the button acted on its press";
        if (xdesk::Running())
            ASSERT_TRUE(xdesk::Release());
        else
            uitest::MouseRelease(&tabs, QPoint(button.x, button.y));
        EXPECT_TRUE(WaitUntil(acted, 10000)) << "the button did not act on its release";
        // The window is in the state the button asked for, so that the
        // button shows and does the right thing next time.
        EXPECT_TRUE(WaitUntil([&] { return (frame->IsZoomed() != FALSE) != zoomed; }, 10000))
            << "the window does not say it is " << (zoomed ? "restored" : "maximised");
        Settle();
        EXPECT_EQ(table.SelectedRow, row) << "the click reached the quote list";
        EXPECT_GE(TextOf(contractBox).Find(code), 0) << "the trade panel switched to " << TextOf(contractBox).GetString();
    }
    Screenshot("PopupScenario.MaximisedAgain");
}

} // namespace
