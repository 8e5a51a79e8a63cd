// The shell on the user's desktop: the side bar at a small and at the
// restored window size, the boss key over every window of the program, the
// replay bar's date picker and Space, and the disconnection message. Under
// a window manager (scripts/xvfb-wm) the keys go through the X server.
#include "tests/app/AppScenario.h"

#include "include/ITickvault.h"
#include "platform/base/Clock.h"
#include "platform/ui/Input.h"
#include "platform/ui/ShellApi.h"
#include "platform/ui/UiApp.h"
#include "quotes/ChartContainer.h"
#include "quotes/DlgKeyWizard.h"
#include "quotes/WndQuoteGird.h"
#include "replay/DlgTimeCenter.h"
#include "shell/ChildView.h"
#include "shell/DlgPagelens.h"
#include "widgets/DlgStartEndTimeCtrl.h"
#include "shell/MainFrame.h"
#include "widgets/ZolvaTipWnd.h"
#include "tests/platform/ui/X11Desktop.h"

#include <QApplication>
#include <QScreen>

#include <set>
#include <string>

namespace {

using ShellDesktopScenario = AppScenario;

// The shown top-level windows of the program.
std::set<HWND> ShownWindows()
{
    std::set<HWND> out;
    for (HWND wnd : GetTopLevelWindows())
        if (::IsWindowVisible(wnd))
            out.insert(wnd);
    return out;
}

TEST_F(ShellDesktopScenario, SideBarFitsAtEverySizeAndTheBossKeyHidesEveryWindow)
{
    ASSERT_TRUE(xdesk::Running() || !xdesk::Expected()) << "no window manager on the X display";
    LoginAsDemo();
    CMainFrame* frame = MainFrame();
    CChildView& view = MainView();

    // A maximised window on a 1280x720 screen, then the restored size.
    frame->SendMessage(WM_SYSCOMMAND, SC_RESTORE);
    for (const CSize size : {CSize(1280, 720), CSize(1520, 880)}) {
        SCOPED_TRACE(std::to_string(size.cx) + "x" + std::to_string(size.cy));
        frame->MoveWindow(20, 10, size.cx, size.cy);
        ASSERT_TRUE(WaitUntil([&] { return ScreenRect(frame).Size() == size; })) << "the window was not resized";
        Settle();
        CRect client;
        view.GetClientRect(&client);
        // As the view's paint lays it out.
        view.LayoutSideBar(client.Width(), client.Height());
        CRect status = ScreenRect(&view.m_stateBar);
        view.ScreenToClient(&status);
        std::vector<CRect> rects(std::begin(view.m_rcTabs), std::end(view.m_rcTabs));
        for (const CRect& entry : view.m_rcEntries) {
            EXPECT_GE(entry.Height(), 26);
            rects.push_back(entry);
        }
        for (std::size_t i = 0; i < rects.size(); ++i) {
            CRect inside;
            inside.IntersectRect(&rects[i], &client);
            EXPECT_EQ(inside, rects[i]) << "side-bar part " << i << " is cut off";
            EXPECT_LE(rects[i].bottom, status.top) << "side-bar part " << i << " lies under the status bar";
            for (std::size_t j = 0; j < i; ++j) {
                CRect both;
                EXPECT_FALSE(both.IntersectRect(&rects[i], &rects[j])) << i << " overlaps " << j;
            }
        }
        Screenshot("ShellDesktopScenario.SideBar" + std::to_string(size.cx));
    }
    frame->SendMessage(WM_SYSCOMMAND, SC_MAXIMIZE);

    // The floating trade panel, the replay bar, and the web dialog opened
    // and closed again (it stays closed).
    ClickSideEntry(CChildView::kTrade);
    ASSERT_TRUE(WaitUntil([&] { return view.m_tradeHost.IsFloating() && view.m_tradeHost.IsWindowVisible(); }));
    ClickSideEntry(CChildView::kReplay);
    ASSERT_TRUE(WaitUntil([] { return TimeCenterInstance && TimeCenterInstance->IsWindowVisible(); }));
    ClickSideEntry(CChildView::kService);
    CDlgPagelens& web = CDlgPagelens::Instance();
    ASSERT_TRUE(WaitUntil([&] { return web.GetSafeHwnd() && web.IsWindowVisible(); }));
    web.ShowWindow(SW_HIDE);
    CZolvaTipWnd::Instance().ShowWindow(SW_HIDE);
    ASSERT_TRUE(WaitUntil([&] { return !web.IsWindowVisible(); }));
    Settle();
    const std::set<HWND> shown = ShownWindows();
    ASSERT_GE(shown.size(), 3u);

    auto pressBossKey = [&] {
        if (xdesk::Running())
            ASSERT_TRUE(xdesk::PressKeys("ctrl+j"));
        else
            frame->SendMessage(WM_HOTKEY, kBossKeyId, 0);
    };
    pressBossKey();
    EXPECT_TRUE(WaitUntil([] { return ShownWindows().empty(); }, 10000))
        << ShownWindows().size() << " windows of the program stayed on the desktop";
    // The replay bar's page rule and the status bar's tick keep their hands off.
    const DWORD until = GetTickCount() + 1500;
    WaitUntil([&] { return GetTickCount() > until; }, 5000);
    EXPECT_TRUE(ShownWindows().empty()) << "a window came back by itself";
    Screenshot("ShellDesktopScenario.BossKeyPressed");

    pressBossKey();
    EXPECT_TRUE(WaitUntil([&] { return ShownWindows() == shown; }, 10000))
        << "not exactly the windows shown before came back";
    EXPECT_FALSE(web.IsWindowVisible());
    EXPECT_TRUE(WaitUntil([&] { return frame->IsZoomed() != FALSE; })) << "the main window came back unmaximised";
}

TEST_F(ShellDesktopScenario, ReplayBarPickerOpensAboveTheBarAndSpaceTypesInTextFields)
{
    ASSERT_TRUE(xdesk::Running() || !xdesk::Expected()) << "no window manager on the X display";
    LoginAsDemo();
    CChartContainer* pane = nullptr;
    ASSERT_TRUE(WaitUntil([&] {
        pane = ActivePane();
        return pane && pane->GridView && pane->GridView->Table.RowCount() > 3;
    }));
    ClickSideEntry(CChildView::kReplay);
    ASSERT_TRUE(WaitUntil([] { return TimeCenterInstance && TimeCenterInstance->IsWindowVisible(); }));
    CDlgTimeCenter* bar = TimeCenterInstance;
    const std::int64_t startBefore = bar->m_start;
    // Where it appears it hides nothing of the page or the status bar.
    EXPECT_TRUE(WaitUntil([&] {
        const CRect barRect = ScreenRect(bar), page = ScreenRect(MainView().m_pages[0].second);
        const CRect status = ScreenRect(&MainView().m_stateBar);
        CRect overlap;
        return !overlap.IntersectRect(&barRect, &page) && !overlap.IntersectRect(&barRect, &status);
    }, 5000)) << "the replay bar covers the page or the status bar";

    // The date box: the picker lies on the screen above the bar, and its OK
    // button takes a click through the window system.
    CRect picker, ok;
    bool clicked = false;
    RunSoon([&] {
        CDlgStartEndTimeCtrl* dlg = nullptr;
        if (!WaitUntil([&] { return (dlg = FindVisible<CDlgStartEndTimeCtrl>()) != nullptr; }))
            return;
        WaitUntil([&] { return !dlg->m_rcOk.IsRectEmpty(); });
        Settle();
        picker = ScreenRect(dlg);
        ok = dlg->m_rcOk;
        dlg->ClientToScreen(&ok);
        // Another day of the shown month.
        for (const auto& [cellDay, cell] : dlg->m_startCalendar.dayCells) {
            if (cellDay + 86400 <= startBefore || cellDay > startBefore) {
                Click(dlg, cell.CenterPoint());
                break;
            }
        }
        Screenshot("ShellDesktopScenario.Picker");
        if (xdesk::Running())
            clicked = xdesk::ClickAt(ok.CenterPoint().x, ok.CenterPoint().y);
        else
            Click(dlg, dlg->m_rcOk.CenterPoint());
        if (!xdesk::Running())
            clicked = true;
        if (!WaitUntil([&] { return FindVisible<CDlgStartEndTimeCtrl>() == nullptr; }, 5000))
            dlg->EndDialog(IDCANCEL);
        // A click that missed the button and reached the bar opens another
        // picker: it is cancelled too, so that the scenario fails, not hangs.
        for (int i = 0; i < 3; ++i)
            RunSoon([] {
                if (auto* stray = uitest::FindVisible<CDlgStartEndTimeCtrl>())
                    stray->EndDialog(IDCANCEL);
            }, 3000 * (i + 1));
    });
    Click(bar, CDlgTimeCenter::TimeBoxRect().CenterPoint());
    const CRect barRect = ScreenRect(bar);
    ASSERT_FALSE(picker.IsRectEmpty()) << "the date picker did not open";
    CRect under;
    EXPECT_FALSE(under.IntersectRect(&picker, &barRect)) << "the picker lies under the bar";
    const QRect screen = QApplication::primaryScreen()->geometry();
    EXPECT_TRUE(picker.left >= screen.left() && picker.top >= screen.top() && picker.right <= screen.right() + 1 &&
                picker.bottom <= screen.bottom() + 1)
        << "the picker leaves the screen";
    EXPECT_TRUE(clicked);
    EXPECT_NE(bar->m_start, startBefore) << "the picker's OK button did not take the click";

    // Space in the quote list plays the replay and opens no key wizard.
    CQuoteGridCtrl& list = pane->GridView->Table;
    ClickCenter(&list);
    Key(&list, Qt::Key_Space, " ");
    EXPECT_TRUE(WaitUntil([&] { return bar->m_state == CDlgTimeCenter::Playing; })) << "Space did not play";
    Settle();
    EXPECT_FALSE(KeyWizardInstance && KeyWizardInstance->IsWindowVisible()) << "Space opened the key wizard";
    Key(&list, Qt::Key_Space, " ");
    EXPECT_TRUE(WaitUntil([&] { return bar->m_state == CDlgTimeCenter::Paused; })) << "Space did not pause";

    // A letter opens the wizard; Space in its edit box types a space.
    Key(&list, Qt::Key_R, "r");
    ASSERT_TRUE(WaitUntil([] { return KeyWizardInstance && KeyWizardInstance->IsWindowVisible(); }));
    Key(&KeyWizardInstance->Edit, Qt::Key_Space, " ");
    Key(&KeyWizardInstance->Edit, Qt::Key_B, "b");
    CString typed;
    EXPECT_TRUE(WaitUntil([&] {
        KeyWizardInstance->Edit.GetWindowText(typed);
        return typed == "r b";
    })) << "the edit box holds \"" << typed.GetString() << "\"";
    EXPECT_EQ(bar->m_state, CDlgTimeCenter::Paused) << "Space in the edit box played the replay";
}

TEST_F(ShellDesktopScenario, DisconnectionMessageComesAndGoesWithTheConnection)
{
    LoginAsDemo();
    ITickvault* centre = GetTickvault();
    ASSERT_TRUE(WaitUntil([&] { return centre->IsConnected(); }));
    auto messageShown = [] {
        CZolvaTipWnd& tip = CZolvaTipWnd::Instance();
        return tip.IsWindowVisible() && tip.m_strText == "与服务器断开连接，正在自动重连...";
    };
    for (int outage = 0; outage < 2; ++outage) {
        SCOPED_TRACE("outage " + std::to_string(outage + 1));
        Control("/_wqsim/fault?quote.unreachable=1");
        ASSERT_TRUE(WaitUntil([&] { return !centre->IsConnected(); })) << "the connection did not drop";
        EXPECT_TRUE(WaitUntil(messageShown, 2000)) << "no message while disconnected";
        // It stays while the connection is down, wherever the cursor is.
        const DWORD until = GetTickCount() + 3000;
        bool stayed = true;
        WaitUntil([&] {
            stayed = stayed && (centre->IsConnected() || messageShown());
            return GetTickCount() > until;
        }, 10000);
        EXPECT_TRUE(stayed) << "the message went while the connection was down";
        Screenshot("ShellDesktopScenario.Disconnected");
        Control("/_wqsim/fault?clear=1");
        ASSERT_TRUE(WaitUntil([&] { return centre->IsConnected(); }, 60000)) << "no reconnection";
        EXPECT_TRUE(WaitUntil([&] { return !messageShown(); }, 2000)) << "the message stayed after the reconnection";
    }
}

} // namespace
