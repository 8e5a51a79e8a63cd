#include "tests/platform/ui/ModalGuard.h"

#include "platform/ui/Dialog.h"
#include "platform/ui/QtText.h"
#include "platform/ui/WndCore.h"

#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QTimer>

#include <chrono>
#include <sstream>
#include <typeinfo>
#include <vector>

namespace {

long long NowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

ModalGuard*& Acting()
{
    static ModalGuard* guard = nullptr;
    return guard;
}

std::vector<ModalGuard::BoxText>& BoxTexts()
{
    static std::vector<ModalGuard::BoxText> texts;
    return texts;
}

}  // namespace

ModalGuard::ModalGuard(std::function<void(const std::string&)> unanswered, int boxLimitMs, int modalLimitMs)
    : m_unanswered(std::move(unanswered)), m_boxLimitMs(boxLimitMs), m_modalLimitMs(modalLimitMs),
      m_before(Acting())
{
    Acting() = this;
    // A timer fires in every event loop of the thread, modal ones included.
    m_poll = std::make_unique<QTimer>();
    QObject::connect(m_poll.get(), &QTimer::timeout, [this] { Poll(); });
    m_poll->start(250);
}

ModalGuard::~ModalGuard()
{
    m_poll.reset();
    if (Acting() == this)
        Acting() = m_before;
}

void ModalGuard::AddBoxText(BoxText text)
{
    BoxTexts().push_back(std::move(text));
}

std::string ModalGuard::TextOfBox(QWidget* modal)
{
    if (auto* box = qobject_cast<QMessageBox*>(modal))
        return FromQ(box->windowTitle()).GetString() + std::string(" / ") + FromQ(box->text()).GetString();
    for (const BoxText& text : BoxTexts())
        if (std::string said = text(modal); !said.empty())
            return said;
    return std::string();
}

void ModalGuard::Poll()
{
    if (Acting() != this)
        return;
    const long long now = NowMs();
    // A toolkit box runs above whatever else is modal; the program's own
    // dialogs may show before their modal loop starts, which the toolkit
    // then does not count as modal.
    QWidget* modal = QApplication::activeModalWidget();
    if (!qobject_cast<QDialog*>(modal)) {
        if (CDialog* dialog = CDialog::InnermostModal(); dialog && dialog->Core() && dialog->Core()->widget)
            modal = dialog->Core()->widget;
    }
    if (modal != m_modal.data()) {
        m_modal = modal;
        m_modalSince = now;
        return;
    }
    if (!modal || now - m_modalSince < (TextOfBox(modal).empty() ? m_modalLimitMs : m_boxLimitMs))
        return;
    m_modalSince = now;  // once more after another limit if closing it did not take
    const std::string what = Describe(modal);
    if (m_unanswered)
        m_unanswered(what);
    if (WndCore* core = WndCore::OfWidget(modal)) {
        if (auto* dialog = dynamic_cast<CDialog*>(core->wnd)) {
            dialog->EndDialog(IDCANCEL);
            return;
        }
    }
    if (auto* dialog = qobject_cast<QDialog*>(modal)) {
        dialog->reject();
        return;
    }
    modal->close();
}

std::string ModalGuard::Describe(QWidget* modal)
{
    std::ostringstream out;
    // In the program's own encoding, as every text of its windows.
    out << modal->metaObject()->className() << " \"" << FromQ(modal->windowTitle()).GetString() << "\"";
    if (WndCore* core = WndCore::OfWidget(modal))
        out << " (" << typeid(*core->wnd).name() << ")";
    if (std::string text = TextOfBox(modal); !text.empty())
        out << ": " << text;
    return out.str();
}
