// The status bar against a centre that is not connected: the connection
// picture's place and the reconnection tip of its timer.
#include "shell/WqStateBar.h"

#include "widgets/ZolvaTipWnd.h"
#include "tests/common/TestProgramDir.h"
#include "tests/platform/ui/UiTestSupport.h"
#include "tests/widgets/RecordingWnd.h"

#include <gtest/gtest.h>

namespace {

TEST(WqStateBar, DisconnectedCentreShowsTheTipAtTheConnectionPicture)
{
    TestProgramDir dir;
    uitest::Pump();
    RecordingWnd view;
    ASSERT_TRUE(view.CreateTop(1000, 100));
    view.ShowWindow(SW_SHOW);
    CWqStateBar bar;
    ASSERT_TRUE(bar.Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 72, 1000, 100), &view, 1003));
    bar.UpdateWindow();
    EXPECT_EQ(bar.m_rcConnection, CRect(700, 8, 726, 24));

    bar.SendMessage(WM_TIMER, 1);
    EXPECT_TRUE(uitest::PumpUntil([] { return CZolvaTipWnd::Instance().m_strText == "与服务器断开连接，正在自动重连..."; }));
    CRect anchor = bar.m_rcConnection;
    bar.ClientToScreen(&anchor);
    EXPECT_EQ(CZolvaTipWnd::Instance().m_rcAnchor, anchor);
    EXPECT_NE(bar.m_watch->m_lastRelogin, 0u) << "the first tick reloads the web session";
}

}  // namespace
