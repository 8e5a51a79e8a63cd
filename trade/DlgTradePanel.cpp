#include "trade/DlgTradePanel.h"

#include <cstring>

#include "platform/base/Clock.h"
#include "platform/ui/Messaging.h"
#include "platform/ui/UiApp.h"
#include "trade/TradeResources.h"

namespace {

constexpr UINT_PTR kRefreshTimer = 11;
constexpr UINT kRefreshTimerMs = 500;
// Account notifications closer together than this are left to the timer.
constexpr DWORD kRefreshPostGapMs = 200;

}  // namespace

CDlgTradePanel::CDlgTradePanel() : CDialog(IDD_TRADE_PANEL, nullptr)
{
    EnsureTradeResources();
    InitializeCriticalSection(&m_panelLock);
    m_account.AddListener(this);
}

CDlgTradePanel::~CDlgTradePanel()
{
    m_account.RemoveListener(this);
    // No quote may arrive while the members go.
    UnsubscribeAll();
    GetTickvault()->RemoveListener(this);
    if (m_hWnd)
        CDialog::DestroyWindow();
    DeleteCriticalSection(&m_panelLock);
}

BOOL CDlgTradePanel::OnInitDialog()
{
    CDialog::OnInitDialog();
    m_hPostWnd = m_hWnd;
    m_account.NewBatch();
    SetTimer(kRefreshTimer, kRefreshTimerMs);
    return TRUE;
}

void CDlgTradePanel::OnDestroy()
{
    m_hPostWnd = nullptr;
    CDialog::OnDestroy();
}

void CDlgTradePanel::Move(int x, int y, int cx, int cy)
{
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
    if (m_hWnd)
        DestroyWindow();
}

void CDlgTradePanel::ResetAccount()
{
    m_account.CloseBatch();
    m_account.NewBatch();
    RequestRefresh();
}

void CDlgTradePanel::SetContract(const char* key)
{
    if (!key)
        return;
    DC_Contract contract{};
    if (!GetTickvault()->FindContract(&contract, key))
        return;
    if (!m_bLocked) {
        if (CWnd* edit = m_hWnd ? GetDlgItem(IDC_CONTRACT_EDIT) : nullptr)
            edit->SetWindowText(contract.Code);
    }
    if (std::strncmp(contract.Key, m_contract.Key, sizeof(contract.Key)) == 0)
        return;
    SwitchContract(contract);
}

void CDlgTradePanel::SwitchContract(const DC_Contract& contract)
{
    m_contract = contract;
    m_quote = DC_ContractQuote{};
    UnsubscribeAll();
    Subscribe(&m_contract);
    if (m_hWnd)
        PostMessage(UM_TRADE_PANEL_QUOTE, 0, 0);
}

int CDlgTradePanel::OnQuote(int, const DC_ContractQuote*)
{
    // Runs on the centre's dispatch thread: the window reads the snapshot itself.
    if (HWND wnd = m_hPostWnd.load())
        ::PostMessage(wnd, UM_TRADE_PANEL_QUOTE, 0, 0);
    return 0;
}

void CDlgTradePanel::OnQuoteMessage()
{
    if (m_contract.Breed) {
        DC_ContractQuote snapshot{};
        if (GetTickvault()->SubscribeQuote(nullptr, &m_contract, &snapshot, 1) == 0)
            m_quote = snapshot;
    }
    Invalidate(FALSE);
}

LRESULT CDlgTradePanel::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == UM_TRADE_PANEL_QUOTE) {
        OnQuoteMessage();
        return 0;
    }
    if (message == UM_TRADE_PANEL_NOTIFY) {
        Invalidate(FALSE);
        return 0;
    }
    return CDialog::WindowProc(message, wParam, lParam);
}

void CDlgTradePanel::OnMessage(std::string text)
{
    CScopeLock lock(m_panelLock);
    if (m_bClosing)
        return;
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
    if (static_cast<DWORD>(now - m_lastRefreshPost) <= kRefreshPostGapMs)
        return;
    ::PostMessage(wnd, UM_TRADE_PANEL_NOTIFY, 2, 0);
    m_lastRefreshPost = now;
}

std::deque<std::string> CDlgTradePanel::MessageTexts()
{
    CScopeLock lock(m_panelLock);
    return m_messages;
}

bool CDlgTradePanel::IsFloating() const
{
    CWnd* parent = GetParent();
    CWnd* grandParent = parent ? parent->GetParent() : nullptr;
    CWnd* mainWnd = AfxGetMainWnd();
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
