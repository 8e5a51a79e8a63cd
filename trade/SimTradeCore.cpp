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
    return it != m_working.end() && std::find(it->second.begin(), it->second.end(), order) != it->second.end();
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
    std::vector<SimOrder*>& orders = it->second;
    auto at = std::find(orders.begin(), orders.end(), order);
    if (at == orders.end())
        return;
    orders.erase(at);
    --m_workingCount;
    if (orders.empty())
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
    m_working[std::string(ContractKey(order->Contract))].push_back(order);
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
    if (!t_subscribing) {
        // A new quote is a new book: what entries took from the last one is
        // no longer shown.
        if (!m_taken.empty())
            m_taken.erase(std::string(ContractKey(quote->Contract)));
        if (m_workingCount != 0)
            Match(quote);
    }
    NotifyQuote(quote);
    return 0;
}

void CSimTradeCore::Match(const DC_ContractQuote* quote)
{
    auto it = m_working.find(ContractKey(quote->Contract));
    if (it == m_working.end() || it->second.empty())
        return;
    std::vector<SimOrder*>& orders = it->second;
    TickGrid grid(orders.front()->Contract);
    PassScope pass(*quote, grid);
    QuoteTicks q;
    q.last = grid.Nearest(quote->Quote.LastPrice);
    q.tickVolume = quote->Quote.TickVolume;
    q.day = quote->Quote.TradingDay;
    q.volume = quote->Quote.Volume;
    // The trades are shared first, among the orders that were in the book
    // before them; an order that met no book at entry meets this one after.
    if (q.tickVolume > 0)
        ShareTrades(orders, q, grid);
    for (SimOrder* order : orders)
        if (order->EntrySequence == 0 && order->Remaining() > 0)
            Enter(order, quote->Quote, grid, orders);
    RemoveFilled(orders);
    if (orders.empty())
        m_working.erase(it);
}

void CSimTradeCore::RemoveFilled(std::vector<SimOrder*>& working)
{
    const size_t before = working.size();
    working.erase(std::remove_if(working.begin(), working.end(),
                                 [](const SimOrder* o) { return o->Filled == o->Volume; }),
                  working.end());
    m_workingCount -= before - working.size();
}

// At entry the new order meets the book as it stands. The trades of the
// snapshot happened before the order existed, so they fill nothing and are
// not counted toward its queue; the orders already working saw that quote
// when it arrived.
void CSimTradeCore::EntryPass(SimOrder* order, const DC_ContractQuote& snapshot)
{
    if (snapshot.Quote.LastPrice < 1.0f)
        return;
    auto it = m_working.find(ContractKey(order->Contract));
    if (it == m_working.end())
        return;
    TickGrid grid(order->Contract);
    PassScope pass(snapshot, grid);
    Enter(order, snapshot.Quote, grid, it->second);
    if (order->Filled == order->Volume)
        RemoveWorking(order);
    NotifyQuote(&snapshot);
}

void CSimTradeCore::Enter(SimOrder* order, const DC_Quote& book, const TickGrid& grid,
                          const std::vector<SimOrder*>& working)
{
    TakeBook(order, book, grid);
    // The queue is counted before the order takes its own place in it.
    if (order->Remaining() > 0)
        order->QueueAhead = QueueAt(order, book, grid, working);
    order->EntrySequence = ++m_entries;
    order->EntryDay = book.TradingDay;
    order->EntryVolume = book.Volume;
}

// Walks the shown levels of the opposite side from the best, up to the limit:
// each gives what it shows, less what earlier entries took from the same
// book, at its own price. An empty side, or a level at price 0, ends the walk.
void CSimTradeCore::TakeBook(SimOrder* order, const DC_Quote& book, const TickGrid& grid)
{
    const bool buy = order->Direction == SIM_BUY;
    const float* prices = buy ? book.AskPrice : book.BidPrice;
    const int* volumes = buy ? book.AskVolume : book.BidVolume;
    std::map<long long, int>* taken = nullptr;
    for (int i = 0; i < 5 && order->Remaining() > 0; ++i) {
        if (prices[i] <= 0)
            break;
        const long long price = grid.Nearest(prices[i]);
        if (buy ? price > order->PriceTicks : price < order->PriceTicks)
            break;
        if (!taken) {
            TakenBook& contract = m_taken[std::string(ContractKey(order->Contract))];
            taken = buy ? &contract.asks : &contract.bids;
        }
        int& gone = (*taken)[price];
        const int n = std::min(volumes[i] - gone, order->Remaining());
        if (n <= 0)
            continue;
        gone += n;
        Fill(n, order, grid.Price(price));
    }
}

// Ahead of a resting order: what its own side shows at its price, and the
// rest of every order of the account already resting there on that side.
int CSimTradeCore::QueueAt(const SimOrder* order, const DC_Quote& book, const TickGrid& grid,
                           const std::vector<SimOrder*>& working) const
{
    const bool buy = order->Direction == SIM_BUY;
    const float* prices = buy ? book.BidPrice : book.AskPrice;
    const int* volumes = buy ? book.BidVolume : book.AskVolume;
    long long ahead = 0;
    for (int i = 0; i < 5; ++i)
        if (prices[i] > 0 && grid.Nearest(prices[i]) == order->PriceTicks)
            ahead += std::max(volumes[i], 0);
    for (const SimOrder* other : working)
        if (other != order && other->EntrySequence != 0 && (other->Direction == SIM_BUY) == buy &&
            other->PriceTicks == order->PriceTicks)
            ahead += other->Remaining();
    return static_cast<int>(std::min<long long>(ahead, std::numeric_limits<int>::max()));
}

// What the quote traded is all the account's orders of the contract can get.
// The order furthest through the last price goes first (the highest buy, the
// lowest sell), then the one that entered first. An order the last price
// traded through takes what is left; an order at the last price counts what
// reached that price toward its queue and takes only what traded past it.
// Every fill after entry is at the order's own limit.
void CSimTradeCore::ShareTrades(const std::vector<SimOrder*>& working, const QuoteTicks& q, const TickGrid& grid)
{
    m_candidates.clear();
    for (SimOrder* order : working) {
        if (order->EntrySequence == 0 || order->Remaining() <= 0)
            continue;
        // The book the order met already held this quote's trades.
        if (q.volume > 0 && q.day == order->EntryDay && q.volume <= order->EntryVolume)
            continue;
        const long long through = order->Direction == SIM_BUY ? order->PriceTicks - q.last : q.last - order->PriceTicks;
        if (through >= 0)
            m_candidates.push_back({through, order});
    }
    std::sort(m_candidates.begin(), m_candidates.end(), [](const Candidate& a, const Candidate& b) {
        return a.through != b.through ? a.through > b.through : a.order->EntrySequence < b.order->EntrySequence;
    });
    int left = q.tickVolume;
    int atPrice = -1;
    for (const Candidate& c : m_candidates) {
        SimOrder* order = c.order;
        int n;
        if (c.through > 0) {
            n = std::min(order->Remaining(), left);
        } else {
            if (atPrice < 0)
                atPrice = left;
            order->TradedAtPrice += atPrice;
            const int pastQueue = order->TradedAtPrice - order->QueueAhead - order->FilledAtPrice;
            n = std::min({order->Remaining(), pastQueue, left});
            if (n > 0)
                order->FilledAtPrice += n;
        }
        if (n < 1)
            continue;
        left -= n;
        Fill(n, order, grid.Price(order->PriceTicks));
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
