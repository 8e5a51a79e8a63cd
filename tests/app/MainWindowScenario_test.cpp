// The main window after login: created once, and it stays the same window
// while the web pages inside it start (the status bar's hidden session page,
// the bill market) and the user centre shows. Under a window manager (scripts/xvfb-wm)
// the server's view is checked as well: one main window is ever mapped, the
// bill market's page reaches the screen, and on a display without a graphics
// card the main window stays a plain raster window (compositing it through a
// software rasteriser would cost a good part of a core on every paint).
#include "tests/app/AppScenario.h"

#include "platform/ui/EmbeddedViews.h"
#include "replay/OrderMarketView.h"
#include "shell/ChildView.h"
#include "shell/MainFrame.h"
#include "widgets/WndPagelens.h"
#include "tests/platform/ui/X11Desktop.h"

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWebEngineView>
#include <QWidget>
#include <QWindow>

#include <unistd.h>

#include <map>

namespace {

using MainWindowScenario = AppScenario;

TEST_F(MainWindowScenario, TheMainWindowIsCreatedOnceAndNotReplacedWhenItsWebViewsStart)
{
    // Every window of this process that the window manager manages, from
    // the login dialog on, with its last title.
    std::map<xdesk::XWindow, std::string> managed;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        for (xdesk::XWindow w : xdesk::Stacking())
            if (xdesk::Pid(w) == static_cast<std::uint32_t>(getpid()))
                managed[w] = xdesk::Title(w);
    });
    if (xdesk::Running())
        watch.start(10);
    else
        ASSERT_FALSE(xdesk::Expected()) << "no window manager on the X display";

    LoginAsDemo();
    QWidget* widget = uitest::WidgetOf(MainFrame());
    ASSERT_NE(widget, nullptr);
    QPointer<QWindow> first = widget->windowHandle();
    ASSERT_FALSE(first.isNull());
    const WId firstId = widget->winId();

    // No web page shows on the quote page: the engine waits. The status
    // bar's hidden web view loads the relogin address once a page that shows
    // the web starts the engine; the user centre's and the bill market's
    // pages follow.
    CWndPagelens& relogin = MainView().m_stateBar.m_webView;
    EXPECT_EQ(relogin.GetView(), nullptr);
    ClickPageTab(2);
    ASSERT_TRUE(WaitUntil([&] {
        QWidget* holder = uitest::WidgetOf(&relogin);
        return holder && holder->findChild<QWebEngineView*>() && !relogin.m_bLoading && !relogin.m_strUrl.IsEmpty();
    })) << "the relogin page never loaded";
    ClickPageTab(1);
    ASSERT_TRUE(WaitUntil([&] { return MainView().m_pages[1].second->IsWindowVisible(); })) << "no user centre";
    ClickPageTab(3);
    auto* market = dynamic_cast<COrderMarketView*>(MainView().m_pages[3].second);
    ASSERT_NE(market, nullptr);
    ASSERT_TRUE(WaitUntil([&] { return market->m_pWebView && market->IsWindowVisible(); }));
    EXPECT_TRUE(WaitUntil([&] {
        return RunPageScript(market->m_pWebView, "document.readyState", 2000).toString() == "complete";
    })) << "the bill market's web page did not load";
    if (xdesk::Running()) {
        // What the page draws reaches the X server: its background turned a
        // colour of its own shows at the middle of the view on the screen.
        QWidget* page = uitest::WidgetOf(market->m_pWebView);
        ASSERT_NE(page, nullptr);
        const QPoint middle = page->mapToGlobal(page->rect().center());
        RunPageScript(market->m_pWebView, "document.documentElement.style.background='rgb(12,200,34)';"
                                          "document.body.style.background='rgb(12,200,34)';1", 2000);
        QRgb seen = 0;
        EXPECT_TRUE(WaitUntil([&] {
            const QImage shot = QGuiApplication::primaryScreen()->grabWindow(0, middle.x(), middle.y(), 1, 1).toImage();
            seen = shot.isNull() ? 0 : shot.pixel(0, 0);
            return qRed(seen) == 12 && qGreen(seen) == 200 && qBlue(seen) == 34;
        })) << "the screen shows #" << std::hex << (seen & 0xffffff) << " where the page is";
    }
    ClickPageTab(0);
    Settle();
    EXPECT_FALSE(first.isNull()) << "the main window's native window was destroyed";
    EXPECT_EQ(widget->windowHandle(), first.data());
    EXPECT_EQ(widget->winId(), firstId) << "the main window was created again";
    if (xdesk::Running() && !DisplayHasGraphicsCard()) {
        EXPECT_EQ(widget->windowHandle()->surfaceType(), QSurface::RasterSurface)
            << "the main window is composited through OpenGL without a graphics card";
    }

    if (!xdesk::Running())
        return;
    watch.stop();
    const xdesk::XWindow main = xdesk::NativeOf(MainFrame());
    ASSERT_EQ(managed.count(main), 1u) << "the window manager never managed the main window";
    const std::string title = managed[main];
    int mainWindows = 0;
    for (const auto& [window, windowTitle] : managed)
        mainWindows += windowTitle == title ? 1 : 0;
    EXPECT_EQ(mainWindows, 1) << "more than one main window \"" << title << "\" was mapped";
}

} // namespace
