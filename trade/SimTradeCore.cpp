#include "trade/SimTradeCore.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "trade/OrderBatch.h"
#include "trade/SimAccount.h"

namespace {

// The market traded through the order price.
constexpr double kThroughTolerance = 0.0001;
// The market traded at the order price.
constexpr double kAtTolerance = 0.00001;

bool SameKey(const DC_Contract& a, const DC_Contract& b)
{
    return std::strncmp(a.Key, b.Key, sizeof(a.Key)) == 0;
}

}  // namespace

CSimTradeCore::CSimTradeCore()
{
    InitializeCriticalSection(&m_lock);
}

CSimTradeCore::~CSimTradeCore()
{
    // No quote may reach the core once its members start to go.
    Detach();
    {
        CScopeLock lock(m_lock);
        m_listeners.clear();
        m_working.clear();
    }
    DeleteCriticalSection(&m_lock);
}

void CSimTradeCore::Detach()
{
    UnsubscribeAll();
    GetTickvault()->RemoveListener(this);
}

void CSimTradeCore::AddListener(ITradeCoreListener* listener)
{
    CScopeLock lock(m_lock);
    m_listeners.insert(listener);
}

void CSimTradeCore::RemoveListener(ITradeCoreListener* listener)
{
    CScopeLock lock(m_lock);
    m_listeners.erase(listener);
}

bool CSimTradeCore::IsWorking(const SimOrder* order)
{
    CScopeLock lock(m_lock);
    return m_working.count(const_cast<SimOrder*>(order)) != 0;
}

size_t CSimTradeCore::WorkingCount()
{
    CScopeLock lock(m_lock);
    return m_working.size();
}

void CSimTradeCore::Submit(SimOrder* order)
{
    if (order->Type == SIM_IMMEDIATE) {
        Fill(order->Volume, order, order->Price);
        return;
    }
    {
        CScopeLock lock(m_lock);
        if (!IsCovered(order)) {
            Reject(order);
            return;
        }
    }
    // The centre is called without the core lock: its dispatch thread holds
    // its store lock while it waits for ours.
    Subscribe(&order->Contract);
    DC_ContractQuote snapshot{};
    int read = GetTickvault()->SubscribeQuote(nullptr, &order->Contract, &snapshot, 1);

    CScopeLock lock(m_lock);
    m_working.insert(order);
    NotifyOrderChanged(order);
    // An order that is already marketable fills at once.
    if (read == 0)
        OnQuote(0, &snapshot);
}

bool CSimTradeCore::IsCovered(SimOrder* order)
{
    COrderBatch* batch = dynamic_cast<COrderBatch*>(order->Owner);
    return !batch || batch->CheckCloseVolume(order);
}

void CSimTradeCore::Reject(SimOrder* order)
{
    order->Status = SIM_REJECTED;
    if (CSimAccount* account = order->Account) {
        CScopeLock money(account->MoneyLock());
        account->FrozenMargin -= order->Volume * order->Margin;
        account->FrozenFee -= order->Volume * order->Fee;
        account->Available += order->Volume * order->Margin + order->Volume * order->Fee;
    }
    if (order->Owner)
        order->Owner->OnError("错误:持仓不足平", order);
}

void CSimTradeCore::Cancel(SimOrder* order, bool report)
{
    CScopeLock lock(m_lock);
    if (!order->IsWorking()) {
        if (report && order->Owner)
            order->Owner->OnError("错误:撤单失败", order);
        return;
    }
    order->Status = order->Filled > 0 ? SIM_REMAINDER_CANCELLED : SIM_CANCELLED;
    int rest = order->Remaining();
    if (CSimAccount* account = order->Account) {
        CScopeLock money(account->MoneyLock());
        account->FrozenMargin -= rest * order->Margin;
        account->FrozenFee -= rest * order->Fee;
        account->Available += rest * order->Margin;
        account->Available += rest * order->Fee;
    }
    if (order->Owner)
        order->Owner->OnOrderChanged(order);
    m_working.erase(order);
}

int CSimTradeCore::OnQuote(int, const DC_ContractQuote* quote)
{
    if (!quote || quote->Quote.LastPrice < 1.0f)
        return 0;
    CScopeLock lock(m_lock);
    if (!m_working.empty())
        Match(quote);
    NotifyQuote(quote);
    return 0;
}

void CSimTradeCore::Match(const DC_ContractQuote* quote)
{
    double bid1 = quote->Quote.BidPrice[0];
    double ask1 = quote->Quote.AskPrice[0];
    double last = quote->Quote.LastPrice;
    for (SimOrder* order : m_working) {
        if (!SameKey(order->Contract, quote->Contract))
            continue;
        if (order->Direction == SIM_BUY)
            MatchBuy(order, bid1, ask1, last, quote);
        else
            MatchSell(order, bid1, ask1, last, quote);
    }
    std::vector<SimOrder*> done;
    for (SimOrder* order : m_working)
        if (order->Filled == order->Volume)
            done.push_back(order);
    for (SimOrder* order : done)
        m_working.erase(order);
}

void CSimTradeCore::MatchBuy(SimOrder* order, double bid1, double ask1, double last, const DC_ContractQuote* quote)
{
    const DC_Quote& q = quote->Quote;
    double price = order->Price;
    if (order->QueueAhead == 0 && std::fabs(bid1 - price) < kAtTolerance)
        order->QueueAhead = q.BidVolume[0];
    int n;
    if (price - kThroughTolerance > last) {
        n = order->Remaining();
    } else if (price + kAtTolerance > last) {
        order->TradedAtPrice += q.TickVolume;
        n = std::min(order->TradedAtPrice - order->QueueAhead, order->Remaining());
    } else {
        return;
    }
    if (n < 1)
        return;
    // An empty best offer (no price or no volume) gives no better price.
    bool offerBetter = price - kAtTolerance > ask1 && ask1 > 0 && q.AskVolume[0] > 0;
    if (offerBetter)
        FillAtBest(order, n, ask1, q.AskVolume[0], ask1 + order->Contract.Breed->Tick);
    else
        Fill(n, order, price);
}

void CSimTradeCore::MatchSell(SimOrder* order, double bid1, double ask1, double last, const DC_ContractQuote* quote)
{
    const DC_Quote& q = quote->Quote;
    double price = order->Price;
    if (order->QueueAhead == 0 && std::fabs(ask1 - price) < kAtTolerance)
        order->QueueAhead = q.AskVolume[0];
    int n;
    if (last > price + kThroughTolerance) {
        n = order->Remaining();
    } else if (last > price - kAtTolerance) {
        order->TradedAtPrice += q.TickVolume;
        n = std::min(order->TradedAtPrice - order->QueueAhead, order->Remaining());
    } else {
        return;
    }
    if (n < 1)
        return;
    bool bidBetter = bid1 > price + kAtTolerance && q.BidVolume[0] > 0;
    if (bidBetter)
        FillAtBest(order, n, bid1, q.BidVolume[0], bid1 - order->Contract.Breed->Tick);
    else
        Fill(n, order, price);
}

void CSimTradeCore::FillAtBest(SimOrder* order, int n, double best, int bestVolume, double nextPrice)
{
    if (bestVolume >= n) {
        Fill(n, order, best);
        return;
    }
    Fill(bestVolume, order, best);
    Fill(n - bestVolume, order, nextPrice);
}

void CSimTradeCore::Fill(int volume, SimOrder* order, double price)
{
    order->AvgFillPrice = (order->Filled * order->AvgFillPrice + volume * price) / (order->Filled + volume);
    order->Filled += volume;
    SimFill* fill = new SimFill;
    fill->Id = NewGuidText();
    fill->Price = price;
    fill->Time = GetTickvault()->GetServerTime(false);
    fill->Volume = volume;
    fill->Fee = order->Fee * volume;
    order->Status = order->Remaining() != 0 ? SIM_PARTLY_FILLED : SIM_FILLED;
    if (CSimAccount* account = order->Account) {
        CScopeLock money(account->MoneyLock());
        account->FrozenMargin -= order->Margin * volume;
        account->Margin += order->Margin * volume;
        account->FrozenFee -= order->Fee * volume;
        account->Fees += order->Fee * volume;
    }
    order->Fills.push_back(fill);
    NotifyTrade(order, fill);
}

void CSimTradeCore::NotifyTrade(SimOrder* order, SimFill* fill)
{
    CScopeLock lock(m_lock);
    for (ITradeCoreListener* listener : m_listeners)
        listener->OnTrade(order, fill);
}

void CSimTradeCore::NotifyOrderChanged(SimOrder* order)
{
    for (ITradeCoreListener* listener : m_listeners)
        listener->OnOrderChanged(order);
}

void CSimTradeCore::NotifyQuote(const DC_ContractQuote* quote)
{
    for (ITradeCoreListener* listener : m_listeners)
        listener->OnQuote(quote);
}
