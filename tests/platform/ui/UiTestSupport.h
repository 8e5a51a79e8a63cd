// Test helpers for window tests: the application object, event pumping and
// input sent as Qt events to a window's widget.
#pragma once

#include "platform/ui/Wnd.h"

#include <QImage>
#include <QPoint>
#include <QString>

#include <functional>
#include <memory>

class QTimer;
class QWidget;

namespace uitest {

QWidget* WidgetOf(const CWnd* wnd);
QWidget* WidgetOf(HWND wnd);
// Handles events for at least ms milliseconds.
void Pump(int ms = 0);
// What the screen shows of a window once the toolkit has painted what is
// pending: its place in the toolkit's buffer of the top-level window (a
// null image where that buffer is not an image).
QImage OnScreen(const CWnd* wnd);
// Handles events until the condition holds or the time is up.
bool PumpUntil(const std::function<bool()>& condition, int timeoutMs = 30000);
// Handles the activations the window system has queued, then events until
// the window's top-level window is the active one, or the time is up. A
// window shows, or a pop-up above it closes, before it takes the
// activation: a pop-up that opens in between loses the focus to it at once,
// and a pop-up list closes then.
bool WaitUntilActive(const CWnd* wnd, int timeoutMs = 30000);
// Runs the function from the event loop (for driving modal loops).
void RunSoon(std::function<void()> fn, int delayMs = 0);

// Puts the pointer far from every window, so that a picture does not show the
// hover of wherever an earlier test of the same process left it.
void PointerAway();
void MouseMove(const CWnd* wnd, QPoint p);
void MousePress(const CWnd* wnd, QPoint p, Qt::MouseButton button = Qt::LeftButton);
void MouseRelease(const CWnd* wnd, QPoint p, Qt::MouseButton button = Qt::LeftButton);
void Click(const CWnd* wnd, QPoint p);
// A press at from, the pointer moved to `to` in even steps, and the release there.
void Drag(const CWnd* wnd, QPoint from, QPoint to, int steps = 5);
// A key press and release carrying the text (Chinese text works too).
void Key(const CWnd* wnd, int qtKey, const QString& text = QString());
void TypeText(const CWnd* wnd, const QString& text);
// The top-level window object that is visible and of the given type, if any.
template <class T>
T* FindVisible();
CWnd* FindVisibleWindow(const std::function<bool(CWnd*)>& match);

// Until it goes, runs the function from the event loop (modal loops too)
// every few milliseconds, never within itself.
class Poll {
public:
    explicit Poll(std::function<void()> fn);
    ~Poll();
    Poll(const Poll&) = delete;
    Poll& operator=(const Poll&) = delete;

private:
    std::function<void()> m_fn;
    std::unique_ptr<QTimer> m_timer;
    bool m_running = false;
};

// Until it goes, hands each visible window of type T to answer as it shows:
// the modal windows that the code under test opens are answered there.
// answer closes the window, or leaves it to be handed over again (while it
// is not yet painted, say).
template <class T>
class AnswerEach {
public:
    explicit AnswerEach(std::function<void(T*)> answer)
        : m_poll([answer = std::move(answer)] {
              if (T* window = FindVisible<T>())
                  answer(window);
          })
    {
    }

private:
    Poll m_poll;
};

} // namespace uitest

template <class T>
T* uitest::FindVisible()
{
    return dynamic_cast<T*>(FindVisibleWindow([](CWnd* w) { return dynamic_cast<T*>(w) != nullptr; }));
}
