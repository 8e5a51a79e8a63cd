// Sees the releases of one key that reach the program's windows. A scenario
// that presses a key through the X server waits on it to know that the
// program has taken the key: the server sends the press first, so its
// handling is over once the release arrives.
#pragma once

#include "tests/platform/ui/X11Desktop.h"

#include <QCoreApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QObject>

class KeyReleaseProbe : public QObject {
public:
    explicit KeyReleaseProbe(int qtKey) : m_key(qtKey) { QCoreApplication::instance()->installEventFilter(this); }
    ~KeyReleaseProbe() override { QCoreApplication::instance()->removeEventFilter(this); }
    KeyReleaseProbe(const KeyReleaseProbe&) = delete;
    KeyReleaseProbe& operator=(const KeyReleaseProbe&) = delete;

    // Forgets the releases seen so far, before the next press.
    void Reset() { m_seen = false; }
    bool Seen() const { return m_seen; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyRelease && watched->isWidgetType()) {
            const auto* key = static_cast<QKeyEvent*>(event);
            if (key->key() == m_key && !key->isAutoRepeat())
                m_seen = true;
        }
        return false;
    }

private:
    int m_key;
    bool m_seen = false;
};

// True while the X server sends the keyboard's keys to the window's top
// level. The window manager focuses a window the program showed some time
// after the program has it on the screen; a key pressed before that goes to
// the window that had the focus (one that a modal dialog blocks drops it),
// as it would for a user who types before the window took the focus.
inline bool HoldsTheKeyboard(const CWnd* wnd)
{
    const xdesk::XWindow native = xdesk::NativeOf(wnd);
    return native && xdesk::KeyboardFocus() == native;
}
