#include "platform/ui/X11Place.h"

#include "platform/ui/X11Connection.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QWidget>
#include <QWindow>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

namespace {

const char* const kCheckPending = "wqServerPlacePending";

// Asks the server where the window is; when the toolkit has it elsewhere,
// hands the toolkit the server's place as a window manager does, through a
// configure notice sent to this client alone (the window's creator).
void CheckPlace(QWindow* window)
{
    xcb_connection_t* connection = X11Connection();
    if (!connection || !window || !window->isTopLevel() || !window->isExposed() || !window->handle() ||
        window->devicePixelRatio() != 1.0)
        return;
    const auto id = static_cast<xcb_window_t>(window->winId());
    xcb_get_geometry_reply_t* geometry =
        xcb_get_geometry_reply(connection, xcb_get_geometry(connection, id), nullptr);
    xcb_translate_coordinates_reply_t* origin =
        geometry ? xcb_translate_coordinates_reply(
                       connection, xcb_translate_coordinates(connection, id, geometry->root, 0, 0), nullptr)
                 : nullptr;
    if (geometry && origin) {
        const QRect server(origin->dst_x, origin->dst_y, geometry->width, geometry->height);
        if (server != window->geometry()) {
            // The server copies 32 bytes of every event sent.
            char buffer[32] = {};
            auto* notice = reinterpret_cast<xcb_configure_notify_event_t*>(buffer);
            notice->response_type = XCB_CONFIGURE_NOTIFY;
            notice->event = id;
            notice->window = id;
            notice->above_sibling = XCB_NONE;
            notice->x = static_cast<std::int16_t>(server.x());
            notice->y = static_cast<std::int16_t>(server.y());
            notice->width = static_cast<std::uint16_t>(server.width());
            notice->height = static_cast<std::uint16_t>(server.height());
            notice->border_width = geometry->border_width;
            xcb_send_event(connection, 0, id, XCB_EVENT_MASK_NO_EVENT, buffer);
            xcb_flush(connection);
        }
    }
    std::free(origin);
    std::free(geometry);
}

class PlaceWatch : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if ((event->type() == QEvent::Expose || event->type() == QEvent::Move) && watched->isWindowType() &&
            !watched->property(kCheckPending).toBool()) {
            // Once the event is handled, and once for a burst of them.
            watched->setProperty(kCheckPending, true);
            QPointer<QWindow> window = static_cast<QWindow*>(watched);
            QMetaObject::invokeMethod(
                this,
                [window] {
                    if (!window)
                        return;
                    window->setProperty(kCheckPending, QVariant());
                    CheckPlace(window);
                },
                Qt::QueuedConnection);
        }
        return false;
    }
};

} // namespace

void X11FollowServerPlace(QWidget* topLevel)
{
    if (!topLevel || !topLevel->isWindow() || !X11Connection())
        return;
    QWindow* window = topLevel->windowHandle();
    if (!window)
        return;
    static PlaceWatch* watch = new PlaceWatch;
    // Installed once: a filter installed again only moves to the front.
    window->installEventFilter(watch);
}
