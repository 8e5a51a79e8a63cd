#include "platform/web/PagelensView.h"

#include "platform/base/CodePage.h"
#include "platform/ui/EmbeddedViews.h"
#include "platform/ui/UiApp.h"
#include "platform/ui/WndCore.h"
#include "platform/web/PagelensPage.h"
#include "platform/web/PagelensScheme.h"

#include <QColor>
#include <QQuickWindow>
#include <QWebEngineHistory>
#include <QWebEngineLoadingInfo>
#include <QWebEngineView>

#include <algorithm>
#include <set>

namespace {

std::string NarrowUrl(const QUrl& url)
{
    // Non-ASCII escapes decoded for the program's own text; delimiters such
    // as %26 stay escaped so that a query still splits as the page meant.
    return Utf16ToGbk(url.toString(QUrl::PrettyDecoded).toStdU16String());
}

// Every view that exists, so that the engine's pages are all gone before
// the application object, whose end stops the engine. Left to the windows
// that own them, a page could still be there when the engine stops, or go
// only with the static objects while the engine's threads still run.
// User-interface thread only.
std::set<CPagelensView*>& LiveViews()
{
    // Never destroyed: a view may still go with a static owner.
    static auto* views = new std::set<CPagelensView*>;
    return *views;
}

// Without a graphics card the pages are drawn in software, as the rest of
// the window is: the engine's scene then never asks its top-level window for
// OpenGL, so that window is neither made again nor composited through a
// software rasteriser. Chosen before the first view and the engine start.
void ChooseHowPagesDraw()
{
    static bool chosen = false;
    if (chosen)
        return;
    chosen = true;
    if (!DisplayHasGraphicsCard())
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
}

void CloseEveryView()
{
    // CloseView leaves the set as it is; a copy all the same, should a sink
    // ever give a view back from there.
    const std::set<CPagelensView*> views = LiveViews();
    for (CPagelensView* view : views)
        if (LiveViews().count(view))
            view->CloseView();
}

} // namespace

CPagelensView::CPagelensView()
{
    static bool closesAtShutdown = false;
    if (!closesAtShutdown) {
        closesAtShutdown = true;
        // Every page is closed and handed to deleteLater here; the user
        // interface deletes them before the application object, and the
        // engine then ends its profile and itself in the same order.
        UiAtShutdown(CloseEveryView);
    }
    LiveViews().insert(this);
}

CPagelensView::~CPagelensView()
{
    LiveViews().erase(this);
    CloseView();
}

void CPagelensView::CreateView(HWND parent, RECT rect, IBrowserNotify* sink)
{
    if (m_view)
        return;
    CloseView();  // what is left of a view whose parent went first
    WndCore* core = WndCore::Find(parent);
    if (!core || !core->widget)
        return;
    ChooseHowPagesDraw();
    pagelens::InstallCommandSchemeHandler();
    m_sink = sink;
    m_view = new QWebEngineView(core->widget);
    // Hidden until the window asks: it shows its own loading picture first.
    m_view->setVisible(false);
    m_view->setGeometry(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
    m_page = new CPagelensPage(m_view);
    m_view->setPage(m_page);
    ConnectPage();
}

void CPagelensView::ConnectPage()
{
    m_signals = new QObject;
    m_page->SetNavigationListener([this](const QUrl& url) { OnNavigation(url); });
    QObject::connect(m_page, &QWebEnginePage::titleChanged, m_signals, [this](const QString& t) { OnTitle(t); });
    QObject::connect(m_page, &QWebEnginePage::loadingChanged, m_signals,
                     [this](const QWebEngineLoadingInfo& info) { OnLoadingChanged(info); });
}

void CPagelensView::CloseView()
{
    // Safe from inside one of its own slots: only a sender must outlive
    // the call.
    delete m_signals;
    m_signals = nullptr;
    m_sink = nullptr;
    if (m_page)
        m_page->SetNavigationListener(nullptr);
    m_page = nullptr;
    if (!m_view)
        return;
    m_view->setVisible(false);
    // Later, not now: a sink may close the view from inside one of the
    // page's own calls.
    m_view->deleteLater();
    m_view = nullptr;
}

void CPagelensView::OnNavigation(const QUrl& url)
{
    if (m_sink)
        m_sink->OnBeforeNavigate(NarrowUrl(url).c_str());
}

void CPagelensView::OnTitle(const QString& title)
{
    if (m_sink)
        m_sink->OnTitleChange(title.toUtf8().constData());
}

void CPagelensView::OnLoadingChanged(const QWebEngineLoadingInfo& info)
{
    // A refused page command also "stops" a load: the page it came from
    // stays as it was, so nothing completed.
    if (info.status() == QWebEngineLoadingInfo::LoadStartedStatus || pagelens::IsCommandUrl(info.url()))
        return;
    // Failed loads complete too: the engine then shows its error page, which
    // the window should show rather than a loading picture that never ends.
    if (m_sink)
        m_sink->OnDocumentComplete();
}

void CPagelensView::GoBack()
{
    if (m_view)
        m_view->back();
}

void CPagelensView::Refresh()
{
    if (m_view)
        m_view->reload();
}

void CPagelensView::GoForward()
{
    if (m_view)
        m_view->forward();
}

void CPagelensView::StopLoading()
{
    if (m_view)
        m_view->stop();
}

void CPagelensView::Show(int show)
{
    if (m_view)
        m_view->setVisible(show != 0);
}

void CPagelensView::Resize(int width, int height)
{
    if (m_view)
        m_view->resize(std::max(width, 0), std::max(height, 0));
}

void CPagelensView::SetBackColor(COLORREF color)
{
    if (m_page)
        m_page->setBackgroundColor(QColor(GetRValue(color), GetGValue(color), GetBValue(color)));
}

void CPagelensView::Navigate(const char16_t* url)
{
    if (!m_view || !url)
        return;
    const QUrl target(QString::fromUtf16(url));
    if (target.isValid() && !target.isEmpty())
        m_view->setUrl(target);
}

BOOL CPagelensView::CanGoBack()
{
    return m_page && m_page->history()->canGoBack() ? TRUE : FALSE;
}

BOOL CPagelensView::CanGoForward()
{
    return m_page && m_page->history()->canGoForward() ? TRUE : FALSE;
}

void CPagelensView::SetViewFocus()
{
    if (m_view)
        m_view->setFocus();
}
