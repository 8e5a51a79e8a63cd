// The bill market page of the main view: the web platform's bill market in
// an embedded browser and, when the page asks to replay a bill, the bill
// downloaded and handed to the bill replay window in a second tab.
#pragma once

#include "common/ZolvaHttpClient.h"
#include "include/IPagelensView.h"
#include "platform/base/Sync.h"
#include "platform/ui/Wnd.h"
#include "replay/BillDecoder.h"
#include "widgets/PageInterface.h"
#include "widgets/TabLisnter.h"
#include "widgets/WndTabBar.h"

#include <atomic>
#include <vector>

class CWndPagelens;
class IBillReplayTab;

// Posted by the reply parser: word parameter 0 on success, 1 on failure.
constexpr UINT UM_BILL_LOADED = 3010;

class COrderMarketView : public CWnd,
                         public PageInterface,
                         public IBrowserNotify,
                         public CTabLisnter,
                         public IUrlListener {
public:
    COrderMarketView();
    ~COrderMarketView() override;

    CWndTabBar m_tabBar;
    // Tab windows in tab order; the first is the market's web view.
    std::vector<CWnd*> m_tabs;
    CWndPagelens* m_pWebView = nullptr;
    IBillReplayTab* m_pReplay = nullptr;
    bool m_bReplayTabCurrent = false;
    // The main view shows this page (it is told when another page shows).
    bool m_bPageShown = true;
    bool m_bLoading = false;
    // How long a failed reply waits before it is reported.
    DWORD m_nFailureDelayMs = 1000;

    void Navigate(const CString& url);
    // Starts loading the bill; refused while another bill loads.
    void LoadBill(const CString& billId);
    void RecalcLayout();
    // Makes the tab current and tells this page, as a click would.
    void SelectTab(int index);

    void OnDocumentComplete() override {}
    void OnProtocolCommand(const char* url) override;
    void OnBeforeNavigate(const char*) override {}
    void OnTitleChange(const char*) override {}

    // The page shows again or another page of the main view does: the replay
    // tab's annotation window follows, and a replay no longer seen pauses.
    void OnPageShow() override;
    void OnPageHide() override;

    void OnTabSelect(int index) override;
    void OnTabClose(int index) override;
    void OnSplitLayout(int rows, int cols) override;

    void OnUrlResponse(CString url, CString reply) override;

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
    // outcome: 0 loaded, 1 failed, 2 refused for the lapsed login.
    void OnBillLoaded(int outcome);
    // The bill refused for the lapsed login, asked for again once the user
    // logged in again (the program's logins when it was asked for).
    CString m_billId;
    unsigned m_billLogins = 0;
    CString m_refusedBill;
    void OpenReplayTab();
    void CloseReplayTab();
    // The replay window's tab, -1 without one.
    int ReplayTabIndex() const;
    void DestroyTab(CWnd* window);

    // Written by the reply parser, read on the user-interface thread after
    // UM_BILL_LOADED.
    CCriticalSection m_billLock;
    DecodedBill m_bill;
    std::atomic<bool> m_bClosing{false};
};
