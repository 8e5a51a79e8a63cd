#include "platform/ui/AboveProgram.h"

#include "platform/ui/Stacking.h"
#include "platform/ui/WndCore.h"
#include "platform/ui/X11Connection.h"

#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <QWindow>

namespace {

// A window transient for the root window is transient for its whole group
// to the window manager (the program's windows share one group). The
// toolkit writes WM_TRANSIENT_FOR from the transient parent each time it
// maps the window, after the show event: the parent is put right there, so
// that no later re-creation of the native window brings the owner back.
class GroupTransient : public QObject {
public:
    GroupTransient(QWidget* widget, xcb_window_t root)
        : QObject(widget), m_root(QWindow::fromWinId(static_cast<WId>(root)))
    {
        widget->installEventFilter(this);
    }
    ~GroupTransient() override { delete m_root; }

    bool eventFilter(QObject* object, QEvent* event) override
    {
        if (event->type() != QEvent::Show)
            return false;
        auto* widget = static_cast<QWidget*>(object);
        if (QWindow* window = widget->windowHandle(); window && m_root && window->transientParent() != m_root)
            window->setTransientParent(m_root);
        // The window manager puts a window transient for the group directly
        // above the group's own windows, under the windows they own: once
        // the window is mapped (the request goes after the map on the same
        // connection) it goes on top of them again.
        QTimer::singleShot(0, widget, [widget] {
            if (WndCore* core = WndCore::OfWidget(widget))
                RaiseWhileProgramActive(core->hwnd);
        });
        return false;
    }

private:
    QWindow* m_root;
};

} // namespace

void KeepAboveProgramWindows(HWND wnd)
{
    WndCore* core = WndCore::Find(wnd);
    QWidget* widget = core ? core->widget.data() : nullptr;
    xcb_connection_t* connection = X11Connection();
    if (!widget || !widget->isWindow() || !connection ||
        widget->findChild<GroupTransient*>(QString(), Qt::FindDirectChildrenOnly))
        return;
    new GroupTransient(widget, X11Root(connection));
}
