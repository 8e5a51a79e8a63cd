/*
 * Forwards the toolkit's screen signals to every top-level window as posted messages. A screen's
 * geometry change becomes WM_DISPLAYCHANGE, and a change to its work area becomes WM_SETTINGCHANGE
 * with SPI_SETWORKAREA. Screens added later are watched the same way.
 */
#include "platform/ui/ScreenChanges.h"

#include "platform/ui/Messaging.h"
#include "platform/ui/UiApp.h"

#include <QGuiApplication>
#include <QScreen>

namespace {

void TellTopLevelWindows(UINT message, WPARAM wParam)
{
    const QScreen* primary = QGuiApplication::primaryScreen();
    const QSize size = primary ? primary->size() : QSize();
    const LPARAM lParam = MAKELPARAM(size.width(), size.height());
    // Posted, not sent, so each window handles the change from its own message loop after the
    // signal handler returns.
    for (HWND wnd : GetTopLevelWindows())
        PostMessage(wnd, message, wParam, lParam);
}

void WatchScreen(QScreen* screen)
{
    QObject::connect(screen, &QScreen::geometryChanged, qApp, [] { TellTopLevelWindows(WM_DISPLAYCHANGE, 0); });
    QObject::connect(screen, &QScreen::availableGeometryChanged, qApp,
                     [] { TellTopLevelWindows(WM_SETTINGCHANGE, SPI_SETWORKAREA); });
}

} // namespace

void WatchScreenChanges()
{
    static bool watching = false;
    // Without an application object there are no screens or signals yet, so the flag stays unset
    // and a later call can still connect. The flag stops a second call from connecting every
    // signal twice.
    if (watching || !qApp)
        return;
    watching = true;
    for (QScreen* screen : QGuiApplication::screens())
        WatchScreen(screen);
    // A new screen gets its own watchers and an immediate notice, because adding it changes the
    // set of screens.
    QObject::connect(qApp, &QGuiApplication::screenAdded, qApp, [](QScreen* screen) {
        WatchScreen(screen);
        TellTopLevelWindows(WM_DISPLAYCHANGE, 0);
    });
    QObject::connect(qApp, &QGuiApplication::screenRemoved, qApp, [] { TellTopLevelWindows(WM_DISPLAYCHANGE, 0); });
}
