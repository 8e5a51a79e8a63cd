#include "platform/ui/X11Minimise.h"

#include "platform/ui/X11Connection.h"
#include "platform/ui/X11ManagerSync.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QWidget>
#include <QWindow>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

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
// toolkit hears from the window manager that the window is minimised. Once
// the manager has dealt with the request, the request stands only while the
// manager has the window minimised: a manager that refused it, or a window
// brought back before the toolkit heard it go down (the toolkit then never
// hears it), leaves the window up.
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

    // True while the minimise is on its way or the window manager has the
    // window minimised.
    bool Standing() const
    {
        if (!m_answered)
            return true;
        xcb_connection_t* connection = X11Connection();
        return connection && m_window->handle() &&
               X11ManagerHasIconic(connection, static_cast<xcb_window_t>(m_window->winId())).value_or(false);
    }

private:
    void Ask()
    {
        m_asked = true;
        if (!m_widget || !m_widget->isVisible()) {
            m_answered = true;
            return;
        }
        AskIconic(m_window);
        X11AfterManager([watch = QPointer<MinimiseWatch>(this)] {
            if (!watch)
                return;
            watch->m_answered = true;
            if (!watch->Standing())
                watch->deleteLater();
        });
    }

    QPointer<QWidget> m_widget;
    QWindow* m_window;
    bool m_asked = false;
    bool m_answered = false;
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
    // A request that no longer stands is asked again.
    if (MinimiseWatch* watch = WatchOf(topLevel); watch && !watch->Standing())
        delete watch;
    if (!WatchOf(topLevel))
        new MinimiseWatch(topLevel, window);
    return true;
}

bool X11MinimisePending(const QWidget* topLevel)
{
    const MinimiseWatch* watch = WatchOf(topLevel);
    return watch && watch->Standing();
}

void X11DropPendingMinimise(QWidget* topLevel)
{
    delete WatchOf(topLevel);
}

void X11SetInitialState(QWidget* topLevel, bool iconic)
{
    xcb_connection_t* connection = X11Connection();
    QWindow* window = topLevel && topLevel->isWindow() ? topLevel->windowHandle() : nullptr;
    if (!connection || !window || !window->handle())
        return;
    // WM_HINTS (ICCCM 4.1.2.4): nine 32-bit fields, the flags first and the
    // initial state third; the other fields stay as the toolkit set them.
    constexpr std::uint32_t kStateHint = 1u << 1;
    constexpr std::uint32_t kNormalState = 1;
    std::uint32_t hints[9] = {};
    const auto id = static_cast<xcb_window_t>(window->winId());
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, id, XCB_ATOM_WM_HINTS, XCB_ATOM_WM_HINTS, 0, 9), nullptr);
    if (reply && reply->format == 32) {
        const int fields = std::min(9, xcb_get_property_value_length(reply) / 4);
        std::memcpy(hints, xcb_get_property_value(reply), static_cast<std::size_t>(fields) * 4);
    }
    std::free(reply);
    hints[0] |= kStateHint;
    hints[2] = iconic ? kIconifyState : kNormalState;
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, XCB_ATOM_WM_HINTS, XCB_ATOM_WM_HINTS, 32, 9, hints);
}
