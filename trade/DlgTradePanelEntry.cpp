// The order entry of the trade panel: switching and following the current
// contract, the price and quantity controls, and what buying, selling,
// closing and cancelling hand to the account and the matching core.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>

#include "include/ITickvault.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/UiApp.h"
#include "trade/DlgTradePanel.h"
#include "trade/OrderBatch.h"
#include "trade/RedateContract.h"
#include "trade/TickGrid.h"

namespace {

constexpr int kButtonBuy = 0;
constexpr int kButtonSell = 1;
constexpr int kButtonClose = 2;
constexpr int kContractListHeight = 200;

// A quoted price (a float) as the price step it stands for, so that an order
// at the opposite best price is on the grid.
double MarketStep(const DC_Contract& contract, float price)
{
    if (price <= 0)
        return 0;
    TickGrid grid(contract);
    return grid.Price(grid.Nearest(price));
}

bool SameKey(const DC_Contract& a, const DC_Contract& b)
{
    return std::strncmp(a.Key, b.Key, sizeof(a.Key)) == 0;
}

}  // namespace

std::function<void(const char*)>& CDlgTradePanel::NoticeBox()
{
    static std::function<void(const char*)> box;
    return box;
}

void CDlgTradePanel::ShowNotice(const char* text)
{
    if (NoticeBox()) {
        NoticeBox()(text);
        return;
    }
    // The host shows it in the program's own box; a host that does not
    // leaves it to the system's.
    CWnd* host = GetParent();
    if (!host || host->SendMessage(UM_TRADE_PANEL_NOTICE, 0, reinterpret_cast<LPARAM>(text)) == 0)
        AfxMessageBox(text, MB_OK);
}

void CDlgTradePanel::CreateButtons()
{
    m_buttons.clear();
    m_buttons.push_back(BuySellBtn(this, RGB(255, 60, 58), RGB(255, 255, 255), "买多", true));
    m_buttons.push_back(BuySellBtn(this, RGB(37, 167, 15), RGB(255, 255, 255), "卖空", true));
    m_buttons.push_back(BuySellBtn(this, RGB(180, 193, 210), RGB(45, 57, 80), "平仓", false));
}

void CDlgTradePanel::CreatePresets()
{
    const std::pair<const char*, double> presets[] = {
        {"1/10", 0.1}, {"1/5", 0.2}, {"1/3", 0.33}, {"2/3", 0.67}, {"满仓", 1.0}};
    m_presets.clear();
    for (const auto& [caption, fraction] : presets) {
        QuantityPreset preset;
        preset.caption = caption;
        preset.fraction = fraction;
        m_presets.push_back(preset);
    }
}

void CDlgTradePanel::SetContract(const char* key)
{
    if (!key)
        return;
    DC_Contract contract{};
    if (!GetTickvault()->FindContract(&contract, key))
        return;
    // One contract has one name on the screen: during a market replay the
    // one of the replay's date, as the contract list shows it.
    RedateContract(contract);
    if (!m_bLocked && m_editContract.m_hWnd) {
        m_bEditNotify = false;
        m_editContract.SetWindowText(contract.Code);
        m_bEditNotify = true;
    }
    if (SameKey(contract, m_contract)) {
        FollowContractDate();
        return;
    }
    SwitchContract(contract);
}

void CDlgTradePanel::FollowContractDate()
{
    if (!m_contract.Breed)
        return;
    DC_Contract dated{};
    if (!GetTickvault()->FindContract(&dated, m_contract.Key))
        return;
    RedateContract(dated);
    if (std::strncmp(dated.Name, m_contract.Name, sizeof dated.Name) == 0 &&
        std::strncmp(dated.Code, m_contract.Code, sizeof dated.Code) == 0)
        return;
    std::memcpy(m_contract.Name, dated.Name, sizeof m_contract.Name);
    std::memcpy(m_contract.Code, dated.Code, sizeof m_contract.Code);
    if (!m_bLocked && m_editContract.m_hWnd) {
        m_bEditNotify = false;
        m_editContract.SetWindowText(m_contract.Code);
        m_bEditNotify = true;
    }
}

void CDlgTradePanel::OnSourceChanged()
{
    FollowContractDate();
    // What the old source last quoted is no price of the new one: the panel
    // shows none until the new source's snapshot is read.
    ForgetQuote();
    if (m_contractList.m_hWnd)
        m_contractList.Reload();
    OnQuoteMessage();
}

void CDlgTradePanel::ForgetQuote()
{
    if (m_buttons.size() > 2) {
        for (int i : {kButtonBuy, kButtonSell}) {
            m_buttons[i].m_strPrice.Empty();
            m_buttons[i].m_strVolume.Empty();
        }
    }
    m_quote = DC_ContractQuote{};
}

void CDlgTradePanel::SwitchContract(const DC_Contract& contract)
{
    ForgetQuote();
    m_contract = contract;
    if (m_hWnd)
        SetDlgItemText(IDC_QUANTITY_EDIT, "1");
    if (!m_bCounterPrice)
        m_bFillPriceOnQuote = true;
    UnsubscribeAll();
    Subscribe(&m_contract);
    if (m_hWnd)
        PostMessage(UM_TRADE_PANEL_QUOTE, 0, 0);
}

bool CDlgTradePanel::ReadSnapshot(DC_ContractQuote& out)
{
    out = DC_ContractQuote{};
    return m_contract.Breed && GetTickvault()->SubscribeQuote(nullptr, &m_contract, &out, 1) == 0;
}

CString CDlgTradePanel::PriceText(double price) const
{
    CString text;
    text.Format("%.*f", m_contract.Breed ? m_contract.Breed->Decimals : 0, price);
    return text;
}

void CDlgTradePanel::SetPriceText(double price)
{
    m_editPrice.SetWindowText(PriceText(price));
}

void CDlgTradePanel::OnQuoteMessage()
{
    DC_ContractQuote snapshot;
    if (!m_contract.Breed || !ReadSnapshot(snapshot)) {
        Invalidate(FALSE);
        return;
    }
    m_quote = snapshot;
    const DC_Quote& quote = m_quote.Quote;
    if (m_bFillPriceOnQuote && quote.LastPrice > 1.0) {
        m_bFillPriceOnQuote = false;
        SetPriceText(quote.LastPrice);
    }
    if (m_buttons.size() > 2) {
        BuySellBtn& buy = m_buttons[kButtonBuy];
        buy.m_strPrice.Empty();
        buy.m_strVolume.Empty();
        if (quote.AskPrice[0] > 1.0) {
            buy.m_strPrice = PriceText(quote.AskPrice[0]);
            buy.m_strVolume.Format("%d", quote.AskVolume[0]);
        }
        BuySellBtn& sell = m_buttons[kButtonSell];
        sell.m_strPrice.Empty();
        sell.m_strVolume.Empty();
        if (quote.BidPrice[0] > 1.0) {
            sell.m_strPrice = PriceText(quote.BidPrice[0]);
            // A zero volume prints as nothing.
            sell.m_strVolume.Format("%.d", quote.BidVolume[0]);
        }
    }
    Invalidate(FALSE);
}

void CDlgTradePanel::OnPriceEditFocus()
{
    if (m_contract.Breed && SameKey(m_quote.Contract, m_contract) && m_quote.Quote.LastPrice > 1.0)
        SetPriceText(m_quote.Quote.LastPrice);
}

void CDlgTradePanel::OnCounterPriceToggle()
{
    m_bCounterPrice = !m_bCounterPrice;
    m_editPrice.EnableWindow(!m_bCounterPrice);
    if (m_bCounterPrice) {
        m_editPrice.SetWindowText("对盘价");
        return;
    }
    m_editPrice.SetWindowText("");
    DC_ContractQuote snapshot;
    if (m_contract.Breed && ReadSnapshot(snapshot) && snapshot.Quote.LastPrice >= 1.0)
        SetPriceText(snapshot.Quote.LastPrice);
}

void CDlgTradePanel::OnLockToggle()
{
    m_bLocked = !m_bLocked;
    m_editContract.EnableWindow(!m_bLocked);
}

int CDlgTradePanel::OrderQuantity()
{
    CString text;
    GetDlgItemText(IDC_QUANTITY_EDIT, text);
    return std::atoi(text);
}

bool CDlgTradePanel::OrderPrice(int direction, double& price)
{
    if (m_bCounterPrice) {
        price = MarketStep(m_contract, direction == SIM_BUY ? m_quote.Quote.AskPrice[0] : m_quote.Quote.BidPrice[0]);
    } else {
        CString text;
        m_editPrice.GetWindowText(text);
        price = std::atof(text);
    }
    return price >= 1.0;
}

void CDlgTradePanel::OnBuy()
{
    FollowContractDate();
    double price = 0;
    int quantity = OrderQuantity();
    if (!m_contract.Breed || quantity < 1 || !OrderPrice(SIM_BUY, price))
        return;
    m_account.PlaceOrder(SIM_BUY, SIM_OPEN, quantity, SIM_LIMIT, m_contract, price);
}

void CDlgTradePanel::OnSell()
{
    FollowContractDate();
    double price = 0;
    int quantity = OrderQuantity();
    if (!m_contract.Breed || quantity < 1 || !OrderPrice(SIM_SELL, price))
        return;
    m_account.PlaceOrder(SIM_SELL, SIM_OPEN, quantity, SIM_LIMIT, m_contract, price);
}

void CDlgTradePanel::OnClosePosition()
{
    int rows = m_listPositions.GetItemCount();
    if (rows == 0)
        return;
    int row = m_listPositions.GetNextItem(-1, LVNI_SELECTED);
    if (row < 0 && rows == 1)
        row = 0;
    auto it = m_positionRows.find(row);
    if (row < 0 || it == m_positionRows.end()) {
        ShowNotice("请选择一条持仓记录");
        return;
    }
    // The close is for the selected row's contract, which another window may
    // have made other than the contract shown.
    const DC_Contract target = it->second.Contract;
    int direction = it->second.LongVolume < 1 ? SIM_BUY : SIM_SELL;
    double price = 0;
    int quantity = OrderQuantity();
    if (quantity < 1 || !ClosePrice(target, direction, price))
        return;
    std::vector<SimOrder*> working;
    int held = 0;
    int workingVolume = 0;
    if (!m_account.Batch)
        return;
    {
        // The orders' states are read while the core cannot book into them.
        CScopeLock core(m_account.Batch->Core().Lock());
        m_account.GetClosable(working, held, workingVolume, direction, target);
    }
    // Closing more than is free takes back the close orders still working.
    if (workingVolume + quantity > held) {
        for (SimOrder* order : working)
            m_account.Batch->Core().Cancel(order, true);
    }
    m_account.PlaceOrder(direction, SIM_CLOSE, quantity, SIM_LIMIT, target, price);
}

// The price of a close of the contract. The typed price belongs to the
// contract shown: for another contract the panel first shows that one and
// lets the user price the close; the opposite best price is read from its
// own quote.
bool CDlgTradePanel::ClosePrice(const DC_Contract& contract, int direction, double& price)
{
    if (SameKey(contract, m_contract))
        return OrderPrice(direction, price);
    if (!m_bCounterPrice) {
        // Nothing is placed: the user is told why, on the contract now shown.
        const std::string shown(m_contract.Code, strnlen(m_contract.Code, sizeof(m_contract.Code)));
        const std::string target(contract.Code, strnlen(contract.Code, sizeof(contract.Code)));
        SetContract(contract.Key);
        m_account.NotifyMessage("平仓未报单:价格框中的价格属于" + (shown.empty() ? std::string("原合约") : shown) +
                                ",已切换到" + target + ",请核对价格后再平仓");
        return false;
    }
    DC_ContractQuote snapshot{};
    if (!contract.Breed || GetTickvault()->SubscribeQuote(nullptr, &contract, &snapshot, 1) != 0)
        return false;
    price = MarketStep(contract, direction == SIM_BUY ? snapshot.Quote.AskPrice[0] : snapshot.Quote.BidPrice[0]);
    return price >= 1.0;
}

void CDlgTradePanel::OnCancelOrder()
{
    int row = m_listOrders.GetNextItem(-1, LVNI_SELECTED);
    if (row < 0) {
        ShowNotice("请选择一条委托记录");
        return;
    }
    auto* order = reinterpret_cast<SimOrder*>(m_listOrders.GetItemData(row));
    if (!order || !m_account.Batch)
        return;
    // A row may still show an order of a batch that has gone since the last
    // refresh; only orders of the current batch are handed to its core.
    std::vector<SimOrder*> orders;
    m_account.Batch->GetOrders(orders);
    if (std::find(orders.begin(), orders.end(), order) == orders.end())
        return;
    m_account.Batch->Core().Cancel(order, true);
}

void CDlgTradePanel::OnPresetClicked(const QuantityPreset& preset)
{
    if (!m_contract.Breed)
        return;
    double available;
    {
        CScopeLock money(m_account.MoneyLock());
        available = m_account.Available;
    }
    double last = m_quote.Quote.LastPrice;
    if (last <= 1.0) {
        Invalidate(FALSE);
        return;
    }
    double unitMargin = last * m_contract.Breed->MarginRate * m_contract.Breed->Unit;
    if (unitMargin < 1.0)
        return;
    int quantity = std::max(1, static_cast<int>(available / unitMargin * preset.fraction));
    CString text;
    text.Format("%d", quantity);
    SetDlgItemText(IDC_QUANTITY_EDIT, text);
    Invalidate(FALSE);
}

void CDlgTradePanel::OnPositionRowClicked(int row)
{
    auto it = m_positionRows.find(row);
    if (it == m_positionRows.end())
        return;
    SimPosition position = it->second;
    SetContract(position.Contract.Key);
    CString text;
    text.Format("%d", position.LongVolume < 1 ? position.ShortVolume : position.LongVolume);
    SetDlgItemText(IDC_QUANTITY_EDIT, text);
}

bool CDlgTradePanel::OnQuantitySpin(int delta)
{
    int n = OrderQuantity();
    if (delta < 0)
        ++n;
    else if (delta >= 1 && n >= 2)
        --n;
    CString text;
    text.Format("%d", n);
    SetDlgItemText(IDC_QUANTITY_EDIT, text);
    if (CWnd* edit = GetDlgItem(IDC_QUANTITY_EDIT))
        edit->UpdateWindow();
    // The spin never writes its own position into the edit.
    return true;
}

bool CDlgTradePanel::OnPriceSpin(int delta)
{
    CString text;
    m_editPrice.GetWindowText(text);
    double price = std::atof(text);
    if (m_bCounterPrice || price < 1.0 || !m_contract.Breed)
        return false;
    price += delta > 0 ? -m_contract.Breed->Tick : m_contract.Breed->Tick;
    SetPriceText(price);
    m_editPrice.UpdateWindow();
    return true;
}

void CDlgTradePanel::OnContractEditChanged()
{
    CString typed;
    m_editContract.GetWindowText(typed);
    if (!m_contractList.m_hWnd) {
        m_contractList.m_pPanel = this;
        m_contractList.m_pEdit = &m_editContract;
        m_contractList.Create(IDD_CONTRACT_LIST, AfxGetMainWnd());
    }
    if (m_contractList.m_hWnd && !m_contractList.IsWindowVisible()) {
        CRect edit;
        m_editContract.GetWindowRect(&edit);
        m_contractList.SetWindowPos(nullptr, edit.left, edit.bottom, edit.Width(), kContractListHeight,
                                    SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    }
    m_contractList.Filter(typed);
}

bool CDlgTradePanel::HitEntryArea(CPoint point)
{
    if (m_rcLock.PtInRect(point)) {
        OnLockToggle();
        Invalidate(FALSE);
        return true;
    }
    if (m_rcCounterPrice.PtInRect(point)) {
        OnCounterPriceToggle();
        return true;
    }
    for (size_t i = 0; i < m_buttons.size(); ++i) {
        if (!CRect(m_buttons[i].m_rect).PtInRect(point))
            continue;
        if (i == kButtonBuy)
            OnBuy();
        else if (i == kButtonSell)
            OnSell();
        else if (i == kButtonClose)
            OnClosePosition();
        if (m_hWnd)
            Invalidate(FALSE);
        return true;
    }
    if (m_rcCancel.PtInRect(point)) {
        OnCancelOrder();
        if (m_hWnd)
            Invalidate(FALSE);
        return true;
    }
    for (const QuantityPreset& preset : m_presets) {
        if (CRect(preset.rect).PtInRect(point)) {
            OnPresetClicked(preset);
            return true;
        }
    }
    return false;
}
