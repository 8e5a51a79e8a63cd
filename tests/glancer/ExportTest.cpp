// The library as the host sees it: only the two exported functions and the
// interface, across the shared-library boundary.
#include "include/IGlancer.h"
#include "platform/ui/Input.h"
#include "platform/ui/Messaging.h"
#include "platform/ui/Screenshot.h"
#include "tests/glancer/GlancerFixtures.h"
#include "tests/platform/ui/UiTestSupport.h"

#include <gtest/gtest.h>

namespace {

using namespace glancertest;

// Uses the panel only through DLL_CreateGlancer, the IGlancer interface and DLL_DeleteGlancer.
TEST(GlancerExport, CreateUseAndDelete)
{
    // Parks the cursor outside the host's 320x620 area, so the grabbed pixels show no hover
    // drawing.
    SetCursorPos(3000, 3000);
    CHostWnd host;
    ASSERT_TRUE(host.CreateEx(0, nullptr, "host", WS_POPUP | WS_VISIBLE, CRect(0, 0, 320, 620), nullptr, 0));
    IGlancer* panel = DLL_CreateGlancer();
    ASSERT_NE(panel, nullptr);
    // Before Create there is no window.
    EXPECT_FALSE(panel->IsPanelWindow()) << "the window comes with Create";
    ASSERT_TRUE(panel->Create(0, 0, 300, 300, host.m_hWnd));
    HWND wnd = panel->GetHwnd();
    EXPECT_TRUE(::IsWindow(wnd));

    panel->SetMode(0, 0);
    panel->SetHostFlag(1);
    DC_Contract contract = Rebar2505();
    panel->SetContract(&contract);
    DC_ContractQuote quote = RebarQuote();
    std::vector<DC_TraceData> ticks = RebarTicks(20);
    panel->SetQuote(&quote, ticks.data(), static_cast<int>(ticks.size()), TRUE);
    panel->SetTickOrder(1);
    panel->PaintNow();

    UiImage shot = GrabWindow(wnd);
    ASSERT_EQ(shot.width, 300);
    // At (12,10) the favourites button shows orange once a contract is set.
    EXPECT_EQ(shot.ColorAt(12, 10), RGB(254, 150, 0)) << "favourites button of a set contract";

    // A press on the favourites button is posted to the parent.
    ::SendMessage(wnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(12, 12));
    ::SendMessage(wnd, WM_LBUTTONUP, 0, MAKELPARAM(100, 66));
    // The favourite message is posted, so messages are pumped until it arrives; the synchronously
    // sent release is recorded first.
    ASSERT_TRUE(uitest::PumpUntil([&] { return host.Count(UM_GLANCER_FAVOURITE) == 1; }));
    EXPECT_EQ(host.Count(UM_GLANCER_LBUTTONUP), 1);
    EXPECT_EQ(host.messages.front().id, UM_GLANCER_LBUTTONUP) << "sent at once, the favourite posted";
    // A release at y 66 on the one-level ladder spanning 33..99 lies in its upper half and reports
    // field 34.
    EXPECT_EQ(host.messages.front().lParam, 34);

    EXPECT_TRUE(panel->DestroyPanelWindow());
    EXPECT_FALSE(::IsWindow(wnd));
    DLL_DeleteGlancer(panel);
    // Deleting a null panel must be accepted.
    DLL_DeleteGlancer(nullptr);
    host.DestroyWindow();
}

// DLL_DeleteGlancer alone must destroy a window that is still open.
TEST(GlancerExport, DeleteDestroysAStillOpenWindow)
{
    CHostWnd host;
    ASSERT_TRUE(host.CreateEx(0, nullptr, "host", WS_POPUP | WS_VISIBLE, CRect(0, 0, 320, 620), nullptr, 0));
    IGlancer* panel = DLL_CreateGlancer();
    ASSERT_TRUE(panel->Create(0, 0, 300, 300, host.m_hWnd));
    HWND wnd = panel->GetHwnd();
    DLL_DeleteGlancer(panel);
    EXPECT_FALSE(::IsWindow(wnd));
    host.DestroyWindow();
}

// Destroying the host takes its child panel window with it; afterwards the panel reports no
// window, and PaintNow and deletion must still run.
TEST(GlancerExport, HostWindowGoneFirst)
{
    CHostWnd host;
    ASSERT_TRUE(host.CreateEx(0, nullptr, "host", WS_POPUP | WS_VISIBLE, CRect(0, 0, 320, 620), nullptr, 0));
    IGlancer* panel = DLL_CreateGlancer();
    ASSERT_TRUE(panel->Create(0, 0, 300, 300, host.m_hWnd));
    host.DestroyWindow();
    EXPECT_FALSE(panel->IsPanelWindow());
    panel->PaintNow();
    DLL_DeleteGlancer(panel);
}

} // namespace
