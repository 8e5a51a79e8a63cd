#include "platform/ui/MessageBox.h"

#include "platform/ui/Input.h"
#include "platform/ui/Messaging.h"
#include "platform/ui/QtText.h"
#include "platform/ui/UiApp.h"
#include "platform/ui/WndCore.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QMetaObject>
#include <QPushButton>

#include <vector>

int MessageBox(HWND owner, const char* text, const char* caption, UINT type)
{
    // Like the system's box, it may be called from any thread: the box itself
    // runs on the UI thread while the caller waits. Without a UI there is
    // nothing to show it on, and it fails as the system call does (0).
    if (!UiIsInitialized() || !QCoreApplication::instance())
        return 0;
    if (!UiIsUiThread()) {
        int result = 0;
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [&] { result = MessageBox(owner, text, caption, type); },
            Qt::BlockingQueuedConnection);
        return result;
    }
    if (HWND capture = ::GetCapture()) {
        ::SendMessage(capture, WM_CANCELMODE, 0, 0);
        ReleaseCapture();
    }
    // The window the user works in as the box opens (see CDialog::DoModal).
    const HWND active = ::GetActiveWindow();
    if (!owner && AfxGetMainWnd())
        owner = AfxGetMainWnd()->m_hWnd;
    QMessageBox box(WidgetOf(owner));
    box.setWindowTitle(ToQ(caption ? CString(caption) : AfxGetAppName()));
    box.setText(ToQ(text));
    switch (type & MB_ICONMASK) {
    case MB_ICONERROR: box.setIcon(QMessageBox::Critical); break;
    case MB_ICONQUESTION: box.setIcon(QMessageBox::Question); break;
    case MB_ICONWARNING: box.setIcon(QMessageBox::Warning); break;
    case MB_ICONINFORMATION: box.setIcon(QMessageBox::Information); break;
    default: break;
    }
    struct Choice {
        int id;
        const char16_t* text;
        QMessageBox::ButtonRole role;
    };
    std::vector<Choice> choices;
    switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL: choices = {{IDOK, u"确定", QMessageBox::AcceptRole}, {IDCANCEL, u"取消", QMessageBox::RejectRole}}; break;
    case MB_ABORTRETRYIGNORE:
        choices = {{IDABORT, u"中止", QMessageBox::RejectRole}, {IDRETRY, u"重试", QMessageBox::AcceptRole},
                   {IDIGNORE, u"忽略", QMessageBox::AcceptRole}};
        break;
    case MB_YESNOCANCEL:
        choices = {{IDYES, u"是", QMessageBox::YesRole}, {IDNO, u"否", QMessageBox::NoRole},
                   {IDCANCEL, u"取消", QMessageBox::RejectRole}};
        break;
    case MB_YESNO: choices = {{IDYES, u"是", QMessageBox::YesRole}, {IDNO, u"否", QMessageBox::NoRole}}; break;
    case MB_RETRYCANCEL: choices = {{IDRETRY, u"重试", QMessageBox::AcceptRole}, {IDCANCEL, u"取消", QMessageBox::RejectRole}}; break;
    default: choices = {{IDOK, u"确定", QMessageBox::AcceptRole}}; break;
    }
    std::vector<std::pair<QPushButton*, int>> buttons;
    for (const Choice& c : choices)
        buttons.emplace_back(box.addButton(QString::fromUtf16(c.text), c.role), c.id);
    box.setDefaultButton(buttons.front().first);
    // Escape means cancel where there is one, else the only button (as the
    // system does for an OK box); a Yes/No box cannot be escaped.
    for (auto& [button, id] : buttons)
        if (id == IDCANCEL || (choices.size() == 1))
            box.setEscapeButton(button);
    box.exec();
    // The activation goes back to that window, above the owner the window
    // manager may have brought forward with the box.
    if (active && ::IsWindow(active) && active != owner) {
        CWnd* back = CWnd::FromHandle(active);
        if (back && back->IsWindowVisible() && !back->IsIconic())
            back->SetForegroundWindow();
    }
    for (auto& [button, id] : buttons)
        if (box.clickedButton() == button)
            return id;
    return (type & MB_TYPEMASK) == MB_OK ? IDOK : IDCANCEL;
}

int AfxMessageBox(const char* text, UINT type)
{
    return MessageBox(nullptr, text, nullptr, type);
}
