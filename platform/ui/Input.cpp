#include "platform/ui/Input.h"

#include "platform/ui/Messaging.h"
#include "platform/ui/ModalCapture.h"
#include "platform/ui/QtText.h"
#include "platform/ui/Resources.h"
#include "platform/ui/WndCore.h"

#include "platform/base/FileSystem.h"

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QStyleHints>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <map>
#include <memory>

namespace {

HWND g_capture = nullptr;
// The window system's pointer grab is held for g_capture, so that a click
// anywhere on the screen reaches it, as the capture promises.
bool g_grabbed = false;
int g_grabTries = 0;
// A window the window manager has not put on the screen yet refuses the
// grab: it is asked again this often for five seconds, then at the keeping
// pace for as long as it shows and holds the capture without the grab.
constexpr int kGrabRetryMs = 20;
constexpr int kGrabTries = 250;
constexpr int kGrabKeepMs = 200;

void KeepGrab(HWND wnd);

// The offscreen platform has no pointer to grab; the redirect of mouse
// messages to the capturing window does not depend on it.
bool HasPointer()
{
    return QGuiApplication::platformName() != QLatin1String("offscreen");
}

void TryGrab(HWND wnd)
{
    if (g_capture != wnd || g_grabbed || !HasPointer())
        return;
    WndCore* core = WndCore::Find(wnd);
    if (!core || !core->widget || !core->widget->isVisible())
        return;
    QWidget* widget = core->widget;
    if (QWidget::mouseGrabber() != widget)
        widget->grabMouse();
    QWindow* window = widget->window()->windowHandle();
    g_grabbed = window && window->isExposed() && window->setMouseGrabEnabled(true);
    if (!g_grabbed)
        QTimer::singleShot(++g_grabTries < kGrabTries ? kGrabRetryMs : kGrabKeepMs, qApp, [wnd] { TryGrab(wnd); });
    else if (HeldByModalLoop(wnd))
        QTimer::singleShot(kGrabKeepMs, qApp, [wnd] { KeepGrab(wnd); });
}

// A pop-up's modal loop may run long; should the window system drop its
// grab meanwhile, the pop-up asks for it again.
void KeepGrab(HWND wnd)
{
    if (g_capture != wnd || !g_grabbed)
        return;
    g_grabbed = false;
    g_grabTries = 0;
    TryGrab(wnd);
}

struct CursorData {
    QCursor cursor;
};

HCURSOR g_current = nullptr;

} // namespace

HWND SetCapture(HWND wnd)
{
    WndCore* core = WndCore::Find(wnd);
    if (!core)
        return g_capture;
    HWND previous = g_capture;
    if (previous == wnd)
        return previous;
    g_capture = wnd;
    g_grabbed = false;
    g_grabTries = 0;
    if (WndCore* old = WndCore::Find(previous); old && old->widget)
        old->widget->releaseMouse();
    // A window that does not show yet grabs the pointer once it does
    // (CaptureWindowShown).
    TryGrab(wnd);
    if (WndCore* old = WndCore::Find(previous); old && old->wnd)
        CallWindowProcOf(old->wnd, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(wnd));
    return previous;
}

BOOL ReleaseCapture()
{
    // A window that waits for a modal loop (its focus leaving as the loop's
    // pop-up comes up) does not end the capture the pop-up holds.
    if (HeldByModalLoop(g_capture)) {
        const HWND handling = HandlingWindow();
        if (handling && !HeldByModalLoop(handling))
            return TRUE;
    }
    HWND previous = g_capture;
    if (!previous)
        return TRUE;
    g_capture = nullptr;
    g_grabbed = false;
    WndCore* core = WndCore::Find(previous);
    if (core && core->widget)
        core->widget->releaseMouse();
    if (core && core->wnd)
        CallWindowProcOf(core->wnd, WM_CAPTURECHANGED, 0, 0);
    return TRUE;
}

void CaptureWindowShown(HWND topLevel)
{
    WndCore* capture = WndCore::Find(GetCapture());
    WndCore* top = WndCore::Find(topLevel);
    if (!capture || !top || !capture->widget || !top->widget || capture->widget->window() != top->widget)
        return;
    g_grabbed = false;
    g_grabTries = 0;
    TryGrab(capture->hwnd);
}

void CaptureWindowHidden(HWND wnd)
{
    if (!wnd || GetCapture() != wnd)
        return;
    if (!HeldByModalLoop(wnd)) {
        ReleaseCapture();
        return;
    }
    // Hidden with its loop running (the boss key): the window system lets
    // go of the grab of a window that leaves the screen; the capture stays
    // and grabs again when the window shows.
    g_grabbed = false;
    if (WndCore* core = WndCore::Find(wnd); core && core->widget && QWidget::mouseGrabber() == core->widget)
        core->widget->releaseMouse();
}

HWND GetCapture()
{
    if (g_capture && !IsWindow(g_capture))
        g_capture = nullptr;
    return g_capture;
}

BOOL TrackMouseEvent(TRACKMOUSEEVENT* track)
{
    if (!track)
        return FALSE;
    WndCore* core = WndCore::Find(track->hwndTrack);
    if (!core || !core->widget)
        return FALSE;
    DWORD flags = track->dwFlags & (TME_HOVER | TME_LEAVE);
    if (track->dwFlags & TME_CANCEL) {
        core->trackFlags &= ~flags;
        return TRUE;
    }
    if (flags & TME_HOVER) {
        core->hoverTime = track->dwHoverTime == HOVER_DEFAULT ? 400 : track->dwHoverTime;
        core->trackFlags |= TME_HOVER;
        core->StartHover();
    }
    if (flags & TME_LEAVE) {
        QPoint local = core->widget->mapFromGlobal(QCursor::pos());
        if (!core->ClientRect().contains(local)) {
            // Asked while the cursor is already outside: the leave comes at once.
            PostMessage(track->hwndTrack, WM_MOUSELEAVE, 0, 0);
        } else {
            core->trackFlags |= TME_LEAVE;
        }
    }
    return TRUE;
}

BOOL GetCursorPos(LPPOINT point)
{
    if (!point)
        return FALSE;
    QPoint p = QCursor::pos();
    *point = POINT{p.x(), p.y()};
    return TRUE;
}

BOOL SetCursorPos(int x, int y)
{
    QCursor::setPos(x, y);
    return TRUE;
}

static HCURSOR KeepCursor(const QCursor& cursor)
{
    auto* data = new CursorData{cursor};
    return reinterpret_cast<HCURSOR>(data);
}

static HCURSOR LoadOwnCursor(UINT id)
{
    std::vector<BYTE> bytes;
    if (id == 0 || id > 0xFFFF || !FindBinaryResource("CURSOR", id, bytes))
        return nullptr;
    QImage image = QImage::fromData(bytes.data(), static_cast<int>(bytes.size()));
    if (image.isNull())
        return nullptr;
    int hotX = 0, hotY = 0;
    const QStringList hot = image.text(QStringLiteral("HotSpot")).split(QLatin1Char(','));
    if (hot.size() == 2) {
        hotX = std::clamp(hot[0].trimmed().toInt(), 0, image.width() - 1);
        hotY = std::clamp(hot[1].trimmed().toInt(), 0, image.height() - 1);
    }
    return KeepCursor(QCursor(QPixmap::fromImage(image), hotX, hotY));
}

HCURSOR LoadCursor(HINSTANCE, const char* name)
{
    static std::map<std::uintptr_t, HCURSOR> builtIn;
    auto id = reinterpret_cast<std::uintptr_t>(name);
    auto it = builtIn.find(id);
    if (it != builtIn.end())
        return it->second;
    Qt::CursorShape shape;
    switch (id) {
    case 32512: shape = Qt::ArrowCursor; break;
    case 32513: shape = Qt::IBeamCursor; break;
    case 32514: shape = Qt::WaitCursor; break;
    case 32515: shape = Qt::CrossCursor; break;
    case 32642: shape = Qt::SizeFDiagCursor; break;
    case 32643: shape = Qt::SizeBDiagCursor; break;
    case 32644: shape = Qt::SizeHorCursor; break;
    case 32645: shape = Qt::SizeVerCursor; break;
    case 32646: shape = Qt::SizeAllCursor; break;
    case 32648: shape = Qt::ForbiddenCursor; break;
    case 32649: shape = Qt::PointingHandCursor; break;
    default: {
        // The program's own cursors: "CURSOR" resources, a picture whose
        // "HotSpot" text ("x,y") names the hot spot.
        HCURSOR own = LoadOwnCursor(static_cast<UINT>(id));
        if (own)
            builtIn[id] = own;
        return own;
    }
    }
    HCURSOR h = KeepCursor(QCursor(shape));
    builtIn[id] = h;
    return h;
}

HCURSOR LoadCursorFromFile(const char* path, int hotX, int hotY)
{
    QPixmap pixmap(QString::fromStdString(NativePath(path ? path : "")));
    if (pixmap.isNull())
        return nullptr;
    return KeepCursor(QCursor(pixmap, hotX, hotY));
}

HCURSOR SetCursor(HCURSOR cursor)
{
    HCURSOR previous = g_current;
    g_current = cursor;
    WndCore* core = WndCore::Find(GetCapture());
    if (!core)
        core = WndCore::OwningWidget(QApplication::widgetAt(QCursor::pos()));
    if (core && core->widget) {
        if (cursor)
            core->widget->setCursor(reinterpret_cast<CursorData*>(cursor)->cursor);
        else
            core->widget->setCursor(Qt::BlankCursor);
    }
    return previous;
}

HCURSOR GetCursor()
{
    return g_current;
}

HWND SetFocus(HWND wnd)
{
    HWND previous = GetFocus();
    WndCore* core = WndCore::Find(wnd);
    if (!core || !core->widget)
        return previous;
    QWidget* top = core->widget->window();
    // Activating a minimised window would bring it back (a window manager
    // restores what it is asked to activate); the focus moves all the same.
    if (top->isVisible() && !top->isMinimized() && QApplication::activeWindow() != top) {
        top->activateWindow();
        QApplication::setActiveWindow(top);
    }
    core->widget->setFocus(Qt::OtherFocusReason);
    return previous;
}

HWND GetFocus()
{
    WndCore* core = WndCore::OwningWidget(QApplication::focusWidget());
    return core ? core->hwnd : nullptr;
}

HWND GetActiveWindow()
{
    WndCore* core = WndCore::OwningWidget(QApplication::activeWindow());
    return core ? core->hwnd : nullptr;
}

HWND GetForegroundWindow()
{
    return GetActiveWindow();
}

BOOL SetForegroundWindow(HWND wnd)
{
    WndCore* core = WndCore::Find(wnd);
    if (!core || !core->widget)
        return FALSE;
    QWidget* top = core->widget->window();
    // A minimised window stays minimised, as in the system.
    if (top->isMinimized())
        return TRUE;
    if (!IsOffscreenPlatform())
        top->raise();
    top->activateWindow();
    if (top->isVisible())
        QApplication::setActiveWindow(top);
    return TRUE;
}

short GetKeyState(int vk)
{
    Qt::KeyboardModifiers mods = QGuiApplication::queryKeyboardModifiers();
    Qt::MouseButtons buttons = QGuiApplication::mouseButtons();
    bool down = false;
    switch (vk) {
    case VK_SHIFT: down = mods & Qt::ShiftModifier; break;
    case VK_CONTROL: down = mods & Qt::ControlModifier; break;
    case VK_MENU: down = mods & Qt::AltModifier; break;
    case VK_LBUTTON: down = buttons & Qt::LeftButton; break;
    case VK_RBUTTON: down = buttons & Qt::RightButton; break;
    case VK_MBUTTON: down = buttons & Qt::MiddleButton; break;
    default: break;
    }
    return down ? static_cast<short>(0x8000) : 0;
}

short GetAsyncKeyState(int vk)
{
    return GetKeyState(vk);
}

UINT GetDoubleClickTime()
{
    return static_cast<UINT>(QGuiApplication::styleHints()->mouseDoubleClickInterval());
}
