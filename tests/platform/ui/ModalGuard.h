// Keeps a test from waiting forever on a modal window nobody answers: a
// message box left open past its limit, or any other modal window past a
// longer one, is reported (its class, title and text), then closed as with
// Escape, so the test goes on and fails where it waited.
//
// Only the guard made last acts while several are alive, so a program's own
// guard takes over from the one every window test program runs with; guards
// end in the reverse order of their making.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include <QPointer>
#include <QWidget>

class QTimer;

class ModalGuard {
public:
    // unanswered: the description of the modal window left open, called on
    // the interface thread before it is closed.
    ModalGuard(std::function<void(const std::string&)> unanswered, int boxLimitMs, int modalLimitMs);
    ~ModalGuard();
    ModalGuard(const ModalGuard&) = delete;
    ModalGuard& operator=(const ModalGuard&) = delete;

    // What is said about a modal window: its class, title and text.
    static std::string Describe(QWidget* modal);
    // A message box's caption and text for the boxes of a floor above the
    // platform; empty for any other window.
    using BoxText = std::function<std::string(QWidget* modal)>;
    static void AddBoxText(BoxText text);

private:
    void Poll();
    static std::string TextOfBox(QWidget* modal);

    std::function<void(const std::string&)> m_unanswered;
    const int m_boxLimitMs;
    const int m_modalLimitMs;
    std::unique_ptr<QTimer> m_poll;
    QPointer<QWidget> m_modal;
    long long m_modalSince = 0;
    ModalGuard* m_before = nullptr;
};
