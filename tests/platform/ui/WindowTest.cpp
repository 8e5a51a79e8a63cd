/*
 * Exercises the window layer through Painted, which fills its client with color in OnPaint, counts
 * paints, and logs WM_CREATE, WM_DESTROY and WM_NCDESTROY as they reach WindowProc. The tests
 * cover creation, child geometry and reparenting, destruction order, window regions in
 * screenshots, drawing through a client DC, layered-window opacity, and monitor metrics. Each test
 * builds its own windows, so no state is shared between tests.
 */
#include "platform/ui/Messaging.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Screenshot.h"
#include "platform/ui/Wnd.h"
#include "tests/platform/ui/UiTestSupport.h"

#include <QWidget>

#include <gtest/gtest.h>

namespace {

class Painted : public CWnd {
public:
    COLORREF color = RGB(10, 20, 30);
    int paints = 0;
    std::vector<UINT> order;
    // Logs before the base handler runs, so order holds the three messages in the order the window
    // received them.
    LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override
    {
        if (msg == WM_CREATE || msg == WM_DESTROY || msg == WM_NCDESTROY)
            order.push_back(msg);
        return CWnd::WindowProc(msg, wp, lp);
    }

protected:
    void OnPaint() override
    {
        CPaintDC dc(this);
        CRect rc;
        GetClientRect(&rc);
        dc.FillSolidRect(&rc, color);
        ++paints;
    }
};

} // namespace

TEST(Window, CreateChildMoveShowAndReparent)
{
    Painted parent, other;
    ASSERT_TRUE(parent.CreateEx(0, nullptr, "p", WS_POPUP | WS_VISIBLE, CRect(20, 30, 220, 230), nullptr, 0));
    ASSERT_TRUE(other.CreateEx(0, nullptr, "o", WS_POPUP | WS_VISIBLE, CRect(300, 30, 400, 130), nullptr, 0));
    Painted child;
    // The child sits at (10,10) in the parent's client; with the parent at screen (20,30), its
    // 50x30 window rect becomes (30,40,80,70).
    ASSERT_TRUE(child.Create(nullptr, "c", WS_VISIBLE, CRect(10, 10, 60, 40), &parent, 77));
    EXPECT_TRUE(IsWindow(child.m_hWnd));
    EXPECT_EQ(child.GetParent(), &parent);
    EXPECT_EQ(parent.GetDlgItem(77), &child);
    CRect wr;
    child.GetWindowRect(&wr);
    EXPECT_EQ(wr, CRect(30, 40, 80, 70));
    // MoveWindow takes x, y, width and height in parent coordinates: the client is (0,0,20,30),
    // and its origin maps to screen (20+5, 30+6) = (25,36).
    child.MoveWindow(5, 6, 20, 30);
    CRect cr;
    child.GetClientRect(&cr);
    EXPECT_EQ(cr, CRect(0, 0, 20, 30));
    CPoint p(0, 0);
    child.ClientToScreen(&p);
    EXPECT_EQ(p, CPoint(25, 36));
    // After reparenting, the old parent's GetDlgItem no longer finds id 77.
    child.SetParent(&other);
    EXPECT_EQ(child.GetParent(), &other);
    EXPECT_EQ(parent.GetDlgItem(77), nullptr);
    child.ShowWindow(SW_HIDE);
    EXPECT_FALSE(child.IsWindowVisible());
    child.EnableWindow(FALSE);
    EXPECT_FALSE(child.IsWindowEnabled());
    // (350,100) lies inside other's rect (300,30)-(400,130) and outside the hidden child, so the
    // hit is other itself.
    EXPECT_EQ(CWnd::FromHandle(WindowFromPoint(POINT{350, 100})), &other);
}

TEST(Window, DestroyingParentDestroysChildrenInOrder)
{
    Painted parent, child;
    ASSERT_TRUE(parent.CreateEx(0, nullptr, "p", WS_POPUP, CRect(0, 0, 50, 50), nullptr, 0));
    ASSERT_TRUE(child.Create(nullptr, "c", 0, CRect(0, 0, 10, 10), &parent, 1));
    // Saved because DestroyWindow clears child.m_hWnd, as the check two lines down expects.
    HWND ch = child.m_hWnd;
    parent.DestroyWindow();
    EXPECT_FALSE(IsWindow(ch));
    EXPECT_EQ(child.m_hWnd, nullptr);
    // The parent and the child each see create, then destroy; the expected lists hold no
    // WM_NCDESTROY.
    EXPECT_EQ(parent.order, (std::vector<UINT>{WM_CREATE, WM_DESTROY}));
    EXPECT_EQ(child.order, (std::vector<UINT>{WM_CREATE, WM_DESTROY}));
}

TEST(Window, InvalidatePaintsIntoTheScreenshotWithRegion)
{
    Painted w;
    ASSERT_TRUE(w.CreateEx(0, nullptr, "p", WS_POPUP | WS_VISIBLE, CRect(0, 0, 40, 30), nullptr, 0));
    CRgn rgn;
    // The corner ellipses are 16 pixels wide, so (0,0) falls outside the region and (20,15)
    // inside; the grab gives alpha 0 outside.
    rgn.CreateRoundRectRgn(0, 0, 40, 30, 16, 16);
    w.SetWindowRgn(rgn, TRUE);
    UiImage shot = GrabWindow(w.m_hWnd);
    ASSERT_EQ(shot.width, 40);
    ASSERT_EQ(shot.height, 30);
    EXPECT_EQ(shot.ColorAt(20, 15), RGB(10, 20, 30));
    EXPECT_EQ(shot.AlphaAt(0, 0), 0) << "outside the rounded region";
    EXPECT_EQ(shot.AlphaAt(20, 15), 255);
    w.color = RGB(200, 0, 0);
    // The next grab must show red, so grabbing includes the repaint that Invalidate requests.
    w.Invalidate();
    shot = GrabWindow(w.m_hWnd);
    EXPECT_EQ(shot.ColorAt(20, 15), RGB(200, 0, 0));
}

TEST(Window, ClientDcDrawsWithoutPaintMessage)
{
    Painted w;
    ASSERT_TRUE(w.CreateEx(0, nullptr, "p", WS_POPUP | WS_VISIBLE, CRect(0, 0, 40, 30), nullptr, 0));
    // The first grab lets the initial paint finish, so the paint count is taken after it.
    GrabWindow(w.m_hWnd);
    int paints = w.paints;
    {
        // The DC's scope ends before the next grab; the pixel must show there with no extra
        // OnPaint.
        CClientDC dc(&w);
        dc.SetPixel(3, 4, RGB(1, 2, 3));
    }
    UiImage shot = GrabWindow(w.m_hWnd);
    EXPECT_EQ(shot.ColorAt(3, 4), RGB(1, 2, 3));
    EXPECT_EQ(w.paints, paints);
}

TEST(Window, LayeredTopLevelWindowsTakeOneOpacity)
{
    Painted top, child;
    ASSERT_TRUE(top.CreateEx(0, nullptr, "top", WS_POPUP, CRect(0, 0, 40, 40), nullptr, 0));
    ASSERT_TRUE(child.Create(nullptr, "child", WS_CHILD, CRect(0, 0, 10, 10), &top, 1));
    BYTE alpha = 0;
    // Both calls fail while the window lacks WS_EX_LAYERED.
    EXPECT_FALSE(SetLayeredWindowAttributes(top.GetSafeHwnd(), 0, 128, LWA_ALPHA)) << "not layered";
    EXPECT_FALSE(GetLayeredWindowAttributes(top.GetSafeHwnd(), nullptr, &alpha, nullptr));
    top.ModifyStyleEx(0, WS_EX_LAYERED);
    child.ModifyStyleEx(0, WS_EX_LAYERED);
    // Even with the style, a child is rejected, and so is LWA_COLORKEY on the top-level window.
    EXPECT_FALSE(SetLayeredWindowAttributes(child.GetSafeHwnd(), 0, 128, LWA_ALPHA)) << "child windows are opaque";
    EXPECT_FALSE(SetLayeredWindowAttributes(top.GetSafeHwnd(), RGB(0, 0, 0), 128, LWA_COLORKEY))
        << "no colour keys";
    ASSERT_TRUE(GetLayeredWindowAttributes(top.GetSafeHwnd(), nullptr, &alpha, nullptr));
    // A window that has just become layered reads full opacity.
    EXPECT_EQ(alpha, 255);
    EXPECT_TRUE(SetLayeredWindowAttributes(top.GetSafeHwnd(), 0, 128, LWA_ALPHA));
    ASSERT_TRUE(GetLayeredWindowAttributes(top.GetSafeHwnd(), nullptr, &alpha, nullptr));
    EXPECT_EQ(alpha, 128);
    // Dropping and re-adding the style resets the alpha from 128 back to 255.
    top.ModifyStyleEx(WS_EX_LAYERED, 0);
    top.ModifyStyleEx(0, WS_EX_LAYERED);
    ASSERT_TRUE(GetLayeredWindowAttributes(top.GetSafeHwnd(), nullptr, &alpha, nullptr));
    EXPECT_EQ(alpha, 255) << "leaving the layered style makes it opaque";
    top.DestroyWindow();
}

TEST(Screens, WorkAreaAndMetricsOfTheScreen)
{
    MONITORINFO mi;
    ASSERT_TRUE(GetMonitorInfo(MonitorFromPoint(POINT{10, 10}, MONITOR_DEFAULTTONEAREST), &mi));
    // The monitor's width equals SM_CXSCREEN. A point far off screen maps to the nearest monitor
    // with MONITOR_DEFAULTTONEAREST and to null with MONITOR_DEFAULTTONULL.
    EXPECT_EQ(mi.rcMonitor.right - mi.rcMonitor.left, GetSystemMetrics(SM_CXSCREEN));
    EXPECT_TRUE(mi.dwFlags & MONITORINFOF_PRIMARY);
    EXPECT_NE(MonitorFromPoint(POINT{-5000, -5000}, MONITOR_DEFAULTTONEAREST), nullptr);
    EXPECT_EQ(MonitorFromPoint(POINT{-5000, -5000}, MONITOR_DEFAULTTONULL), nullptr);
    RECT work;
    ASSERT_TRUE(SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0));
    // The work area from SPI_GETWORKAREA must match this monitor's rcWork.
    EXPECT_EQ(work.bottom, mi.rcWork.bottom);
}
