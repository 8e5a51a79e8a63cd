// The panel window: its interface operations, the messages it sends and posts
// to its host, and the chrome it draws over the painter's content.
#include "glancer/Glancer.h"
#include "glancer/GlancerSettings.h"
#include "platform/ui/Input.h"
#include "platform/ui/Messaging.h"
#include "platform/ui/Screenshot.h"
#include "platform/ui/TextDrawCheck.h"
#include "tests/glancer/GlancerFixtures.h"
#include "tests/platform/ui/UiTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

using namespace glancertest;

// The host is 320x620 and the panel a 300x600 child at its origin; the depth-bar and
// cumulative-depth switches are turned off in SetUp, so each test starts without them and turns on
// only what it checks.
class GlancerWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Keeps the cursor away from the panel so no hover drawing shows.
        SetCursorPos(3000, 3000);
        ASSERT_TRUE(host.CreateEx(0, nullptr, "host", WS_POPUP | WS_VISIBLE, CRect(0, 0, 320, 620), nullptr, 0));
        ASSERT_TRUE(panel.Create(0, 0, 300, 600, host.m_hWnd));
        SetDepthBarSwitch(false);
        SetCumulativeDepthSwitch(false);
    }
    void TearDown() override
    {
        panel.DestroyPanelWindow();
        host.DestroyWindow();
    }

    // Gives the panel the rebar contract, the mid-session quote and 30 ticks.
    void Feed()
    {
        DC_Contract contract = Rebar2505();
        panel.SetContract(&contract);
        DC_ContractQuote quote = RebarQuote();
        std::vector<DC_TraceData> ticks = RebarTicks(30);
        panel.SetQuote(&quote, ticks.data(), static_cast<int>(ticks.size()), TRUE);
    }
    // Sends synchronously in client coordinates, setting MK_LBUTTON only for a left press.
    void Send(UINT message, int x, int y)
    {
        ::SendMessage(panel.m_hWnd, message, message == WM_LBUTTONDOWN ? MK_LBUTTON : 0, MAKELPARAM(x, y));
    }
    void Pump() { uitest::Pump(20); }
    UiImage Shot() { return GrabWindow(panel.m_hWnd); }
    // SetCursorPos takes screen coordinates, so the client point is converted first.
    void CursorAt(int x, int y)
    {
        POINT p{x, y};
        ::ClientToScreen(panel.m_hWnd, &p);
        SetCursorPos(p.x, p.y);
    }

    CHostWnd host;
    CGlancer panel;
};

TEST_F(GlancerWindowTest, CreatedAsVisibleChildAndLaidOut)
{
    EXPECT_TRUE(panel.IsPanelWindow());
    EXPECT_EQ(panel.GetHwnd(), panel.m_hWnd);
    EXPECT_EQ(::GetParent(panel.m_hWnd), host.m_hWnd);
    EXPECT_TRUE(panel.IsWindowVisible());
    EXPECT_EQ(panel.Painter().QuoteRect(), CRect(4, 0, 300, 260));
    EXPECT_EQ(panel.Painter().NotifyTarget(), host.m_hWnd);

    EXPECT_TRUE(panel.MovePanel(0, 0, 300, 400));
    // After a resize to 400 pixels of height the tick area takes the space below the quote area,
    // 260..400.
    EXPECT_EQ(panel.Painter().TickRect(), CRect(4, 260, 300, 400));
    panel.ShowPanel(FALSE);
    EXPECT_FALSE(panel.IsWindowVisible());
    panel.ShowPanel(TRUE);
    EXPECT_EQ(panel.GetCursorArea(), 0);
    EXPECT_TRUE(panel.DestroyPanelWindow());
    EXPECT_FALSE(panel.IsPanelWindow());
    // Once the window is destroyed, PaintNow and ShowPanel must still run without one.
    panel.PaintNow();
    panel.ShowPanel(TRUE);
}

TEST_F(GlancerWindowTest, LadderReleaseReportsTheRowField)
{
    Feed();
    Send(WM_LBUTTONUP, 100, 50);
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0].wParam, 2u) << "before any ladder was drawn the quote area answers";

    panel.PaintNow();
    host.messages.clear();
    Send(WM_LBUTTONUP, 100, 66);  // the ladder spans 33..99
    Send(WM_LBUTTONUP, 100, 67);
    Send(WM_LBUTTONDBLCLK, 100, 150);
    Send(WM_RBUTTONUP, 100, 400);
    Send(WM_RBUTTONUP, 2, 400);  // left of the tick list
    // Five sends but four messages: the right release at x 2 is left of the tick list and reports
    // nothing.
    ASSERT_EQ(host.messages.size(), 4u);
    EXPECT_EQ(host.messages[0].id, UM_GLANCER_LBUTTONUP);
    // wParam names the area: 1 ladder, 2 quote area, 3 tick list.
    EXPECT_EQ(host.messages[0].wParam, 1u);
    EXPECT_EQ(host.messages[0].lParam, 34);
    // y 67 is just below the ladder's middle at 66, so it reports bid field 24.
    EXPECT_EQ(host.messages[1].lParam, 24);
    EXPECT_EQ(host.messages[2].id, UM_GLANCER_LDBLCLK);
    EXPECT_EQ(host.messages[2].wParam, 2u);
    EXPECT_EQ(host.messages[3].id, UM_GLANCER_RBUTTONUP);
    EXPECT_EQ(host.messages[3].wParam, 3u);
    // A tick-list release carries lParam 0.
    EXPECT_EQ(host.messages[3].lParam, 0);
}

TEST_F(GlancerWindowTest, FavouritesButtonPostsTheFlagBeforeTheClick)
{
    Send(WM_LBUTTONDOWN, 10, 10);
    Pump();
    EXPECT_EQ(host.Count(UM_GLANCER_FAVOURITE), 0) << "no contract, no button";

    Feed();
    UiImage plain = Shot();
    // Plain look: orange, with a dark plus stroke at (17,12).
    EXPECT_EQ(plain.ColorAt(12, 10), RGB(254, 150, 0));
    EXPECT_EQ(plain.ColorAt(17, 12), RGB(20, 20, 20)) << "a plus";
    // The button occupies 8..26 in both directions.
    EXPECT_EQ(panel.FavouriteRect(), CRect(8, 8, 26, 26));

    Send(WM_LBUTTONDOWN, 10, 10);
    Pump();
    ASSERT_EQ(host.Count(UM_GLANCER_FAVOURITE), 1);
    // wParam is the favourite state before the press: 0 here, 1 once SetFavourite(TRUE) has run.
    EXPECT_EQ(host.messages.back().wParam, 0u);
    EXPECT_EQ(Shot().ColorAt(12, 10), RGB(254, 150, 0)) << "the look waits for the host";

    panel.SetFavourite(TRUE);
    UiImage favourite = Shot();
    // As a favourite the button turns grey and shows a minus: the plus's upper stroke at (17,12)
    // is gone and the bar at (17,16) is dark.
    EXPECT_EQ(favourite.ColorAt(12, 10), RGB(170, 171, 173));
    EXPECT_EQ(favourite.ColorAt(17, 12), RGB(170, 171, 173)) << "a minus";
    EXPECT_EQ(favourite.ColorAt(17, 16), RGB(20, 20, 20));
    Send(WM_LBUTTONDOWN, 10, 10);
    Pump();
    EXPECT_EQ(host.messages.back().wParam, 1u);
}

// A title as wide as the panel is kept clear of the favourites button on
// its left and the close mark on its right: no character lies under them.
TEST_F(GlancerWindowTest, ALongTitleStaysClearOfTheButtonsBesideIt)
{
    // As narrow as the panel beside a chart.
    const int width = 240;
    panel.MovePanel(0, 0, width, 600);
    panel.ShowCloseButton(TRUE);
    DC_Contract contract = Rebar2505();
    std::snprintf(contract.Name, sizeof contract.Name, "%s", "精对苯二甲酸2509");
    std::snprintf(contract.Code, sizeof contract.Code, "%s", "TA2509");
    panel.SetContract(&contract);
    DC_ContractQuote quote = RebarQuote();
    quote.Contract = contract;
    std::vector<DC_TraceData> ticks = RebarTicks(5);
    std::vector<TextDrawRecord> titles;
    // Records every text drawing that contains the code while the observer is set; it is cleared
    // before the checks.
    SetTextDrawObserver([&](const TextDrawRecord& r) {
        if (r.Text.Find("TA2509") >= 0)
            titles.push_back(r);
    });
    panel.SetQuote(&quote, ticks.data(), static_cast<int>(ticks.size()), TRUE);
    panel.PaintNow();
    Shot();
    SetTextDrawObserver(nullptr);
    ASSERT_FALSE(titles.empty());
    const CRect button = panel.FavouriteRect();
    for (const TextDrawRecord& r : titles) {
        // Text narrower than its rect is centred in it: in a rect from 30 to 210 (180 wide), text
        // 120 wide spans 60..180.
        const int left = r.Rect.left + (r.RectWidth() - std::min(r.Width, r.RectWidth())) / 2;
        const int right = left + std::min(r.Width, r.RectWidth());
        EXPECT_LE(r.Width, r.RectWidth()) << static_cast<const char*>(r.Drawn);
        EXPECT_GE(left, button.right) << static_cast<const char*>(r.Drawn) << " under the favourites button";
        // The close mark takes the right 20 pixels of the 240-pixel panel, so text must end by
        // 220.
        EXPECT_LE(right, width - 20) << static_cast<const char*>(r.Drawn) << " under the close mark";
    }
}

TEST_F(GlancerWindowTest, HoverDrawsHintAndCollapseMarker)
{
    Feed();
    UiImage away = Shot();
    EXPECT_EQ(away.ColorAt(1, 300), RGB(45, 57, 83)) << "the marker line";
    EXPECT_EQ(away.ColorAt(30, 30), RGB(0, 0, 0)) << "no hint box";

    // Hovering over the button turns it yellow and opens a hint box below it, and the collapse
    // marker becomes a half disc.
    CursorAt(12, 12);
    panel.Invalidate();
    UiImage hover = Shot();
    EXPECT_EQ(hover.ColorAt(12, 10), RGB(254, 220, 0));
    EXPECT_EQ(hover.ColorAt(100, 49), RGB(50, 60, 70)) << "hint box";
    EXPECT_EQ(hover.ColorAt(5, 300), RGB(45, 57, 83)) << "half disc while the cursor is inside";

    CursorAt(5, 300);
    panel.Invalidate();
    UiImage marker = Shot();
    EXPECT_EQ(marker.ColorAt(12, 285), RGB(45, 90, 110));
    // The marker is 20 pixels wide and 60 high, centred on the middle (300) of the 600-pixel
    // height.
    EXPECT_EQ(panel.CollapseRect(), CRect(0, 270, 20, 330));
}

TEST_F(GlancerWindowTest, CollapseMarkerPostsCloseAndStillSelects)
{
    Feed();
    panel.SetMode(0, TRUE);
    panel.MovePanel(0, 0, 300, 300);  // marker 120..180 lies on the five-level ladder
    panel.PaintNow();
    // (10,150) lies on the marker and on ladder row 5 (143..164), so the press posts close and
    // also selects bid field 24.
    Send(WM_LBUTTONDOWN, 10, 150);
    Pump();
    EXPECT_EQ(host.Count(UM_GLANCER_CLOSE), 1);
    EXPECT_EQ(panel.Painter().Selected(), 24);

    // The close mark only shows; a press on it is an ordinary press.
    panel.ShowCloseButton(TRUE);
    panel.PaintNow();
    host.messages.clear();
    // (289,11) is where the close mark is drawn.
    Send(WM_LBUTTONDOWN, 289, 11);
    Pump();
    EXPECT_EQ(host.Count(UM_GLANCER_CLOSE), 0);
    EXPECT_EQ(host.Count(UM_GLANCER_FAVOURITE), 0);
}

TEST_F(GlancerWindowTest, CloseMarkDrawnOnlyWithAContract)
{
    panel.ShowCloseButton(TRUE);
    // Without a contract the close mark is not drawn and the background stays black.
    EXPECT_EQ(Shot().ColorAt(289, 11), RGB(0, 0, 0));
    Feed();
    EXPECT_EQ(Shot().ColorAt(289, 11), RGB(210, 220, 230));
}

TEST_F(GlancerWindowTest, SelectionFrameOnlyWithFocus)
{
    Feed();
    panel.SetMode(0, TRUE);
    panel.MovePanel(0, 0, 300, 600);
    panel.PaintNow();
    // Row 4 of the five-level ladder spans 121..142 and holds the best ask, field 34.
    Send(WM_LBUTTONDOWN, 150, 33 + 4 * 22 + 5);  // the best ask
    EXPECT_EQ(panel.Painter().Selected(), 34);
    const int top = 33 + 4 * 22;
    // The frame needs keyboard focus, which the press may not give on every display.
    if (::GetFocus() != panel.m_hWnd)
        GTEST_SKIP() << "no keyboard focus on this display";
    EXPECT_EQ(Shot().ColorAt(150, top), RGB(255, 255, 0));
    ::SetFocus(host.m_hWnd);
    Pump();
    EXPECT_NE(Shot().ColorAt(150, top), RGB(255, 255, 0));
}

TEST_F(GlancerWindowTest, OneLevelDepthBar)
{
    Feed();
    const GlancerStyle& s = GetGlancerStyle();
    // Before ShowDepthBars the pixel carries no bar colour.
    EXPECT_NE(Shot().ColorAt(10, 35), s.UpColor);
    panel.ShowDepthBars(TRUE);
    panel.Invalidate();
    UiImage bar = Shot();
    // Bid 412 against ask 158: the bid part is 294 x 412 / 570 = 212 pixels.
    EXPECT_EQ(bar.ColorAt(10, 35), s.UpColor);
    // The bar starts at x 6, so pixels 6..217 are the bid part and 218 onward the ask part.
    EXPECT_EQ(bar.ColorAt(6 + 211, 35), s.UpColor);
    EXPECT_EQ(bar.ColorAt(6 + 212, 35), s.DownColor);

    DC_ContractQuote empty = RebarQuote();
    empty.Quote.BidVolume[0] = 0;
    empty.Quote.AskVolume[0] = 0;
    // With both best volumes 0 no bar is drawn.
    panel.SetQuote(&empty, nullptr, 0, TRUE);
    EXPECT_NE(Shot().ColorAt(10, 35), s.UpColor);
}

TEST_F(GlancerWindowTest, FiveLevelDepthBarsNeedTheStyleFlag)
{
    Feed();
    panel.SetMode(0, TRUE);
    panel.MovePanel(0, 0, 300, 600);
    panel.ShowDepthBars(TRUE);
    // Black lightened by 50 is RGB(50,50,50), as LadderMathTest shows.
    const COLORREF barColour = LightenColor(RGB(0, 0, 0), 50);
    // Row 卖(1) holds 158 of at most 1580: a bar of 14 pixels at the right.
    const int y = 33 + 4 * 22 + 5;
    // ShowDepthBars alone draws no five-level bars; they also need DepthBarFlag in the style.
    EXPECT_NE(Shot().ColorAt(295, y), barColour);
    GlancerStyle style = GetGlancerStyle();
    style.DepthBarFlag = 1;
    panel.SetStyle(style);
    panel.Invalidate();
    UiImage shot = Shot();
    EXPECT_EQ(shot.ColorAt(295, y), barColour);
    // x 280 lies left of the 14-pixel bar at the right edge.
    EXPECT_NE(shot.ColorAt(280, y), barColour);
}

TEST_F(GlancerWindowTest, SetStyleAndReload)
{
    Feed();
    GlancerStyle style = GetGlancerStyle();
    style.FillColor = RGB(10, 20, 30);
    panel.SetStyle(style);
    panel.Invalidate();
    // The fill colour shows at the bottom of the panel, below the drawn content.
    EXPECT_EQ(Shot().ColorAt(150, 590), RGB(10, 20, 30));

    // The reload sets ladder colour mode 1 and clears the quote, while the contract's title stays.
    panel.SetOptionAndReload(1);
    EXPECT_EQ(panel.Painter().LadderColourMode(), 1);
    EXPECT_EQ(panel.Painter().Snapshot().Quote.LastPrice, 0) << "the reload drops the quote";
    EXPECT_STREQ(panel.Painter().TitleText(), "螺纹钢2505(rb2505)");

    // A null contract leaves the current title as it is.
    panel.SetContract(nullptr);
    EXPECT_STREQ(panel.Painter().TitleText(), "螺纹钢2505(rb2505)");
    panel.SetHostFlag(TRUE);
    panel.SetTickOrder(0);
    EXPECT_EQ(panel.Painter().TickOrder(), 0);
}

TEST_F(GlancerWindowTest, DrawToPaintsTheContentWithoutChrome)
{
    Feed();
    GlancerStyle style = GetGlancerStyle();
    style.FillColor = RGB(10, 20, 30);
    panel.SetStyle(style);
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    CBitmap bitmap;
    bitmap.CreateCompatibleBitmap(&dc, 300, 600);
    dc.SelectObject(&bitmap);
    // DrawTo paints into a memory DC: the fill appears, but (12,10) holds plain fill instead of
    // the favourites button, so no chrome is drawn.
    panel.DrawTo(dc.GetSafeHdc());
    EXPECT_EQ(dc.GetPixel(150, 590), RGB(10, 20, 30));
    EXPECT_EQ(dc.GetPixel(12, 10), RGB(10, 20, 30)) << "no favourites button";
}

// Without a window the setters still store their data: the quote's last price 3521 is kept, while
// MovePanel reports failure.
TEST(GlancerWithoutWindow, OperationsBeforeCreate)
{
    CGlancer panel;
    DC_Contract contract = Rebar2505();
    panel.SetContract(&contract);
    DC_ContractQuote quote = RebarQuote();
    panel.SetQuote(&quote, nullptr, 0, TRUE);
    panel.PaintNow();
    panel.SetFavourite(TRUE);
    panel.SetPanelFocus();
    EXPECT_FALSE(panel.IsPanelWindow());
    EXPECT_FALSE(panel.MovePanel(0, 0, 10, 10));
    EXPECT_EQ(panel.Painter().Snapshot().Quote.LastPrice, 3521);
}

} // namespace
