/*
 * The window side of the trade panel: creating and tearing down the dialog, placing its controls,
 * routing control notifications, keys and mouse clicks, and turning callbacks from other threads
 * into posted messages. Quote, source-reset, message and account callbacks only read m_hPostWnd
 * and post UM_TRADE_PANEL_* messages; WindowProc then hands these to the handlers that read
 * snapshots and rebuild lists on the window thread. m_panelLock guards the message queue, the
 * closing flag and the refresh throttle. Close sets that flag and clears the post target before
 * the batch is closed, so later callbacks post nothing. A timer refreshes every list, and account
 * changes ask for an earlier refresh at most once per gap.
 */
#include "trade/DlgTradePanel.h"

#include <cstring>

#include "include/ITickvault.h"
#include "platform/base/Clock.h"
#include "platform/ui/Input.h"
#include "platform/ui/Messaging.h"
#include "platform/ui/SpinButtonCtrl.h"
#include "platform/ui/Static.h"
#include "platform/ui/UiApp.h"
#include "trade/OrderBatch.h"

namespace {

// Timer id that OnTimer matches to run RefreshAll; set in OnInitDialog at kRefreshTimerMs.
constexpr UINT_PTR kRefreshTimer = 11;
constexpr UINT kRefreshTimerMs = 500;
// Account notifications closer together than this are left to the timer.
constexpr DWORD kRefreshPostGapMs = 200;
// Background for static controls and the message list, handed out by OnCtlColor.
constexpr COLORREF kBelowBandColour = RGB(230, 230, 230);

}  // namespace

CDlgTradePanel::CDlgTradePanel() : CDialog(IDD_TRADE_PANEL, nullptr)
{
    EnsureTradeResources();
    InitializeCriticalSection(&m_panelLock);
    // CreatePointFont takes tenths of a point (105 is 10.5 pt); its LOGFONT is read back, the
    // weight raised to 600 and the font rebuilt, giving a bold font for the three entry edits.
    m_panelFont.CreatePointFont(105, "Arial");
    LOGFONT font{};
    m_panelFont.GetLogFont(&font);
    font.lfWeight = 600;
    m_panelFont.DeleteObject();
    m_panelFont.CreateFontIndirect(&font);
    // The panel listens to its account from construction on, before any window exists; OnMessage
    // and RequestRefresh check m_hPostWnd for that reason.
    m_account.AddListener(this);
}

CDlgTradePanel::~CDlgTradePanel()
{
    // Listeners go first, so no account or quote callback reaches members being destroyed; the
    // critical section goes last because those callbacks take it.
    m_account.RemoveListener(this);
    // No quote may arrive while the members go.
    UnsubscribeAll();
    GetTickvault()->RemoveListener(this);
    if (m_contractList.m_hWnd)
        m_contractList.DestroyWindow();
    if (m_hWnd)
        CDialog::DestroyWindow();
    DeleteCriticalSection(&m_panelLock);
}

BOOL CDlgTradePanel::OnInitDialog()
{
    CDialog::OnInitDialog();
    m_tabOrders.SubclassDlgItem(IDC_ORDER_TAB, this);
    m_listOrders.SubclassDlgItem(IDC_ORDER_LIST, this);
    m_listFills.SubclassDlgItem(IDC_FILL_LIST, this);
    m_listPositions.SubclassDlgItem(IDC_POSITION_LIST, this);
    m_listMessages.SubclassDlgItem(IDC_MESSAGE_LIST, this);
    m_editPrice.SubclassDlgItem(IDC_PRICE_EDIT, this);
    m_tabSide.SubclassDlgItem(IDC_SIDE_TAB, this);
    m_editContract.SubclassDlgItem(IDC_CONTRACT_EDIT, this);
    // The entry frame only marks where the entry area is drawn.
    if (CWnd* frame = GetDlgItem(IDC_ENTRY_FRAME))
        frame->ShowWindow(SW_HIDE);
    if (auto* spin = dynamic_cast<CSpinButtonCtrl*>(GetDlgItem(IDC_QUANTITY_SPIN)))
        spin->SetBuddy(GetDlgItem(IDC_QUANTITY_EDIT));
    if (auto* spin = dynamic_cast<CSpinButtonCtrl*>(GetDlgItem(IDC_PRICE_SPIN)))
        spin->SetBuddy(&m_editPrice);
    // From here on other threads may post to the panel, as every control they lead to is
    // subclassed.
    m_hPostWnd = m_hWnd;

    m_shownFills.clear();
    // Each dialog starts on a fresh batch, so the fill list is cleared to match.
    m_account.NewBatch();
    SetTimer(kRefreshTimer, kRefreshTimerMs);
    for (UINT id : {IDC_CONTRACT_EDIT, IDC_QUANTITY_EDIT, IDC_PRICE_EDIT})
        if (CWnd* edit = GetDlgItem(id))
            edit->SetFont(&m_panelFont, TRUE);
    SetDlgItemText(IDC_QUANTITY_EDIT, "1");
    ModifyStyle(0, WS_CLIPCHILDREN);
    CreateButtons();
    m_tabOrders.InsertItem(0, "委托");
    m_tabSide.InsertItem(0, "持仓");
    m_tabSide.InsertItem(1, "成交");
    PrepareLists();
    CreatePresets();
    // Counter-price is on by default: the price edit shows a placeholder and is disabled until
    // toggled in OnCounterPriceToggle.
    if (m_bCounterPrice) {
        m_editPrice.SetWindowText("对盘价");
        m_editPrice.EnableWindow(FALSE);
    }
    RefreshSummary();
    // A host that never resizes the panel still gets placed buttons.
    CRect client;
    GetClientRect(&client);
    LayoutControls(client.Width(), client.Height());
    return TRUE;
}

void CDlgTradePanel::OnDestroy()
{
    // Cleared before the window goes, so no thread posts to a handle about to die.
    m_hPostWnd = nullptr;
    CDialog::OnDestroy();
}

void CDlgTradePanel::Move(int x, int y, int cx, int cy)
{
    // Calls before Create are ignored.
    if (!m_hWnd)
        return;
    MoveWindow(x, y, cx, cy, TRUE);
    UpdateWindow();
}

void CDlgTradePanel::Create(HWND parent)
{
    CDialog::Create(IDD_TRADE_PANEL, nullptr);
    if (!m_hWnd)
        return;
    // Dialogs are made as windows of their own; the panel becomes a child
    // inside its host.
    if (CWnd* host = parent ? CWnd::FromHandle(parent) : nullptr) {
        ModifyStyle(WS_POPUP, WS_CHILD);
        SetParent(host);
    }
    ShowWindow(SW_SHOW);
}

void CDlgTradePanel::Close()
{
    {
        CScopeLock lock(m_panelLock);
        m_bClosing = true;
        m_hPostWnd = nullptr;
    }
    // The batch is closed outside the panel lock: the dispatch thread takes
    // that lock inside the core lock when it reports a fill. Every
    // notification from here on sees the closing flag.
    m_account.CloseBatch();
    if (m_contractList.m_hWnd)
        m_contractList.DestroyWindow();
    if (m_hWnd)
        DestroyWindow();
}

void CDlgTradePanel::ResetAccount()
{
    // The old batch is closed before a new one starts; RefreshAll then drops rows that point at
    // the freed orders.
    m_account.CloseBatch();
    m_account.NewBatch();
    // A market replay starts or stops: the contract shown is named for its date.
    FollowContractDate();
    // The rows point at orders of the batch just freed: they go at once
    // rather than at the next timer tick.
    if (m_hWnd)
        RefreshAll();
    else
        RefreshSummary();
}

int CDlgTradePanel::OnQuote(int, const DC_ContractQuote*)
{
    // Runs on the centre's dispatch thread: the window reads the snapshot itself.
    if (HWND wnd = m_hPostWnd.load())
        ::PostMessage(wnd, UM_TRADE_PANEL_QUOTE, 0, 0);
    return 0;
}

void CDlgTradePanel::OnDataReset(int kind, std::int64_t time)
{
    CQuoteDataClient::OnDataReset(kind, time);
    // Runs on a centre thread with the centre's clock already switched: the
    // window renames the contract itself. A market replay's stop resets the
    // account while the replay's clock still runs, so this is what names
    // the contract for the live market.
    if (HWND wnd = m_hPostWnd.load())
        ::PostMessage(wnd, UM_TRADE_PANEL_SOURCE, 0, 0);
}

LRESULT CDlgTradePanel::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case UM_TRADE_PANEL_QUOTE:
        OnQuoteMessage();
        return 0;
    case UM_TRADE_PANEL_SOURCE:
        OnSourceChanged();
        return 0;
    case UM_TRADE_PANEL_NOTIFY:
        // Only 1 and 2 are sent by OnMessage and RequestRefresh; other values do nothing.
        if (wParam == 1)
            RebuildMessageList();
        else if (wParam == 2)
            RefreshAll();
        return 0;
    case UM_PRICE_EDIT_FOCUS:
        OnPriceEditFocus();
        return 0;
    default:
        return CDialog::WindowProc(message, wParam, lParam);
    }
}

BOOL CDlgTradePanel::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (LOWORD(wParam) == IDC_CONTRACT_EDIT && HIWORD(wParam) == EN_CHANGE) {
        // m_bEditNotify is false while the code itself writes the contract edit, so only typing
        // opens and filters the contract list.
        if (m_bEditNotify)
            OnContractEditChanged();
        return TRUE;
    }
    return CDialog::OnCommand(wParam, lParam);
}

BOOL CDlgTradePanel::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    auto* header = reinterpret_cast<NMHDR*>(lParam);
    if (!header)
        return CDialog::OnNotify(wParam, lParam, result);
    switch (header->idFrom) {
    case IDC_SIDE_TAB:
        if (header->code == TCN_SELCHANGE)
            OnSideTabChanged();
        return TRUE;
    case IDC_ORDER_TAB:
        return TRUE;
    case IDC_POSITION_LIST:
        if (header->code == NM_CLICK)
            OnPositionRowClicked(reinterpret_cast<NMITEMACTIVATE*>(header)->iItem);
        return TRUE;
    case IDC_ORDER_LIST:
        if (header->code == NM_DBLCLK)
            OnCancelOrder();
        return TRUE;
    case IDC_QUANTITY_SPIN:
        if (header->code != UDN_DELTAPOS)
            break;
        *result = OnQuantitySpin(reinterpret_cast<NMUPDOWN*>(header)->iDelta) ? 1 : 0;
        return TRUE;
    case IDC_PRICE_SPIN:
        if (header->code != UDN_DELTAPOS)
            break;
        *result = OnPriceSpin(reinterpret_cast<NMUPDOWN*>(header)->iDelta) ? 1 : 0;
        return TRUE;
    default:
        break;
    }
    return CDialog::OnNotify(wParam, lParam, result);
}

BOOL CDlgTradePanel::PreTranslateMessage(MSG* msg)
{
    if (msg->message == WM_KEYDOWN) {
        // The panel is part of the main view: Enter and Escape never close it.
        if (msg->wParam == VK_RETURN || msg->wParam == VK_ESCAPE) {
            // The contract list, when open, still sees the key, but the panel swallows it either
            // way.
            if (m_contractList.m_hWnd)
                m_contractList.PreTranslateMessage(msg);
            return TRUE;
        }
        // Up and Down in the contract edit move the list's selection and never reach the edit,
        // even with no list open.
        if ((msg->wParam == VK_UP || msg->wParam == VK_DOWN) && m_editContract.m_hWnd &&
            msg->hwnd == m_editContract.m_hWnd) {
            if (m_contractList.m_hWnd) {
                if (msg->wParam == VK_UP)
                    m_contractList.MoveUp();
                else
                    m_contractList.MoveDown();
            }
            return TRUE;
        }
    }
    return CDialog::PreTranslateMessage(msg);
}

void CDlgTradePanel::OnMessage(std::string text)
{
    CScopeLock lock(m_panelLock);
    if (m_bClosing)
        return;
    // Kept newest first under the lock, since MessageTexts may copy the queue from another thread.
    m_messages.push_front(text);
    if (HWND wnd = m_hPostWnd.load())
        ::PostMessage(wnd, UM_TRADE_PANEL_NOTIFY, 1, 0);
}

void CDlgTradePanel::OnOrderChanged(SimOrder*)
{
    RequestRefresh();
}

void CDlgTradePanel::OnAccountChanged(CSimAccount*)
{
    RequestRefresh();
}

void CDlgTradePanel::RequestRefresh()
{
    CScopeLock lock(m_panelLock);
    HWND wnd = m_hPostWnd.load();
    if (m_bClosing || !wnd)
        return;
    DWORD now = GetTickCount();
    // Unsigned subtraction keeps the gap right across the tick counter wrapping. Example: last
    // post at 1000, now 1150 gives 150, at most 200, so nothing is posted and the 500 ms timer
    // catches it; at 1250 it posts and records 1250.
    if (static_cast<DWORD>(now - m_lastRefreshPost) <= kRefreshPostGapMs)
        return;
    ::PostMessage(wnd, UM_TRADE_PANEL_NOTIFY, 2, 0);
    m_lastRefreshPost = now;
}

void CDlgTradePanel::RefreshAll()
{
    RefreshOrderList();
    RefreshFillList();
    RefreshPositionList();
    RefreshSummary();
}

std::deque<std::string> CDlgTradePanel::MessageTexts()
{
    CScopeLock lock(m_panelLock);
    // Returns a copy, so the caller never reads the queue outside the lock.
    return m_messages;
}

bool CDlgTradePanel::IsFloating() const
{
    CWnd* parent = GetParent();
    CWnd* grandParent = parent ? parent->GetParent() : nullptr;
    CWnd* mainWnd = AfxGetMainWnd();
    // Example: a panel with no parent, or whose parent's parent is the main window, floats; one
    // nested deeper in the main view is docked.
    return !grandParent || (mainWnd && grandParent->GetSafeHwnd() == mainWnd->GetSafeHwnd());
}

void CDlgTradePanel::OnPopOutClicked()
{
    if (CWnd* parent = GetParent())
        parent->SendMessage(UM_TRADE_PANEL_DOCK, IsFloating() ? 1 : 2, 0);
}

void CDlgTradePanel::OnCloseGlyphClicked()
{
    if (CWnd* parent = GetParent())
        parent->PostMessage(WM_CLOSE, 0, 0);
}

CRect CDlgTradePanel::EntryFrame() const
{
    // Stays empty when the dialog has no entry frame, so everything placed from it starts at the
    // client origin.
    CRect frame;
    if (CWnd* item = GetDlgItem(IDC_ENTRY_FRAME)) {
        item->GetWindowRect(&frame);
        ScreenToClient(&frame);
    }
    return frame;
}

void CDlgTradePanel::OnSize(UINT type, int cx, int cy)
{
    CDialog::OnSize(type, cx, cy);
    // WM_SIZE can arrive before OnInitDialog has subclassed the controls; the orders tab stands
    // for all of them.
    if (m_tabOrders.m_hWnd)
        LayoutControls(cx, cy);
}

void CDlgTradePanel::LayoutControls(int W, int H)
{
    auto rectOf = [this](CWnd& wnd) {
        CRect r;
        wnd.GetWindowRect(&r);
        ScreenToClient(&r);
        return r;
    };
    CRect T = rectOf(m_tabOrders);
    // The two tabs split the width right of the orders tab's left edge. Example: left 10, width
    // 610 gives a split at 308, the orders tab 298 wide at 10 and the side tab 298 wide at 312.
    int m = T.left - 2 + (W - T.left) / 2;
    m_tabOrders.MoveWindow(T.left, T.top, m - T.left, T.Height());
    m_tabSide.MoveWindow(m + 4, T.top, m - T.left, T.Height());

    CRect L = rectOf(m_listOrders);
    // Example: left 10, width 610 gives h 298; the orders list is 296 wide at 10, and the fill and
    // position lists share one rect at 310, the side tab showing only one.
    int h = (W - 4 - L.left) / 2;
    m_listOrders.MoveWindow(L.left, L.top, h - 2, H - 6 - L.top);
    m_listFills.MoveWindow(L.left + h + 2, L.top, h - 2, H - 6 - L.top);
    m_listPositions.MoveWindow(L.left + h + 2, L.top, h - 2, H - 6 - L.top);

    CRect F = EntryFrame();
    m_rcLock.SetRect(F.left + 50, F.top + 6, F.left + 70, F.top + 26);
    CRect P = rectOf(m_editPrice);
    m_rcCounterPrice.SetRect(P.left + 40, F.top + 6, P.left + 60, F.top + 26);

    int FH = F.bottom - F.top;
    // Buttons span from 40% of the frame's height less 10 to 25% above its bottom less 10.
    // Example: frame 100..200 gives rows 130 to 165.
    int top = static_cast<int>(FH * 0.4 - 10 + F.top);
    int bottom = static_cast<int>(F.bottom - (FH * 0.25 + 10));
    if (!m_buttons.empty()) {
        // Equal slots with a 10% inset on each side; a 300 wide frame with three buttons gives
        // slots of 100 and buttons 80 wide.
        int s = F.Width() / static_cast<int>(m_buttons.size());
        int inset = static_cast<int>(0.1 * s);
        for (size_t i = 0; i < m_buttons.size(); ++i) {
            int left = F.left + static_cast<int>(i) * s;
            m_buttons[i].m_rect = RECT{left + inset, top, left + s - inset, bottom};
        }
    }

    CRect M = rectOf(m_listMessages);
    m_listMessages.MoveWindow(M.left, M.top, M.Width(), H - 6 - M.top);

    CRect B = m_buttons.empty() ? F : CRect(m_buttons[0].m_rect);
    // The cancel button sits under the first button's left edge; the presets share the rest of
    // that row up to 10 px short of the frame's right.
    m_rcCancel.SetRect(B.left, F.bottom - 36, B.left + 90, F.bottom - 10);
    if (m_presets.empty())
        return;
    int x0 = m_rcCancel.right + 10;
    int w = (F.right - x0 - 10) / static_cast<int>(m_presets.size());
    for (size_t i = 0; i < m_presets.size(); ++i) {
        int left = x0 + static_cast<int>(i) * w;
        m_presets[i].rect = RECT{left, m_rcCancel.top + 2, left + w - 2, m_rcCancel.bottom - 2};
    }
}

void CDlgTradePanel::OnSideTabChanged()
{
    int tab = m_tabSide.GetCurSel();
    // Tab 0 is positions and tab 1 fills, in the order OnInitDialog inserts them.
    if (tab == 0) {
        m_listPositions.ShowWindow(SW_SHOW);
        m_listFills.ShowWindow(SW_HIDE);
    } else if (tab == 1) {
        m_listPositions.ShowWindow(SW_HIDE);
        m_listFills.ShowWindow(SW_SHOW);
    }
}

void CDlgTradePanel::OnTimer(UINT_PTR id)
{
    if (id == kRefreshTimer)
        RefreshAll();
    CDialog::OnTimer(id);
}

void CDlgTradePanel::OnLButtonDown(UINT flags, CPoint point)
{
    // A press outside the band icons and entry area only starts a drag on a floating panel;
    // capture keeps the moves coming while the cursor leaves the panel.
    m_bDragging = false;
    if (m_rcPopOut.PtInRect(point)) {
        OnPopOutClicked();
        // The host may have moved or re-parented the panel meanwhile.
        if (m_hWnd)
            Invalidate(FALSE);
        return;
    }
    if (m_rcClose.PtInRect(point)) {
        OnCloseGlyphClicked();
        return;
    }
    if (HitEntryArea(point))
        return;
    if (IsFloating()) {
        m_ptDrag = point;
        m_bDragging = true;
        SetCapture();
    }
    Invalidate(FALSE);
    CDialog::OnLButtonDown(flags, point);
}

void CDlgTradePanel::OnMouseMove(UINT flags, CPoint point)
{
    Invalidate(FALSE);
    if (m_bDragging && IsFloating()) {
        if (CWnd* host = GetParent()) {
            CPoint cursor;
            GetCursorPos(&cursor);
            CRect own;
            GetWindowRect(&own);
            // The client-coordinate press point is taken off the screen cursor; only a child host
            // is converted into its parent's client coordinates before it moves.
            CPoint topLeft(cursor.x - m_ptDrag.x, cursor.y - m_ptDrag.y);
            if ((host->GetStyle() & WS_CHILD) && host->GetParent())
                host->GetParent()->ScreenToClient(&topLeft);
            host->MoveWindow(topLeft.x, topLeft.y, own.Width(), own.Height(), TRUE);
        }
    }
    CDialog::OnMouseMove(flags, point);
}

void CDlgTradePanel::OnLButtonUp(UINT flags, CPoint point)
{
    // Released on every button-up, whether or not a drag was under way.
    ReleaseCapture();
    m_bDragging = false;
    Invalidate(FALSE);
    CDialog::OnLButtonUp(flags, point);
}

HBRUSH CDlgTradePanel::OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor)
{
    HBRUSH answer = CDialog::OnCtlColor(dc, wnd, ctlColor);
    // Statics and the message list draw their text transparently over one shared brush; every
    // other control keeps the base class's answer.
    bool isStatic = ctlColor == CTLCOLOR_STATIC || dynamic_cast<CStatic*>(wnd) != nullptr;
    bool isMessageList = wnd && m_listMessages.m_hWnd && wnd->GetSafeHwnd() == m_listMessages.m_hWnd;
    if (!isStatic && !isMessageList)
        return answer;
    // One brush for the life of the library.
    static CBrush brush(kBelowBandColour);
    dc->SetBkMode(TRANSPARENT);
    return brush.GetSafeHandle();
}
