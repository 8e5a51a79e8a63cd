// The main window after login: created once, maximised on the work area,
// and it stays the same window while the web views inside it start.
#include "tests/app/AppScenario.h"

#include "shell/ChildView.h"
#include "shell/MainFrame.h"
#include "shell/WndPagelens.h"

#include <QPointer>
#include <QWebEngineView>
#include <QWidget>
#include <QWindow>

namespace {

using MainWindowScenario = AppScenario;

TEST_F(MainWindowScenario, TheMainWindowIsCreatedOnceAndNotReplacedWhenItsWebViewsStart)
{
    LoginAsDemo();
    QWidget* widget = uitest::WidgetOf(MainFrame());
    ASSERT_NE(widget, nullptr);
    QPointer<QWindow> first = widget->windowHandle();
    ASSERT_FALSE(first.isNull());
    const WId firstId = widget->winId();

    // The status bar's hidden web view loads the relogin address on its
    // first tick; the user centre's and the ranking's pages load as well.
    CWndPagelens& relogin = MainView().m_stateBar.m_webView;
    ASSERT_TRUE(WaitUntil([&] {
        QWidget* holder = uitest::WidgetOf(&relogin);
        return holder && holder->findChild<QWebEngineView*>() && !relogin.m_bLoading && !relogin.m_strUrl.IsEmpty();
    })) << "the relogin page never loaded";
    ClickPageTab(2);
    ClickPageTab(0);
    Settle();
    EXPECT_FALSE(first.isNull()) << "the main window's native window was destroyed";
    EXPECT_EQ(widget->windowHandle(), first.data());
    EXPECT_EQ(widget->winId(), firstId) << "the main window was created again";
}

} // namespace
