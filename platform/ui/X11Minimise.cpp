#include "platform/ui/X11Minimise.h"

#include "platform/ui/X11Connection.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QWidget>
#include <QWindow>

#include <xcb/xcb.h>

#include <cstdint>
#include <cstdlib>

namespace {

const char* const kMinimiseWatchName = "wqX11Minimise";
constexpr std::uint32_t kIconifyState = 3;

// The request a client sends to have its window iconified (ICCCM 4.1.4).
void AskIconic(QWindow* window)
{
    xcb_connection_t* connection = X11Connection();
    if (!connection || !window->handle())
        return;
    const xcb_window_t root = X11Root(connection);
    xcb_client_message_event_t event = {};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = static_cast<xcb_window_t>(window->winId());
    event.type = X11Atom(connection, "WM_CHANGE_STATE");
    event.data.data32[0] = kIconifyState;
    xcb_send_event(connection, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&event));
    xcb_flush(connection);
}

// Lives on the window it minimises, so that it goes with it; ends once the
// toolkit hears from the window manager that the window is minimised.
class MinimiseWatch : public QObject {
public:
    MinimiseWatch(QWidget* widget, QWindow* window) : QObject(window), m_widget(widget), m_window(window)
    {
        setObjectName(kMinimiseWatchName);
        window->installEventFilter(this);
        connect(window, &QWindow::windowStateChanged, this, [this](Qt::WindowState state) {
            if (state == Qt::WindowMinimized)
                deleteLater();
        });
        if (window->isExposed())
            Ask();
    }

    bool eventFilter(QObject*, QEvent* event) override
    {
        if (!m_asked && event->type() == QEvent::Expose && m_window->isExposed()) {
            // The toolkit sends what it held back as it handles the map,
            // before this expose; the request goes after it.
            m_asked = true;
            QMetaObject::invokeMethod(this, [this] { Ask(); }, Qt::QueuedConnection);
        }
        return false;
    }

private:
    void Ask()
    {
        m_asked = true;
        if (m_widget && m_widget->isVisible())
            AskIconic(m_window);
    }

    QPointer<QWidget> m_widget;
    QWindow* m_window;
    bool m_asked = false;
};

MinimiseWatch* WatchOf(const QWidget* topLevel)
{
    QWindow* window = topLevel ? topLevel->windowHandle() : nullptr;
    return window ? window->findChild<MinimiseWatch*>(kMinimiseWatchName, Qt::FindDirectChildrenOnly) : nullptr;
}

} // namespace

bool X11Minimise(QWidget* topLevel)
{
    if (!X11Connection() || !topLevel || !topLevel->isWindow())
        return false;
    QWindow* window = topLevel->windowHandle();
    if (!window || !window->handle() || !topLevel->isVisible() || topLevel->isMinimized())
        return false;
    if (!WatchOf(topLevel))
        new MinimiseWatch(topLevel, window);
    return true;
}

bool X11MinimisePending(const QWidget* topLevel)
{
    return WatchOf(topLevel) != nullptr;
}

void X11DropPendingMinimise(QWidget* topLevel)
{
    delete WatchOf(topLevel);
}
