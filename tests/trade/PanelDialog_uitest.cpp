// The panel dialog: its layout, the band and its two icons, the pop-out and
// close requests to the host, dragging, the side tabs, and review pictures
// of the docked panel (build/screens/).
#include <QDir>

#include "platform/base/Clock.h"
#include "platform/ui/Input.h"
#include "platform/ui/Screenshot.h"
#include "tests/trade/TradePanelFixture.h"
#include "tests/platform/ui/ReviewPicture.h"

namespace {

using PanelDialogTest = PanelFixture;

// Builds the path of a picture under the screens directory fixed at build time, creating that
// directory first so a fresh build tree can take the file; the name is appended after a slash as
// given, so it must be a bare file name.
std::string ScreenPath(const char* name)
{
    QDir().mkpath(QStringLiteral(WQ_SCREENS_DIR));
    return std::string(WQ_SCREENS_DIR) + "/" + name;
}

// The three entry labels show both their characters on one line.
TEST_F(PanelDialogTest, EntryLabelsHoldTheirWholeText)
{
    Open(true);
    std::vector<std::string> seen;
    // Walks the panel's direct children and keeps only the three entry labels by their text; any
    // other child is skipped, so the count check at the end catches a label that is missing or
    // renamed.
    for (CWnd* child = panel->GetWindow(GW_CHILD); child; child = child->GetWindow(GW_HWNDNEXT)) {
        CString text;
        child->GetWindowText(text);
        if (text != "合约" && text != "数量" && text != "价格")
            continue;
        seen.push_back(text.GetString());
        // Measures with the label's own font selected into the label's device context; without it
        // the context's default font would be measured and the check would test the wrong font.
        CClientDC dc(child);
        CFont* font = child->GetFont();
        if (font)
            dc.SelectObject(font);
        CRect client;
        child->GetClientRect(&client);
        CSize extent = dc.GetTextExtent(text);
        EXPECT_LE(extent.cx, client.Width()) << text.GetString();
        // The height gets two pixels of slack for a font whose line is a little taller than the
        // label; the width gets none, since a clipped or wrapped character is what the test guards
        // against.
        EXPECT_LE(extent.cy, client.Height() + 2) << text.GetString();
    }
    // Exactly three: a missing label and a duplicated one both fail here.
    EXPECT_EQ(seen.size(), 3u);
}

TEST_F(PanelDialogTest, LayoutFollowsThePanelSize)
{
    Open(true);
    // Converts each control's screen rectangle into panel client coordinates, the frame the
    // expected rectangles below are written in.
    auto rectOf = [this](UINT id) {
        CRect r;
        Item(id)->GetWindowRect(&r);
        panel->ScreenToClient(&r);
        return r;
    };
    // 880 x 380: the right half splits at 622, the entry frame is (11, 29, 366, 208).
    EXPECT_EQ(rectOf(IDC_ORDER_TAB), CRect(369, 26, 622, rectOf(IDC_ORDER_TAB).bottom));
    EXPECT_EQ(rectOf(IDC_SIDE_TAB).left, 626);
    EXPECT_EQ(rectOf(IDC_ORDER_LIST), CRect(369, 52, 620, 374));
    EXPECT_EQ(rectOf(IDC_FILL_LIST), CRect(624, 52, 875, 374));
    // The fill and position lists share one rectangle; the side tabs decide which of the two is
    // visible.
    EXPECT_EQ(rectOf(IDC_POSITION_LIST), CRect(624, 52, 875, 374));
    EXPECT_EQ(rectOf(IDC_MESSAGE_LIST).bottom, 374);
    EXPECT_EQ(CRect(panel->Buttons()[0].m_rect), CRect(22, 90, 118, 153));
    EXPECT_EQ(CRect(panel->Buttons()[2].m_rect), CRect(258, 90, 354, 153));
    EXPECT_EQ(panel->CancelRect(), CRect(22, 172, 112, 198));
    EXPECT_EQ(CRect(panel->Presets()[0].rect), CRect(122, 174, 166, 196));
    EXPECT_EQ(CRect(panel->Presets()[4].rect), CRect(306, 174, 350, 196));
    EXPECT_EQ(panel->LockRect(), CRect(61, 35, 81, 55));
    EXPECT_EQ(panel->CounterPriceRect(), CRect(235, 35, 255, 55));
    // The entry frame keeps its place in the layout but is not shown as a window.
    EXPECT_FALSE(Item(IDC_ENTRY_FRAME)->IsWindowVisible());
}

TEST_F(PanelDialogTest, FloatingPanelAsksToDockAndToClose)
{
    Open(false);
    UiImage shot = GrabWindow(panel->m_hWnd);
    EXPECT_EQ(panel->PopOutRect(), CRect(826, 4, 846, 20));
    EXPECT_EQ(panel->CloseRect(), CRect(854, 4, 876, 20));
    ClickAt(panel->PopOutRect());
    ClickAt(panel->CloseRect());
    // Both requests reach the host in click order: from a floating panel the dock message carries
    // WPARAM 1, then a plain close follows.
    uitest::PumpUntil([this] { return host.seen.size() == 2; });
    EXPECT_EQ(host.seen, (std::vector<std::pair<UINT, WPARAM>>{{UM_TRADE_PANEL_DOCK, 1}, {WM_CLOSE, 0}}));
}

TEST_F(PanelDialogTest, DockedPanelAsksToFloat)
{
    Open(true);
    GrabWindow(panel->m_hWnd);
    ClickAt(panel->PopOutRect());
    // From a docked panel the same dock message carries WPARAM 2, so the host tells the two
    // directions apart by that value alone.
    EXPECT_EQ(host.seen, (std::vector<std::pair<UINT, WPARAM>>{{UM_TRADE_PANEL_DOCK, 2}}));
}

TEST_F(PanelDialogTest, BandIconAndFrameShowWhetherThePanelFloats)
{
    // The pop-out picture is 16 x 12 at (828, 6): (830, 9) lies on the frame
    // of the docked picture, (836, 14) on the frame of the floating one.
    const COLORREF band = RGB(45, 57, 83);
    const COLORREF stroke = RGB(235, 240, 250);
    Open(true);
    UiImage docked = GrabWindow(panel->m_hWnd);
    // (5, 5) lies in the band; column 0 at row 300 is the panel's edge, which is grey when docked
    // and takes another colour when the panel floats.
    EXPECT_EQ(docked.ColorAt(5, 5), band);
    EXPECT_EQ(docked.ColorAt(5, 300), RGB(230, 230, 230));
    EXPECT_EQ(docked.ColorAt(0, 300), RGB(230, 230, 230));
    // The two sample points swap colours between the docked and the floating picture, so drawing
    // the same icon in both states fails.
    EXPECT_EQ(docked.ColorAt(830, 9), stroke);
    EXPECT_EQ(docked.ColorAt(836, 14), band);
    // The docked panel is closed, deleted and its host destroyed before the floating one opens, so
    // the second grab sees a fresh panel and host.
    itf->Close();
    DeleteTradePanel(itf);
    itf = nullptr;
    host.DestroyWindow();

    Open(false);
    UiImage floating = GrabWindow(panel->m_hWnd);
    EXPECT_EQ(floating.ColorAt(0, 300), RGB(45, 97, 133));
    EXPECT_EQ(floating.ColorAt(830, 9), band);
    EXPECT_EQ(floating.ColorAt(836, 14), stroke);
}

TEST_F(PanelDialogTest, OnlyAFloatingPanelDragsItsHost)
{
    Open(false);
    CRect before;
    host.GetWindowRect(&before);
    // The press lies in the band at the top, left of the pop-out icon; the cursor and the mouse
    // event both move by (40, 25), so the drag sees the same offset whichever of them it reads.
    CPoint press(800, 12);
    uitest::MousePress(panel, QPoint(press.x, press.y));
    CPoint screen = press;
    panel->ClientToScreen(&screen);
    SetCursorPos(screen.x + 40, screen.y + 25);
    uitest::MouseMove(panel, QPoint(press.x + 40, press.y + 25));
    uitest::MouseRelease(panel, QPoint(press.x + 40, press.y + 25));
    CRect after;
    host.GetWindowRect(&after);
    // A floating panel moves its host by exactly the drag offset and keeps the width of 880.
    EXPECT_EQ(after.TopLeft(), CPoint(before.left + 40, before.top + 25));
    EXPECT_EQ(after.Width(), 880);
    itf->Close();
    DeleteTradePanel(itf);
    itf = nullptr;
    host.DestroyWindow();

    // The same press and move on a docked panel must leave the host rectangle as it was.
    Open(true);
    host.GetWindowRect(&before);
    uitest::MousePress(panel, QPoint(press.x, press.y));
    SetCursorPos(screen.x + 40, screen.y + 25);
    uitest::MouseMove(panel, QPoint(press.x + 40, press.y + 25));
    uitest::MouseRelease(panel, QPoint(press.x + 40, press.y + 25));
    host.GetWindowRect(&after);
    EXPECT_EQ(after, before);
}

TEST_F(PanelDialogTest, SideTabsSwitchBetweenPositionsAndFills)
{
    Open(false);
    EXPECT_TRUE(List(IDC_POSITION_LIST)->IsWindowVisible());
    EXPECT_FALSE(List(IDC_FILL_LIST)->IsWindowVisible());
    // The side tab is a Qt tab bar behind the window wrapper, so it is clicked through QTest at
    // the centre of each tab.
    auto* tabs = qobject_cast<QTabBar*>(uitest::WidgetOf(Item(IDC_SIDE_TAB)));
    ASSERT_NE(tabs, nullptr);
    ASSERT_EQ(tabs->count(), 2);
    EXPECT_EQ(tabs->tabText(0), QString::fromUtf8(u8"持仓"));
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());
    EXPECT_FALSE(List(IDC_POSITION_LIST)->IsWindowVisible());
    EXPECT_TRUE(List(IDC_FILL_LIST)->IsWindowVisible());
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(0).center());
    EXPECT_TRUE(List(IDC_POSITION_LIST)->IsWindowVisible());
}

TEST_F(PanelDialogTest, RefreshPostsAreThrottled)
{
    Open(false);
    int posts = 0;
    HWND wnd = panel->m_hWnd;
    // Counts only refresh posts to the panel (UM_TRADE_PANEL_NOTIFY with WPARAM 2) and returns
    // FALSE so every message still reaches the panel.
    int filter = AddMessageFilter([&posts, wnd](MSG* msg) {
        if (msg->hwnd == wnd && msg->message == UM_TRADE_PANEL_NOTIFY && msg->wParam == 2)
            ++posts;
        return FALSE;
    });
    DWORD now = 1000000;
    // The tick count is held at one value so all twenty account changes fall within one throttle
    // period, whatever the speed of the run.
    SetTickCountSource([&now] { return now; });
    for (int i = 0; i < 20; ++i)
        panel->OnAccountChanged(&panel->Account());
    ASSERT_TRUE(uitest::PumpUntil([&] { return posts >= 1; }));
    // Twenty changes within the period give a single post.
    EXPECT_EQ(posts, 1);
    now += 250;  // the throttle's period passes
    // Once the period has passed, an order change posts the refresh again.
    panel->OnOrderChanged(nullptr);
    EXPECT_TRUE(uitest::PumpUntil([&] { return posts == 2; }));
    ResetTickCountSource();
    RemoveMessageFilter(filter);
}

TEST_F(PanelDialogTest, ReviewPictureOfTheDockedPanel)
{
    // The snapshot carries limits so the picture shows them; a buy of 3 at the counter price and a
    // typed buy of 2 at 3480 give one position row and two order rows.
    centre.SetSnapshot([this] {
        DC_ContractQuote q = TradeCentre::Quote(contract, 3500, 3499, 12, 3501, 9, 1);
        q.Quote.UpperLimit = 3780;
        q.Quote.LowerLimit = 3220;
        return q;
    }());
    Open(true);
    itf->SetContract("SHFE rb 1901");
    ASSERT_TRUE(uitest::PumpUntil([this] { return panel->Quote().Quote.LastPrice > 0; }));
    SetText(IDC_QUANTITY_EDIT, "3");
    ClickButton(0);
    ClickAt(panel->CounterPriceRect());
    SetText(IDC_PRICE_EDIT, "3480");
    SetText(IDC_QUANTITY_EDIT, "2");
    ClickButton(0);
    Refresh();
    ASSERT_EQ(List(IDC_POSITION_LIST)->GetItemCount(), 1);
    ASSERT_EQ(List(IDC_ORDER_LIST)->GetItemCount(), 2);
    // Each picture is saved first and then compared with its reference of the same name.
    EXPECT_TRUE(SaveWindowPng(panel->m_hWnd, ScreenPath("trade_panel_docked.png").c_str()));
    uitest::ExpectReferencePicture(ScreenPath("trade_panel_docked.png").c_str());
    // Clicking the second side tab shows the fill list for the second picture.
    QTest::mouseClick(qobject_cast<QTabBar*>(uitest::WidgetOf(Item(IDC_SIDE_TAB))), Qt::LeftButton, {},
                      qobject_cast<QTabBar*>(uitest::WidgetOf(Item(IDC_SIDE_TAB)))->tabRect(1).center());
    EXPECT_TRUE(SaveWindowPng(panel->m_hWnd, ScreenPath("trade_panel_docked_fills.png").c_str()));
    uitest::ExpectReferencePicture(ScreenPath("trade_panel_docked_fills.png").c_str());
    // As wide as a main window: the summary clears the band's icons.
    outer.MoveWindow(0, 0, 1400, 400);
    host.MoveWindow(0, 0, 1380, 380);
    itf->Move(0, 0, 1380, 380);
    EXPECT_TRUE(SaveWindowPng(panel->m_hWnd, ScreenPath("trade_panel_docked_wide.png").c_str()));
    uitest::ExpectReferencePicture(ScreenPath("trade_panel_docked_wide.png").c_str());
}

}  // namespace
