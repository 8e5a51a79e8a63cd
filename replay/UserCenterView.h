// The user centre: a tabbed top-level page of the main view. Tab 0 is the
// account page; web pages of the operator's platform and at most one bill
// replay window open as further tabs. While tab 0 is current a column on
// the right shows the notices box, three menu buttons and two pictures.
#pragma once

#include <memory>
#include <vector>

#include "include/IPagelensView.h"
#include "platform/ui/Wnd.h"
#include "replay/BillReplayTab.h"
#include "replay/LoginRefusal.h"
#include "replay/UserCenterHost.h"
#include "replay/UserCenterParts.h"
#include "replay/WndUserPageMain.h"
#include "widgets/PageInterface.h"
#include "widgets/TabLisnter.h"
#include "widgets/WndTabBar.h"

class CArchive;

class CUserCenterView : public CWnd, public PageInterface, public CTabLisnter, public IBrowserNotify,
                        public IUserCenterHost {
public:
    static constexpr int kColumnWidth = 320;
    static constexpr UINT kTabBarId = 201;
    static constexpr UINT kToolbarId = 301;
    static constexpr UINT kBillReplayId = 102;
    // Posted to itself: close the tab of the page in the long parameter.
    static constexpr UINT UM_CLOSE_PAGE_TAB = 2002;
    // Posted by the session probe after a web page loaded: word parameter 1
    // when the service no longer keeps the session.
    static constexpr UINT UM_WEB_SESSION = 2003;

    CUserCenterView();
    ~CUserCenterView() override;

    BOOL CreateView(CWnd* parent, const CRect& rect, UINT id);

    // PageInterface
    void OnPageShow() override;
    void OnPageReselect() override;
    void OnPageHide() override;
    // CTabLisnter
    void OnTabSelect(int index) override;
    void OnTabClose(int index) override;
    void OnSplitLayout(int rows, int cols) override;
    // IBrowserNotify
    void OnDocumentComplete() override;
    void OnProtocolCommand(const char* command) override;
    void OnBeforeNavigate(const char* url) override;
    void OnTitleChange(const char*) override {}
    // IUserCenterHost
    void OpenWebTab(const CString& title, const CString& url) override;
    void AddBillTrade(TradeDetail* trade, bool first, bool last) override;
    void ShowBillReplayTab() override;

    void CloseTabOfPage(CWnd* page);
    void Serialize(CArchive& ar);
    void RecalcLayout();
    void OnToolbarClick(int buttonId);

    CWndUserPageMain* AccountPage() { return m_account; }
    int GetCurrentTab() const { return m_current; }
    int GetPageCount() const { return static_cast<int>(m_pages.size()); }
    CWnd* GetPage(int index) const;
    IBillReplayTab* BillReplay() { return m_billReplay; }
    CWndTabBar& TabBar() { return m_tabBar; }
    // A web tab showed the service's refusal for the lapsed login: the tabs
    // load again once the pages hold a new login's session.
    bool WebTabsRefused() const { return m_webTabsRefused; }
    // How often the keep-alive answered whether a loaded web page could
    // show the user's data.
    unsigned SessionAnswers() const { return m_sessionAnswers; }

    // Hit rectangles of the last paint.
    CRect m_column;
    CRect m_menuButtons[3];
    CRect m_pictures[2];

protected:
    int OnCreate(LPCREATESTRUCT cs) override;
    void OnDestroy() override;
    void OnSize(UINT type, int cx, int cy) override;
    BOOL OnEraseBkgnd(CDC* dc) override;
    void OnPaint() override;
    void OnMouseMove(UINT flags, CPoint point) override;
    void OnLButtonDown(UINT flags, CPoint point) override;
    void OnSetFocus(CWnd* oldWnd) override;
    void OnTimer(UINT_PTR id) override;
    BOOL OnSetCursor(CWnd* wnd, UINT hitTest, UINT message) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    struct Page {
        CWnd* window = nullptr;
        std::unique_ptr<CWnd> owned;                  // the account page and plain windows
        std::unique_ptr<IBillReplayTab> replay;       // the bill replay window
    };
    void EnsureBillReplay();
    void LayoutColumn();
    void Draw(CDC* dc);
    void DestroyPage(Page& page);
    void OnWebSession(bool gone, unsigned webLogins);
    void ReloadWebTabs();
    void AskedForWebLoad();

    CWndTabBar m_tabBar;
    std::unique_ptr<CWnd> m_toolbar;
    std::vector<Page> m_pages;
    CWndUserPageMain* m_account = nullptr;
    IBillReplayTab* m_billReplay = nullptr;
    int m_current = 0;
    // The main view shows this page (it is told when another page shows).
    bool m_pageShown = true;
    CPoint m_hover{-1, -1};
    // A web page that loaded while the service no longer kept the session
    // shows the service's refusal: the login is offered, and the web tabs
    // load again once the pages hold the new login's session.
    CSessionProbe m_sessionProbe;
    unsigned m_webLoginsAtRefusal = 0;
    bool m_webTabsRefused = false;
    unsigned m_sessionAnswers = 0;
    // The user's answers to the login offer when a web page was last asked
    // for: a page asked for before the user answered is not offered again.
    // Loads asked for here whose navigation the engine has not told yet.
    unsigned m_answersAtNavigate = 0;
    int m_webLoadsAsked = 0;
};
