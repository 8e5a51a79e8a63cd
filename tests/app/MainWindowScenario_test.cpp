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

    // No web page shows on the quote page: the engine waits. The status
    // bar's hidden web view loads the relogin address once a page that shows
    // the web (the user centre) starts the engine.
    CWndPagelens& relogin = MainView().m_stateBar.m_webView;
    EXPECT_EQ(relogin.GetView(), nullptr);
    ClickPageTab(2);
    ASSERT_TRUE(WaitUntil([&] {
        QWidget* holder = uitest::WidgetOf(&relogin);
        return holder && holder->findChild<QWebEngineView*>() && !relogin.m_bLoading && !relogin.m_strUrl.IsEmpty();
    })) << "the relogin page never loaded";
    ClickPageTab(0);
    Settle();
    EXPECT_FALSE(first.isNull()) << "the main window's native window was destroyed";
    EXPECT_EQ(widget->windowHandle(), first.data());
    EXPECT_EQ(widget->winId(), firstId) << "the main window was created again";
}

} // namespace
