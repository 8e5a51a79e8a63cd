// Internal: the Qt side of a window. The core filters the events of its
// widget, turns them into messages for its window object and keeps what the
// system kept per window (pixels, update region, timers, tracking).
#pragma once

#include "platform/ui/DcData.h"
#include "platform/ui/Wnd.h"

#include <QEvent>
#include <QObject>
#include <QPointer>
#include <QWidget>

#include <map>


class WndCore : public QObject {
public:
    WndCore(CWnd* wnd, QWidget* widget, bool native);
    ~WndCore() override;

    static WndCore* Find(HWND wnd);
    static WndCore* OfWidget(const QWidget* widget);
    // The core of the widget or of its nearest ancestor that has one.
    static WndCore* OwningWidget(QWidget* widget);

    CWnd* wnd = nullptr;
    HWND hwnd = nullptr;
    QPointer<QWidget> widget;
    bool native = false;       // a Qt control that paints itself
    bool destroying = false;
    DWORD style = 0;
    DWORD exStyle = 0;
    UINT id = 0;
    CString text;
    UINT classStyle = CS_DBLCLKS;
    HCURSOR classCursor = nullptr;
    std::shared_ptr<GdiData> classBrush;
    std::shared_ptr<GdiData> font;
    HWND owner = nullptr;
    bool autoDelete = false;   // a wrapper made for a template control

    // Pixels and painting
    std::shared_ptr<Surface> surface;
    QRegion invalid;
    bool eraseNeeded = false;
    bool inPaint = false;
    bool beganPaint = false;
    DcData paintDc;
    // A window that paints every pixel of its update region may be painted
    // straight into the screen's buffer when a screen update asks for no
    // more than its update region: a copy of its pixels less per paint.
    // Its own pixels then miss what was painted that way (stale) until a
    // paint message brings them up to date, before anything else reads or
    // shows them.
    bool paintStraight = false;
    QRegion stale;
    // Pixels with their own alpha (UseLayeredPerPixelAlpha): transparent
    // where nothing is painted, shown as they are.
    bool perPixelAlpha = false;
    // Pixels nothing drew yet: made white where they are first drawn or
    // read, so that a window covered by its children never touches most.
    QRegion blank;
    void WhitenBlank(const QRegion& region);
    void EnsureSurface();
    // After a size change: new pixels for a window that shows, none until
    // its first paint for one that does not show yet.
    void Resized();
    void Invalidate(const QRegion& region, bool erase);
    // What a paint left invalid because it did not show (under children):
    // painted before anything reads the window's pixels.
    QRegion covered;
    void PaintNow();           // sends WM_PAINT for the update region
    void PaintNowIn(const QRegion& part);  // for the update region within part
    // Paints the stale and covered parts of the window's pixels (not inside a
    // paint).
    void CatchUp();
    QRect ClientRect() const;

    // Timers and tracking
    std::map<UINT_PTR, int> timers;
    DWORD trackFlags = 0;
    int hoverTimer = 0;
    UINT hoverTime = 400;
    QPoint hoverOrigin;
    void StartTimer(UINT_PTR id, UINT ms);
    bool StopTimer(UINT_PTR id);
    void StopAllTimers();
    void StartHover();

    // The window region (window coordinates); empty when none is set.
    QRegion windowRegion;

    // Fading, stepped by a timer of the core
    int fade = 0;              // timer id, 0 when no fade runs
    bool fadeIn = false;
    int fadeMs = 0;
    qint64 fadeStarted = 0;
    // The opacity of a layered window (SetLayeredWindowAttributes), 255 for
    // an opaque one; fades run up to it.
    BYTE layeredAlpha = 255;
    double Opacity() const { return layeredAlpha / 255.0; }
    void Fade(bool in, int ms);
    void StopFade();
    void StopFadeAt(bool in);
    // Asks the control's owner for its colours before the control paints.
    void ApplyControlColors();
    // Before a hidden owned window shows again: drops the minimised state
    // it took from its owner's going down.
    void DropOwnersMinimise();

    // Called when the window is destroyed: drops the widget and the registry entry.
    void Detach();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    bool HandleMouse(QObject* obj, QEvent* event);
    bool HandleWheel(QObject* obj, QEvent* event);
    bool HandleKey(QObject* obj, QEvent* event);
    bool HandlePaint(QObject* obj, QEvent* event);
    bool PaintStraight(const QRegion& asked);
    void PaintRegion(const QRegion& region, std::shared_ptr<Surface> target);
    void HandleNotification(QEvent* event);
    void RaiseOwnedWindows();
    void PassActivationToModal();
    void FollowOwnerState();
    void TellMinimisedChange(Qt::WindowStates old);
};

// The message frame of the event being handled, so that DefWindowProc can run
// the widget's own handling of that event.
struct QtEventFrame {
    CWnd* wnd = nullptr;
    UINT message = 0;
    QObject* object = nullptr;
    QEvent* event = nullptr;
    bool deferred = false;     // the default runs after all messages of the event
    bool requested = false;
    bool done = false;
};

LRESULT DispatchQtMessage(WndCore* core, QObject* obj, QEvent* event, UINT message, WPARAM wParam, LPARAM lParam,
                          bool deferred, QtEventFrame* frameOut = nullptr);
QtEventFrame* CurrentQtFrame();
// Registry of window handles.
HWND RegisterWindow(WndCore* core);
void UnregisterWindow(HWND wnd);
// Capture bookkeeping used by the core.
void CaptureLostBy(HWND wnd);
QWidget* WidgetOf(HWND wnd);
// The headless platform of the tests has no window opacity, masks or
// stacking; those calls are kept away from it.
bool IsOffscreenPlatform();
UINT VirtualKeyOf(int qtKey);
WPARAM MouseKeyState(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers);
