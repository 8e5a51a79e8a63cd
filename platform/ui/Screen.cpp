/*
 * Answers screen and monitor queries from Qt's current screen list. A monitor handle is the
 * screen's index plus one, so a null handle matches no screen, and handles follow the list's order
 * when screens change. Composition is reported by a source installed with SetCompositionSource
 * when there is one; otherwise the X server is asked whether any client owns the
 * compositing-manager selection of the default screen.
 */
#include "platform/ui/Screen.h"

#include "platform/ui/WndCore.h"
#include "platform/ui/X11Connection.h"

#include <QByteArray>
#include <QGuiApplication>
#include <QScreen>

#include <xcb/xcb.h>

#include <cstdlib>

namespace {

HMONITOR ToHandle(QScreen* s)
{
    int i = QGuiApplication::screens().indexOf(s);
    // The first screen gets handle 1; a screen not in the list gives null.
    return i < 0 ? nullptr : reinterpret_cast<HMONITOR>(static_cast<std::uintptr_t>(i + 1));
}

QScreen* FromHandle(HMONITOR m)
{
    auto screens = QGuiApplication::screens();
    // A null handle becomes index -1, and it and any index past the end give null.
    auto i = static_cast<qsizetype>(reinterpret_cast<std::uintptr_t>(m)) - 1;
    return i >= 0 && i < screens.size() ? screens[i] : nullptr;
}

RECT ToRect(const QRect& r)
{
    // Right and bottom are exclusive: QRect(0, 0, 1920, 1080) becomes {0, 0, 1920, 1080}, while
    // QRect::right() would be 1919.
    return RECT{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}

// A containing screen is returned at once; otherwise the screen with the smallest squared distance
// to its edge wins, ties keeping the first. With screens at x 0..1919 and 1920..3839, the point
// (4000, 10) is 161 from the second. With no screens the primary screen is returned.
QScreen* Nearest(const QPoint& p)
{
    QScreen* best = QGuiApplication::primaryScreen();
    long bestDistance = -1;
    for (QScreen* s : QGuiApplication::screens()) {
        QRect g = s->geometry();
        if (g.contains(p))
            return s;
        long dx = p.x() < g.left() ? g.left() - p.x() : p.x() > g.right() ? p.x() - g.right() : 0;
        long dy = p.y() < g.top() ? g.top() - p.y() : p.y() > g.bottom() ? p.y() - g.bottom() : 0;
        long d = dx * dx + dy * dy;
        if (bestDistance < 0 || d < bestDistance) {
            bestDistance = d;
            best = s;
        }
    }
    return best;
}

std::function<bool()>& CompositionSource()
{
    static std::function<bool()> source;
    return source;
}

// The screen the display name names (":0.1" is screen 1), the first one by
// default.
int DefaultScreenNumber()
{
    const QByteArray display = qgetenv("DISPLAY");
    const qsizetype colon = display.lastIndexOf(':');
    // "host:10" has no dot after the colon and gives 0, and so does a suffix that is not a number.
    const qsizetype dot = display.indexOf('.', colon + 1);
    if (colon < 0 || dot < 0)
        return 0;
    bool ok = false;
    const int screen = display.mid(dot + 1).toInt(&ok);
    return ok ? screen : 0;
}

bool CompositingManagerRuns()
{
    xcb_connection_t* connection = X11Connection();
    if (!connection)
        return false;
    // A manager that never ran named no such selection.
    const QByteArray name = "_NET_WM_CM_S" + QByteArray::number(DefaultScreenNumber());
    // The flag 1 asks only for an existing atom, so nothing is created. xcb replies are malloc'ed
    // and released with free.
    xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 1, static_cast<uint16_t>(name.size()), name.constData()), nullptr);
    const xcb_atom_t selection = atom ? atom->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
    std::free(atom);
    if (selection == XCB_ATOM_NONE)
        return false;
    xcb_get_selection_owner_reply_t* owner =
        xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, selection), nullptr);
    // A missing reply counts as not owned.
    const bool owned = owner && owner->owner != XCB_NONE;
    std::free(owner);
    return owned;
}

} // namespace

HRESULT DwmIsCompositionEnabled(BOOL* enabled)
{
    // A null pointer gives E_FAIL, and nothing is written.
    if (!enabled)
        return E_FAIL;
    const std::function<bool()>& source = CompositionSource();
    *enabled = (source ? source() : CompositingManagerRuns()) ? TRUE : FALSE;
    return S_OK;
}

void SetCompositionSource(std::function<bool()> source)
{
    CompositionSource() = std::move(source);
}

void ResetCompositionSource()
{
    SetCompositionSource(nullptr);
}

int GetSystemMetrics(int index)
{
    QScreen* primary = QGuiApplication::primaryScreen();
    // Without a primary screen every size comes from a 1024x768 rectangle.
    QRect g = primary ? primary->geometry() : QRect(0, 0, 1024, 768);
    QRect work = primary ? primary->availableGeometry() : g;
    QRect virt = primary ? primary->virtualGeometry() : g;
    switch (index) {
    case SM_CXSCREEN: return g.width();
    case SM_CYSCREEN: return g.height();
    case SM_CXFULLSCREEN: return work.width();
    case SM_CYFULLSCREEN: return work.height();
    case SM_XVIRTUALSCREEN: return virt.left();
    case SM_YVIRTUALSCREEN: return virt.top();
    case SM_CXVIRTUALSCREEN: return virt.width();
    case SM_CYVIRTUALSCREEN: return virt.height();
    case SM_CMONITORS: return static_cast<int>(QGuiApplication::screens().size());
    // Fixed sizes in pixels for scroll bars, captions and the double-click area; an unknown index
    // gives 0.
    case SM_CXVSCROLL: case SM_CYHSCROLL: return 17;
    case SM_CYCAPTION: return 23;
    case SM_CXDOUBLECLK: case SM_CYDOUBLECLK: return 4;
    default: return 0;
    }
}

HMONITOR MonitorFromPoint(POINT point, DWORD flags)
{
    QPoint p(point.x, point.y);
    for (QScreen* s : QGuiApplication::screens())
        if (s->geometry().contains(p))
            return ToHandle(s);
    // With no containing screen the flag decides; any value other than the two tested gives the
    // nearest screen.
    if (flags == MONITOR_DEFAULTTONULL)
        return nullptr;
    if (flags == MONITOR_DEFAULTTOPRIMARY)
        return ToHandle(QGuiApplication::primaryScreen());
    return ToHandle(Nearest(p));
}

HMONITOR MonitorFromRect(const RECT* rect, DWORD flags)
{
    if (!rect)
        return nullptr;
    QRect r(rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top);
    QScreen* best = nullptr;
    long bestArea = 0;
    for (QScreen* s : QGuiApplication::screens()) {
        QRect i = s->geometry() & r;
        long area = static_cast<long>(i.width()) * i.height();
        // The largest overlap wins and ties keep the earlier screen: a rect from x 1800 to 2000
        // across screens split at 1920 overlaps 120 against 80 and picks the first. With no
        // overlap, including an empty rect, the centre point and the flags decide.
        if (area > bestArea) {
            bestArea = area;
            best = s;
        }
    }
    if (best)
        return ToHandle(best);
    return MonitorFromPoint(POINT{r.center().x(), r.center().y()}, flags);
}

HMONITOR MonitorFromWindow(HWND wnd, DWORD flags)
{
    QWidget* w = WidgetOf(wnd);
    // An unknown window gives null only for MONITOR_DEFAULTTONULL; every other flag gives the
    // primary screen.
    if (!w)
        return flags == MONITOR_DEFAULTTONULL ? nullptr : ToHandle(QGuiApplication::primaryScreen());
    QRect g(w->mapToGlobal(QPoint(0, 0)), w->size());
    RECT r = ToRect(g);
    return MonitorFromRect(&r, flags);
}

BOOL GetMonitorInfo(HMONITOR monitor, MONITORINFO* info)
{
    QScreen* s = FromHandle(monitor);
    if (!s || !info)
        return FALSE;
    info->rcMonitor = ToRect(s->geometry());
    info->rcWork = ToRect(s->availableGeometry());
    info->dwFlags = s == QGuiApplication::primaryScreen() ? MONITORINFOF_PRIMARY : 0;
    return TRUE;
}

BOOL SystemParametersInfo(UINT action, UINT, void* value, UINT)
{
    // Only SPI_GETWORKAREA is answered, with the primary screen's available area; any other action
    // gives FALSE.
    if (action != SPI_GETWORKAREA || !value)
        return FALSE;
    QScreen* primary = QGuiApplication::primaryScreen();
    if (!primary)
        return FALSE;
    *static_cast<RECT*>(value) = ToRect(primary->availableGeometry());
    return TRUE;
}
