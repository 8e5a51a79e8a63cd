#include "widgets/WndPagelens.h"

#include "common/CodePages.h"
#include "common/Log.h"
#include "common/draw/DrawHelpers.h"
#include "common/draw/MemDC.h"
#include "platform/base/CodePage.h"
#include "platform/web/PagelensLibrary.h"
#include "platform/ui/EmbeddedViews.h"
#include "widgets/WndTabBar.h"

#include <cstring>
#include <set>
#include <string>

namespace {

constexpr UINT_PTR kShowTimer = 1;      // shows the view a moment after the page completed
constexpr UINT_PTR kAnimateTimer = 2;   // repaints the loading dots
constexpr UINT_PTR kNavigateTimer = 3;  // navigates to the pending address
constexpr UINT kShowDelayMs = 200;
constexpr UINT kAnimateMs = 50;
constexpr UINT kNavigateDelayMs = 50;
constexpr COLORREF kBackColor = RGB(24, 31, 41);
// The platform's own name: pages that carry no title of their own show it,
// and it would be no better caption than the one the tab was opened with.
constexpr char kPlatformTitle[] = "Nuvora";

// The browser engine runs while a view exists. While none does, hidden
// windows keep their addresses here (user-interface thread only).
int g_liveViews = 0;
std::set<CWndPagelens*>& WaitingForBrowser()
{
    static std::set<CWndPagelens*> waiting;
    return waiting;
}

}  // namespace

CWndPagelens::CWndPagelens() = default;

CWndPagelens::~CWndPagelens()
{
    WaitingForBrowser().erase(this);
    ReleaseView();
}

void CWndPagelens::ReleaseView()
{
    if (!m_pView)
        return;
    IPagelensView* view = m_pView;
    m_pView = nullptr;
    --g_liveViews;
    view->CloseView();
    pagelens::DeleteView(view);
}

int CWndPagelens::OnCreate(LPCREATESTRUCT cs)
{
    if (CWnd::OnCreate(cs) == -1)
        return -1;
    ModifyStyle(WS_VSCROLL, WS_CLIPCHILDREN);
    // The page comes later; its top-level window is made for it now, or the
    // first page would replace that window by a new one.
    PrepareForEmbeddedViews(GetSafeHwnd());
    // The browser engine is heavy: a hidden window waits for its first page,
    // and so does a visible one inside a hidden page.
    CWnd* parent = GetParent();
    if ((cs->style & WS_VISIBLE) && (!(cs->style & WS_CHILD) || !parent || parent->IsWindowVisible()))
        CreateBrowserView();
    m_bLoading = true;
    SetTimer(kAnimateTimer, kAnimateMs);
    // An address given before the window existed is loaded now.
    if (!m_strUrl.IsEmpty())
        ScheduleNavigate();
    return 0;
}

void CWndPagelens::CreateBrowserView()
{
    if (m_pView)
        return;
    m_pView = pagelens::CreateView();
    if (!m_pView) {
        // Without the browser library the window stays empty; the program goes on.
        static bool told = false;
        if (!told)
            WriteLog(CString("browser view unavailable: ") + pagelens::LoadFailure().c_str());
        told = true;
        return;
    }
    CRect rc;
    GetClientRect(&rc);
    m_pView->CreateView(GetSafeHwnd(), rc, m_bNoSink ? nullptr : static_cast<IBrowserNotify*>(this));
    m_pView->SetBackColor(kBackColor);
    if (++g_liveViews > 1)
        return;
    std::set<CWndPagelens*> waiting;
    waiting.swap(WaitingForBrowser());
    for (CWndPagelens* window : waiting)
        window->LoadPendingAddress();
}

void CWndPagelens::ScheduleNavigate()
{
    m_bKeepAddress = !m_pView && g_liveViews == 0 && !IsWindowVisible();
    SetTimer(kNavigateTimer, kNavigateDelayMs);
}

// A window still hidden when its address is due waits for the engine; one
// shown by then (a page opened and shown at once) starts it.
void CWndPagelens::NavigateWhenDue()
{
    KillTimer(kNavigateTimer);
    m_bKeepAddress = false;
    if (!m_pView && g_liveViews == 0 && !IsWindowVisible())
        WaitingForBrowser().insert(this);
    else
        LoadPendingAddress();
}

void CWndPagelens::LoadPendingAddress()
{
    KillTimer(kNavigateTimer);
    WaitingForBrowser().erase(this);
    if (!GetSafeHwnd())
        return;
    CreateBrowserView();
    if (m_pView) {
        const std::u16string wide = GbkToUtf16(m_strUrl.GetString());
        m_pView->Navigate(wide.c_str());
    }
}

void CWndPagelens::OnDestroy()
{
    WaitingForBrowser().erase(this);
    KillTimer(kShowTimer);
    KillTimer(kAnimateTimer);
    KillTimer(kNavigateTimer);
    ReleaseView();
    CWnd::OnDestroy();
}

void CWndPagelens::Navigate(const CString& url)
{
    // A hidden window that waits for the engine keeps its first address: the
    // status bar's first page opens the web session, later ones only keep it.
    if (WaitingForBrowser().count(this) || (m_bKeepAddress && !IsWindowVisible()))
        return;
    m_strUrl = url;
    if (GetSafeHwnd())
        ScheduleNavigate();
}

void CWndPagelens::OnSize(UINT type, int cx, int cy)
{
    CWnd::OnSize(type, cx, cy);
    if (m_pView)
        m_pView->Resize(cx, cy);
}

void CWndPagelens::OnSetFocus(CWnd* oldWnd)
{
    CWnd::OnSetFocus(oldWnd);
    PostMessage(UM_PAGELENS_FOCUS);
}

LRESULT CWndPagelens::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == UM_PAGELENS_SHOWN) {
        if (!m_pView && WaitingForBrowser().count(this) && IsWindowVisible())
            LoadPendingAddress();
        return 0;
    }
    if (message == UM_PAGELENS_FOCUS) {
        if (m_pView)
            m_pView->SetViewFocus();
        return 0;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}

void CWndPagelens::OnTimer(UINT_PTR id)
{
    switch (id) {
    case kShowTimer:
        if (m_pView)
            m_pView->Show(1);
        KillTimer(kShowTimer);
        KillTimer(kAnimateTimer);
        m_bLoading = false;
        Invalidate(FALSE);
        break;
    case kAnimateTimer:
        Invalidate(FALSE);
        break;
    case kNavigateTimer:
        NavigateWhenDue();
        break;
    default:
        CWnd::OnTimer(id);
        break;
    }
}

void CWndPagelens::OnDocumentComplete()
{
    if (GetSafeHwnd())
        SetTimer(kShowTimer, kShowDelayMs);
    if (m_pSink)
        m_pSink->OnDocumentComplete();
}

void CWndPagelens::OnBeforeNavigate(const char* url)
{
    if (url && std::strstr(url, "wqprotocol"))
        OnProtocolCommand(url);
    else if (url && m_pSink)
        m_pSink->OnBeforeNavigate(url);
}

void CWndPagelens::OnProtocolCommand(const char* url)
{
    if (m_pSink)
        m_pSink->OnProtocolCommand(url);
}

void CWndPagelens::OnTitleChange(const char* utf8Title)
{
    if (!utf8Title)
        return;
    const std::string title = Utf8ToAnsi(utf8Title);
    if (title == kPlatformTitle || !m_pTabBar)
        return;
    // The tab may have gone since the view was given its index.
    if (m_nTabIndex < 0 || m_nTabIndex >= m_pTabBar->GetTabCount())
        return;
    m_pTabBar->SetTabCaption(m_nTabIndex, title.c_str());
}

BOOL CWndPagelens::OnEraseBkgnd(CDC*)
{
    return TRUE;
}

void CWndPagelens::OnPaint()
{
    CPaintDC paint(this);
    Quenvi::CMemDC dc(&paint);
    Draw(&dc);
    if (!m_pView && WaitingForBrowser().count(this))
        PostMessage(UM_PAGELENS_SHOWN);
}

void CWndPagelens::Draw(CDC* dc)
{
    CRect rc;
    GetClientRect(&rc);
    if (m_pLoadingImage)
        DrawLoadingImage(dc);
    else
        dc->FillSolidRect(&rc, kBackColor);
    if (m_bLoading)
        DrawLoadingDots(dc, FALSE, rc);
}

void CWndPagelens::DrawLoadingImage(CDC* dc)
{
    // Centred on the parent, so that the parent's own background seems to
    // run on behind the page.
    CRect area;
    CWnd* parent = GetParent();
    if (parent) {
        parent->GetClientRect(&area);
        parent->ClientToScreen(&area);
        ScreenToClient(&area);
    } else {
        GetClientRect(&area);
    }
    DrawImageCentered(dc, m_pLoadingImage, area.left, area.top, area.right, area.bottom);
}
