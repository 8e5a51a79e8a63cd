/*
 * Hosts the user centre: a tab bar and a toolbar across the top, with one page per tab below them.
 * m_pages and the tab bar's tabs share indexes. Page 0 is the account page, which cannot be
 * closed; beside it the view paints a column of notices, menu buttons and pictures. Later pages
 * are web tabs from IUserCenterParts and at most one bill replay tab at a time. When a web page
 * finishes loading, the session probe is asked whether the login is gone; a refusal offers the
 * login again, and a timer waits for a new web login before reloading every web tab.
 */
#include "replay/UserCenterView.h"

#include <cstring>

#include "common/Paths.h"
#include "common/draw/DrawHelpers.h"
#include "common/draw/FontCache.h"
#include "common/draw/MemDC.h"
#include "platform/base/CArchive.h"
#include "platform/ui/Input.h"
#include "platform/ui/Messaging.h"
#include "platform/ui/ShellApi.h"
#include "replay/ReplayChartLayout.h"
#include "replay/ReplayShell.h"
#include "replay/UserCenterResources.h"
#include "widgets/ShellMessages.h"

namespace {

constexpr int kTabBarHeight = 24;
constexpr int kToolbarHeight = 30;
// Pages start below both bars, 54 pixels down.
constexpr int kTop = kTabBarHeight + kToolbarHeight;
constexpr COLORREF kBoxFill = RGB(24, 31, 41);
constexpr COLORREF kBoxFrame = RGB(40, 52, 78);
// Captions, paths and icons are indexed alike, one entry per menu button.
const char* const kMenuCaptions[3] = {"个人资料", "我的订单", "实盘账户管理"};
const char* const kMenuPaths[3] = {"/kvo/nuvora/nuvora.html#/member/ownInfo", "/kvo/nuvora/nuvora.html#/member/myorder",
                                   "/kvo/nuvora/nuvora.html#/product"};
const UINT kMenuIcons[3] = {IDB_UC_PROFILE, IDB_UC_ORDERS, IDB_UC_ACCOUNTS};
// The operator's home page, opened by the pictures.
constexpr const char* kHomePath = "/kvo/nuvora/index.html";
// While a web page stands refused: whether the pages took a new login.
constexpr UINT_PTR kWebLoginTimer = 1;
constexpr UINT kWebLoginPollMs = 500;

int& WebTabCounter()
{
    // Shared by every view and never lowered, so each web tab gets a child id not used before,
    // even after tabs close.
    static int counter = 0;
    return counter;
}

} // namespace

CUserCenterView::CUserCenterView()
{
    // The icons are registered before the first paint draws them.
    EnsureUserCenterResources();
}

CUserCenterView::~CUserCenterView() = default;

BOOL CUserCenterView::CreateView(CWnd* parent, const CRect& rect, UINT id)
{
    return Create(AfxRegisterWndClass(0), "", WS_CHILD | WS_VISIBLE, rect, parent, id);
}

int CUserCenterView::OnCreate(LPCREATESTRUCT cs)
{
    if (CWnd::OnCreate(cs) == -1)
        return -1;
    // Painting the black client and the column then leaves the page windows alone.
    ModifyStyle(0, WS_CLIPCHILDREN);
    auto account = std::make_unique<CWndUserPageMain>();
    account->SetOwnerHost(this);
    // The account page is made first, so it is always page and tab 0.
    if (!account->CreatePage(this, CRect(0, kTop, 100, 100)))
        return -1;
    // m_account points into the page's owned object and stays valid until OnDestroy.
    m_account = account.get();
    Page first;
    first.window = account.get();
    first.owned = std::move(account);
    m_pages.push_back(std::move(first));
    m_tabBar.Create(AfxRegisterWndClass(0), "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 100, kTabBarHeight), this,
                    kTabBarId);
    // A toolbar that failed to create is null, and RecalcLayout skips it.
    if (IUserCenterParts* parts = GetUserCenterParts())
        m_toolbar = parts->CreateToolbar(this, kToolbarId);
    m_tabBar.m_pListener = this;
    m_tabBar.AddTab("个人中心");
    m_tabBar.SetCurrentTab(0);
    m_current = 0;
    RecalcLayout();
    return 0;
}

void CUserCenterView::OnDestroy()
{
    CWnd::OnDestroy();
    for (Page& page : m_pages)
        DestroyPage(page);
    m_pages.clear();
    m_account = nullptr;
    m_billReplay = nullptr;
}

void CUserCenterView::DestroyPage(Page& page)
{
    // The window goes before its object; a window already destroyed is skipped, and the object is
    // still freed.
    if (page.window && page.window->GetSafeHwnd())
        page.window->DestroyWindow();
    // The bill replay page is owned through replay, and every other page through owned.
    page.replay.reset();
    page.owned.reset();
    page.window = nullptr;
}

CWnd* CUserCenterView::GetPage(int index) const
{
    if (index < 0 || index >= static_cast<int>(m_pages.size()))
        return nullptr;
    return m_pages[static_cast<std::size_t>(index)].window;
}

void CUserCenterView::OnSize(UINT type, int cx, int cy)
{
    CWnd::OnSize(type, cx, cy);
    RecalcLayout();
}

void CUserCenterView::RecalcLayout()
{
    if (!GetSafeHwnd())
        return;
    CRect client;
    GetClientRect(&client);
    const int w = client.Width(), h = client.Height();
    if (m_tabBar.GetSafeHwnd())
        m_tabBar.MoveWindow(0, 0, w, kTabBarHeight, TRUE);
    if (m_toolbar && m_toolbar->GetSafeHwnd())
        m_toolbar->MoveWindow(0, kTabBarHeight, w, kToolbarHeight, TRUE);
    // Only the account tab has the column; other tabs use the full width and leave m_column empty,
    // so Draw and clicks skip it.
    const int column = m_current == 0 ? kColumnWidth : 0;
    m_column = CRect(w - column, kTop, w, h);
    for (Page& page : m_pages)
        if (page.window && page.window->GetSafeHwnd())
            page.window->MoveWindow(0, kTop, std::max(0, w - column), std::max(0, h - kTop), TRUE);
    // These are the layout choices offered on the tab bar. Its layout button shows only while the
    // bill replay tab is current, and OnSplitLayout passes a choice on.
    m_tabBar.m_layouts = {{1, 1}, {1, 2}, {2, 2}, {2, 3}, {3, 3}};
    m_tabBar.m_bLayoutButton = m_billReplay && GetPage(m_current) == m_billReplay->Window();
    LayoutColumn();
    Invalidate(FALSE);
}

void CUserCenterView::LayoutColumn()
{
    const int x0 = m_column.left, x1 = m_column.right;
    // Three buttons with 8 pixels before, 16 between and 16 after: a 296-wide column gives width
    // 80 at x0+8, x0+104 and x0+200.
    const int width = (m_column.Width() - 56) / 3;
    for (int i = 0; i < 3; ++i)
        m_menuButtons[i] = CRect(x0 + 8 + i * (width + 16), 248, x0 + 8 + i * (width + 16) + width, 328);
    // The pictures sit at fixed heights below the buttons, whatever the client height.
    m_pictures[0] = CRect(x0, 328, x1, 568);
    m_pictures[1] = CRect(x0, 568, x1, 808);
}

BOOL CUserCenterView::OnEraseBkgnd(CDC*)
{
    // Erasing is skipped because OnPaint fills the whole client through a memory DC.
    return TRUE;
}

void CUserCenterView::OnPaint()
{
    CPaintDC paint(this);
    Quenvi::CMemDC dc(&paint);
    Draw(&dc);
}

void CUserCenterView::Draw(CDC* dc)
{
    CRect client;
    GetClientRect(&client);
    dc->FillSolidRect(&client, RGB(0, 0, 0));
    // Web and bill replay tabs get only the black background; their pages cover the rest.
    if (m_column.IsRectEmpty())
        return;
    CBrush frame(kBoxFrame);
    LOGFONT font{};
    GetAppFont(90, 500)->GetLogFont(&font);
    const int x0 = m_column.left, x1 = m_column.right;
    const CRect notices(x0 + 8, m_column.top + 12, x1 - 16, 240 - 8);
    dc->FillSolidRect(&notices, kBoxFill);
    dc->FrameRect(&notices, &frame);
    const CRect title(notices.left, notices.top, notices.right, notices.top + 30);
    dc->FrameRect(&title, &frame);
    DrawTextAA(dc, "系统通知", RGB(185, 195, 215), CRect(title.left + 16, title.top, title.right, title.bottom), 0, &font);
    DrawTextAA(dc, "更多>>", RGB(185, 195, 215), CRect(title.left, title.top, title.right - 10, title.bottom), 2, &font);
    for (int i = 0; i < 3; ++i) {
        const CRect& b = m_menuButtons[i];
        // The last mouse position decides the highlight, and OnMouseMove repaints on each move.
        dc->FillSolidRect(&b, b.PtInRect(m_hover) ? RGB(30, 40, 50) : kBoxFill);
        dc->FrameRect(&b, &frame);
        DrawTransparentBitmap(dc, kMenuIcons[i], CPoint(b.CenterPoint().x - 18, b.top + 12));
        DrawTextAA(dc, kMenuCaptions[i], RGB(185, 195, 215), CRect(b.left, b.bottom - 32, b.right, b.bottom), 1, &font);
    }
    const char* const files[2] = {"\\icon\\usercenter\\广告1.jpg", "\\icon\\usercenter\\广告2.jpg"};
    for (int i = 0; i < 2; ++i) {
        const CRect box(x0 + 8, m_pictures[i].top + 16, x1 - 16, m_pictures[i].bottom - 8);
        dc->FillSolidRect(&box, kBoxFill);
        dc->FrameRect(&box, &frame);
        CRect inner = box;
        inner.DeflateRect(10, 10);
        // The pictures are read from the program's folder on each paint.
        DrawImageFile(dc, GetModuleDir() + files[i], inner);
    }
}

void CUserCenterView::OnMouseMove(UINT, CPoint point)
{
    m_hover = point;
    Invalidate(FALSE);
}

BOOL CUserCenterView::OnSetCursor(CWnd* wnd, UINT hitTest, UINT message)
{
    // Checked against the last mouse move, not the cursor's point now.
    if (m_pictures[0].PtInRect(m_hover) || m_pictures[1].PtInRect(m_hover)) {
        ::SetCursor(::LoadCursor(nullptr, IDC_HAND));
        return TRUE;
    }
    return CWnd::OnSetCursor(wnd, hitTest, message);
}

void CUserCenterView::OnLButtonDown(UINT flags, CPoint point)
{
    if (!m_column.IsRectEmpty()) {
        for (int i = 0; i < 3; ++i) {
            if (m_menuButtons[i].PtInRect(point)) {
                // A menu button opens its page as a web tab named by its caption.
                OpenWebTab(kMenuCaptions[i], WebBaseUrl() + kMenuPaths[i]);
                return;
            }
        }
        // The pictures open the home page with the system's handler, outside the view.
        if (m_pictures[0].PtInRect(point) || m_pictures[1].PtInRect(point)) {
            ::ShellExecute(GetSafeHwnd(), "open", WebBaseUrl() + kHomePath, nullptr, nullptr,
                           SW_SHOWNORMAL);
            return;
        }
    }
    CWnd::OnLButtonDown(flags, point);
}

void CUserCenterView::OnSetFocus(CWnd* oldWnd)
{
    CWnd::OnSetFocus(oldWnd);
    if (CWnd* page = GetPage(m_current); page && page->GetSafeHwnd())
        page->SetFocus();
}

void CUserCenterView::OpenWebTab(const CString& title, const CString& url)
{
    // Captions identify web tabs: a caption already on the bar selects that tab instead of opening
    // a second one.
    for (int i = 0; i < m_tabBar.GetTabCount(); ++i) {
        if (m_tabBar.GetTabCaption(i) == title) {
            OnTabSelect(i);
            return;
        }
    }
    IUserCenterParts* parts = GetUserCenterParts();
    if (!parts)
        return;
    // Pages and tabs are added together, so the new page's index is also its tab's index.
    const int index = static_cast<int>(m_pages.size());
    std::unique_ptr<CWnd> web =
        parts->CreateWebTab(this, kToolbarId + static_cast<UINT>(WebTabCounter()++), this, url, &m_tabBar, index);
    if (!web)
        return;
    AskedForWebLoad();  // the tab navigates a moment later
    Page page;
    page.window = web.get();
    page.owned = std::move(web);
    m_pages.push_back(std::move(page));
    m_tabBar.AddTab(title);
    RecalcLayout();
    OnTabSelect(index);
    parts->SetWebTabIndex(m_pages.back().window, index);
}

void CUserCenterView::OnTabSelect(int index)
{
    // Selecting the current tab does nothing; OnTabClose sets m_current to -1 to get past this
    // check.
    if (index == m_current || index < 0 || index >= static_cast<int>(m_pages.size()))
        return;
    m_current = index;
    m_tabBar.SetCurrentTab(index);
    for (int i = 0; i < static_cast<int>(m_pages.size()); ++i) {
        CWnd* page = m_pages[static_cast<std::size_t>(i)].window;
        if (page && page->GetSafeHwnd())
            page->ShowWindow(i == index ? SW_SHOW : SW_HIDE);
    }
    if (CWnd* page = GetPage(index); page && page->GetSafeHwnd())
        page->SetFocus();
    // The bill replay tab counts as shown only while the view's page is shown and that tab is
    // current.
    if (m_billReplay)
        m_billReplay->OnTabShown(m_pageShown && GetPage(index) == m_billReplay->Window());
    // Returning to the account page refreshes it if it is flagged; leaving it marks its notes as
    // not visible.
    if (index == 0)
        m_account->RefreshIfNeeded();
    else if (m_account->m_notes.GetSafeHwnd())
        m_account->m_notes.m_visible = false;
    RecalcLayout();
}

void CUserCenterView::OnTabClose(int index)
{
    // Tab 0, the account page, is never closed.
    if (index <= 0 || index >= static_cast<int>(m_pages.size()))
        return;
    Page& page = m_pages[static_cast<std::size_t>(index)];
    // The bill replay pointer is cleared before its page is freed, so a later bill starts a new
    // tab.
    if (page.replay && page.replay.get() == m_billReplay)
        m_billReplay = nullptr;
    DestroyPage(page);
    m_pages.erase(m_pages.begin() + index);
    m_tabBar.RemoveTab(index);
    // Closing the last tab while it was current selects the new last tab: with three pages and tab
    // 2 current, closing tab 2 selects tab 1.
    if (m_current >= static_cast<int>(m_pages.size())) {
        m_current = -1;
        OnTabSelect(static_cast<int>(m_pages.size()) - 1);
    } else if (m_current > index) {
        // A tab before the current one went, so the current index moves down by one.
        --m_current;
    }
    // Web tabs after the closed one are told their new indexes, so their titles go on the right
    // tab.
    if (IUserCenterParts* parts = GetUserCenterParts())
        for (int i = 1; i < static_cast<int>(m_pages.size()); ++i)
            if (parts->IsWebTab(m_pages[static_cast<std::size_t>(i)].window))
                parts->SetWebTabIndex(m_pages[static_cast<std::size_t>(i)].window, i);
    RecalcLayout();
}

void CUserCenterView::CloseTabOfPage(CWnd* window)
{
    // Reached from the posted close request, after the bill replay window's own call has returned.
    for (int i = 0; i < static_cast<int>(m_pages.size()); ++i)
        if (m_pages[static_cast<std::size_t>(i)].window == window) {
            OnTabClose(i);
            return;
        }
}

void CUserCenterView::OnSplitLayout(int rows, int cols)
{
    if (m_billReplay)
        m_billReplay->OnSplitLayout(rows, cols);
}

void CUserCenterView::EnsureBillReplay()
{
    if (m_billReplay)
        return;
    // The window asks for its tab to be closed; the close runs after its own call.
    const HWND self = GetSafeHwnd();
    // The callback keeps the view's handle rather than the view itself, and it only posts.
    std::unique_ptr<IBillReplayTab> replay(CreateBillReplayTab(this, kBillReplayId, [self](CWnd* window) {
        ::PostMessage(self, UM_CLOSE_PAGE_TAB, 0, reinterpret_cast<LPARAM>(window));
    }));
    if (!replay || !replay->Window())
        return;
    Page page;
    page.window = replay->Window();
    m_billReplay = replay.get();
    page.replay = std::move(replay);
    // The new page stays hidden unless m_current already names its index.
    if (page.window->GetSafeHwnd() && m_current != static_cast<int>(m_pages.size()))
        page.window->ShowWindow(SW_HIDE);
    m_pages.push_back(std::move(page));
    m_tabBar.AddTab("账单回放");
    RecalcLayout();
}

void CUserCenterView::ShowBillReplayTab()
{
    EnsureBillReplay();
    for (int i = 0; i < static_cast<int>(m_pages.size()); ++i)
        if (m_billReplay && m_pages[static_cast<std::size_t>(i)].window == m_billReplay->Window())
            OnTabSelect(i);
}

void CUserCenterView::AddBillTrade(TradeDetail* trade, bool first, bool last)
{
    EnsureBillReplay();
    if (!m_billReplay)
        return;
    // The first trade of a bill clears the cards of the bill before it.
    if (first)
        m_billReplay->ClearCards();
    m_billReplay->AddCard(trade, last);
}

LRESULT CUserCenterView::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == UM_TOOLBAR_CLICK) {
        OnToolbarClick(static_cast<int>(lParam));
        return 0;
    }
    if (message == UM_CLOSE_PAGE_TAB) {
        CloseTabOfPage(reinterpret_cast<CWnd*>(lParam));
        return 0;
    }
    if (message == UM_WEB_SESSION) {
        // Answers are counted before they are handled; a nonzero wParam means the session is gone,
        // and lParam is read as the web login count.
        ++m_sessionAnswers;
        OnWebSession(wParam != 0, static_cast<unsigned>(lParam));
        return 0;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}

void CUserCenterView::OnToolbarClick(int buttonId)
{
    CWnd* page = GetPage(m_current);
    if (!page)
        return;
    // On the bill replay tab, either toolbar button goes back to the account tab.
    if (m_current != 0 && m_billReplay && page == m_billReplay->Window()) {
        OnTabSelect(0);
        return;
    }
    if (m_current == 0) {
        // On the account tab only refresh (1002) acts; back (1001) does nothing.
        if (buttonId == 1002)
            m_account->Refresh();
        return;
    }
    IUserCenterParts* parts = GetUserCenterParts();
    if (!parts || !parts->IsWebTab(page))
        return;
    if (buttonId == 1001)
        parts->GoBack(page);
    else if (buttonId == 1002) {
        // The reload is counted as asked first, so its navigation is not taken for a link the user
        // followed.
        AskedForWebLoad();
        parts->Reload(page);
    }
}

void CUserCenterView::OnPageShow()
{
    m_pageShown = true;
    if (m_current == 0 && m_account)
        m_account->RefreshIfNeeded();
    else if (m_billReplay && GetPage(m_current) == m_billReplay->Window())
        m_billReplay->OnTabShown(true);
}

void CUserCenterView::OnPageReselect()
{
    // Goes back to the account tab whenever another tab is current.
    if (m_current != 0 && m_pages.size() >= 2)
        OnTabSelect(0);
}

void CUserCenterView::OnPageHide()
{
    m_pageShown = false;
    if (!m_billReplay)
        return;
    m_billReplay->OnTabShown(false);
}

// A web page of a tab finished loading: whether it could show the user's
// data is asked of the keep-alive, for the page's own reply is the page's.
void CUserCenterView::OnDocumentComplete()
{
    if (GetSafeHwnd())
        m_sessionProbe.Ask(GetSafeHwnd(), UM_WEB_SESSION, static_cast<LPARAM>(WebLoginsSoFar()));
}

// The user asked for a web page here (a menu button, a reload): the
// engine tells its navigation later, maybe after the user answered an offer
// of the login meanwhile, so the moment of asking is kept now.
void CUserCenterView::AskedForWebLoad()
{
    m_answersAtNavigate = AnswersSoFar();
    // Each asked load is matched by one later OnBeforeNavigate.
    ++m_webLoadsAsked;
}

// Any other navigation is the user's inside the page (a link followed).
void CUserCenterView::OnBeforeNavigate(const char* url)
{
    // Addresses holding wqprotocol are left out and change no count.
    if (!url || std::strstr(url, "wqprotocol"))
        return;
    // A navigation the view asked for uses up one asked load; any other navigation resets the
    // moment of asking to now.
    if (m_webLoadsAsked > 0)
        --m_webLoadsAsked;
    else
        m_answersAtNavigate = AnswersSoFar();
}

void CUserCenterView::OnWebSession(bool gone, unsigned webLogins)
{
    if (!gone)
        return;
    // The pages took a new login since the page loaded: it loads again now.
    if (WebLoginsSoFar() != webLogins) {
        ReloadWebTabs();
        return;
    }
    // The login count at refusal is kept for the timer to compare against.
    m_webLoginsAtRefusal = webLogins;
    m_webTabsRefused = true;
    OfferLoginAgain(m_answersAtNavigate);
    // A second refusal sets the same timer again, so only one timer runs.
    SetTimer(kWebLoginTimer, kWebLoginPollMs);
}

void CUserCenterView::OnTimer(UINT_PTR id)
{
    if (id != kWebLoginTimer) {
        CWnd::OnTimer(id);
        return;
    }
    // With no new web login yet, the timer keeps polling.
    if (WebLoginsSoFar() == m_webLoginsAtRefusal)
        return;
    // The timer is killed before reloading, so one login reloads the tabs once.
    KillTimer(kWebLoginTimer);
    ReloadWebTabs();
}

void CUserCenterView::ReloadWebTabs()
{
    m_webTabsRefused = false;
    IUserCenterParts* parts = GetUserCenterParts();
    if (!parts)
        return;
    // Every web tab reloads, each counted as an asked load.
    for (Page& page : m_pages) {
        if (page.window && parts->IsWebTab(page.window)) {
            AskedForWebLoad();
            parts->Reload(page.window);
        }
    }
}

void CUserCenterView::OnProtocolCommand(const char* command)
{
    // A refresh command only marks the account page; the page refreshes on its next
    // RefreshIfNeeded, when the tab or the page is shown again.
    if (command && std::strstr(command, "refresh") && m_account)
        m_account->m_needsRefresh = true;
}

void CUserCenterView::Serialize(CArchive& ar)
{
    // The chart layout goes first, then a single int, 1 when storing; loading reads that int and
    // ignores it.
    ReplayChartLayout::Get().Serialize(ar);
    if (ar.IsStoring()) {
        ar << 1;
    } else {
        int ignored = 0;
        ar >> ignored;
    }
}
