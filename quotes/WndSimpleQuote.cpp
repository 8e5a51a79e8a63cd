/*
 * Runs the narrow quote list: it fills Contracts with the main contracts, the favourites or a
 * search result, holds quote subscriptions for them only while the list is expanded, and paints
 * each card from the centre's snapshots. A quote callback only posts UM_SIMPLE_QUOTE_CHANGED to
 * m_postTarget, and the handler only invalidates, so all drawing runs on the window's own thread.
 * Each paint recomputes the hit rectangles (search icon, tabs, collapse handle) that OnLButtonDown
 * tests, so clicks follow the last painted layout. Changes to favourites go through the
 * UserBlockStore singleton, whose notification rebuilds the list when the favourites tab is
 * showing.
 */
#include "quotes/WndSimpleQuote.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "common/draw/DrawHelpers.h"
#include "common/draw/MemDC.h"
#include "include/ITickvault.h"
#include "include/ITradePanelHost.h"
#include "include/InstalledService.h"
#include "platform/base/Clock.h"
#include "platform/ui/Input.h"
#include "platform/ui/Messaging.h"
#include "common/ChangeRatioText.h"
#include "quotes/ChartContainerLink.h"
#include "quotes/FittedText.h"
#include "quotes/ContractDisplayName.h"
#include "quotes/KeyWizardEntries.h"
#include "quotes/QuoteListWorkspace.h"
#include "quotes/QuoteMessages.h"

namespace {

// Every mouse move restarts this 150 ms timer; it keeps polling until the cursor has left the
// client area, then clears the hover highlight with one repaint.
constexpr UINT_PTR HOVER_TIMER = 12;
constexpr UINT HOVER_MS = 150;
// Cards start at y 70, below the 40 pixel search strip and the 30 pixel tab row (y 40 to 70); each
// card is 56 pixels high.
constexpr int CARD_TOP = 70;
constexpr int CARD_HEIGHT = 56;
constexpr COLORREF LINE = RGB(40, 52, 76);
constexpr COLORREF EXPANDED_BACK = RGB(28, 36, 48);
constexpr COLORREF EDGE = RGB(45, 57, 83);

// GetKeyState sets the high bit while the button is down; the hover tints are suppressed during a
// press by checking this.
bool LeftButtonUp()
{
    return (::GetKeyState(VK_LBUTTON) & 0x8000) == 0;
}

}  // namespace

CWndSimpleQuote::CWndSimpleQuote() = default;

CWndSimpleQuote::~CWndSimpleQuote()
{
    // Registration is removed here only when OnDestroy has not already done it, as m_listening
    // records.
    UnsubscribeAll();
    if (m_listening)
        UserBlockStore::Instance().RemoveListener(this);
}

int CWndSimpleQuote::OnQuote(int, const DC_ContractQuote*)
{
    // Posting to a window that is gone does nothing.
    if (HWND wnd = m_postTarget.load())
        ::PostMessage(wnd, UM_SIMPLE_QUOTE_CHANGED, 0, 0);
    // The quote payload is ignored; the card later reads the current snapshot itself while
    // painting.
    return 0;
}

void CWndSimpleQuote::LoadMainContracts()
{
    // Two-pass read: a null buffer of size 0 gives the count, then the buffer is filled. The list
    // is shrunk to what the second call returned, clamped at 0, e.g. count 30 with 28 returned
    // leaves 28 entries. When the first count is below 1, Contracts is left as it was.
    ITickvault* centre = GetTickvault();
    const int count = centre->GetBlockContracts(nullptr, 0, "HOT");
    if (count < 1)
        return;
    Contracts.resize(static_cast<size_t>(count));
    Contracts.resize(static_cast<size_t>(std::max(0, centre->GetBlockContracts(Contracts.data(), count, "HOT"))));
}

void CWndSimpleQuote::ShowFavourites()
{
    // ListKind is 0 for main contracts, 1 for favourites and 2 for a search result. This routine
    // does not subscribe; callers do that.
    ListKind = 1;
    TopIndex = 0;
    UnsubscribeAll();
    Contracts.clear();
    UserBlockStore::Instance().GetContracts(USER_BLOCK_NAME, Contracts);
}

void CWndSimpleQuote::OnBlockChanged(CString blockName)
{
    // Only a change to the favourites block while the favourites tab is shown rebuilds the list;
    // subscriptions come back only if the list is expanded, matching ToggleCollapsed.
    if (blockName != USER_BLOCK_NAME || ListKind != 1)
        return;
    ShowFavourites();
    if (!Collapsed)
        SubscribeAll();
    if (GetSafeHwnd())
        Invalidate();
}

void CWndSimpleQuote::SubscribeAll()
{
    for (const DC_Contract& contract : Contracts)
        Subscribe(&contract);
}

void CWndSimpleQuote::Serialize(CArchive& ar)
{
    // Stored layout: an int version (1) followed by one byte holding the collapsed flag. On load,
    // the quotes are subscribed when the flag says expanded.
    if (ar.IsStoring()) {
        ar << 1;
        ar << static_cast<BYTE>(Collapsed ? 1 : 0);
        return;
    }
    int version = 0;
    BYTE collapsed = 1;
    ar >> version;
    ar >> collapsed;
    Collapsed = collapsed != 0;
    if (!Collapsed)
        SubscribeAll();
}

// The search entries are built once, on the first non-empty search, and reused after that. Empty
// or blank text leaves an empty list. Subscriptions are made whatever the collapsed state.
void CWndSimpleQuote::Search()
{
    ListKind = 2;
    UnsubscribeAll();
    Contracts.clear();
    TopIndex = 0;
    CString text;
    if (SearchEdit.GetSafeHwnd())
        SearchEdit.GetWindowText(text);
    text.Trim();
    if (!text.IsEmpty()) {
        if (!m_search) {
            m_search = std::make_unique<KeyWizardEntries>();
            m_search->BuildItems();
        }
        m_search->FindContracts(Contracts, text);
    }
    SubscribeAll();
    if (GetSafeHwnd())
        Invalidate();
}

int CWndSimpleQuote::OnCreate(LPCREATESTRUCT cs)
{
    if (CWnd::OnCreate(cs) == -1)
        return -1;
    // The listener registration and m_postTarget are set up first, so that block changes and quote
    // posts reach this window from now on.
    UserBlockStore::Instance().AddListener(this);
    m_listening = true;
    m_postTarget = m_hWnd;
    m_font.CreatePointFont(105, "Microsoft YaHei");
    ModifyStyle(0, WS_CLIPCHILDREN);
    CRect client;
    GetClientRect(&client);
    // Uses the same geometry as OnSize: x 16, y 8, 24 high, width equal to the client width minus
    // 42, clamped at 0.
    SearchEdit.Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL,
                      CRect(16, 8, 16 + std::max(0, client.Width() - 42), 32), this, IDC_SIMPLE_SEARCH);
    SearchEdit.m_clrBk = RGB(28, 36, 48);
    SearchEdit.m_clrText = RGB(220, 225, 228);
    SearchEdit.m_clrCue = RGB(100, 100, 100);
    SearchEdit.m_brBk.CreateSolidBrush(SearchEdit.m_clrBk);
    SearchEdit.SetFont(&m_font);
    // While m_creating is true, OnCommand ignores EN_CHANGE from the box, so setting the cue text
    // cannot start a search.
    m_creating = true;
    SearchEdit.SetCueText("输入合约代码/合约名称...");
    m_creating = false;
    ListKind = 0;
    TopIndex = 0;
    UnsubscribeAll();
    // The main contracts are loaded but not subscribed; Collapsed starts true, and the quotes are
    // subscribed when the list is expanded or a stored expanded state is loaded.
    LoadMainContracts();
    return 0;
}

void CWndSimpleQuote::OnDestroy()
{
    // The post target is cleared before the window goes away, so that later quote callbacks post
    // nothing.
    m_postTarget = nullptr;
    if (m_listening) {
        m_listening = false;
        UserBlockStore::Instance().RemoveListener(this);
    }
    CWnd::OnDestroy();
}

void CWndSimpleQuote::OnSize(UINT type, int cx, int cy)
{
    CWnd::OnSize(type, cx, cy);
    if (SearchEdit.GetSafeHwnd())
        SearchEdit.MoveWindow(16, 8, std::max(0, cx - 42), 24);
}

BOOL CWndSimpleQuote::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    // Repeated invalidations merge into one WM_PAINT, so a burst of quotes costs one repaint.
    if (message == UM_SIMPLE_QUOTE_CHANGED) {
        Invalidate();
        *result = 0;
        return TRUE;
    }
    return CWnd::OnWndMsg(message, wParam, lParam, result);
}

BOOL CWndSimpleQuote::OnCommand(WPARAM wParam, LPARAM lParam)
{
    // Every edit of the search box reruns the search.
    if (LOWORD(wParam) == IDC_SIMPLE_SEARCH && HIWORD(wParam) == EN_CHANGE) {
        if (!m_creating)
            Search();
        return TRUE;
    }
    return CWnd::OnCommand(wParam, lParam);
}

CPoint CWndSimpleQuote::CursorPoint() const
{
    CPoint cursor;
    ::GetCursorPos(&cursor);
    ScreenToClient(&cursor);
    return cursor;
}

CRect CWndSimpleQuote::CardRect(int index) const
{
    // The index is counted from TopIndex, e.g. TopIndex 2 and index 5 give top 70 + 3 * 56 = 238
    // and bottom 294. Rows above TopIndex get an empty rectangle, which no point hits.
    if (index < TopIndex)
        return CRect();
    CRect client;
    GetClientRect(&client);
    const int top = CARD_TOP + (index - TopIndex) * CARD_HEIGHT;
    return CRect(0, top, client.Width(), top + CARD_HEIGHT);
}

CRect CWndSimpleQuote::FavouriteButton(const CRect& card) const
{
    // A 24 by 24 square centred 20 pixels in from the card's right edge and halfway down it; for a
    // card at top 70 this gives y 86 to 110.
    const int cx = card.right - 20;
    const int cy = card.top + CARD_HEIGHT / 2;
    return CRect(cx - 12, cy - 12, cx + 12, cy + 12);
}

BOOL CWndSimpleQuote::OnEraseBkgnd(CDC* dc)
{
    // The whole view is painted here through a memory DC, and TRUE tells the system that the
    // background is already erased.
    Quenvi::CMemDC mem(dc);
    Draw(&mem);
    return TRUE;
}

void CWndSimpleQuote::OnPaint()
{
    CPaintDC paint(this);
    Quenvi::CMemDC mem(&paint);
    Draw(&mem);
}

void CWndSimpleQuote::Draw(CDC* dc)
{
    CRect client;
    GetClientRect(&client);
    // The cursor is read from the system rather than from a message, so hover states are also
    // right on a repaint from a quote or the timer.
    const CPoint cursor = CursorPoint();
    const bool inside = client.PtInRect(cursor) != FALSE;
    dc->SetBkMode(TRANSPARENT);
    if (Collapsed) {
        const int m = client.Height() / 2;
        // When collapsed, the handle is a 12 by 80 strip at the right edge; expanded, DrawExpanded
        // makes it 20 by 60.
        CollapseRect = CRect(client.Width() - 12, m - 40, client.Width(), m + 40);
        DrawCollapsed(dc, client, CollapseRect.PtInRect(cursor) != FALSE);
        return;
    }
    DrawExpanded(dc, client, cursor, inside);
}

void CWndSimpleQuote::DrawCollapsed(CDC* dc, const CRect& client, bool hot)
{
    const int w = client.Width();
    const int m = client.Height() / 2;
    dc->FillSolidRect(&client, RGB(36, 44, 63));
    dc->FillSolidRect(&CollapseRect, hot ? RGB(60, 76, 100) : EDGE);
    FillTriangle(dc, POINT{w - 10, m - 8}, POINT{w - 10, m + 8}, POINT{w - 2, m},
                 hot ? RGB(230, 250, 250) : RGB(160, 160, 160));
}

void CWndSimpleQuote::DrawExpanded(CDC* dc, const CRect& client, const CPoint& cursor, bool inside)
{
    const int w = client.Width();
    const int h = client.Height();
    const int m = h / 2;
    const bool buttonUp = LeftButtonUp();
    // These rectangles are rebuilt on every paint and read by OnLButtonDown. The two tabs meet at
    // w / 2 and overlap by one pixel at the divider.
    SearchRect = CRect(w - 26, 0, w, 40);
    MainTabRect = CRect(-1, 40, w / 2, 70);
    UserTabRect = CRect(w / 2 - 1, 40, w + 1, 70);
    CollapseRect = CRect(w - 20, m - 30, w, m + 30);
    dc->FillSolidRect(&client, EXPANDED_BACK);
    const bool onSearch = SearchRect.PtInRect(cursor) && buttonUp;
    DrawTransparentBitmap(dc, IDB_SIMPLE_SEARCH, CPoint(SearchRect.left, SearchRect.top + (onSearch ? 4 : 6)));
    dc->FillSolidRect(0, 38, w, 2, LINE);
    const CRect* tabs[] = {&MainTabRect, &UserTabRect};
    const char* captions[] = {"主力合约", "自选板块"};
    dc->SelectObject(&m_font);
    for (int i = 0; i < 2; ++i) {
        CRect tab = *tabs[i];
        if (ListKind == i)
            dc->FillSolidRect(&tab, RGB(90, 130, 210));
        else if (tab.PtInRect(cursor) && buttonUp)
            dc->FillSolidRect(&tab, RGB(50, 75, 110));
        dc->SetTextColor(RGB(201, 209, 217));
        dc->DrawText(captions[i], -1, &tab, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    }
    dc->FillSolidRect(w / 2 - 1, 40, 1, 30, LINE);
    dc->FillSolidRect(0, CARD_TOP, w, 1, LINE);
    // Separators are drawn every 56 pixels from the bottom of the first card to the bottom of the
    // client area, inset 20 pixels on each side.
    for (int y = CARD_TOP + CARD_HEIGHT; y < h; y += CARD_HEIGHT)
        dc->FillSolidRect(20, y, std::max(0, w - 40), 1, LINE);
    const bool onCollapse = CollapseRect.PtInRect(cursor) != FALSE;
    // Cards are drawn from TopIndex to the end of the list, and the DC clips those below the
    // client area. Card hover is turned off while the cursor is on the collapse handle.
    for (int i = std::max(0, TopIndex); i < static_cast<int>(Contracts.size()); ++i) {
        const CRect card = CardRect(i);
        const bool hover = card.PtInRect(cursor) && buttonUp && !onCollapse;
        DrawCard(dc, Contracts[static_cast<size_t>(i)], card, cursor, hover);
    }
    DrawLineAA(dc, POINT{w - 2, 0}, POINT{w - 2, h}, EDGE, 2);
    // The handle appears only while the cursor is inside. It is a circle of radius 30 centred 10
    // pixels beyond the right edge, so only its left part shows, with a left-pointing chevron on
    // it.
    if (inside) {
        FillCircle(dc, w + 10, m, onCollapse ? RGB(45, 90, 110) : EDGE, 30, 255);
        DrawLineAA(dc, POINT{w - 3, m - 8}, POINT{w - 11, m}, RGB(200, 220, 230), 2);
        DrawLineAA(dc, POINT{w - 11, m}, POINT{w - 3, m + 8}, RGB(200, 220, 230), 2);
    }
}

void CWndSimpleQuote::DrawCard(CDC* dc, DC_Contract& contract, const CRect& card, const CPoint& cursor, bool hover)
{
    ITickvault* centre = GetTickvault();
    RefreshContractNames(contract, centre->GetServerTime(false), GetLocalTime64());
    const int l = card.left;
    const int w = card.Width();
    const int c = card.top + CARD_HEIGHT / 2;
    if (hover)
        dc->FillSolidRect(&card, RGB(30, 44, 72));
    dc->SelectObject(&m_font);
    // Each card has three columns of w / 3: name over code, price over change ratio, and volume in
    // the last third, which is widened 10 pixels to the left.
    const UINT line = DT_CENTER | DT_SINGLELINE | DT_NOPREFIX;
    CRect name(l, card.top, l + w / 3, c);
    dc->SetTextColor(RGB(240, 240, 3));
    dc->DrawText(contract.Name, -1, &name, line | DT_BOTTOM | DT_END_ELLIPSIS);
    CRect code(l, c - 3, l + w / 3, card.top + 53);
    dc->SetTextColor(RGB(200, 210, 220));
    dc->DrawText(contract.Code, -1, &code, line | DT_TOP | DT_END_ELLIPSIS);
    DC_ContractQuote snapshot;
    // A return of 0 and a previous settlement of at least 1e-5 are needed before any figures are
    // shown; the second condition also keeps the percentage from dividing by zero.
    if (centre->SubscribeQuote(nullptr, &contract, &snapshot, 1) == 0 && snapshot.Quote.PreSettlement >= 1e-5f) {
        const DC_Quote& q = snapshot.Quote;
        const double diff = static_cast<double>(q.LastPrice) - q.PreSettlement;
        const COLORREF neutral = RGB(100, 100, 100);
        // Red means a rise, green a fall, and grey a change within 1e-5, e.g. last 3512 and
        // settlement 3500 give diff 12, red, and percent 0.343.
        const COLORREF colour = diff > 1e-5 ? RGB(255, 60, 57) : (diff < -1e-5 ? RGB(0, 220, 0) : neutral);
        dc->SetTextColor(colour);
        // Without a last price, only the volume is drawn. The decimals come from the breed, or 0
        // without one, e.g. 2 decimals format 3512.5 as "3512.50".
        if (q.LastPrice > 1e-4f) {
            const int decimals = contract.Breed ? contract.Breed->Decimals : 0;
            CString price;
            price.Format("%.*f", decimals, q.LastPrice);
            const double percent = 100.0 * diff / q.PreSettlement;
            CRect upper(l + w / 3, card.top, l + 2 * w / 3, c);
            CRect lower(l + w / 3, c, l + 2 * w / 3, card.bottom);
            DrawFittedNumber(dc, price, upper, line | DT_BOTTOM);
            // The ratio turns grey when it rounds to zero, even when the price colour is red or
            // green.
            dc->SetTextColor(ChangeRatioRoundsToZero(percent) ? neutral : colour);
            DrawFittedNumber(dc, ChangeRatioText(percent), lower, line | DT_TOP);
        }
        CString volume;
        volume.Format("%d", q.Volume);
        CRect right(l + 2 * w / 3 - 10, card.top, card.right, card.bottom);
        dc->SetTextColor(RGB(220, 225, 230));
        DrawFittedNumber(dc, volume, right, line | DT_VCENTER);
    }
    // The favourite button is drawn only on the hovered card: a bar drawn as a minus, plus a
    // vertical bar that makes it a plus when the contract is not yet a favourite. In the
    // favourites tab it is always a minus, matching ClickCard, which always removes there.
    if (!hover)
        return;
    const CRect button = FavouriteButton(card);
    const bool onButton = button.PtInRect(cursor) != FALSE;
    const int alpha = onButton ? 240 : 110;
    const int cx = button.CenterPoint().x;
    FillCircle(dc, cx, c, onButton ? RGB(220, 200, 30) : RGB(200, 220, 250), 12, alpha);
    FillRectAlpha(dc, CRect(cx - 7, c - 2, cx + 7, c + 2), RGB(30, 60, 90), RGB(30, 60, 90), 0, alpha);
    if (ListKind != 1 && !UserBlockStore::Instance().Contains(contract, USER_BLOCK_NAME))
        FillRectAlpha(dc, CRect(cx - 2, c - 7, cx + 2, c + 7), RGB(30, 60, 90), RGB(30, 60, 90), 0, alpha);
}

void CWndSimpleQuote::ToggleCollapsed()
{
    // Quote subscriptions exist only while the list is expanded; the parent workspace, if it
    // implements IQuoteListWorkspace, is told after each toggle.
    if (Collapsed) {
        Collapsed = false;
        SubscribeAll();
    } else {
        UnsubscribeAll();
        Collapsed = true;
    }
    if (auto* workspace = dynamic_cast<IQuoteListWorkspace*>(GetParent()))
        workspace->OnQuoteListToggled();
}

void CWndSimpleQuote::ClickCard(int index, const CPoint& point)
{
    // The contract is copied before the favourites are changed, so the steps below do not read a
    // list entry that a block-change notification may rebuild.
    const DC_Contract contract = Contracts[static_cast<size_t>(index)];
    // A hit on the favourite button only adds or removes the favourite and does not select the
    // contract.
    if (FavouriteButton(CardRect(index)).PtInRect(point)) {
        UserBlockStore& store = UserBlockStore::Instance();
        if (ListKind == 1 || store.Contains(contract, USER_BLOCK_NAME))
            store.RemoveContract(contract, USER_BLOCK_NAME);
        else
            store.AddContract(contract, USER_BLOCK_NAME);
        return;
    }
    // Otherwise the contract goes to the active chart pane and is broadcast from there, then goes
    // to the trade panel if that service is installed.
    if (auto* workspace = dynamic_cast<IQuoteListWorkspace*>(GetParent()))
        if (IChartContainer* pane = workspace->GetActivePane()) {
            pane->SetContract(&contract);
            pane->Broadcast(&contract);
        }
    if (ITradePanelHost* host = InstalledService<ITradePanelHost>::Get())
        host->SetContract(contract.Key);
    SetFocus();
}

void CWndSimpleQuote::OnLButtonDown(UINT flags, CPoint point)
{
    SetFocus();
    Invalidate();
    // The collapse handle is tested first, because it is the only live target while collapsed.
    if (CollapseRect.PtInRect(point)) {
        ToggleCollapsed();
        return;
    }
    if (Collapsed) {
        CWnd::OnLButtonDown(flags, point);
        return;
    }
    if (SearchRect.PtInRect(point)) {
        Search();
    } else if (MainTabRect.PtInRect(point)) {
        ListKind = 0;
        TopIndex = 0;
        UnsubscribeAll();
        Contracts.clear();
        LoadMainContracts();
        if (!Contracts.empty())
            SubscribeAll();
    } else if (UserTabRect.PtInRect(point)) {
        ShowFavourites();
        SubscribeAll();
    } else if (point.y >= CARD_TOP && TopIndex + (point.y - CARD_TOP) / CARD_HEIGHT < static_cast<int>(Contracts.size())) {
        ClickCard(TopIndex + (point.y - CARD_TOP) / CARD_HEIGHT, point);
    } else {
        CWnd::OnLButtonDown(flags, point);
    }
}

void CWndSimpleQuote::OnLButtonUp(UINT flags, CPoint point)
{
    Invalidate();
    CWnd::OnLButtonUp(flags, point);
}

void CWndSimpleQuote::OnMouseMove(UINT flags, CPoint point)
{
    Invalidate();
    // Setting the same timer ID again restarts it, so it keeps firing only until the cursor is
    // found outside.
    SetTimer(HOVER_TIMER, HOVER_MS);
    CWnd::OnMouseMove(flags, point);
}

void CWndSimpleQuote::OnTimer(UINT_PTR id)
{
    if (id == HOVER_TIMER) {
        CRect client;
        GetClientRect(&client);
        // No mouse-move arrives once the cursor is outside, so this poll is what clears the hover
        // highlight.
        if (!client.PtInRect(CursorPoint())) {
            KillTimer(HOVER_TIMER);
            Invalidate();
        }
        return;
    }
    CWnd::OnTimer(id);
}

BOOL CWndSimpleQuote::OnMouseWheel(UINT, short delta, CPoint)
{
    CRect client;
    GetClientRect(&client);
    // n is the number of cards that fit below a 60 pixel header, e.g. height 400 gives 340 / 56 =
    // 6. Lists shorter than that do not scroll.
    const int n = (client.Height() - 60) / CARD_HEIGHT;
    const int count = static_cast<int>(Contracts.size());
    if (count < n)
        return TRUE;
    if (delta < 0) {
        const int next = TopIndex + 1;
        // Each notch moves one card whatever the size of delta. With 20 contracts and n 6,
        // TopIndex stops at 16, so the last 4 cards stay in view.
        if (!(next >= count - 3 || count - next < n - 3))
            TopIndex = next;
    } else {
        TopIndex = std::max(0, TopIndex - 1);
    }
    Invalidate();
    return TRUE;
}
