#include "platform/web/PagelensPage.h"

#include "platform/web/PagelensScheme.h"

#include <QTimer>

namespace {

// The stand-in for a window a page opens ("_blank" links, window.open): it
// loads nothing and hands its first address to the page that opened it.
class CWindowRequestPage : public QWebEnginePage {
public:
    CWindowRequestPage(QWebEnginePage* opener, std::function<void(const QUrl&)> forward)
        : QWebEnginePage(opener->profile(), opener), m_forward(std::move(forward))
    {
    }

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType, bool) override
    {
        if (m_forward) {
            auto forward = std::move(m_forward);
            m_forward = nullptr;
            deleteLater();
            forward(url);
        }
        return false;
    }

private:
    std::function<void(const QUrl&)> m_forward;
};

} // namespace

CPagelensPage::CPagelensPage(QObject* parent) : QWebEnginePage(parent)
{
}

void CPagelensPage::SetNavigationListener(NavigationListener listener)
{
    m_listener = std::move(listener);
}

bool CPagelensPage::acceptNavigationRequest(const QUrl& url, NavigationType, bool)
{
    // Decide before telling: the listener may close and delete the view.
    const bool accept = !pagelens::IsCommandUrl(url);
    if (m_listener) {
        NavigationListener listener = m_listener;
        listener(url);
    }
    return accept;
}

QWebEnginePage* CPagelensPage::createWindow(WebWindowType)
{
    QPointer<CPagelensPage> self(this);
    return new CWindowRequestPage(this, [self](const QUrl& url) {
        if (self)
            self->OnWindowNavigation(url);
    });
}

void CPagelensPage::OnWindowNavigation(const QUrl& url)
{
    // A command opened in a new window is told like any other; an ordinary
    // address opens in this view, the only window the program has for it.
    if (pagelens::IsCommandUrl(url)) {
        if (m_listener) {
            NavigationListener listener = m_listener;
            listener(url);
        }
        return;
    }
    QPointer<CPagelensPage> self(this);
    QTimer::singleShot(0, this, [self, url] {
        if (self)
            self->setUrl(url);
    });
}
