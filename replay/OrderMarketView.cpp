/*
 * Runs the bill market page as a tab bar over m_tabs, whose first window is the embedded browser
 * and whose replay window is added when a bill is first asked for. A "playorder" link in the
 * browser calls LoadBill, which hides every child behind animated loading dots and requests the
 * bill asynchronously. OnUrlResponse decodes the reply, stores it under m_billLock and posts
 * UM_BILL_LOADED, so OnBillLoaded registers the trades and fills the replay on the window's
 * thread. A refusal for a lapsed login is retried once the login count changes. The current tab
 * and the page's visibility together decide whether the replay is told it is shown.
 */
#include "replay/OrderMarketView.h"

#include <map>
#include <string>

#include "common/CodePages.h"
#include "common/draw/DrawHelpers.h"
#include "common/draw/MemDC.h"
#include "include/ITickvault.h"
#include "include/InstalledService.h"
#include "platform/base/Thread.h"
#include "replay/BillReplayTab.h"
#include "replay/LoginRefusal.h"
#include "replay/OrderBackPlayManager.h"
#include "replay/ProtocolCommand.h"
#include "replay/ReplayShell.h"
#include "platform/ui/Messaging.h"
#include "widgets/MyMessageBox.h"
#include "widgets/WndPagelens.h"

namespace {

constexpr UINT kTabBarId = 101;
constexpr UINT kWebViewId = 301;
constexpr UINT kReplayId = 401;
constexpr UINT_PTR kLoadingTimer = 1;
// While a bill stands refused for the lapsed login: whether the user logged in again.
constexpr UINT_PTR kBillLoginTimer = 2;
constexpr UINT kBillLoginPollMs = 500;
constexpr UINT kLoadingFrameMs = 50;
constexpr int kTabBarHeight = 24;
constexpr DWORD kWaitSliceMs = 50;
constexpr COLORREF kBackColor = RGB(24, 31, 41);
// Posted by the replay window's close request: the tab closes once the
// window's own call has returned.
constexpr UINT UM_CLOSE_REPLAY_TAB = WM_USER + 3011;

// The packed bill is text of the web service, which writes UTF-8; a title
// that is no UTF-8 is taken as it stands.
CString BillTitle(const CString& name)
{
    const std::string converted = Utf8ToAnsi(name.GetString());
    return converted.empty() ? name : CString(converted.c_str());
}

}  // namespace

COrderMarketView::COrderMarketView() = default;

COrderMarketView::~COrderMarketView()
{
    // Set first so a reply still sleeping in OnUrlResponse's failure wait stops and posts nothing.
    m_bClosing = true;
    ZolvaHttpClient::Instance()->CancelRequests(this);
    // Iterates a copy because DestroyTab erases each window from m_tabs.
    for (CWnd* tab : std::vector<CWnd*>(m_tabs))
        DestroyTab(tab);
}

int COrderMarketView::OnCreate(LPCREATESTRUCT cs)
{
    if (CWnd::OnCreate(cs) == -1)
        return -1;
    ModifyStyle(0, WS_CLIPCHILDREN);
    m_tabBar.m_pListener = this;
    m_tabBar.Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 0, 0), this, kTabBarId);
    m_pWebView = new CWndPagelens;
    m_pWebView->m_pSink = this;
    // Created below the tab bar with no size; RecalcLayout gives it its real size.
    m_pWebView->Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, kTabBarHeight, 0, kTabBarHeight), this,
                       kWebViewId);
    // The web view is always tab 0; OnTabClose and ReplayTabIndex never treat index 0 as closable
    // or as the replay.
    m_tabs.push_back(m_pWebView);
    m_tabBar.AddTab("账单市场");
    m_tabBar.SetCurrentTab(0);
    RecalcLayout();
    return 0;
}

void COrderMarketView::OnDestroy()
{
    // No reply may arrive at a page that is going.
    m_bClosing = true;
    ZolvaHttpClient::Instance()->CancelRequests(this);
    KillTimer(kLoadingTimer);
    for (CWnd* tab : std::vector<CWnd*>(m_tabs))
        DestroyTab(tab);
    CWnd::OnDestroy();
}

void COrderMarketView::DestroyTab(CWnd* window)
{
    std::erase(m_tabs, window);
    if (window == m_pWebView)
        m_pWebView = nullptr;
    // Decided before the window is destroyed. The replay window is released by deleting m_pReplay,
    // and every other tab window is deleted directly.
    const bool replay = m_pReplay && window == m_pReplay->Window();
    if (window->GetSafeHwnd())
        window->DestroyWindow();
    if (replay) {
        delete m_pReplay;
        m_pReplay = nullptr;
        m_bReplayTabCurrent = false;
    } else {
        delete window;
    }
}

void COrderMarketView::Navigate(const CString& url)
{
    if (m_pWebView)
        m_pWebView->Navigate(url);
}

void COrderMarketView::OnProtocolCommand(const char* url)
{
    if (!url)
        return;
    if (GetProtocolCommand(url) != CString("playorder"))
        return;
    std::map<std::string, std::string> query;
    ParseUrlQuery(url, &query);
    const auto id = query.find("id");
    if (id != query.end())
        LoadBill(id->second.c_str());
}

void COrderMarketView::LoadBill(const CString& billId)
{
    // One bill at a time: a second request while one loads would race the
    // first for the replay window.
    if (m_bLoading || !GetSafeHwnd())
        return;
    m_bLoading = true;
    m_billId = billId;
    // The login count at request time lets OnBillLoaded and OnTimer tell whether the user logged
    // in again after a refusal.
    m_billLogins = LoginsSoFar();
    m_refusedBill.Empty();
    KillTimer(kBillLoginTimer);
    {
        CScopeLock lock(m_billLock);
        // Emptied under the lock because the reply callback writes m_bill.
        m_bill = DecodedBill();
    }
    // With m_bLoading set this hides the tab bar and every tab so OnPaint's loading dots show; the
    // timer repaints them every 50 ms.
    RecalcLayout();
    SetTimer(kLoadingTimer, kLoadingFrameMs);

    const CString url =
        WebBaseUrl() + "/kvo/data/xbill!replay.action" + "?billid=" + EncodeQueryValue(billId);
    ZolvaHttpClient::Instance()->OpenUrlAsync(url, this);

    // The replay tab is created before the reply arrives. When it already exists, the market tab
    // is made current, which also tells the replay it is not shown.
    if (!m_pReplay) {
        OpenReplayTab();
    } else if (m_tabBar.GetCurrentTab() != 0) {
        SelectTab(0);
    }
}

void COrderMarketView::OpenReplayTab()
{
    const HWND self = GetSafeHwnd();
    // The close callback only posts, so the replay window is destroyed after its own call returns;
    // it captures the HWND, not this.
    m_pReplay = CreateBillReplayTab(this, kReplayId, [self](CWnd*) { ::PostMessage(self, UM_CLOSE_REPLAY_TAB, 0, 0); });
    // On failure no tab is added, the bill still loads, and OnBillLoaded adds no cards.
    if (!m_pReplay)
        return;
    m_tabs.push_back(m_pReplay->Window());
    m_tabBar.AddTab("账单回放");
    const int index = m_tabBar.GetTabCount() - 1;
    if (m_tabBar.GetCurrentTab() != index)
        SelectTab(index);
    m_tabBar.Invalidate(FALSE);
}

void COrderMarketView::OnUrlResponse(CString, CString reply)
{
    DecodedBill bill;
    const bool ok = DecodeBillReply(GetTickvault(), reply, &bill);
    if (!ok) {
        // Refused for the lapsed login: told at once, with the login.
        if (ReadRefusal(reply) == Refusal::LoginLapsed) {
            if (!m_bClosing)
                PostMessage(UM_BILL_LOADED, 2);
            return;
        }
        // Waits m_nFailureDelayMs in 50 ms slices, checking m_bClosing between them; 1000 ms takes
        // at most 20 sleeps.
        for (DWORD waited = 0; waited < m_nFailureDelayMs && !m_bClosing; waited += kWaitSliceMs)
            Sleep(kWaitSliceMs);
        if (!m_bClosing)
            PostMessage(UM_BILL_LOADED, 1);
        return;
    }
    {
        CScopeLock lock(m_billLock);
        m_bill = std::move(bill);
    }
    PostMessage(UM_BILL_LOADED, 0);
}

void COrderMarketView::OnBillLoaded(int outcome)
{
    // Every outcome clears m_bLoading first, so the LoadBill calls below and in OnTimer are
    // accepted.
    KillTimer(kLoadingTimer);
    m_bLoading = false;
    if (outcome == 2) {
        RecalcLayout();
        // Logged in again meanwhile: the bill is asked for at once.
        if (LoginsSoFar() != m_billLogins) {
            LoadBill(m_billId);
            return;
        }
        // Otherwise the refused bill is remembered and polled for every 500 ms; OnTimer reloads it
        // once the login count changes.
        m_refusedBill = m_billId;
        OfferLoginAgain();
        SetTimer(kBillLoginTimer, kBillLoginPollMs);
        return;
    }
    // Any outcome other than 0 or 2 is reported as a failed load.
    if (outcome != 0) {
        RecalcLayout();
        ::MyMessageBox("加载账单失败", "错误", 0);
        return;
    }
    DecodedBill bill;
    {
        CScopeLock lock(m_billLock);
        // Moved out under the lock and reset, so a later load starts from an empty bill.
        bill = std::move(m_bill);
        m_bill = DecodedBill();
    }
    COrderBackPlayManager& manager = COrderBackPlayManager::GetInstance();
    manager.SetStatusText(BillTitle(bill.Name));
    if (m_pReplay)
        m_pReplay->ClearCards();
    // Records are registered here, on the thread where the replay windows
    // read them, rather than on the worker.
    const std::vector<std::int64_t> ids = RegisterBillTrades(bill, manager);
    // Each trade gets a card before it is added to the bill; only the last card gets true, so
    // three ids give false, false, true.
    for (std::size_t i = 0; i < ids.size(); ++i) {
        if (m_pReplay)
            m_pReplay->AddCard(manager.FindTradeRecord(ids[i]), i + 1 == ids.size());
        manager.AddTrade(ids[i]);
    }
    // The replay the user asked for is shown: it plays only where it is seen.
    const int replayTab = ReplayTabIndex();
    // ReplayTabIndex is positive only while a replay tab exists.
    if (replayTab > 0 && m_tabBar.GetCurrentTab() != replayTab)
        SelectTab(replayTab);
    RecalcLayout();
}

int COrderMarketView::ReplayTabIndex() const
{
    // Starts at 1 because tab 0 is the web view.
    for (int i = 1; i < static_cast<int>(m_tabs.size()); ++i)
        if (m_pReplay && m_tabs[static_cast<std::size_t>(i)] == m_pReplay->Window())
            return i;
    return -1;
}

void COrderMarketView::SelectTab(int index)
{
    // Setting the bar's tab alone does not run OnTabSelect, so it is called here.
    m_tabBar.SetCurrentTab(index);
    OnTabSelect(index);
}

void COrderMarketView::OnTabSelect(int index)
{
    // An index out of range or of another tab leaves the replay not current; the replay is told it
    // is shown only when its tab is current and the page is shown.
    m_bReplayTabCurrent = m_pReplay && index >= 0 && index < static_cast<int>(m_tabs.size()) &&
                          m_tabs[static_cast<std::size_t>(index)] == m_pReplay->Window();
    if (m_pReplay)
        m_pReplay->OnTabShown(m_bReplayTabCurrent && m_bPageShown);
    RecalcLayout();
}

void COrderMarketView::OnPageShow()
{
    m_bPageShown = true;
    // Showing the page resumes the replay only when its tab is current, while hiding the page
    // always tells it hidden.
    if (m_pReplay && m_bReplayTabCurrent)
        m_pReplay->OnTabShown(true);
}

void COrderMarketView::OnPageHide()
{
    m_bPageShown = false;
    if (m_pReplay)
        m_pReplay->OnTabShown(false);
}

void COrderMarketView::OnTabClose(int index)
{
    // Tab 0 never closes; indexes out of range are ignored.
    if (index <= 0 || index >= static_cast<int>(m_tabs.size()))
        return;
    DestroyTab(m_tabs[static_cast<std::size_t>(index)]);
    m_tabBar.RemoveTab(index);
    // Whatever tab the bar made current after the removal is applied to the replay's shown state
    // and the layout.
    OnTabSelect(m_tabBar.GetCurrentTab());
}

void COrderMarketView::CloseReplayTab()
{
    const int index = ReplayTabIndex();
    if (index > 0) {
        OnTabClose(index);
        // After closing, the market tab is selected explicitly.
        SelectTab(0);
    }
}

void COrderMarketView::OnSplitLayout(int rows, int cols)
{
    if (m_pReplay)
        m_pReplay->OnSplitLayout(rows, cols);
}

void COrderMarketView::RecalcLayout()
{
    if (!GetSafeHwnd())
        return;
    CRect rc;
    GetClientRect(&rc);
    const int w = rc.Width(), h = rc.Height();
    // While loading, only the repaint runs; the tabs keep their old sizes until the load ends.
    if (m_bLoading) {
        m_tabBar.ShowWindow(SW_HIDE);
        for (CWnd* tab : m_tabs)
            tab->ShowWindow(SW_HIDE);
        Invalidate(FALSE);
        return;
    }
    m_tabBar.MoveWindow(0, 0, w, kTabBarHeight);
    m_tabBar.ShowWindow(SW_SHOW);
    const int current = m_tabBar.GetCurrentTab();
    for (int i = 0; i < static_cast<int>(m_tabs.size()); ++i) {
        CWnd* tab = m_tabs[static_cast<std::size_t>(i)];
        // Each tab fills the area below the bar; a client 20 pixels high gives the tabs a height
        // of 0.
        tab->MoveWindow(0, kTabBarHeight, w, h > kTabBarHeight ? h - kTabBarHeight : 0);
        tab->ShowWindow(i == current ? SW_SHOW : SW_HIDE);
    }
    Invalidate(FALSE);
}

void COrderMarketView::OnSize(UINT type, int cx, int cy)
{
    CWnd::OnSize(type, cx, cy);
    RecalcLayout();
}

void COrderMarketView::OnSetFocus(CWnd* oldWnd)
{
    CWnd::OnSetFocus(oldWnd);
    const int current = m_tabBar.GetCurrentTab();
    // Focus passes to the current tab's window, if the bar's index is valid.
    if (current >= 0 && current < static_cast<int>(m_tabs.size()))
        m_tabs[static_cast<std::size_t>(current)]->SetFocus();
}

void COrderMarketView::OnTimer(UINT_PTR id)
{
    if (id == kLoadingTimer) {
        Invalidate(FALSE);
    } else if (id == kBillLoginTimer) {
        // Needs both a changed login count and a remembered refusal; the copy is taken because
        // LoadBill clears m_refusedBill.
        if (LoginsSoFar() != m_billLogins && !m_refusedBill.IsEmpty()) {
            const CString bill = m_refusedBill;  // the load forgets the refusal
            LoadBill(bill);
        }
    } else {
        CWnd::OnTimer(id);
    }
}

BOOL COrderMarketView::OnEraseBkgnd(CDC*)
{
    // Background erasing is skipped because OnPaint fills the whole client area.
    return TRUE;
}

void COrderMarketView::OnPaint()
{
    CPaintDC paint(this);
    Quenvi::CMemDC dc(&paint);
    CRect rc;
    GetClientRect(&rc);
    if (m_bLoading)
        DrawLoadingDots(&dc, TRUE, rc);
    else
        dc.FillSolidRect(&rc, kBackColor);
}

LRESULT COrderMarketView::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == UM_BILL_LOADED) {
        // The word parameter carries the outcome code that OnUrlResponse posted.
        OnBillLoaded(static_cast<int>(wParam));
        return 0;
    }
    if (message == UM_CLOSE_REPLAY_TAB) {
        CloseReplayTab();
        return 0;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}
