#include "trade/SimTradeCore.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <vector>

#include "trade/OrderBatch.h"
#include "trade/SimAccount.h"
#include "trade/TickGrid.h"

namespace {

// Set while Submit subscribes on this thread: the snapshot the subscription
// delivers is the same quote the working orders have already seen, so it
// only reaches the listeners and matches nothing.
thread_local bool t_subscribing = false;

// The last price of the quote being matched on this thread.
thread_local double t_passLast = 0;

// Marks a matching pass on this thread with its quote's last price.
class PassScope {
public:
    PassScope(const DC_ContractQuote& quote, const TickGrid& grid) : m_saved(t_passLast)
    {
        t_passLast = grid.Price(grid.Nearest(quote.Quote.LastPrice));
    }
    ~PassScope() { t_passLast = m_saved; }
    PassScope(const PassScope&) = delete;
    PassScope& operator=(const PassScope&) = delete;

private:
    double m_saved;
};

std::string_view ContractKey(const DC_Contract& contract)
{
    return std::string_view(contract.Key, strnlen(contract.Key, sizeof(contract.Key)));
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
        m_workingCount = 0;
    }
    DeleteCriticalSection(&m_lock);
}

void CSimTradeCore::Detach()
{
    UnsubscribeAll();
    GetTickvault()->RemoveListener(this);
}

double CSimTradeCore::PassLastPrice()
{
    return t_passLast;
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
    auto it = m_working.find(ContractKey(order->Contract));
    return it != m_working.end() && it->second.count(const_cast<SimOrder*>(order)) != 0;
}

size_t CSimTradeCore::WorkingCount()
{
    CScopeLock lock(m_lock);
    return m_workingCount;
}

void CSimTradeCore::RemoveWorking(SimOrder* order)
{
    auto it = m_working.find(ContractKey(order->Contract));
    if (it == m_working.end())
        return;
    m_workingCount -= it->second.erase(order);
    if (it->second.empty())
        m_working.erase(it);
}

void CSimTradeCore::Submit(SimOrder* order)
{
    TickGrid grid(order->Contract);
    if (order->Type == SIM_IMMEDIATE) {
        // Immediate orders carry a market price: the nearest step.
        order->PriceTicks = grid.Nearest(order->Price);
        Fill(order->Volume, order, grid.Price(order->PriceTicks));
        return;
    }
    // A limit off the grid becomes the nearest step that does not cross it.
    order->PriceTicks = grid.Limit(order->Price, order->Direction);
    order->Price = grid.Price(order->PriceTicks);
    {
        CScopeLock lock(m_lock);
        if (!IsCovered(order)) {
            Reject(order);
            return;
        }
    }
    // The centre is called without the core lock: its dispatch thread holds
    // its store lock while it waits for ours.
    if (!IsSubscribed(&order->Contract)) {
        t_subscribing = true;
        Subscribe(&order->Contract);
        t_subscribing = false;
    }
    DC_ContractQuote snapshot{};
    int read = GetTickvault()->SubscribeQuote(nullptr, &order->Contract, &snapshot, 1);

    CScopeLock lock(m_lock);
    m_working[std::string(ContractKey(order->Contract))].insert(order);
    ++m_workingCount;
    NotifyOrderChanged(order);
    // An order that is already marketable fills at once.
    if (read == 0)
        EntryPass(order, snapshot);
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
    RemoveWorking(order);
}

int CSimTradeCore::OnQuote(int, const DC_ContractQuote* quote)
{
    if (!quote || quote->Quote.LastPrice < 1.0f)
        return 0;
    CScopeLock lock(m_lock);
    if (m_workingCount != 0 && !t_subscribing)
        Match(quote);
    NotifyQuote(quote);
    return 0;
}

CSimTradeCore::QuoteTicks CSimTradeCore::ToTicks(const DC_ContractQuote& quote, const TickGrid& grid)
{
    const DC_Quote& in = quote.Quote;
    QuoteTicks q;
    q.last = grid.Nearest(in.LastPrice);
    q.hasBid = in.BidPrice[0] > 0;
    q.hasAsk = in.AskPrice[0] > 0;
    q.bid = q.hasBid ? grid.Nearest(in.BidPrice[0]) : 0;
    q.ask = q.hasAsk ? grid.Nearest(in.AskPrice[0]) : 0;
    q.bidVolume = in.BidVolume[0];
    q.askVolume = in.AskVolume[0];
    q.tickVolume = in.TickVolume;
    return q;
}

void CSimTradeCore::Match(const DC_ContractQuote* quote)
{
    auto it = m_working.find(ContractKey(quote->Contract));
    if (it == m_working.end() || it->second.empty())
        return;
    std::set<SimOrder*>& orders = it->second;
    TickGrid grid((*orders.begin())->Contract);
    PassScope pass(*quote, grid);
    QuoteTicks q = ToTicks(*quote, grid);
    for (SimOrder* order : orders)
        MatchOrder(order, q, grid);
    for (auto o = orders.begin(); o != orders.end();) {
        if ((*o)->Filled == (*o)->Volume) {
            o = orders.erase(o);
            --m_workingCount;
        } else {
            ++o;
        }
    }
    if (orders.empty())
        m_working.erase(it);
}

// At entry the new order meets the book as it stands: a limit that reaches
// the opposite best fills there at once. The trades of the snapshot happened
// before the order existed, so they fill nothing and are not counted toward
// its queue; the orders already working saw that quote when it arrived.
void CSimTradeCore::EntryPass(SimOrder* order, const DC_ContractQuote& snapshot)
{
    if (snapshot.Quote.LastPrice < 1.0f)
        return;
    TickGrid grid(order->Contract);
    PassScope pass(snapshot, grid);
    QuoteTicks q = ToTicks(snapshot, grid);
    TakeQueuePlace(order, q);
    TakeBook(order, q, grid);
    if (order->Filled == order->Volume)
        RemoveWorking(order);
    NotifyQuote(&snapshot);
}

// The queue ahead is the own side's best level, the first time it stands at
// the order price. Once the market has traded at the price with nobody known
// ahead, the order stood first there: a level that forms later is behind it.
void CSimTradeCore::TakeQueuePlace(SimOrder* order, const QuoteTicks& q)
{
    if (order->QueueAhead != 0 || order->TradedAtPrice != 0)
        return;
    const long long p = order->PriceTicks;
    if (order->Direction == SIM_BUY && q.hasBid && q.bid == p)
        order->QueueAhead = q.bidVolume;
    else if (order->Direction != SIM_BUY && q.hasAsk && q.ask == p)
        order->QueueAhead = q.askVolume;
}

// Fills what the opposite best level shows, at its price, then the rest one
// step beyond it where that step is within the limit; the remainder waits.
void CSimTradeCore::TakeBook(SimOrder* order, const QuoteTicks& q, const TickGrid& grid)
{
    const long long p = order->PriceTicks;
    const bool buy = order->Direction == SIM_BUY;
    const bool hasBest = buy ? q.hasAsk && q.askVolume > 0 : q.hasBid && q.bidVolume > 0;
    if (!hasBest)
        return;
    const long long best = buy ? q.ask : q.bid;
    if (buy ? best > p : best < p)
        return;
    const int shown = buy ? q.askVolume : q.bidVolume;
    Fill(std::min(shown, order->Remaining()), order, grid.Price(best));
    const long long next = buy ? best + 1 : best - 1;
    if (order->Remaining() > 0 && (buy ? next <= p : next >= p))
        Fill(order->Remaining(), order, grid.Price(next));
}

void CSimTradeCore::MatchOrder(SimOrder* order, const QuoteTicks& q, const TickGrid& grid)
{
    const long long p = order->PriceTicks;
    const bool buy = order->Direction == SIM_BUY;
    TakeQueuePlace(order, q);
    bool through = buy ? q.last < p : q.last > p;
    int n = MatchVolume(order, through, q.last == p, q.tickVolume);
    if (n < 1)
        return;
    // A better opposite level fills first; the rest one step beyond it, never
    // beyond the limit. An empty opposite side offers nothing better.
    if (buy && q.hasAsk && q.askVolume > 0 && q.ask < p)
        FillAtBest(order, n, q.ask, q.askVolume, std::min(q.ask + 1, p), grid);
    else if (!buy && q.hasBid && q.bidVolume > 0 && q.bid > p)
        FillAtBest(order, n, q.bid, q.bidVolume, std::max(q.bid - 1, p), grid);
    else
        Fill(n, order, grid.Price(p));
}

// A trade through the price fills the rest. A trade at the price fills what
// traded there beyond the queue ahead, less what the order already filled
// that way: each traded unit is counted once.
int CSimTradeCore::MatchVolume(SimOrder* order, bool through, bool atPrice, int tickVolume)
{
    if (through)
        return order->Remaining();
    if (!atPrice)
        return 0;
    order->TradedAtPrice += tickVolume;
    int n = std::min(order->TradedAtPrice - order->QueueAhead - order->FilledAtPrice, order->Remaining());
    if (n > 0)
        order->FilledAtPrice += n;
    return n;
}

void CSimTradeCore::FillAtBest(SimOrder* order, int n, long long best, int bestVolume, long long next,
                               const TickGrid& grid)
{
    if (bestVolume >= n) {
        Fill(n, order, grid.Price(best));
        return;
    }
    Fill(bestVolume, order, grid.Price(best));
    Fill(n - bestVolume, order, grid.Price(next));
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
