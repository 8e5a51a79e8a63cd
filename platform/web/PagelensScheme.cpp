#include "platform/web/PagelensScheme.h"

#include "include/IPagelensView.h"

#include <QCoreApplication>
#include <QWebEngineProfile>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>
#include <QWebEngineUrlSchemeHandler>

namespace {

class CCommandSchemeHandler : public QWebEngineUrlSchemeHandler {
public:
    using QWebEngineUrlSchemeHandler::QWebEngineUrlSchemeHandler;
    void requestStarted(QWebEngineUrlRequestJob* job) override { job->fail(QWebEngineUrlRequestJob::RequestDenied); }
};

} // namespace

bool pagelens::IsCommandUrl(const QUrl& url)
{
    return url.scheme().compare(QLatin1String(kCommandScheme), Qt::CaseInsensitive) == 0;
}

void pagelens::InstallCommandSchemeHandler()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    const QByteArray name(kCommandScheme);
    // A handler for a scheme the engine never registered would only draw a
    // warning: without the early registration commands are still caught.
    if (QWebEngineUrlScheme::schemeByName(name).name().isEmpty())
        return;
    QWebEngineProfile* profile = QWebEngineProfile::defaultProfile();
    profile->installUrlSchemeHandler(name, new CCommandSchemeHandler(profile));
}

void RegisterPagelensSchemes()
{
    static bool registered = false;
    if (registered)
        return;
    registered = true;
    const QByteArray name(pagelens::kCommandScheme);
    if (!QWebEngineUrlScheme::schemeByName(name).name().isEmpty())
        return;
    // Path syntax keeps a command address exactly as the page wrote it: the
    // engine neither lower-cases a "host" nor adds a '/' before the query.
    // The engine takes it until its first profile starts.
    QWebEngineUrlScheme scheme(name);
    scheme.setSyntax(QWebEngineUrlScheme::Syntax::Path);
    QWebEngineUrlScheme::registerScheme(scheme);
    // Before the application object exists, the engine and the widgets share
    // one graphics context; a library loaded later renders on its own.
    if (!QCoreApplication::instance())
        QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
}
