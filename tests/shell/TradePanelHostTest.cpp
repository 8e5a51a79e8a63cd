// The trade-panel host with the real trade library: creation, placement with
// the docked bar, the dock/float message and its setting, replay resets.
#include "shell/ChildView.h"
#include "shell/DlgTradePanelContainer.h"

#include "platform/base/Profile.h"
#include "tests/common/TestProgramDir.h"
#include "tests/platform/ui/UiTestSupport.h"
#include "platform/ui/Input.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScreenChanges.h"
#include "tests/shell/FakeWorkspace.h"
#include "tests/widgets/RecordingWnd.h"
#include "tests/widgets/support/MessageBoxAnswers.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace {

// Forwards to the library's panel and writes down what the host asked.
class RecordingPanel : public ITradePanel {
public:
    // Each override first writes down what the host asked and then forwards it to the library's
    // panel.
    explicit RecordingPanel(ITradePanel* panel) : real(panel) {}
    void Move(int x, int y, int cx, int cy) override
    {
        // Move is stored as a rect from its position and size. For example, Move(0, 4, 1174, 316)
        // is stored as CRect(0, 4, 1174, 320).
        moves.emplace_back(x, y, x + cx, y + cy);
        real->Move(x, y, cx, cy);
    }
    void Create(HWND parent) override
    {
        createdIn = parent;
        real->Create(parent);
    }
    void Close() override { real->Close(); }
    void SetContract(const char* key) override
    {
        contracts.push_back(key);
        real->SetContract(key);
    }
    void ResetAccount() override
    {
        ++resets;
        real->ResetAccount();
    }
    ITradePanel* real;
    HWND createdIn = nullptr;
    std::vector<CRect> moves;
    std::vector<CString> contracts;
    int resets = 0;
};

// The host creates the panel through a function pointer, so the tests reach the wrapper through
// g_panel. g_deleted counts how often the host deleted one.
RecordingPanel* g_panel = nullptr;
int g_deleted = 0;

ITradePanel* CreateRecording()
{
    ITradePanel* real = CreateTradePanel();
    // No wrapper is made when the library returns null, so the host then receives null as well.
    g_panel = real ? new RecordingPanel(real) : nullptr;
    return g_panel;
}

void DeleteRecording(ITradePanel* panel)
{
    auto* recording = static_cast<RecordingPanel*>(panel);
    // The library's panel is deleted through the library before the wrapper itself, and g_panel is
    // cleared so tests see that no panel is left.
    DeleteTradePanel(recording->real);
    delete recording;
    g_panel = nullptr;
    ++g_deleted;
}

void BroadcastReplay(bool started)
{
    // A stop sends NotifyReplayStopped before the state change, so a stop delivers two
    // notifications and a start only one.
    if (!started)
        NotifyReplayStopped();
    NotifyReplayStateChanged(started);
}

class TradePanelHostTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        uitest::Pump();
        g_deleted = 0;
        ASSERT_TRUE(frame.CreateTop(1200, 800));
        frame.ShowWindow(SW_SHOW);
        // The create and delete hooks are set before view.Create, so the host builds its panel
        // through the recording wrapper.
        view.m_tradeHost.m_pfnCreate = &CreateRecording;
        view.m_tradeHost.m_pfnDelete = &DeleteRecording;
        ASSERT_TRUE(view.Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 1200, 800), &frame, 0xE900));
    }
    void TearDown() override
    {
        // The view may already be gone, because StoredDockedChoiceAndOtherPages destroys it.
        if (view.GetSafeHwnd())
            view.DestroyWindow();
    }
    // Returns the host's rectangle in the view's client coordinates.
    CRect HostRectInView()
    {
        CRect rc;
        view.m_tradeHost.GetWindowRect(&rc);
        view.ScreenToClient(&rc);
        return rc;
    }
    TestProgramDir dir;
    RecordingWnd frame;
    PlainPagesView view;
};

TEST_F(TradePanelHostTest, OpensFloatingWithoutASettingAndDocksOnTheMessage)
{
    EXPECT_EQ(TradePanelHost, &view.m_tradeHost);
    EXPECT_TRUE(view.m_tradeHost.IsFloating()) << "a missing Float opens the panel floating";
    view.ShowTradePanel();
    ASSERT_NE(g_panel, nullptr);
    EXPECT_EQ(g_panel->createdIn, view.m_tradeHost.GetSafeHwnd());
    ASSERT_FALSE(g_panel->moves.empty());
    EXPECT_EQ(g_panel->moves.back().top, 0) << "floating: no resize bar";
    EXPECT_EQ(g_panel->moves.back().Height(), 320);

    // wParam 1 docks the host and 2 floats it.
    view.m_tradeHost.SendMessage(UM_TRADE_PANEL_DOCK, 1, 0);
    EXPECT_FALSE(view.m_tradeHost.IsFloating());
    EXPECT_EQ(view.m_tradeHost.GetParent(), &view);
    // Docked, the host sits above the 28-pixel bottom strip: its bottom is at 772 and its top at
    // 452, and it spans from 26 to 1200. Page 0 shrinks so that it ends at 452.
    EXPECT_EQ(HostRectInView(), CRect(26, 800 - 320 - 28, 1200, 800 - 28));
    EXPECT_EQ(g_panel->moves.back(), CRect(0, 4, 1174, 320)) << "docked: 4 pixels lower";
    CRect page;
    view.m_pages[0].second->GetWindowRect(&page);
    view.ScreenToClient(&page);
    EXPECT_EQ(page, CRect(26, 0, 1200, 800 - 320 - 28));

    view.m_tradeHost.SendMessage(UM_TRADE_PANEL_DOCK, 2, 0);
    EXPECT_TRUE(view.m_tradeHost.IsFloating());
    view.m_tradeHost.SendMessage(UM_TRADE_PANEL_DOCK, 1, 0);
    // Closing destroys the host and deletes the panel once. The last state, docked, is stored as
    // Float=0, and the panel's height reads 0.
    view.m_tradeHost.SendMessage(WM_CLOSE);
    EXPECT_FALSE(view.m_tradeHost.GetSafeHwnd());
    EXPECT_EQ(g_deleted, 1);
    EXPECT_EQ(GetPrivateProfileString("TradePanel", "Float", "", CDlgTradePanelContainer::SettingPath()), "0");
    EXPECT_EQ(view.m_tradeHost.GetPanelHeight(), 0) << "collapsed";
}

// Floating, the panel lies inside the work area: centred on a main window
// that reaches off the screen, after the screens changed, and cut to the
// work area when it was made taller than it while docked.
TEST_F(TradePanelHostTest, TheFloatingPanelLiesInsideTheWorkArea)
{
    MONITORINFO info;
    // The work area of the primary monitor is what the floating panel must stay inside.
    ASSERT_TRUE(GetMonitorInfo(MonitorFromPoint(CPoint(0, 0), MONITOR_DEFAULTTOPRIMARY), &info));
    const CRect work(info.rcWork);
    const auto inside = [&] {
        CRect rc;
        view.m_tradeHost.GetWindowRect(&rc);
        return rc.left >= work.left && rc.top >= work.top && rc.right <= work.right && rc.bottom <= work.bottom;
    };
    const auto where = [&] {
        CRect rc;
        view.m_tradeHost.GetWindowRect(&rc);
        return std::to_string(rc.left) + "," + std::to_string(rc.top) + " " + std::to_string(rc.Width()) + "x" +
               std::to_string(rc.Height());
    };
    // The frame is moved so that most of it lies past the bottom-right corner of the work area.
    frame.MoveWindow(work.right - 300, work.bottom - 200, 1200, 800);
    view.ShowTradePanel();
    ASSERT_TRUE(view.m_tradeHost.IsFloating());
    EXPECT_TRUE(inside()) << "centred on the main window, the panel lies at " << where();
    CRect shown;
    view.m_tradeHost.GetWindowRect(&shown);
    EXPECT_EQ(shown.Height(), 320) << "a panel that fits keeps its height";

    // The host is pushed partly off the left and bottom edges. Sending SPI_SETWORKAREA must bring
    // it back inside.
    view.m_tradeHost.MoveWindow(work.left - 200, work.bottom - 100, shown.Width(), shown.Height());
    view.m_tradeHost.SendMessage(WM_SETTINGCHANGE, SPI_SETWORKAREA, 0);
    EXPECT_TRUE(inside()) << "after the work area changed, the panel lies at " << where();

    view.m_tradeHost.SendMessage(UM_TRADE_PANEL_DOCK, 1, 0);
    // While docked, the height is set 200 pixels taller than the work area. Floating again must
    // cut it to exactly the work area's height.
    view.m_tradeHost.m_nPanelHeight = work.Height() + 200;
    view.m_tradeHost.SendMessage(UM_TRADE_PANEL_DOCK, 2, 0);
    EXPECT_TRUE(inside()) << "a panel taller than the work area lies at " << where();
    view.m_tradeHost.GetWindowRect(&shown);
    EXPECT_EQ(shown.Height(), work.Height()) << "cut to the work area";
}

// "撤单" with no order selected: the panel's notice shows in the program's own
// message box, not in the system's.
TEST_F(TradePanelHostTest, PanelNoticesShowInTheProgramsMessageBox)
{
    view.ShowTradePanel();
    ASSERT_NE(g_panel, nullptr);
    CWnd* panel = view.m_tradeHost.GetWindow(GW_CHILD);
    ASSERT_NE(panel, nullptr);
    // The entry frame of the panel (the library's IDC_ENTRY_FRAME, whose
    // resource header cannot share a unit with the shell's).
    constexpr UINT kEntryFrame = 3009;
    CWnd* entry = panel->GetDlgItem(kEntryFrame);
    ASSERT_NE(entry, nullptr);
    // Where the panel paints "撤单": below its first button, at the foot of
    // the entry frame.
    CRect frame;
    entry->GetWindowRect(&frame);
    panel->ScreenToClient(&frame);
    // The division is done on integers before the multiplication. For a frame 300 wide, 300 / 3 =
    // 100, 0.1 * 100 = 10, so buttonLeft is frame.left + 10.
    const int buttonLeft = frame.left + static_cast<int>(0.1 * (frame.Width() / 3));
    // MessageBoxAnswers records the program's message boxes. Exactly one must appear, with the
    // expected text and 0 as its third element.
    MessageBoxAnswers answers;
    uitest::Click(panel, QPoint(buttonLeft + 45, frame.bottom - 23));
    ASSERT_TRUE(uitest::PumpUntil([&] { return !answers.messages.empty(); })) << "no message box of the program";
    ASSERT_EQ(answers.messages.size(), 1u);
    EXPECT_EQ(std::get<0>(answers.messages[0]), "请选择一条委托记录");
    EXPECT_EQ(std::get<2>(answers.messages[0]), 0) << "one button, 确定";
}

TEST_F(TradePanelHostTest, StoredDockedChoiceAndOtherPages)
{
    std::filesystem::create_directories(dir.path() + "/user");
    // Float=0 is written before the second view is built, so its host starts docked.
    std::ofstream(dir.path() + "/user/setting.ini") << "[TradePanel]\nFloat=0\n";
    PlainPagesView docked;
    docked.m_tradeHost.m_pfnCreate = &CreateRecording;
    docked.m_tradeHost.m_pfnDelete = &DeleteRecording;
    view.DestroyWindow();
    ASSERT_TRUE(docked.Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 1200, 800), &frame, 0xE900));
    EXPECT_FALSE(docked.m_tradeHost.IsFloating());
    // Showing the panel from page 1 switches to page 0. On page 2 the host gets an empty
    // rectangle, and the page takes the full height above the 28-pixel strip.
    docked.SwitchPage(1);
    docked.ShowTradePanel();
    EXPECT_EQ(docked.GetCurrentPage(), 0) << "docking switches to the quote page";
    docked.SwitchPage(2);
    CRect rc;
    docked.m_tradeHost.GetWindowRect(&rc);
    EXPECT_TRUE(rc.IsRectEmpty()) << "no room on another page";
    CRect page;
    docked.m_pages[2].second->GetWindowRect(&page);
    EXPECT_EQ(page.Height(), 800 - 28);
    docked.DestroyWindow();
    // Destroying the view leaves the stored choice at 0.
    EXPECT_EQ(GetPrivateProfileString("TradePanel", "Float", "", CDlgTradePanelContainer::SettingPath()), "0");
}

TEST_F(TradePanelHostTest, ReplayStartAndStopEachResetTheAccountOnce)
{
    BroadcastReplay(true);   // no panel yet: nothing to reset
    view.ShowTradePanel();
    ASSERT_NE(g_panel, nullptr);
    // Each start and each stop resets the account once, although a stop sends two notifications.
    BroadcastReplay(true);
    EXPECT_EQ(g_panel->resets, 1);
    BroadcastReplay(false);
    EXPECT_EQ(g_panel->resets, 2);
    view.m_tradeHost.SetContract("SHFE cu 2607");
    EXPECT_EQ(g_panel->contracts, (std::vector<CString>{"SHFE cu 2607"}));
    // The destroyed host is taken out of BackPlayNotifySet, so later replay broadcasts do not
    // reach it, and SetContract then has no panel to forward to.
    view.m_tradeHost.DestroyWindow();
    EXPECT_EQ(BackPlayNotifySet().count(&view.m_tradeHost), 0u);
    view.m_tradeHost.SetContract("SHFE cu 2608");   // no panel: nothing happens
}

TEST_F(TradePanelHostTest, DockedBarResizesButNeverBelowFourPixels)
{
    view.ShowTradePanel();
    view.m_tradeHost.SendMessage(UM_TRADE_PANEL_DOCK, 1, 0);
    CRect host;
    view.m_tradeHost.GetWindowRect(&host);
    // The press at y = 1 falls inside the bar above the panel, which starts at y = 4 when docked.
    uitest::MousePress(&view.m_tradeHost, QPoint(100, 1));
    // The expectations show that the height follows the screen cursor's distance above the host's
    // bottom edge: 150 above gives 150. Below the edge the height stops at 4, and far above it
    // stops at MaxTradePanelHeight.
    SetCursorPos(host.left + 100, host.bottom - 150);
    uitest::MouseMove(&view.m_tradeHost, QPoint(100, 170));
    EXPECT_EQ(view.m_tradeHost.GetPanelHeight(), 150);
    SetCursorPos(host.left + 100, host.bottom + 50);
    uitest::MouseMove(&view.m_tradeHost, QPoint(100, 400));
    EXPECT_EQ(view.m_tradeHost.GetPanelHeight(), 4);
    // Dragged far above the view, it stops where the page keeps its tabs.
    SetCursorPos(host.left + 100, host.bottom - 5000);
    uitest::MouseMove(&view.m_tradeHost, QPoint(100, -4000));
    EXPECT_EQ(view.m_tradeHost.GetPanelHeight(), view.MaxTradePanelHeight());
    CRect client;
    view.GetClientRect(&client);
    // The largest height still leaves at least 24 pixels of the view's client area.
    EXPECT_LE(view.MaxTradePanelHeight(), client.Height() - 24);
    uitest::MouseRelease(&view.m_tradeHost, QPoint(100, 400));
}

}  // namespace
