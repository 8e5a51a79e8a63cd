#include "trade/OrderBatch.h"

#include <atomic>
#include <cstring>

#include "common/ContractKey.h"
#include "include/ITickvault.h"
#include "platform/base/Clock.h"
#include "trade/SimAccount.h"
#include "trade/TickGrid.h"

namespace {

// Money is saved at most once per this many milliseconds of quote traffic.
constexpr DWORD kSavePacingMs = 5000;

// One pacing clock for the whole library; 0 until the first recompute.
std::atomic<bool> g_pacingStarted{false};
std::atomic<DWORD> g_pacingClock{0};

bool SaveIsDue()
{
    DWORD now = GetTickCount();
    if (!g_pacingStarted.exchange(true)) {
        g_pacingClock = now;
        return false;
    }
    DWORD start = g_pacingClock.load();
    if (static_cast<DWORD>(now - start) <= kSavePacingMs)
        return false;
    return g_pacingClock.compare_exchange_strong(start, now);
}

// A quote price on the contract's step grid, without the float's error.
double MarketPrice(const DC_Contract& contract, float price)
{
    if (price < 1.0f)
        return price;
    TickGrid grid(contract);
    return grid.Price(grid.Nearest(price));
}

std::string KeyOf(const DC_Contract& contract)
{
    return std::string(contract.Key, strnlen(contract.Key, sizeof(contract.Key)));
}

// The orders by which CloseAll closes the positions: the program places no
// other order for immediate execution.
bool IsClosingOrder(const SimOrder* order)
{
    return order->Type == SIM_IMMEDIATE;
}

}  // namespace

COrderBatch::COrderBatch()
{
    InitializeCriticalSection(&m_lock);
    m_core.AddListener(this);
}

COrderBatch::~COrderBatch()
{
    // Quotes stop first: the dispatch thread must not see orders being freed.
    m_core.Detach();
    m_core.RemoveListener(this);
    std::vector<SimOrder*> orders;
    GetOrders(orders);
    for (SimOrder* order : orders)
        m_core.Cancel(order, false);
    CScopeLock lock(m_lock);
    for (SimOrder* order : m_orders)
        delete order;
    m_orders.clear();
    for (auto& [key, position] : m_positions)
        delete position;
    m_positions.clear();
}

std::string COrderBatch::CreateOrder(int direction, int offset, int volume, CSimAccount* account,
                                     const DC_ContractQuote* snapshot, int type, DC_Contract contract, double price,
                                     double marginPerUnit, double feePerUnit)
{
    SimOrder* order = new SimOrder;
    GetContractKey(contract);
    order->Contract = contract;
    order->Direction = direction;
    order->Offset = offset;
    order->Volume = volume;
    order->Id = NewGuidText();
    order->Price = price;
    order->Status = SIM_QUEUED;
    if (snapshot) {
        order->TradingDay = snapshot->Quote.TradingDay;
        order->QuoteTime = snapshot->Quote.UpdateTime;
    }
    order->Margin = marginPerUnit;
    order->Fee = feePerUnit;
    order->Account = account;
    order->Owner = this;
    order->Type = type;
    std::string id = order->Id;
    {
        CScopeLock lock(m_lock);
        m_orders.push_back(order);
    }
    // Submitted outside the batch lock: the core lock always comes first.
    m_core.Submit(order);
    return id;
}

void COrderBatch::GetOrders(std::vector<SimOrder*>& out)
{
    CScopeLock lock(m_lock);
    out = m_orders;
}

void COrderBatch::GetPositions(std::vector<SimPosition>& out)
{
    CScopeLock lock(m_lock);
    out.clear();
    for (const auto& [key, position] : m_positions) {
        if (position->LongVolume > 0 && position->ShortVolume > 0) {
            SimPosition longSide = *position;
            longSide.ShortVolume = 0;
            longSide.ShortPrice = 0;
            SimPosition shortSide = *position;
            shortSide.LongVolume = 0;
            shortSide.LongPrice = 0;
            out.push_back(longSide);
            out.push_back(shortSide);
        } else {
            out.push_back(*position);
        }
    }
}

bool COrderBatch::CheckCloseVolume(const SimOrder* order)
{
    if (order->Offset != SIM_CLOSE)
        return true;
    CScopeLock lock(m_lock);
    auto it = m_positions.find(KeyOf(order->Contract));
    if (it == m_positions.end())
        return false;
    int working = 0;
    for (const SimOrder* other : m_orders)
        if (other->Offset == SIM_CLOSE && other->Direction == order->Direction && other->IsWorking() &&
            KeyOf(other->Contract) == KeyOf(order->Contract))
            working += other->Remaining();
    int held = order->Direction == SIM_BUY ? it->second->ShortVolume : it->second->LongVolume;
    return working <= held;
}

void COrderBatch::OnTrade(SimOrder* order, SimFill* fill)
{
    // The batch's closing fills are made when the account closes it, which
    // a market replay does just after its start has switched the server
    // clock to the replayed day: they carry the real moment, as the batch's
    // row does.
    if (IsClosingOrder(order))
        fill->Time = GetTickvault()->GetServerTime(true);
    // The market price of the quote being matched: the equity shown after
    // this fill values the position at it, and so does the money stored.
    const double mark = CSimTradeCore::PassLastPrice();
    {
        CScopeLock lock(m_lock);
        std::string key = KeyOf(order->Contract);
        auto it = m_positions.find(key);
        if (it == m_positions.end()) {
            if (order->Offset != SIM_OPEN)
                return;
            SimPosition* position = new SimPosition;
            position->Contract = order->Contract;
            it = m_positions.emplace(key, position).first;
        }
        SimPosition* position = it->second;
        position->ApplyFill(order, fill);
        if (order->Offset == SIM_CLOSE && position->LongVolume + position->ShortVolume == 0) {
            delete position;
            m_positions.erase(it);
        } else if (mark >= 1.0) {
            position->MarkToMarket(mark);
        }
    }
    // The fill and the money after it are stored before anyone hears of it.
    Account->SaveFill(this, order, fill, Settle());
    Account->NotifyOrderChanged(order);
}

void COrderBatch::OnOrderChanged(SimOrder* order)
{
    Account->NotifyOrderChanged(order);
    RecomputeEquity();
}

void COrderBatch::OnError(std::string text, SimOrder* order)
{
    Account->NotifyMessage(text);
    Account->NotifyOrderChanged(order);
    Account->NotifyAccountChanged();
}

void COrderBatch::OnQuote(const DC_ContractQuote* quote)
{
    {
        CScopeLock lock(m_lock);
        for (auto& [key, position] : m_positions)
            if (std::strncmp(position->Contract.Key, quote->Contract.Key, sizeof(quote->Contract.Key)) == 0)
                position->MarkToMarket(MarketPrice(position->Contract, quote->Quote.LastPrice));
    }
    RecomputeEquity();
}

void COrderBatch::RecomputeEquity()
{
    double floatProfit = 0;
    {
        CScopeLock lock(m_lock);
        for (const auto& [key, position] : m_positions)
            floatProfit += position->LongProfit + position->ShortProfit;
    }
    std::int64_t now = GetTickvault()->GetServerTime(false);
    {
        CScopeLock money(Account->MoneyLock());
        Account->FloatProfit = floatProfit;
        Account->UpdateTime = now;
        Account->Equity = Account->Available + Account->FloatProfit + Account->Margin + Account->FrozenMargin;
    }
    Account->NotifyAccountChanged();
    if (SaveIsDue())
        Account->SaveMoney(this, Settle());
}

Settlement COrderBatch::Settle()
{
    Settlement settlement;
    // The closes stand for the ones an orderly close would make now, which
    // carry the real moment.
    settlement.time = GetTickvault()->GetServerTime(true);
    CScopeLock lock(m_lock);
    double profit = 0;
    for (const auto& [key, position] : m_positions) {
        profit += position->OpenProfit();
        if (position->LongVolume > 0)
            settlement.closes.push_back({SIM_SELL, position->LongVolume, position->LastPrice});
        if (position->ShortVolume > 0)
            settlement.closes.push_back({SIM_BUY, position->ShortVolume, position->LastPrice});
    }
    CScopeLock money(Account->MoneyLock());
    settlement.money = Account->Available + Account->Margin + Account->FrozenMargin + Account->FrozenFee + profit;
    return settlement;
}

void COrderBatch::CloseAll()
{
    std::vector<SimOrder*> orders;
    GetOrders(orders);
    for (SimOrder* order : orders)
        m_core.Cancel(order, false);

    struct Instruction {
        int direction;
        int volume;
        DC_Contract contract;
        double price;
    };
    std::vector<Instruction> instructions;
    {
        CScopeLock lock(m_lock);
        for (const auto& [key, position] : m_positions) {
            if (position->LongVolume > 0)
                instructions.push_back({SIM_SELL, position->LongVolume, position->Contract, position->LastPrice});
            if (position->ShortVolume > 0)
                instructions.push_back({SIM_BUY, position->ShortVolume, position->Contract, position->LastPrice});
        }
    }
    for (const Instruction& step : instructions)
        Account->PlaceOrder(step.direction, SIM_CLOSE, step.volume, SIM_IMMEDIATE, step.contract, step.price);
}
