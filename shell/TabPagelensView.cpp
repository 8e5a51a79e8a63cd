/*
 * Shows tabbed web pages: a tab strip, then a toolbar, then one CWndPagelens per tab in m_views,
 * matched by index with the strip's tabs. RecalcLayout shows only the view of the strip's current
 * tab. Toolbar clicks reach WindowProc and go back in or refresh the current view. CBangdanVeiw
 * opens a ranking tab the first time it is shown.
 */
#include "shell/TabPagelensView.h"

#include "widgets/ShellMessages.h"
#include "shell/WebBaseUrl.h"
#include "widgets/WndPagelens.h"

namespace {

constexpr UINT kTabBarId = 101;
constexpr UINT kToolbarId = 201;
constexpr UINT kViewId = 101;
constexpr int kTabBarHeight = 24;
constexpr int kToolbarHeight = 30;
// The web views start below both bars, 54 pixels from the top.
constexpr int kViewTop = kTabBarHeight + kToolbarHeight;

}  // namespace

CTabPagelensView::CTabPagelensView() = default;

// Deletes whatever views remain; OnDestroy already empties the list, so none is deleted twice.
CTabPagelensView::~CTabPagelensView()
{
    for (CWndPagelens* view : m_views)
        delete view;
}

int CTabPagelensView::OnCreate(LPCREATESTRUCT cs)
{
    if (CWnd::OnCreate(cs) == -1)
        return -1;
    m_tabBar.m_pListener = this;
    m_tabBar.Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 0, 0), this, kTabBarId);
    m_toolbar.Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 0, 0), this, kToolbarId);
    RecalcLayout();
    return 0;
}

void CTabPagelensView::OnDestroy()
{
    for (CWndPagelens* view : m_views) {
        if (view->GetSafeHwnd())
            view->DestroyWindow();
        delete view;
    }
    m_views.clear();
    CWnd::OnDestroy();
}

void CTabPagelensView::OpenTab(const CString& title, const CString& url)
{
    m_tabBar.AddTab(title);
    auto* view = new CWndPagelens;
    // Created with zero size at the views' top; RecalcLayout gives it its size.
    view->Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, kViewTop, 0, kViewTop), this, kViewId);
    m_views.push_back(view);
    // The new tab becomes current before it navigates, so the layout below shows it.
    m_tabBar.SetCurrentTab(m_tabBar.GetTabCount() - 1);
    view->Navigate(url);
    RecalcLayout();
}

CWndPagelens* CTabPagelensView::CurrentView() const
{
    const int current = m_tabBar.GetCurrentTab();
    if (current < 0 || current >= static_cast<int>(m_views.size()))
        return nullptr;
    return m_views[static_cast<size_t>(current)];
}

void CTabPagelensView::RecalcLayout()
{
    if (!GetSafeHwnd())
        return;
    CRect rc;
    GetClientRect(&rc);
    const int w = rc.Width(), h = rc.Height();
    m_tabBar.MoveWindow(0, 0, w, kTabBarHeight);
    m_toolbar.MoveWindow(0, kTabBarHeight, w, kToolbarHeight);
    const CWndPagelens* current = CurrentView();
    for (CWndPagelens* view : m_views) {
        // Views get the height below the bars, clamped at zero: a client 400 high gives 346.
        view->MoveWindow(0, kViewTop, w, h > kViewTop ? h - kViewTop : 0);
        view->ShowWindow(view == current ? SW_SHOW : SW_HIDE);
    }
}

// The index is ignored: RecalcLayout reads the strip's current tab itself.
void CTabPagelensView::OnTabSelect(int)
{
    RecalcLayout();
}

void CTabPagelensView::OnTabClose(int index)
{
    if (index < 0 || index >= static_cast<int>(m_views.size()))
        return;
    CWndPagelens* view = m_views[static_cast<size_t>(index)];
    // The view is released before its window is destroyed and its object deleted.
    view->ReleaseView();
    view->DestroyWindow();
    delete view;
    m_views.erase(m_views.begin() + index);
    m_tabBar.RemoveTab(index);
    // The strip highlights the tab that took the closed one's place without
    // telling its listener: show that tab's page now.
    RecalcLayout();
}

void CTabPagelensView::OnSize(UINT type, int cx, int cy)
{
    CWnd::OnSize(type, cx, cy);
    RecalcLayout();
}

void CTabPagelensView::OnSetFocus(CWnd* oldWnd)
{
    CWnd::OnSetFocus(oldWnd);
    if (CWndPagelens* view = CurrentView())
        view->SetFocus();
}

BOOL CTabPagelensView::OnEraseBkgnd(CDC*)
{
    // No erase, so the background is never cleared between paints; OnPaint fills the client black
    // behind the bars and views.
    return TRUE;
}

void CTabPagelensView::OnPaint()
{
    CPaintDC dc(this);
    CRect rc;
    GetClientRect(&rc);
    dc.FillSolidRect(&rc, RGB(0, 0, 0));
}

LRESULT CTabPagelensView::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Only the toolbar's own clicks are handled: wParam carries the sender and lParam the button
    // id.
    if (message == UM_TOOLBAR_CLICK && reinterpret_cast<CWnd*>(wParam) == &m_toolbar) {
        OnToolbarClick(static_cast<int>(lParam));
        return 0;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}

void CTabPagelensView::OnToolbarClick(int id)
{
    CWndPagelens* view = CurrentView();
    IPagelensView* browser = view ? view->GetView() : nullptr;
    // Nothing happens without a current view or without a browser inside it.
    if (!browser)
        return;
    if (id == ID_PAGELENS_BACK)
        browser->GoBack();
    else if (id == ID_PAGELENS_REFRESH)
        browser->Refresh();
}

void CBangdanVeiw::OnPageShow()
{
    // m_bOpened makes only the first show open the ranking tab; later shows keep the page as it
    // is.
    if (m_bOpened)
        return;
    m_bOpened = true;
    OpenTab("业绩榜单", GetWebBaseUrl() + "/kvo/nuvora/nuvora.html#/ranklist");
}
