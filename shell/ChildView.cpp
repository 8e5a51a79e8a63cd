/*
 * Lays out and paints the main frame's client area and routes its user actions. It owns the
 * caption and status bars, one page window per kind (quote, user centre, ranking, bill market,
 * created in that order at OnCreate) and a trade-panel host. That host can be docked below page 0
 * or float as a pop-up. RecalcLayout sizes everything from the current page, the docked panel's
 * height and the replay bar's strip. LayoutSideBar computes the left column's tab and entry
 * rectangles, which painting, hover and clicks all read. SwitchPage shows one page and tells each
 * page whether it is shown, reselected or hidden. MainViewInstance points to the most recently
 * constructed view until that view is destroyed.
 */
#include "shell/ChildView.h"

#include "common/Paths.h"
#include "common/draw/DrawHelpers.h"
#include "common/draw/FontCache.h"
#include "common/draw/MemDC.h"
#include "platform/ui/Input.h"
#include "platform/ui/Screen.h"
#include "platform/ui/UiApp.h"
#include "shell/DefaultIndicatorList.h"
#include "shell/DlgSetting.h"
#include "shell/LayoutArchive.h"
#include "replay/DlgTimeCenter.h"
#include "replay/OrderBackPlayManager.h"
#include "replay/OrderMarketView.h"
#include "replay/UserCenterView.h"
#include "replay/WndUserPageMain.h"
#include "shell/DlgPagelens.h"
#include "quotes/WndChartContainer.h"
#include "shell/PageQuote.h"
#include "shell/ServiceChat.h"
#include "shell/TabPagelensView.h"
#include "shell/WebBaseUrl.h"
#include "widgets/ShellMessages.h"
#include "widgets/ZolvaTipWnd.h"

#include <algorithm>

namespace {
constexpr UINT kCaptionBarId = 102;
constexpr UINT kStateBarId = 1003;
constexpr UINT kQuotePageId = 1002;
constexpr UINT kOtherPageId = 1001;
constexpr UINT kLogoutCommand = 32805;
// The status bar's height; pages and docked panels end above it.
constexpr int kStateBarHeight = 28;
// The side bar's width; pages and the docked trade panel start to its right.
constexpr int kSideBar = 26;
// The market-replay bar's height.
constexpr int kReplayBarRoom = 60;
// The docked trade panel's height limit never drops below this, however small the client area is.
constexpr int kMinTradePanel = 4;
constexpr int kKeptPageTop = 24;
constexpr int kHoverTimer = 1;
// Serialize writes this version first; files older than 3 carry no indicator list.
constexpr int kViewVersion = 3;
constexpr COLORREF kViewColor = RGB(36, 44, 63);

// The bill market is the fourth page: the pages of the user centre and the
// ranking keep their places.
const char* const kTabCaptions[CChildView::kPageCount] = {"行情报价", "个人中心", "排行榜", "账单市场"};

struct EntryInfo {
    const char* picture;
    const char* tip;
};
// Indexed by the Entry value, so its order must follow that enum. The rectangles, pictures and
// tips all use the same index.
const EntryInfo kEntries[CChildView::kEntryCount] = {
    {"回放", "行情回放"},   {"账户分析", "加载账单"}, {"下单", "模拟交易"}, {"头像", "注销"},
    {"消息", "消息通知"},   {"设置", "系统设置"},     {"在线客服", "在线客服"},
};

CString EntryPicture(int entry, bool hover)
{
    // Hover uses the file with a 2 suffix; entry 0 hovered gives \icon\frame\回放2.png.
    return GetModuleDir() + "\\icon\\frame\\" + kEntries[entry].picture + (hover ? "2.png" : ".png");
}

PageInterface* PageOf(CWnd* wnd)
{
    return dynamic_cast<PageInterface*>(wnd);
}
}  // namespace

CChildView* MainViewInstance = nullptr;

CChildView::CChildView(ITickvault* centre) : m_captionBar(centre), m_stateBar(centre)
{
    // The trade host learns its owner before it has a window; ShowTradePanel sets it again after
    // creating that window.
    MainViewInstance = this;
    m_tradeHost.m_pOwnerView = this;
}

CChildView::~CChildView()
{
    // Pages are raw owned pointers. OnDestroy empties the list after deleting them, so this loop
    // deletes only what is still left.
    for (auto& page : m_pages)
        delete page.second;
    m_pages.clear();
    if (MainViewInstance == this)
        MainViewInstance = nullptr;
}

int CChildView::OnCreate(LPCREATESTRUCT cs)
{
    if (CWnd::OnCreate(cs) == -1)
        return -1;
    m_captionBar.Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 0, 0), this, kCaptionBarId);
    m_captionBar.m_pMainWnd = GetParent();
    m_stateBar.Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 0, 0), this, kStateBarId);
    CreatePages();
    return 0;
}

CWnd* CChildView::CreatePage(int kind)
{
    CWnd* page = nullptr;
    COrderMarketView* market = nullptr;
    switch (kind) {
    case kQuotePageKind:
        // Any kind past the ranking becomes the bill market, which then navigates to a page under
        // the web base URL.
        page = new CPageQuote;
        break;
    case kUserCentrePageKind:
        page = new CUserCenterView;
        break;
    case kRankingPageKind:
        page = new CBangdanVeiw;
        break;
    default:
        page = market = new COrderMarketView;
        break;
    }
    // Pages start hidden (no WS_VISIBLE) and at zero size; SwitchPage and RecalcLayout show and
    // place them. Only the quote page gets its own control id.
    page->Create(nullptr, "", WS_CHILD, CRect(0, 0, 0, 0), this, kind == kQuotePageKind ? kQuotePageId : kOtherPageId);
    if (market)
        market->Navigate(GetWebBaseUrl() + "/kvo/nuvora/nuvora.html");
    return page;
}

void CChildView::CreatePages()
{
    // The kind equals the index, so m_pages[0] is the quote page; GetQuotePage and every page-0
    // check rely on this.
    for (int kind = 0; kind < kPageCount; ++kind)
        m_pages.emplace_back(kind, CreatePage(kind));
}

void CChildView::OnDestroy()
{
    // Children are destroyed before the base handler runs. Each page is then deleted and the list
    // emptied, so the destructor finds nothing to delete again.
    if (m_tradeHost.GetSafeHwnd())
        m_tradeHost.DestroyWindow();
    for (auto& page : m_pages) {
        if (page.second->GetSafeHwnd())
            page.second->DestroyWindow();
        delete page.second;
    }
    m_pages.clear();
    CWnd::OnDestroy();
}

CPageQuote* CChildView::GetQuotePage() const
{
    // Null before the pages exist, or when page 0 is not a CPageQuote.
    return m_pages.empty() ? nullptr : dynamic_cast<CPageQuote*>(m_pages[0].second);
}

PageInterface* CChildView::GetPageInterface(int index) const
{
    if (index < 0 || index >= static_cast<int>(m_pages.size()))
        return nullptr;
    return PageOf(m_pages[static_cast<size_t>(index)].second);
}

void CChildView::SwitchPage(int index)
{
    if (index < 0 || index >= static_cast<int>(m_pages.size()))
        return;
    // Choosing the current page again calls OnPageReselect before OnPageShow.
    const bool again = index == m_nCurPage;
    for (int i = 0; i < static_cast<int>(m_pages.size()); ++i) {
        CWnd* page = m_pages[static_cast<size_t>(i)].second;
        PageInterface* pi = PageOf(page);
        // Every other page is hidden and told so, even one that was already hidden.
        if (page->GetSafeHwnd())
            page->ShowWindow(i == index ? SW_SHOW : SW_HIDE);
        if (i != index) {
            if (pi)
                pi->OnPageHide();
            continue;
        }
        if (pi && again)
            pi->OnPageReselect();
        if (pi)
            pi->OnPageShow();
        if (page->GetSafeHwnd())
            page->SetFocus();
    }
    // The index is stored before RecalcLayout, which reads it to decide on the trade panel and the
    // replay strip.
    m_nCurPage = index;
    RecalcLayout();
}

int CChildView::TradePanelHeight() const
{
    // Zero unless the panel exists, is docked and page 0 is showing; otherwise the panel's own
    // height, capped by MaxTradePanelHeight.
    if (!m_tradeHost.GetSafeHwnd() || m_tradeHost.IsFloating() || m_nCurPage != 0)
        return 0;
    return std::min(m_tradeHost.GetPanelHeight(), MaxTradePanelHeight());
}

int CChildView::MaxTradePanelHeight() const
{
    // The docked panel leaves the status bar and the workspace tab strip.
    CRect rc;
    GetClientRect(&rc);
    // Example: a client height of 800 with the replay bar docked gives 800 - 28 - 60 - 24 = 688.
    return std::max(kMinTradePanel, rc.Height() - kStateBarHeight - ReplayBarRoom() - kKeptPageTop);
}

int CChildView::ReplayBarRoom() const
{
    // The strip is reserved only when page 0 is showing, the bar is docked and TimeCenterInstance
    // is non-null.
    return m_nCurPage == 0 && m_bReplayBarDocked && TimeCenterInstance ? kReplayBarRoom : 0;
}

void CChildView::SetReplayBarDocked(bool docked)
{
    if (docked == m_bReplayBarDocked)
        return;
    m_bReplayBarDocked = docked;
    RecalcLayout();
}

CRect CChildView::ReplayBarDock() const
{
    // Unlike ReplayBarRoom this ignores m_bReplayBarDocked, so the rectangle is given even while
    // the bar floats. It is in screen coordinates, and empty otherwise.
    const int room = m_nCurPage == 0 && TimeCenterInstance ? kReplayBarRoom : 0;
    if (!room || !GetSafeHwnd())
        return CRect();
    CRect rc;
    GetClientRect(&rc);
    CRect dock(kSideBar, rc.bottom - kStateBarHeight - room, rc.right, rc.bottom - kStateBarHeight);
    ClientToScreen(&dock);
    return dock;
}

void CChildView::RecalcLayout()
{
    if (!m_captionBar.GetSafeHwnd())
        return;
    CRect rc;
    GetClientRect(&rc);
    const int w = rc.Width(), h = rc.Height();
    // The caption bar is collapsed to zero size here.
    m_captionBar.MoveWindow(0, 0, 0, 0);
    const int d = TradePanelHeight();
    // The replay bar's strip lies between the page (or the docked trade
    // panel) and the status bar: the bar covers nothing of them.
    const int bottom = h - kStateBarHeight - ReplayBarRoom();
    for (auto& page : m_pages)
        if (page.second->GetSafeHwnd())
            page.second->MoveWindow(kSideBar, 0, std::max(0, w - kSideBar), std::max(0, bottom - d));
    m_stateBar.MoveWindow(0, h - kStateBarHeight, w, kStateBarHeight);
    if (m_tradeHost.GetSafeHwnd() && !m_tradeHost.IsFloating()) {
        if (m_nCurPage != 0) {
            // Away from page 0 the docked panel is collapsed to zero size, not hidden.
            m_tradeHost.MoveWindow(0, 0, 0, 0);
        } else {
            m_tradeHost.MoveWindow(kSideBar, bottom - d, std::max(0, w - kSideBar), d);
            m_tradeHost.PlacePanel();
        }
    }
    Invalidate(FALSE);
    // UpdateWindow paints at once, so the side bar follows the new size.
    UpdateWindow();
}

void CChildView::ShowTradePanel()
{
    if (!m_tradeHost.GetSafeHwnd()) {
        // Created on first use with the main window as parent; if creation fails, nothing is
        // shown.
        if (!m_tradeHost.CreateHost(AfxGetMainWnd()))
            return;
        m_tradeHost.m_pOwnerView = this;
        // The new panel starts on the contract the quote page has selected.
        DC_Contract selected;
        if (CPageQuote* page = GetQuotePage())
            if (IWorkspaceContainer* workspace = page->GetWorkspace(page->GetCurrentIndex()))
                if (auto* charts = dynamic_cast<CWndChartContainer*>(workspace->GetWindow()))
                    if (charts->ActiveContract(selected))
                        m_tradeHost.SetContract(selected.Key);
    }
    // A floating panel is centred; a docked one goes through ApplyTradePanelMode, which may switch
    // to page 0.
    if (m_tradeHost.IsFloating())
        m_tradeHost.CenterWindow();
    else
        ApplyTradePanelMode();
    m_tradeHost.ShowWindow(SW_SHOW);
}

void CChildView::ApplyTradePanelMode()
{
    if (m_tradeHost.GetSafeHwnd()) {
        if (!m_tradeHost.IsFloating()) {
            // Docking makes the host a child of this view and switches to page 0, the only page
            // that gives the panel room.
            m_tradeHost.ModifyStyle(WS_POPUP, WS_CHILD);
            m_tradeHost.SetParent(this);
            if (m_nCurPage != 0)
                SwitchPage(0);
        } else {
            // A pop-up owned by the main window, so it stays above it.
            m_tradeHost.ModifyStyle(WS_CHILD, WS_POPUP);
            m_tradeHost.SetParent(GetTopLevelParent());
            // The floating width is 80 % of the primary screen's width, 1536 px on a 1920 screen;
            // the height is the panel's own.
            m_tradeHost.MoveWindow(0, 0, GetSystemMetrics(SM_CXSCREEN) * 8 / 10, m_tradeHost.GetPanelHeight());
            m_tradeHost.CenterWindow();
        }
        m_tradeHost.PlacePanel();
    }
    RecalcLayout();
}

void CChildView::LoadDefaultLayout()
{
    // The indicator list returns to its defaults before the quote page builds its default
    // workspaces.
    ResetDefaultIndicatorList();
    SwitchPage(0);
    // Whatever a layout file that failed half-way brought in goes first.
    if (CPageQuote* page = GetQuotePage())
        page->RemoveAllWorkspaces();
    if (PageInterface* quote = GetPageInterface(0))
        quote->CreateDefault();
    RecalcLayout();
}

void CChildView::Serialize(CArchive& ar)
{
    CPageQuote* quote = GetQuotePage();
    if (ar.IsStoring()) {
        // The stored layout is the version, the quote page's own data, then the count and pairs of
        // the default indicator list; loading must read them in this order.
        ar << kViewVersion;
        if (quote)
            quote->Serialize(ar);
        ar << static_cast<int>(DefaultIndicatorList.size());
        for (const IndicatorEntry& e : DefaultIndicatorList)
            ar << e.first << e.second;
        return;
    }
    int version = 0;
    ar >> version;
    if (quote)
        quote->Serialize(ar);
    DefaultIndicatorList.clear();
    // The quote page reads its part first either way; for older files the list falls back to the
    // defaults.
    if (version < 3) {
        ResetDefaultIndicatorList();
    } else {
        DefaultIndicatorList = ReadIndicatorList(ar);
    }
    // After loading, page 0 is shown and the layout is computed again.
    SwitchPage(0);
    RecalcLayout();
}

void CChildView::OnSize(UINT type, int cx, int cy)
{
    CWnd::OnSize(type, cx, cy);
    RecalcLayout();
}

void CChildView::OnSetFocus(CWnd* oldWnd)
{
    CWnd::OnSetFocus(oldWnd);
    // Focus passes on to the current page's window when it exists.
    if (m_nCurPage >= 0 && m_nCurPage < static_cast<int>(m_pages.size()) && m_pages[static_cast<size_t>(m_nCurPage)].second->GetSafeHwnd())
        m_pages[static_cast<size_t>(m_nCurPage)].second->SetFocus();
}

LRESULT CChildView::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Toolbar clicks go to every page, not only the one showing; the message is consumed here.
    if (message == UM_TOOLBAR_CLICK) {
        for (auto& page : m_pages)
            if (PageInterface* pi = PageOf(page.second))
                pi->OnViewCommand(wParam, lParam);
        return 0;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}

void CChildView::LayoutSideBar(int, int h)
{
    // Page tabs of 100 px from y 53, the three upper entries 20 px apart
    // below them and the four lower entries spread over what is left above
    // the status bar. Where that leaves the lower entries no room for their
    // 26-px cells, the tabs give way first (down to kMinTab, their captions
    // still whole), then the gaps, then the tabs again and last the cells:
    // every entry keeps a cell of its own above the status bar.
    constexpr int kTabTop = 53, kTabHeight = 100, kMinTab = 64, kLeastTab = 24, kLeastCell = 10;
    constexpr int kUpperGap = 20;
    // The lower group's room (h less the trade entry's bottom and 48) at
    // which it keeps 20-px gaps.
    constexpr int kLowerRoom = 3 * 20 + 4 * kSideBar + 1;
    const int upper = 3 * (kUpperGap + kSideBar);
    int tab = kTabHeight;
    // Example: h 900 gives 900 - 48 - 53 - 138 - 165 = 496, so the tabs stay 100 px; h 700 gives
    // 296, so the tabs are 74 px; h 600 gives 196, so the tabs stop at kMinTab, 64.
    const int roomForTabs = h - 48 - kTabTop - upper - kLowerRoom;
    if (roomForTabs < 4 * kTabHeight)
        tab = std::max(kMinTab, roomForTabs / 4);
    auto placeTabs = [&](int height) {
        for (int i = 0; i < kPageCount; ++i)
            m_rcTabs[i] = CRect(4, kTabTop + height * i, kSideBar, kTabTop + height * (i + 1));
    };
    placeTabs(tab);
    // With 100-px tabs, the tabs end at 453, and the three upper entries start at 473, 519 and
    // 565, so the trade entry ends at 591.
    int top = m_rcTabs[kPageCount - 1].bottom + kUpperGap;
    for (int e = kReplay; e <= kTrade; ++e) {
        m_rcEntries[e] = CRect(0, top, kSideBar, top + kSideBar);
        top = m_rcEntries[e].bottom + kUpperGap;
    }
    const int tradeBottom = m_rcEntries[kTrade].bottom;
    const int free = h - tradeBottom - 48;
    int gap = 30;
    // The gap is 30 px when 240 px or more are free; otherwise it is free / 8, at most 20.
    if (free < 240)
        gap = std::min(free / 8, 20);
    if (free > 3 * gap + 4 * kSideBar) {
        // The lower group sits 70 % of the way down its spare room. Example: h 900 with the trade
        // entry ending at 591 gives free 261, a 194-px group and 67 spare, so the first cell
        // starts at 46 + 591 + 20 = 657.
        int groupTop = static_cast<int>((free - (3 * gap + 4 * kSideBar)) * 0.7) + tradeBottom + 20;
        for (int e = kAvatar; e <= kService; ++e) {
            m_rcEntries[e] = CRect(0, groupTop, kSideBar, groupTop + kSideBar);
            groupTop += kSideBar + gap;
        }
        return;
    }
    // Too little height: the seven entries one below the other with equal
    // gaps (eight of them, the last above the status bar).
    const int bottom = h - kStateBarHeight;
    auto roomBelowTabs = [&] { return bottom - m_rcTabs[kPageCount - 1].bottom; };
    int cell = kSideBar;
    gap = (roomBelowTabs() - kEntryCount * cell) / (kEntryCount + 1);
    if (gap < 4) {
        // Example: h 400 gives bottom 372 and tabs of (372 - 53 - 182 - 32) / 4 = 26 px. The tabs
        // then end at 157, which leaves 215 px and a gap of (215 - 182) / 8 = 4.
        tab = std::max(kLeastTab, (bottom - kTabTop - kEntryCount * cell - (kEntryCount + 1) * 4) / kPageCount);
        placeTabs(tab);
        gap = (roomBelowTabs() - kEntryCount * cell) / (kEntryCount + 1);
    }
    if (gap < 2) {
        gap = 2;
        cell = std::max(kLeastCell, (roomBelowTabs() - (kEntryCount + 1) * gap) / kEntryCount);
    }
    top = m_rcTabs[kPageCount - 1].bottom + gap;
    for (int e = 0; e < kEntryCount; ++e) {
        m_rcEntries[e] = CRect(0, top, kSideBar, top + cell);
        top += cell + gap;
    }
}

BOOL CChildView::OnEraseBkgnd(CDC*)
{
    return TRUE;
}

void CChildView::OnPaint()
{
    CPaintDC paint(this);
    // Nothing is painted while the frame is minimised.
    if (GetParent() && GetParent()->IsIconic())
        return;
    Quenvi::CMemDC dc(&paint);
    CRect rc;
    GetClientRect(&rc);
    // The side bar is laid out on each paint, so hover and clicks test the rectangles for the
    // current size.
    LayoutSideBar(rc.Width(), rc.Height());
    dc.FillSolidRect(&rc, kViewColor);
    dc.FillSolidRect(0, 0, rc.Width(), 24, RGB(235, 235, 235));
    DrawResBitmap(dc, 310, CRect(0, 0, 24, 24), 0, 0);
    DrawTabs(dc);
    CPoint cursor;
    GetCursorPos(&cursor);
    ScreenToClient(&cursor);
    DrawEntries(dc, cursor);
}

void CChildView::DrawTabs(CDC* dc)
{
    LOGFONT font{};
    GetAppFont(105, 500)->GetLogFont(&font);
    auto drawTab = [&](int i, COLORREF fill, COLORREF text) {
        const int top = m_rcTabs[i].top, bottom = m_rcTabs[i].bottom;
        const POINT outline[5] = {{26, top}, {7, top}, {4, top + 3}, {4, bottom - 16}, {26, bottom + 6}};
        CPen pen(PS_SOLID, 1, RGB(80, 110, 130));
        CBrush brush(fill);
        CPen* oldPen = dc->SelectObject(&pen);
        CBrush* oldBrush = dc->SelectObject(&brush);
        dc->Polygon(outline, 5);
        dc->SelectObject(oldPen);
        dc->SelectObject(oldBrush);
        DrawVerticalText(dc, kTabCaptions[i], text, CRect(8, top, 26, bottom), &font);
    };
    // Tabs are drawn from last to first, so each tab's lower tail, which reaches 6 px past its
    // bottom, lies over the tab below it. The current tab is drawn again last, in black and
    // yellow, on top of the rest.
    for (int i = kPageCount - 1; i >= 0; --i)
        drawTab(i, kViewColor, RGB(225, 230, 235));
    if (m_nCurPage >= 0 && m_nCurPage < kPageCount)
        drawTab(m_nCurPage, RGB(0, 0, 0), RGB(230, 230, 0));
}

int CChildView::EntryAt(CPoint point) const
{
    for (int e = 0; e < kEntryCount; ++e)
        if (m_rcEntries[e].PtInRect(point))
            return e;
    return -1;
}

void CChildView::DrawEntries(CDC* dc, CPoint cursor)
{
    // A lit background goes only behind the lower four entries, and only while the left button is
    // up.
    const bool buttonUp = (GetKeyState(VK_LBUTTON) & 0x8000) == 0;
    m_hoverEntry = EntryAt(cursor);
    for (int e = 0; e < kEntryCount; ++e) {
        const CRect& cell = m_rcEntries[e];
        const bool hover = e == m_hoverEntry;
        if (hover && buttonUp && e >= kAvatar)
            dc->FillSolidRect(&cell, RGB(255, 255, 0));
        CRect picture = cell;
        picture.DeflateRect(2, 2);
        DrawImageFile(dc, EntryPicture(e, hover), picture);
    }
}

void CChildView::OnMouseMove(UINT flags, CPoint point)
{
    Invalidate(FALSE);
    // Each move restarts the 300-ms hover timer; OnTimer stops it once the pointer is off every
    // entry.
    SetTimer(kHoverTimer, 300);
    for (int e = 0; e < kEntryCount; ++e) {
        if (m_rcEntries[e].PtInRect(point)) {
            CRect anchor = m_rcEntries[e];
            ClientToScreen(&anchor);
            CZolvaTipWnd::ShowTip(kEntries[e].tip, anchor);
            break;
        }
    }
    CWnd::OnMouseMove(flags, point);
}

// The pointer may leave an entry for a page, a dialog or another program
// without a move over the side bar: the entry drawn lit is drawn again once
// the pointer is no longer on it.
void CChildView::OnTimer(UINT_PTR id)
{
    if (id != kHoverTimer)
        return;
    CPoint cursor;
    GetCursorPos(&cursor);
    ScreenToClient(&cursor);
    const int entry = EntryAt(cursor);
    if (entry != m_hoverEntry)
        Invalidate(FALSE);
    // The timer keeps running while the pointer stays on an entry.
    if (entry < 0)
        KillTimer(kHoverTimer);
}

void CChildView::OnLButtonDown(UINT flags, CPoint point)
{
    CRect rc;
    GetClientRect(&rc);
    LayoutSideBar(rc.Width(), rc.Height());
    // The message entry is not in this list, so a click on it falls through to the tab test and
    // the base handler.
    for (Entry e : {kTrade, kBill, kAvatar, kSettings, kService, kReplay}) {
        if (m_rcEntries[e].PtInRect(point)) {
            OnEntryClick(e);
            return;
        }
    }
    for (int i = 0; i < kPageCount; ++i) {
        if (m_rcTabs[i].PtInRect(point)) {
            SwitchPage(i);
            Invalidate(FALSE);
            return;
        }
    }
    CWnd::OnLButtonDown(flags, point);
}

void CChildView::OnEntryClick(Entry entry)
{
    switch (entry) {
    case kReplay:
        SwitchPage(0);
        // Passes whether no time-centre window exists yet.
        ShowTimeCenter(TimeCenterInstance == nullptr);
        break;
    case kBill: {
        // A held bill is dropped (Reset tells its listeners); else the
        // account page replays its own bill.
        COrderBackPlayManager& bills = COrderBackPlayManager::GetInstance();
        if (bills.HasBillTrades())
            bills.Reset();
        else if (AccountPageInstance)
            StartAccountBillReplay();
        break;
    }
    case kTrade:
        ShowTradePanel();
        break;
    case kAvatar:
        if (GetParent())
            GetParent()->PostMessage(WM_COMMAND, kLogoutCommand, 0);
        break;
    case kSettings: {
        // Modal: the view waits here until the settings dialog closes.
        CDlgSetting dlg(this);
        dlg.DoModal();
        break;
    }
    case kService:
        ShowWebDialog("在线客服", GetServiceChatUrl());
        break;
    default:
        break;
    }
}
