// A top-level page of web tabs: a tab strip, a back/refresh bar and one web
// view per tab. The ranking page is one of them that opens its single tab
// the first time it is shown.
#pragma once

#include "platform/ui/Wnd.h"
#include "widgets/PageInterface.h"
#include "widgets/PagelensToolbar.h"
#include "widgets/TabLisnter.h"
#include "widgets/WndTabBar.h"

#include <vector>

class CWndPagelens;

class CTabPagelensView : public CWnd, public PageInterface, public CTabLisnter {
public:
    CTabPagelensView();
    ~CTabPagelensView() override;

    CWndTabBar m_tabBar;
    CPagelensToolbar m_toolbar;
    std::vector<CWndPagelens*> m_views;

    void OpenTab(const CString& title, const CString& url);
    void RecalcLayout();
    // The view of the current tab, or null.
    CWndPagelens* CurrentView() const;

    void OnTabSelect(int index) override;
    void OnTabClose(int index) override;

protected:
    int OnCreate(LPCREATESTRUCT cs) override;
    void OnDestroy() override;
    void OnSize(UINT type, int cx, int cy) override;
    void OnSetFocus(CWnd* oldWnd) override;
    BOOL OnEraseBkgnd(CDC* dc) override;
    void OnPaint() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void OnToolbarClick(int id);
};

class CBangdanVeiw : public CTabPagelensView {
public:
    bool m_bOpened = false;
    void OnPageShow() override;
};
