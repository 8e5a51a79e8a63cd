// One embedded browser view: an engine view placed as a child of a program
// window, reporting page events to the window's IBrowserNotify sink.
#pragma once

#include "include/IPagelensView.h"

#include <QPointer>

#include "platform/web/PagelensPage.h"

class QObject;
class QUrl;
class QWebEngineLoadingInfo;
class QWebEngineView;

class CPagelensView final : public IPagelensView {
public:
    CPagelensView();
    CPagelensView(const CPagelensView&) = delete;
    CPagelensView& operator=(const CPagelensView&) = delete;
    ~CPagelensView();

    void GoBack() override;
    void Refresh() override;
    void GoForward() override;
    void StopLoading() override;
    void Show(int show) override;
    void CreateView(HWND parent, RECT rect, IBrowserNotify* sink) override;
    void CloseView() override;
    void Resize(int width, int height) override;
    void SetBackColor(COLORREF color) override;
    void Navigate(const char16_t* url) override;
    BOOL CanGoBack() override;
    BOOL CanGoForward() override;
    void SetViewFocus() override;

private:
    void ConnectPage();
    void OnNavigation(const QUrl& url);
    void OnTitle(const QString& title);
    void OnLoadingChanged(const QWebEngineLoadingInfo& info);

    // Both owned by the parent window's widget tree once placed: a parent
    // destroyed before CloseView takes them along, and the pointers clear.
    QPointer<QWebEngineView> m_view;
    QPointer<CPagelensPage> m_page;
    // Receiver of every page signal; deleting it cuts them all at once.
    QObject* m_signals = nullptr;
    IBrowserNotify* m_sink = nullptr;
};
