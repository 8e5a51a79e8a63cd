// The trade panel behind ITradePanel: a child dialog of the host window that
// owns the simulated account, follows the contract shown elsewhere in the
// program and gets its prices through its own quote listener. Across its top
// a dark band carries the account summary, the pop-out icon and the close
// glyph; on the left the order entry sits above the message list; on the
// right the order list sits beside the position and fill lists.
#pragma once

#include <atomic>
#include <deque>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "common/QuoteDataClient.h"
#include "include/ITradePanel.h"
#include "platform/base/Sync.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/ImageList.h"
#include "platform/ui/ListBox.h"
#include "platform/ui/ListCtrl.h"
#include "platform/ui/TabCtrl.h"
#include "trade/BuySellBtn.h"
#include "trade/DlgContractList.h"
#include "trade/EditEx.h"
#include "trade/PriceEdit.h"
#include "trade/QuantityPreset.h"
#include "trade/SimAccount.h"
#include "trade/TradeResources.h"

// Posted to the panel window by the account's listener: 1 the messages
// changed, 2 the lists and the summary need a refresh.
constexpr UINT UM_TRADE_PANEL_NOTIFY = 7651;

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
    // The centre's quotes come from another source now (its clock too).
    void OnDataReset(int kind, std::int64_t time) override;

    void OnMessage(std::string text) override;
    void OnOrderChanged(SimOrder* order) override;
    void OnAccountChanged(CSimAccount* account) override;

    BOOL PreTranslateMessage(MSG* msg) override;

    // The panel floats while its parent has no parent or is the main window.
    bool IsFloating() const;
    // The pop-out icon and the close glyph were clicked.
    void OnPopOutClicked();
    void OnCloseGlyphClicked();

    // The lists and the summary (rebuilt from the account and its batch).
    void PrepareLists();
    void RefreshOrderList();
    void RefreshFillList();
    void RefreshPositionList();
    void RefreshSummary();
    void RebuildMessageList();

    CSimAccount& Account() { return m_account; }
    const DC_Contract& Contract() const { return m_contract; }
    const DC_ContractQuote& Quote() const { return m_quote; }
    std::deque<std::string> MessageTexts();
    const std::vector<std::string>& SummaryLines() const { return m_summary; }
    const std::vector<BuySellBtn>& Buttons() const { return m_buttons; }
    const std::vector<QuantityPreset>& Presets() const { return m_presets; }
    CRect LockRect() const { return m_rcLock; }
    CRect CounterPriceRect() const { return m_rcCounterPrice; }
    CRect CancelRect() const { return m_rcCancel; }
    CRect PopOutRect() const { return m_rcPopOut; }
    CRect CloseRect() const { return m_rcClose; }
    bool IsCounterPrice() const { return m_bCounterPrice; }
    CDlgContractList& ContractList() { return m_contractList; }

    // Where the panel's notices ("select a row first") go instead of its
    // host when a test sets it; empty in the program.
    static std::function<void(const char*)>& NoticeBox();

    bool m_bLocked = false;

protected:
    BOOL OnInitDialog() override;
    void OnDestroy() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    void OnOK() override {}
    void OnCancel() override {}
    void OnPaint() override;
    BOOL OnEraseBkgnd(CDC* dc) override;
    void OnSize(UINT type, int cx, int cy) override;
    void OnTimer(UINT_PTR id) override;
    void OnMouseMove(UINT flags, CPoint point) override;
    void OnLButtonDown(UINT flags, CPoint point) override;
    void OnLButtonUp(UINT flags, CPoint point) override;
    HBRUSH OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor) override;

private:
    // One order as the lists show it, copied while the core cannot change it.
    struct OrderView {
        SimOrder* order = nullptr;
        int status = 0;
        int direction = 0;
        int offset = 0;
        int volume = 0;
        int filled = 0;
        double price = 0;
        double avgFillPrice = 0;
        std::int64_t quoteTime = 0;
        DC_Contract contract{};
        std::vector<SimFill> fills;
    };

    // Painting (the band, the buttons, the rest of the entry area).
    void Draw(CDC* dc);
    void DrawSummary(CDC* dc, int bandBottom);
    void DrawBandIcons(CDC* dc, const CRect& client);
    void DrawEntryArea(CDC* dc);
    void DrawToggle(CDC* dc, const CRect& rect, bool on);
    void DrawPriceLimits(CDC* dc);
    bool IsHot(const RECT& rect) const;
    CRect EntryFrame() const;
    void LayoutControls(int cx, int cy);
    void RefreshAll();
    void RequestRefresh();
    void OnSideTabChanged();

    // Order entry.
    void CreateButtons();
    void CreatePresets();
    void SwitchContract(const DC_Contract& contract);
    // The current contract takes the name of the market's date (a market
    // replay's, or today's once it ends), in the contract edit too.
    void FollowContractDate();
    // The quotes' source changed: the contract is named for the market's
    // date, the old source's prices go, and an open contract list reloads.
    void OnSourceChanged();
    // Forgets the quote shown: the snapshot, the limits and the buttons' prices.
    void ForgetQuote();
    void OnQuoteMessage();
    void OnPriceEditFocus();
    void OnCounterPriceToggle();
    void OnLockToggle();
    bool OrderPrice(int direction, double& price);
    bool ClosePrice(const DC_Contract& contract, int direction, double& price);
    int OrderQuantity();
    void OnBuy();
    void OnSell();
    void OnClosePosition();
    void OnCancelOrder();
    void OnPresetClicked(const QuantityPreset& preset);
    void OnPositionRowClicked(int row);
    bool OnQuantitySpin(int delta);
    bool OnPriceSpin(int delta);
    void OnContractEditChanged();
    bool ReadSnapshot(DC_ContractQuote& out);
    void SetPriceText(double price);
    CString PriceText(double price) const;
    bool HitEntryArea(CPoint point);
    // A notice for the user, in the host's message box.
    void ShowNotice(const char* text);

    // Lists.
    void CopyOrders(std::vector<OrderView>& out);
    void FillOrderRow(int row, int number, const OrderView& view);
    void FillPositionRow(int row, const SimPosition& position);

    CSimAccount m_account;
    CFont m_panelFont;
    bool m_bCounterPrice = true;
    CRect m_rcLock;
    CRect m_rcCounterPrice;
    CRect m_rcCancel;
    CRect m_rcPopOut;
    std::vector<BuySellBtn> m_buttons;
    bool m_bDragging = false;
    CPoint m_ptDrag{0, 0};
    CRect m_rcClose;
    CTabCtrl m_tabOrders;
    CListCtrl m_listOrders;
    CListCtrl m_listFills;
    CListCtrl m_listPositions;
    CListBox m_listMessages;
    std::vector<QuantityPreset> m_presets;
    DC_ContractQuote m_quote{};
    DC_Contract m_contract{};
    DWORD m_lastRefreshPost = 0;
    bool m_bFillPriceOnQuote = false;
    bool m_bClosing = false;
    CRITICAL_SECTION m_panelLock;
    std::deque<std::string> m_messages;  // newest first
    CPriceEdit m_editPrice;
    CTabCtrl m_tabSide;
    bool m_bEditNotify = true;
    std::set<std::string> m_shownFills;
    std::map<int, SimPosition> m_positionRows;
    CDlgContractList m_contractList;
    CEditEx m_editContract{true};
    std::vector<std::string> m_summary;
    // Sets the row height of the three lists; lives as long as they do.
    CImageList m_rowHeight;
    // The window that other threads post to; null once it is going away.
    std::atomic<HWND> m_hPostWnd{nullptr};
};
