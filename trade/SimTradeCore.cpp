#include "trade/SimTradeCore.h"

#include <algorithm>
#include <cstring>
#include <limits>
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
        m_contracts.clear();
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
    auto it = m_contracts.find(ContractKey(order->Contract));
    if (it == m_contracts.end())
        return false;
    const std::vector<SimOrder*>& working = it->second.working;
    return std::find(working.begin(), working.end(), order) != working.end();
}

size_t CSimTradeCore::WorkingCount()
{
    CScopeLock lock(m_lock);
    return m_workingCount;
}

void CSimTradeCore::RemoveWorking(SimOrder* order)
{
    auto it = m_contracts.find(ContractKey(order->Contract));
    if (it == m_contracts.end())
        return;
    SimContractBook& contract = it->second;
    auto at = std::find(contract.working.begin(), contract.working.end(), order);
    if (at == contract.working.end())
        return;
    contract.working.erase(at);
    --m_workingCount;
    contract.Leave(order);
    if (contract.Idle())
        m_contracts.erase(it);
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
    SimContractBook& contract = m_contracts[std::string(ContractKey(order->Contract))];
    contract.tick = grid.Tick();
    contract.working.push_back(order);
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
    if (!t_subscribing && !m_contracts.empty())
        Match(quote);
    NotifyQuote(quote);
    return 0;
}

// A quote's trades come first, among the orders that were in the book before
// them; then its book caps the queues and what entries took; an order that
// met no book at entry meets this one last.
void CSimTradeCore::Match(const DC_ContractQuote* quote)
{
    auto it = m_contracts.find(ContractKey(quote->Contract));
    if (it == m_contracts.end())
        return;
    SimContractBook& contract = it->second;
    const TickGrid grid(contract.tick);
    PassScope pass(*quote, grid);
    const DC_Quote& book = quote->Quote;
    QuoteTicks q;
    q.last = grid.Nearest(book.LastPrice);
    q.tickVolume = book.TickVolume;
    q.day = book.TradingDay;
    q.volume = book.Volume;
    contract.SeeTradingDay(q.day);
    if (q.tickVolume > 0) {
        ShareTrades(contract, q, grid);
        // The book the entries took from may already hold these trades.
        if (!contract.taken.Held(SimStamp{q.day, q.volume})) {
            contract.takenAsks.Traded(q.last, q.tickVolume, true);
            contract.takenBids.Traded(q.last, q.tickVolume, false);
        }
    }
    const SimBookSide bids(book.BidPrice, book.BidVolume, true, grid);
    const SimBookSide asks(book.AskPrice, book.AskVolume, false, grid);
    contract.bids.Cap(bids);
    contract.asks.Cap(asks);
    contract.takenAsks.Cap(asks);
    contract.takenBids.Cap(bids);
    for (size_t i = 0; i < contract.working.size(); ++i) {
        SimOrder* order = contract.working[i];
        if (order->EntrySequence == 0 && order->Remaining() > 0)
            Enter(order, book, contract);
    }
    RemoveFilled(contract);
    if (contract.Idle())
        m_contracts.erase(it);
}

void CSimTradeCore::RemoveFilled(SimContractBook& contract)
{
    const size_t before = contract.working.size();
    auto filled = [&contract](SimOrder* o) {
        if (o->Filled != o->Volume)
            return false;
        contract.Leave(o);
        return true;
    };
    contract.working.erase(std::remove_if(contract.working.begin(), contract.working.end(), filled),
                           contract.working.end());
    m_workingCount -= before - contract.working.size();
}

// At entry the new order meets the book as it stands. The trades of the
// snapshot happened before the order existed, so they fill nothing and are
// not counted toward its queue; the orders already working saw that quote
// when it arrived.
void CSimTradeCore::EntryPass(SimOrder* order, const DC_ContractQuote& snapshot)
{
    if (snapshot.Quote.LastPrice < 1.0f)
        return;
    auto it = m_contracts.find(ContractKey(order->Contract));
    if (it == m_contracts.end())
        return;
    PassScope pass(snapshot, TickGrid(order->Contract));
    Enter(order, snapshot.Quote, it->second);
    if (order->Filled == order->Volume)
        RemoveWorking(order);
    NotifyQuote(&snapshot);
}

void CSimTradeCore::Enter(SimOrder* order, const DC_Quote& book, SimContractBook& contract)
{
    const bool buy = order->Direction == SIM_BUY;
    SimQueues& queues = buy ? contract.bids : contract.asks;
    contract.SeeTradingDay(book.TradingDay);
    TakeBook(order, book, contract);
    if (order->Remaining() > 0) {
        const TickGrid grid(order->Contract);
        const SimBookSide own = buy ? SimBookSide(book.BidPrice, book.BidVolume, true, grid)
                                    : SimBookSide(book.AskPrice, book.AskVolume, false, grid);
        queues.Join(order, SimStamp{book.TradingDay, book.Volume}, own.Shows(order->PriceTicks));
    }
    order->EntrySequence = ++m_entries;
}

// Walks the shown levels of the opposite side from the best, up to the limit:
// each gives what it shows, less what the account's entries took there and
// the market has not traded since, and less what the account's earlier
// working orders of the side take there first. Those stand before the new
// order, the best limit first, then the earliest, each taking from the best
// level on as far as its limit reaches; they still fill only from trades. An
// empty side, or a level at price 0, ends the walk.
void CSimTradeCore::TakeBook(SimOrder* order, const DC_Quote& book, SimContractBook& contract)
{
    const bool buy = order->Direction == SIM_BUY;
    const float* prices = buy ? book.AskPrice : book.BidPrice;
    const int* volumes = buy ? book.AskVolume : book.BidVolume;
    SimTaken& taken = buy ? contract.takenAsks : contract.takenBids;
    const TickGrid grid(order->Contract);
    // A limit reaches the levels up to it: a buy the lower offers, a sell the
    // higher bids; in these units a larger limit reaches further.
    const long long sign = buy ? 1 : -1;
    constexpr int kLevels = 5;
    long long price[kLevels];
    int left[kLevels];
    int count = 0;
    for (; count < kLevels && prices[count] > 0; ++count) {
        price[count] = grid.Nearest(prices[count]);
        left[count] = taken.Left(price[count], volumes[count]);
    }
    auto walk = [&](const SimOrder* taker, int want, auto&& took) {
        for (int i = 0; i < count && want > 0; ++i) {
            if (price[i] * sign > taker->PriceTicks * sign)
                break;
            const int n = std::min(left[i], want);
            if (n <= 0)
                continue;
            left[i] -= n;
            want -= n;
            took(i, n);
        }
    };
    std::vector<const SimOrder*> earlier;
    for (const SimOrder* other : contract.working)
        if (other != order && other->Direction == order->Direction && other->EntrySequence != 0 &&
            other->Remaining() > 0)
            earlier.push_back(other);
    std::sort(earlier.begin(), earlier.end(), [sign](const SimOrder* a, const SimOrder* b) {
        return a->PriceTicks != b->PriceTicks ? a->PriceTicks * sign > b->PriceTicks * sign
                                              : a->EntrySequence < b->EntrySequence;
    });
    for (const SimOrder* other : earlier)
        walk(other, other->Remaining(), [](int, int) {});
    walk(order, order->Remaining(), [&](int i, int n) {
        taken.Take(price[i], n);
        contract.taken = SimStamp{book.TradingDay, book.Volume};
        Fill(n, order, grid.Price(price[i]));
    });
}

// What the quote traded is all the account's orders of the contract can get.
// The orders whose limit the last price went through come first, the
// furthest through first, then the earliest; their lines hold no market lots
// any more. What they leave passes the lines at the last price from the
// front, and the orders it reaches fill, the earliest first, while it lasts.
// It is not known which side traded, so it passes the lines of both sides.
// Every fill after entry is at the order's own limit.
void CSimTradeCore::ShareTrades(SimContractBook& contract, const QuoteTicks& q, const TickGrid& grid)
{
    const SimStamp quote{q.day, q.volume};
    m_candidates.clear();
    auto through = [&](SimQueues::Lines::iterator from, SimQueues::Lines::iterator to, bool buy) {
        for (auto line = from; line != to; ++line) {
            m_through.clear();
            line->second.Through(quote, m_through);
            for (SimOrder* order : m_through)
                m_candidates.push_back({buy ? line->first - q.last : q.last - line->first, order});
        }
    };
    SimQueues::Lines& bids = contract.bids.All();
    SimQueues::Lines& asks = contract.asks.All();
    through(bids.upper_bound(q.last), bids.end(), true);
    through(asks.begin(), asks.lower_bound(q.last), false);
    std::sort(m_candidates.begin(), m_candidates.end(), [](const Candidate& a, const Candidate& b) {
        return a.rank != b.rank ? a.rank > b.rank : a.order->EntrySequence < b.order->EntrySequence;
    });
    int left = q.tickVolume;
    for (const Candidate& c : m_candidates) {
        const int n = std::min(c.order->Remaining(), left);
        if (n < 1)
            continue;
        left -= n;
        Fill(n, c.order, grid.Price(c.order->PriceTicks));
    }

    m_reached.clear();
    for (SimQueues* side : {&contract.bids, &contract.asks})
        if (SimLine* line = side->At(q.last))
            line->Reach(quote, left, m_reached);
    std::sort(m_reached.begin(), m_reached.end(), [](const SimLine::Reached& a, const SimLine::Reached& b) {
        return a.order->EntrySequence < b.order->EntrySequence;
    });
    for (const SimLine::Reached& r : m_reached) {
        const int n = std::min(r.lots, left);
        if (n < 1)
            break;
        left -= n;
        Fill(n, r.order, grid.Price(r.order->PriceTicks));
    }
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
