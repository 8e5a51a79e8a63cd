#include "platform/ui/WndCore.h"

#include "platform/ui/Controls.h"
#include "platform/ui/Edit.h"
#include "platform/ui/Input.h"
#include "platform/ui/ModalCapture.h"
#include "platform/ui/Messaging.h"
#include "platform/ui/PixelBlock.h"
#include "platform/ui/QtText.h"
#include "platform/ui/Stacking.h"
#include "platform/ui/X11Connection.h"
#include "platform/ui/X11Place.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QGuiApplication>
#include <QCursor>
#include <QDateTime>
#include <QHash>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPaintEngine>
#include <QPaintEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QTreeWidget>
#include <QWheelEvent>
#include <QWindow>

#include <algorithm>

namespace {

// A window's fresh pixels are white where they are first drawn or read.
void WhitenImage(QImage& image, const QRegion& region)
{
    for (const QRect& r : region) {
        const QRect part = r & image.rect();
        for (int y = part.top(); y <= part.bottom(); ++y)
            std::fill_n(reinterpret_cast<QRgb*>(image.scanLine(y)) + part.left(), part.width(), 0xffffffffu);
    }
}

QHash<const QObject*, WndCore*>& Cores()
{
    static QHash<const QObject*, WndCore*> cores;
    return cores;
}

HWND g_lastFocus = nullptr;

bool IsEditWidget(QWidget* w)
{
    return qobject_cast<QLineEdit*>(w) || qobject_cast<QPlainTextEdit*>(w) || qobject_cast<QTextEdit*>(w);
}

DWORD EventTime()
{
    return static_cast<DWORD>(QDateTime::currentMSecsSinceEpoch());
}

} // namespace

WndCore::WndCore(CWnd* w, QWidget* wid, bool isNative) : wnd(w), widget(wid), native(isNative)
{
    Cores().insert(wid, this);
    wid->installEventFilter(this);
    wid->setMouseTracking(true);
    if (auto* area = qobject_cast<QAbstractScrollArea*>(wid)) {
        area->viewport()->installEventFilter(this);
        area->viewport()->setMouseTracking(true);
    }
    if (!native) {
        wid->setAttribute(Qt::WA_OpaquePaintEvent);
        wid->setAttribute(Qt::WA_NoSystemBackground);
        wid->setFocusPolicy(Qt::NoFocus);
    }
    connect(wid, &QObject::destroyed, this, [this] {
        Cores().remove(widget.data());
        if (!wnd)
            return;
        // The widget went away under the window (its Qt parent was
        // deleted): the window is destroyed without further widget calls.
        CWnd* w2 = wnd;
        CallWindowProcOf(w2, WM_DESTROY, 0, 0);
        UnregisterWindow(hwnd);
        StopAllTimers();
        wnd = nullptr;
        w2->m_hWnd = nullptr;
        w2->SetCore(nullptr);
        w2->PostNcDestroy();
        deleteLater();
    });
    hwnd = RegisterWindow(this);
}

WndCore::~WndCore()
{
    if (widget)
        Cores().remove(widget.data());
}

WndCore* WndCore::OfWidget(const QWidget* w)
{
    return w ? Cores().value(w, nullptr) : nullptr;
}

WndCore* WndCore::OwningWidget(QWidget* w)
{
    for (; w; w = w->parentWidget())
        if (WndCore* c = OfWidget(w); c && c->wnd)
            return c;
    return nullptr;
}

bool IsOffscreenPlatform()
{
    return QGuiApplication::platformName() == QLatin1String("offscreen");
}

QWidget* WidgetOf(HWND wnd)
{
    WndCore* core = WndCore::Find(wnd);
    return core ? core->widget.data() : nullptr;
}

QRect WndCore::ClientRect() const
{
    return widget ? QRect(QPoint(0, 0), widget->size()) : QRect();
}

void WndCore::WhitenBlank(const QRegion& region)
{
    if (!surface || blank.isEmpty())
        return;
    const QRegion due = blank & region;
    if (due.isEmpty())
        return;
    WhitenImage(surface->image, due);
    blank -= due;
}

void WndCore::Resized()
{
    if (native || !widget)
        return;
    // A window that shows no pixels yet (hidden, or never painted) gets
    // them when it first paints, at its size then: a page laid out behind
    // another, or a window sized again and again while a layout is built,
    // costs no pixels of its own until they show.
    if (!surface || !widget->isVisible()) {
        if (surface && surface->image.size() == widget->size().expandedTo(QSize(1, 1)))
            return;
        surface.reset();
        blank = QRegion();
        invalid = QRegion(ClientRect());
        stale = QRegion();
        covered = QRegion();
        eraseNeeded = true;
        return;
    }
    EnsureSurface();
}

void WndCore::EnsureSurface()
{
    if (native || !widget)
        return;
    QSize size = widget->size().expandedTo(QSize(1, 1));
    if (surface && surface->image.size() == size)
        return;
    auto fresh = std::make_shared<Surface>();
    if (perPixelAlpha) {
        fresh->image = QImage(size, QImage::Format_ARGB32_Premultiplied);
        fresh->image.fill(Qt::transparent);
        fresh->perPixelAlpha = true;
    } else {
        fresh->image = UnfilledImage(size);
    }
    QRegion fresher(fresh->image.rect());
    if (surface) {
        const QRect kept = surface->image.rect() & fresh->image.rect();
        QPainter copy(&fresh->image);
        copy.setCompositionMode(QPainter::CompositionMode_Source);
        copy.drawImage(kept, surface->image, kept);
        fresher = (fresher - kept) | (blank & kept);
    }
    surface = fresh;
    // Fresh pixels with alpha are transparent, not white.
    blank = perPixelAlpha ? QRegion() : fresher;
    invalid = QRegion(ClientRect());
    stale = QRegion();
    covered = QRegion();
    eraseNeeded = true;
}

void WndCore::Invalidate(const QRegion& region, bool erase)
{
    if (!widget)
        return;
    const QRegion inside = region & QRegion(ClientRect());
    invalid += inside;
    if (erase)
        eraseNeeded = true;
    // The region as it is: a cross of two thin strips is not the box around them.
    widget->update(inside);
}

void WndCore::PaintNow()
{
    PaintNowIn(QRegion(ClientRect()));
}

void WndCore::PaintNowIn(const QRegion& part)
{
    if (inPaint || !wnd || native)
        return;
    EnsureSurface();
    const QRegion region = invalid & QRegion(ClientRect()) & part;
    invalid -= region;
    if (region.isEmpty())
        return;
    stale -= region;
    // The background of what stays invalid is still to be erased when it
    // is painted.
    const bool erase = eraseNeeded;
    PaintRegion(region, surface);
    if (erase && !invalid.isEmpty())
        eraseNeeded = true;
}

void WndCore::CatchUp()
{
    if (inPaint)
        return;
    if (!stale.isEmpty()) {
        invalid += stale;
        stale = QRegion();
        covered = QRegion();
        PaintNow();
        return;
    }
    if (!covered.isEmpty()) {
        const QRegion due = covered;
        covered = QRegion();
        PaintNowIn(due);
    }
}

void WndCore::PaintRegion(const QRegion& region, std::shared_ptr<Surface> target)
{
    if (target == surface)
        WhitenBlank(region);
    if (perPixelAlpha && target) {
        // What the paint leaves alone is transparent.
        QImage& image = target->image;
        for (const QRect& r : region) {
            const QRect part = r & image.rect();
            for (int y = part.top(); y <= part.bottom(); ++y)
                std::fill_n(reinterpret_cast<QRgb*>(image.scanLine(y)) + part.left(), part.width(), 0u);
        }
    }
    inPaint = true;
    beganPaint = false;
    paintDc.st = DcState();
    paintDc.saved.clear();
    paintDc.systemClip = region;
    paintDc.SetSurface(std::move(target));
    CallWindowProcOf(wnd, WM_PAINT, 0, 0);
    paintDc.ReleaseSurface();
    paintDc.systemClip.reset();
    paintDc.owner = nullptr;
    inPaint = false;
}

void WndCore::StartTimer(UINT_PTR timerId, UINT ms)
{
    StopTimer(timerId);
    timers[timerId] = startTimer(std::max<int>(static_cast<int>(ms), 10), Qt::PreciseTimer);
}

bool WndCore::StopTimer(UINT_PTR timerId)
{
    auto it = timers.find(timerId);
    if (it == timers.end())
        return false;
    killTimer(it->second);
    timers.erase(it);
    return true;
}

void WndCore::StopAllTimers()
{
    for (auto& [timerId, qtId] : timers)
        killTimer(qtId);
    timers.clear();
    if (hoverTimer) {
        killTimer(hoverTimer);
        hoverTimer = 0;
    }
}

void WndCore::StartHover()
{
    if (hoverTimer)
        killTimer(hoverTimer);
    hoverOrigin = QCursor::pos();
    hoverTimer = startTimer(static_cast<int>(hoverTime), Qt::PreciseTimer);
}

void WndCore::timerEvent(QTimerEvent* event)
{
    if (event->timerId() == fade) {
        double t = static_cast<double>(QDateTime::currentMSecsSinceEpoch() - fadeStarted) / fadeMs;
        if (t >= 1.0) {
            StopFadeAt(fadeIn);
        } else if (widget && !IsOffscreenPlatform()) {
            widget->setWindowOpacity((fadeIn ? t : 1.0 - t) * Opacity());
        }
        return;
    }
    if (event->timerId() == hoverTimer) {
        killTimer(hoverTimer);
        hoverTimer = 0;
        if (!(trackFlags & TME_HOVER) || !widget || !wnd)
            return;
        trackFlags &= ~TME_HOVER;
        QPoint local = widget->mapFromGlobal(QCursor::pos());
        if (ClientRect().contains(local))
            PostMessage(hwnd, WM_MOUSEHOVER, MouseKeyState(QApplication::mouseButtons(), QApplication::keyboardModifiers()),
                        MAKELPARAM(local.x(), local.y()));
        return;
    }
    for (auto& [timerId, qtId] : timers) {
        if (qtId == event->timerId()) {
            UINT_PTR idCopy = timerId;
            if (wnd)
                CallWindowProcOf(wnd, WM_TIMER, idCopy, 0);
            return;
        }
    }
}

void WndCore::Fade(bool in, int ms)
{
    StopFade();
    if (!widget)
        return;
    fadeIn = in;
    fadeMs = std::max(ms, 1);
    fadeStarted = QDateTime::currentMSecsSinceEpoch();
    if (in) {
        if (!IsOffscreenPlatform())
            widget->setWindowOpacity(0.0);
        widget->show();
    }
    fade = startTimer(15, Qt::PreciseTimer);
}

void WndCore::StopFadeAt(bool in)
{
    if (fade) {
        killTimer(fade);
        fade = 0;
    }
    if (!widget)
        return;
    if (!in && !(style & WS_VISIBLE))
        widget->hide();
    if (!IsOffscreenPlatform())
        widget->setWindowOpacity(Opacity());
}

void WndCore::StopFade()
{
    if (fade)
        StopFadeAt(fadeIn);
}

void WndCore::Detach()
{
    StopAllTimers();
    StopFade();
    UnregisterWindow(hwnd);
    if (g_lastFocus == hwnd)
        g_lastFocus = nullptr;
    if (widget) {
        Cores().remove(widget.data());
        widget->removeEventFilter(this);
        if (auto* area = qobject_cast<QAbstractScrollArea*>(widget.data()))
            area->viewport()->removeEventFilter(this);
        disconnect(widget.data(), &QObject::destroyed, this, nullptr);
        widget->hide();
        widget->deleteLater();
    }
    wnd = nullptr;
    deleteLater();
}

// Events

bool WndCore::eventFilter(QObject* watched, QEvent* event)
{
    if (!wnd || !widget)
        return false;
    bool onWidget = watched == widget.data();
    switch (event->type()) {
    case QEvent::MouseMove:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
        return HandleMouse(watched, event);
    case QEvent::Wheel:
        return HandleWheel(watched, event);
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
        return HandleKey(watched, event);
    case QEvent::Paint:
        return onWidget && HandlePaint(watched, event);
    case QEvent::Close:
        if (!onWidget)
            return false;
        event->ignore();
        CallWindowProcOf(wnd, WM_CLOSE, 0, 0);
        return true;
    case QEvent::ContextMenu:
        if (native || !onWidget)
            return false;
        {
            QPoint g = static_cast<QContextMenuEvent*>(event)->globalPos();
            CallWindowProcOf(wnd, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(hwnd), MAKELPARAM(g.x(), g.y()));
        }
        return true;
    case QEvent::WindowStateChange:
        if (onWidget && widget->isWindow()) {
            FollowOwnerState();
            TellMinimisedChange(static_cast<QWindowStateChangeEvent*>(event)->oldState());
        }
        return false;
    case QEvent::FocusIn:
    case QEvent::FocusOut:
    case QEvent::Leave:
    case QEvent::Resize:
    case QEvent::Move:
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::WindowActivate:
    case QEvent::WindowDeactivate:
        if (!onWidget)
            return false;
        // The widget's own handling comes first, then the message, as the
        // system's default processing precedes what a handler adds.
        watched->event(event);
        HandleNotification(event);
        return true;
    default:
        return false;
    }
}

void WndCore::HandleNotification(QEvent* event)
{
    switch (event->type()) {
    case QEvent::FocusIn: {
        HWND old = g_lastFocus;
        g_lastFocus = hwnd;
        CallWindowProcOf(wnd, WM_SETFOCUS, reinterpret_cast<WPARAM>(old), 0);
        if (wnd && widget && IsEditWidget(widget))
            NotifyParentCommand(widget, EN_SETFOCUS);
        break;
    }
    case QEvent::FocusOut: {
        WndCore* next = OwningWidget(QApplication::focusWidget());
        CallWindowProcOf(wnd, WM_KILLFOCUS, reinterpret_cast<WPARAM>(next && next != this ? next->hwnd : nullptr), 0);
        if (wnd && widget && IsEditWidget(widget))
            NotifyParentCommand(widget, EN_KILLFOCUS);
        break;
    }
    case QEvent::Leave:
        if (trackFlags & TME_LEAVE) {
            trackFlags &= ~(TME_LEAVE | TME_HOVER);
            PostMessage(hwnd, WM_MOUSELEAVE, 0, 0);
        }
        break;
    case QEvent::Resize:
        Resized();
        if (event->spontaneous()) {
            QSize s = widget->size();
            CallWindowProcOf(wnd, WM_SIZE, widget->isMaximized() ? SIZE_MAXIMIZED : SIZE_RESTORED,
                             MAKELPARAM(s.width(), s.height()));
        }
        break;
    case QEvent::Move:
        if (event->spontaneous())
            CallWindowProcOf(wnd, WM_MOVE, 0, MAKELPARAM(widget->x(), widget->y()));
        break;
    case QEvent::Show:
        if (widget && widget->isWindow()) {
            X11FollowServerPlace(widget);
            CaptureWindowShown(hwnd);
        }
        break;
    case QEvent::Hide:
        CaptureWindowHidden(hwnd);
        break;
    case QEvent::WindowActivate:
    case QEvent::WindowDeactivate:
        if (!(style & WS_CHILD))
            CallWindowProcOf(wnd, WM_ACTIVATE, event->type() == QEvent::WindowActivate ? 1 : 0, 0);
        if (event->type() == QEvent::WindowActivate && wnd && widget && widget->isWindow()) {
            RaiseOwnedWindows();
            PassActivationToModal();
        }
        break;
    default:
        break;
    }
}

// Owned windows are the owner's top-level Qt children, transient for it, so
// a window manager keeps them above it and out of the task bar. Without one
// nothing keeps the order: an owner brought to the front lifts its owned
// windows back above itself, as the system does. The windows a manager
// stacks are left to it: the activation is heard after the manager raised
// the owner with them, and a raise asked then would lift them over a window
// the user has brought up since (a frame's tab over the next frame).
void WndCore::RaiseOwnedWindows()
{
    xcb_connection_t* connection = X11Connection();
    const std::vector<xcb_window_t> managed = connection ? X11ManagedStacking(connection) : std::vector<xcb_window_t>();
    for (QObject* child : widget->children()) {
        auto* owned = qobject_cast<QWidget*>(child);
        if (!owned || !owned->isWindow() || !owned->isVisible() || owned->isMinimized())
            continue;
        if (owned->windowHandle() && owned->windowHandle()->handle() &&
            std::find(managed.begin(), managed.end(), static_cast<xcb_window_t>(owned->winId())) != managed.end())
            continue;
        owned->raise();
    }
}

// A window that waits for a modal loop (the main window brought back after
// the boss key, a click of the window manager's) passes the activation on
// to the modal window, as a disabled owner does: the keys go there.
void WndCore::PassActivationToModal()
{
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal || modal == widget || !modal->isVisible() || modal->isActiveWindow())
        return;
    for (QWidget* w = widget; w; w = w->parentWidget())
        if (w == modal)
            return;
    modal->activateWindow();
}

// Owned windows minimise with their owner and come back with it. Under X
// the window manager does it itself for windows transient for the owner;
// hiding them as well races its own minimising, which then may not happen.
void WndCore::FollowOwnerState()
{
    if (QGuiApplication::platformName() == QLatin1String("xcb"))
        return;
    const char* hiddenWithOwner = "wqHiddenWithOwner";
    const bool minimised = widget->isMinimized();
    for (QObject* child : widget->children()) {
        auto* owned = qobject_cast<QWidget*>(child);
        if (!owned || !owned->isWindow())
            continue;
        if (minimised && owned->isVisible()) {
            owned->setProperty(hiddenWithOwner, true);
            owned->hide();
        } else if (!minimised && owned->property(hiddenWithOwner).toBool()) {
            owned->setProperty(hiddenWithOwner, QVariant());
            owned->show();
        }
    }
}

// A top-level window hears that it went down or came back, whoever
// minimised it and whoever brought it back: WM_SIZE of its kind. Its size
// stays as the toolkit keeps it, so that what it lays out keeps its room.
void WndCore::TellMinimisedChange(Qt::WindowStates old)
{
    const bool minimised = widget->isMinimized();
    if (minimised == static_cast<bool>(old & Qt::WindowMinimized))
        return;
    const QSize s = widget->size();
    const WPARAM kind = minimised ? SIZE_MINIMIZED : widget->isMaximized() ? SIZE_MAXIMIZED : SIZE_RESTORED;
    CallWindowProcOf(wnd, WM_SIZE, kind, MAKELPARAM(s.width(), s.height()));
}

// The window manager minimises a window's owned windows with it, and the
// toolkit then holds them minimised, also once they are hidden. Shown again
// so, an owned window asks to come up minimised, which the window manager
// takes for its owner as well: the owner, up again, goes back down. That
// state is not the window's own: once the owner is up, it is dropped before
// the showing (on a hidden window only: a shown one comes back with its
// owner, by the window manager).
void WndCore::DropOwnersMinimise()
{
    if (!widget || !widget->isWindow() || widget->isVisible() || !(widget->windowState() & Qt::WindowMinimized))
        return;
    QWidget* owner = widget->parentWidget() ? widget->parentWidget()->window() : nullptr;
    WndCore* ownerCore = owner ? OfWidget(owner) : nullptr;
    if (!ownerCore || MinimisedOnScreen(ownerCore->hwnd))
        return;
    widget->setWindowState(widget->windowState() & ~Qt::WindowMinimized);
}

WPARAM MouseKeyState(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers)
{
    WPARAM keys = 0;
    if (buttons & Qt::LeftButton)
        keys |= MK_LBUTTON;
    if (buttons & Qt::RightButton)
        keys |= MK_RBUTTON;
    if (buttons & Qt::MiddleButton)
        keys |= MK_MBUTTON;
    if (modifiers & Qt::ShiftModifier)
        keys |= MK_SHIFT;
    if (modifiers & Qt::ControlModifier)
        keys |= MK_CONTROL;
    return keys;
}

// The window each mouse button was last pressed in (left, right, middle).
static HWND g_pressedIn[3] = {};

bool WndCore::HandleMouse(QObject* obj, QEvent* event)
{
    auto* me = static_cast<QMouseEvent*>(event);
    QPoint global = me->globalPosition().toPoint();
    WndCore* target = this;
    if (HWND cap = ::GetCapture(); cap && cap != hwnd) {
        if (WndCore* c = Find(cap); c && c->widget && c->wnd)
            target = c;
    }
    // Within the window the event came to, the place the window system gave
    // with it holds; the toolkit's idea of where a window is on the screen
    // may lag behind the window manager's placing of it.
    QPoint local;
    auto* receiver = qobject_cast<QWidget*>(obj);
    if (receiver && receiver->window() == target->widget->window()) {
        const QPoint inWindow = receiver->mapTo(receiver->window(), me->position().toPoint());
        local = target->widget->mapFrom(target->widget->window(), inWindow);
    } else {
        local = target->widget->mapFromGlobal(global);
    }
    UINT msg = WM_MOUSEMOVE;
    int button = me->button() == Qt::LeftButton ? 0 : me->button() == Qt::RightButton ? 1
                 : me->button() == Qt::MiddleButton ? 2 : -1;
    static const UINT downs[] = {WM_LBUTTONDOWN, WM_RBUTTONDOWN, WM_MBUTTONDOWN};
    static const UINT ups[] = {WM_LBUTTONUP, WM_RBUTTONUP, WM_MBUTTONUP};
    static const UINT dbls[] = {WM_LBUTTONDBLCLK, WM_RBUTTONDBLCLK, WM_MBUTTONDBLCLK};
    if (event->type() != QEvent::MouseMove) {
        if (button < 0)
            return true;
        if (event->type() == QEvent::MouseButtonRelease) {
            // The release of a press that closed its window (a pop-up ended
            // by a click outside it) belongs to that press: nothing below
            // the pop-up sees it.
            const HWND pressed = g_pressedIn[button];
            g_pressedIn[button] = nullptr;
            if (pressed && pressed != target->hwnd && !::IsWindowVisible(pressed))
                return true;
            msg = ups[button];
        } else {
            g_pressedIn[button] = target->hwnd;
            if (event->type() == QEvent::MouseButtonPress)
                msg = downs[button];
            else
                msg = (target->classStyle & CS_DBLCLKS) ? dbls[button] : downs[button];
        }
    }
    WPARAM keys = MouseKeyState(me->buttons(), me->modifiers());
    LPARAM lp = MAKELPARAM(local.x(), local.y());
    if (msg == WM_MOUSEMOVE && (target->trackFlags & TME_HOVER) &&
        (global - target->hoverOrigin).manhattanLength() > 4)
        target->StartHover();
    if (!target->native && (msg == WM_MOUSEMOVE || msg == downs[0] || msg == downs[1])) {
        if (!CallWindowProcOf(target->wnd, WM_SETCURSOR, reinterpret_cast<WPARAM>(target->hwnd),
                              MAKELPARAM(HTCLIENT, msg)) &&
            target->wnd && target->widget)
            target->widget->unsetCursor();
        if (!target->wnd)
            return true;
    }
    MSG m;
    m.hwnd = target->hwnd;
    m.message = msg;
    m.wParam = keys;
    m.lParam = lp;
    m.time = EventTime();
    m.pt = POINT{global.x(), global.y()};
    if (PreTranslateInput(&m) || !target->wnd)
        return true;
    bool ownEvent = target == this && native;
    if (ownEvent && obj != widget.data()) {
        // A scroll area's viewport: the default handling is the viewport's.
        DispatchQtMessage(target, obj, event, msg, keys, lp, false);
        return true;
    }
    DispatchQtMessage(target, ownEvent ? obj : nullptr, event, msg, keys, lp, false);
    return true;
}

bool WndCore::HandleWheel(QObject* obj, QEvent* event)
{
    auto* we = static_cast<QWheelEvent*>(event);
    int delta = we->angleDelta().y();
    if (delta == 0)
        return !native;
    QPoint global = we->globalPosition().toPoint();
    WndCore* target = this;
    if (HWND cap = ::GetCapture(); cap && cap != hwnd)
        if (WndCore* c = Find(cap); c && c->wnd)
            target = c;
    WPARAM wp = MAKEWPARAM(static_cast<int>(MouseKeyState(we->buttons(), we->modifiers())), delta);
    LPARAM lp = MAKELPARAM(global.x(), global.y());
    MSG m;
    m.hwnd = target->hwnd;
    m.message = WM_MOUSEWHEEL;
    m.wParam = wp;
    m.lParam = lp;
    m.time = EventTime();
    m.pt = POINT{global.x(), global.y()};
    if (PreTranslateInput(&m) || !target->wnd)
        return true;
    DispatchQtMessage(target, target == this && native ? obj : nullptr, event, WM_MOUSEWHEEL, wp, lp, false);
    return true;
}

bool WndCore::HandleKey(QObject* obj, QEvent* event)
{
    auto* ke = static_cast<QKeyEvent*>(event);
    UINT vk = VirtualKeyOf(ke->key());
    bool alt = ke->modifiers() & Qt::AltModifier;
    LPARAM lp = 1 | (static_cast<LPARAM>(ke->nativeScanCode() & 0xFF) << 16);
    if (ke->isAutoRepeat())
        lp |= LPARAM(1) << 30;
    QObject* defaultObj = native ? obj : nullptr;
    if (event->type() == QEvent::KeyRelease) {
        lp |= LPARAM(0xC0000000u);
        if (vk == 0)
            return !native;
        MSG m;
        m.hwnd = hwnd;
        m.message = alt ? WM_SYSKEYUP : WM_KEYUP;
        m.wParam = vk;
        m.lParam = lp;
        m.time = EventTime();
        if (PreTranslateInput(&m) || !wnd)
            return true;
        DispatchQtMessage(this, defaultObj, event, m.message, vk, lp, false);
        return true;
    }
    bool runDefault = true;
    QPointer<WndCore> self(this);
    if (vk != 0) {
        MSG m;
        m.hwnd = hwnd;
        m.message = alt ? WM_SYSKEYDOWN : WM_KEYDOWN;
        m.wParam = vk;
        m.lParam = lp;
        m.time = EventTime();
        if (PreTranslateInput(&m))
            return true;
        if (!self || !wnd)
            return true;
        QtEventFrame frame;
        DispatchQtMessage(this, defaultObj, event, m.message, vk, lp, true, &frame);
        runDefault = frame.requested;
    }
    QString text = ke->text();
    if (!alt && !text.isEmpty() && self && wnd) {
        CString bytes = FromQ(text);
        for (int i = 0; i < bytes.GetLength() && self && wnd; ++i) {
            MSG m;
            m.hwnd = hwnd;
            m.message = WM_CHAR;
            m.wParam = static_cast<unsigned char>(bytes[i]);
            m.lParam = lp;
            m.time = EventTime();
            if (PreTranslateInput(&m)) {
                runDefault = false;
                continue;
            }
            if (!self || !wnd)
                break;
            QtEventFrame frame;
            DispatchQtMessage(this, defaultObj, event, WM_CHAR, m.wParam, lp, true, &frame);
            runDefault = runDefault && frame.requested;
        }
    }
    if (self && wnd && native && runDefault)
        obj->event(event);   // key events go to the control itself, never to a viewport
    return true;
}

bool WndCore::HandlePaint(QObject*, QEvent* event)
{
    if (native) {
        ApplyControlColors();
        return false;
    }
    EnsureSurface();
    const QRegion asked = static_cast<QPaintEvent*>(event)->region();
    if (paintStraight && !perPixelAlpha && !inPaint && surface && !invalid.isEmpty() && (asked - invalid).isEmpty() &&
        PaintStraight(asked))
        return true;
    // What was painted straight to the screen is painted again where it is
    // to be shown from the window's pixels.
    if (const QRegion behind = stale & asked; !behind.isEmpty()) {
        invalid += behind;
        stale -= behind;
    }
    // Only what is to be shown now: what the window's children cover is
    // painted when something uncovers it or reads the window's pixels.
    if (!invalid.isEmpty()) {
        PaintNowIn(asked);
        covered = invalid;
    }
    if (!widget || !surface)
        return true;
    WhitenBlank(asked);
    // Only the rectangles asked for (a cross-shaped update is two strips,
    // not the box around them), each under its own rectangular clip: under a
    // clip of many rectangles the painter blends row by row on worker threads.
    QPainter p(widget.data());
    if (perPixelAlpha)
        p.setCompositionMode(QPainter::CompositionMode_Source);
    for (const QRect& r : static_cast<QPaintEvent*>(event)->region()) {
        p.setClipRect(r);
        p.drawImage(r, surface->image, r);
    }
    return true;
}

// Paints the update region straight into the screen's buffer, where the
// toolkit paints this window now: the buffer seen through an image of the
// window's size and format at the window's place in it, clipped to what
// the toolkit paints. False, with nothing painted, where the buffer is not
// such an image.
bool WndCore::PaintStraight(const QRegion& asked)
{
    QPainter p(widget.data());
    QPaintEngine* engine = p.paintEngine();
    QPaintDevice* device = engine ? engine->paintDevice() : nullptr;
    if (!device || engine->type() != QPaintEngine::Raster || device->devType() != QInternal::Image)
        return false;
    auto* store = static_cast<QImage*>(device);
    const QTransform shift = p.deviceTransform();
    const QPoint offset(static_cast<int>(shift.dx()), static_cast<int>(shift.dy()));
    const QRect area(offset, surface->image.size());
    if (shift.type() > QTransform::TxTranslate || offset.x() != shift.dx() || offset.y() != shift.dy() ||
        store->format() != surface->image.format() || store->devicePixelRatio() != 1.0 ||
        !store->rect().contains(area))
        return false;
    QRegion shown = engine->systemClip();
    if (shown.isEmpty())
        return false;
    shown.translate(-offset);
    p.end();
    const QRegion region = invalid & QRegion(ClientRect()) & shown & asked;
    if (region.isEmpty())
        return false;
    invalid -= region;
    const qsizetype line = store->bytesPerLine();
    auto view = std::make_shared<Surface>();
    view->image = QImage(store->bits() + offset.y() * line + offset.x() * 4, area.width(), area.height(), line,
                         store->format());
    PaintRegion(region, std::move(view));
    stale += region;
    return true;
}

void WndCore::ApplyControlColors()
{
    if (!wnd || !widget)
        return;
    UINT kind = CTLCOLOR_BTN, message = WM_CTLCOLORBTN;
    if (qobject_cast<QLineEdit*>(widget) || qobject_cast<QPlainTextEdit*>(widget) || qobject_cast<QTextEdit*>(widget)) {
        kind = CTLCOLOR_EDIT;
        message = WM_CTLCOLOREDIT;
    } else if (qobject_cast<QListWidget*>(widget) || qobject_cast<QTreeWidget*>(widget)) {
        kind = CTLCOLOR_LISTBOX;
        message = WM_CTLCOLORLISTBOX;
    }
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    dc.SetTextColor(QColorToRef(widget->palette().color(QPalette::Text)));
    dc.SetBkColor(QColorToRef(widget->palette().color(QPalette::Base)));
    HBRUSH brush = wnd->CtlColor(&dc, kind);
    if (!brush) {
        CWnd* parent = wnd->GetParent();
        if (parent)
            brush = reinterpret_cast<HBRUSH>(
                CallWindowProcOf(parent, message, reinterpret_cast<WPARAM>(dc.m_hDC), reinterpret_cast<LPARAM>(hwnd)));
    }
    if (!brush || !widget)
        return;
    auto data = SharedGdiData(brush);
    if (!data)
        return;
    QPalette pal = widget->palette();
    QColor text = QColorFromRef(dc.GetTextColor());
    QColor base = data->brushStyle == BS_NULL ? QColorFromRef(dc.GetBkColor()) : QColorFromRef(data->color);
    if (pal.color(QPalette::Text) == text && pal.color(QPalette::Base) == base)
        return;
    pal.setColor(QPalette::Text, text);
    pal.setColor(QPalette::WindowText, text);
    pal.setColor(QPalette::ButtonText, text);
    pal.setColor(QPalette::Base, base);
    pal.setColor(QPalette::Window, base);
    widget->setPalette(pal);
}

UINT VirtualKeyOf(int key)
{
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return static_cast<UINT>('A' + (key - Qt::Key_A));
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return static_cast<UINT>('0' + (key - Qt::Key_0));
    if (key >= Qt::Key_F1 && key <= Qt::Key_F12)
        return VK_F1 + static_cast<UINT>(key - Qt::Key_F1);
    switch (key) {
    case Qt::Key_Backspace: return VK_BACK;
    case Qt::Key_Tab: case Qt::Key_Backtab: return VK_TAB;
    case Qt::Key_Return: case Qt::Key_Enter: return VK_RETURN;
    case Qt::Key_Shift: return VK_SHIFT;
    case Qt::Key_Control: return VK_CONTROL;
    case Qt::Key_Alt: return VK_MENU;
    case Qt::Key_Pause: return VK_PAUSE;
    case Qt::Key_CapsLock: return VK_CAPITAL;
    case Qt::Key_Escape: return VK_ESCAPE;
    case Qt::Key_Space: return VK_SPACE;
    case Qt::Key_PageUp: return VK_PRIOR;
    case Qt::Key_PageDown: return VK_NEXT;
    case Qt::Key_End: return VK_END;
    case Qt::Key_Home: return VK_HOME;
    case Qt::Key_Left: return VK_LEFT;
    case Qt::Key_Up: return VK_UP;
    case Qt::Key_Right: return VK_RIGHT;
    case Qt::Key_Down: return VK_DOWN;
    case Qt::Key_Insert: return VK_INSERT;
    case Qt::Key_Delete: return VK_DELETE;
    case Qt::Key_Asterisk: return VK_MULTIPLY;
    case Qt::Key_Plus: return VK_OEM_PLUS;
    case Qt::Key_Minus: return VK_OEM_MINUS;
    case Qt::Key_Comma: return VK_OEM_COMMA;
    case Qt::Key_Period: return VK_OEM_PERIOD;
    case Qt::Key_Slash: return VK_DIVIDE;
    default: return 0;
    }
}
