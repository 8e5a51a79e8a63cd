// The child window that hosts one embedded browser view. Every web page of
// the program sits in one: it shows a loading animation until the first
// page has loaded, navigates a short moment after it was given an address,
// and passes page commands on to its owner.
#pragma once

#include "include/IPagelensView.h"
#include "platform/ui/Wnd.h"

namespace Gdiplus {
class Image;
}
class CWndTabBar;

// Posted by the window to itself when it gets the focus: the view takes it
// once the focus change has settled.
constexpr UINT UM_PAGELENS_FOCUS = 3213;
// Posted by a window that waits for the engine when it is first painted: shown
// after all (its parent page came to the front), it starts the engine itself.
constexpr UINT UM_PAGELENS_SHOWN = 3214;

class CWndPagelens : public CWnd, public IBrowserNotify {
public:
    CWndPagelens();
    ~CWndPagelens() override;
    CWndPagelens(const CWndPagelens&) = delete;
    CWndPagelens& operator=(const CWndPagelens&) = delete;

    // Page commands go here; null drops them.
    IBrowserNotify* m_pSink = nullptr;
    // The view is created without any sink at all: it then never reports
    // anything, not even that a page finished loading.
    bool m_bNoSink = false;
    // Drawn behind the page while it loads (not owned; may be null).
    Gdiplus::Image* m_pLoadingImage = nullptr;
    // With a tab bar, the tab at the index follows the page title.
    CWndTabBar* m_pTabBar = nullptr;
    int m_nTabIndex = -1;
    CString m_strUrl;
    bool m_bLoading = false;
    // A hidden window without the engine keeps the first address it was given
    // until that address falls due.
    bool m_bKeepAddress = false;

    // Loads the address 50 ms from now (50 ms after creation when the
    // window does not exist yet).
    void Navigate(const CString& url);
    // The view while the window exists, else null. A window created hidden
    // makes its view only when it loads a page, and a hidden window's page
    // waits until some window has started the browser engine.
    IPagelensView* GetView() const { return m_pView; }
    // Closes and frees the view (the window stays).
    void ReleaseView();

    void OnDocumentComplete() override;
    void OnProtocolCommand(const char* url) override;
    void OnBeforeNavigate(const char* url) override;
    void OnTitleChange(const char* utf8Title) override;

protected:
    int OnCreate(LPCREATESTRUCT cs) override;
    void OnDestroy() override;
    void OnSize(UINT type, int cx, int cy) override;
    void OnSetFocus(CWnd* oldWnd) override;
    void OnTimer(UINT_PTR id) override;
    BOOL OnEraseBkgnd(CDC* dc) override;
    void OnPaint() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void CreateBrowserView();
    void ScheduleNavigate();
    void NavigateWhenDue();
    void LoadPendingAddress();
    void Draw(CDC* dc);
    void DrawLoadingImage(CDC* dc);

    IPagelensView* m_pView = nullptr;
};
