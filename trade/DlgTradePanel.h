// The trade panel behind ITradePanel: a child dialog of the host window that
// owns the simulated account, follows the contract shown elsewhere in the
// program and gets its prices through its own quote listener.
#pragma once

#include <atomic>
#include <deque>
#include <string>

#include "common/QuoteDataClient.h"
#include "include/ITradePanel.h"
#include "platform/base/Sync.h"
#include "platform/ui/Dialog.h"
#include "trade/SimAccount.h"

// Posted to the panel window by the account's listener: 1 the messages
// changed, 2 the lists and the summary need a refresh.
constexpr UINT UM_TRADE_PANEL_NOTIFY = 7651;
constexpr UINT IDC_CONTRACT_EDIT = 3000;

class CDlgTradePanel : public CDialog, public ITradePanel, public CQuoteDataClient, public IAccontListener {
public:
    CDlgTradePanel();
    ~CDlgTradePanel() override;

    void Move(int x, int y, int cx, int cy) override;
    void Create(HWND parent) override;
    void Close() override;
    void SetContract(const char* key) override;
    void ResetAccount() override;

    int OnQuote(int reserved, const DC_ContractQuote* quote) override;

    void OnMessage(std::string text) override;
    void OnOrderChanged(SimOrder* order) override;
    void OnAccountChanged(CSimAccount* account) override;

    // The panel floats while its parent has no parent or is the main window.
    bool IsFloating() const;
    // The pop-out icon and the close glyph were clicked.
    void OnPopOutClicked();
    void OnCloseGlyphClicked();

    CSimAccount& Account() { return m_account; }
    const DC_Contract& Contract() const { return m_contract; }
    const DC_ContractQuote& Quote() const { return m_quote; }
    std::deque<std::string> MessageTexts();
    bool m_bLocked = false;

protected:
    BOOL OnInitDialog() override;
    void OnDestroy() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void SwitchContract(const DC_Contract& contract);
    void OnQuoteMessage();
    void RequestRefresh();

    CSimAccount m_account;
    DC_ContractQuote m_quote{};
    DC_Contract m_contract{};
    DWORD m_lastRefreshPost = 0;
    bool m_bClosing = false;
    // The window that other threads post to; null once it is going away.
    std::atomic<HWND> m_hPostWnd{nullptr};
    CRITICAL_SECTION m_panelLock;
    std::deque<std::string> m_messages;  // newest first
};
