// The page behind one embedded view. It hears of every navigation before the
// engine starts it, passes the address on, and refuses page commands so that
// the page that sent one stays where it is.
#pragma once

#include <QPointer>
#include <QWebEnginePage>

#include <functional>

class CPagelensPage : public QWebEnginePage {
public:
    using NavigationListener = std::function<void(const QUrl&)>;

    explicit CPagelensPage(QObject* parent);

    // Told of every navigation of this page and of the windows it opens;
    // an empty listener silences the page.
    void SetNavigationListener(NavigationListener listener);

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override;
    QWebEnginePage* createWindow(WebWindowType type) override;

private:
    // A window the page asks for only carries its first address back here.
    void OnWindowNavigation(const QUrl& url);

    NavigationListener m_listener;
};
