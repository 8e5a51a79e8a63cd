#include "trade/SimTradeQueue.h"

#include <algorithm>
#include <limits>

#include "trade/TickGrid.h"

SimBookSide::SimBookSide(const float* prices, const int* volumes, bool bids, const TickGrid& grid) : m_bids(bids)
{
    while (m_count < kLevels && prices[m_count] > 0) {
        m_prices[m_count] = grid.Nearest(prices[m_count]);
        m_volumes[m_count] = std::max(volumes[m_count], 0);
        ++m_count;
    }
}

std::optional<int> SimBookSide::Shows(long long price) const
{
    if (m_count == 0)
        return std::nullopt;
    // Better for the side: higher for bids, lower for offers.
    const long long sign = m_bids ? 1 : -1;
    if (price * sign > m_prices[0] * sign)
        return 0;
    if (price * sign < m_prices[m_count - 1] * sign)
        return std::nullopt;
    int volume = 0;
    for (int i = 0; i < m_count; ++i)
        if (m_prices[i] == price)
            volume += m_volumes[i];
    return volume;
}

namespace {

// Orders of another trading day start another day's queue.
bool SameDay(const SimOrder* a, const SimOrder* b)
{
    return a->EntryDay == b->EntryDay;
}

// The volume a trade at the price must move before it reaches the order:
// the queue of the order's day up to it, and every earlier day's queue
// there with the account's orders between those and it.
long long VolumeBefore(const SimQueues::Level& level, const SimOrder* order)
{
    long long earlier = 0;  // past the earlier days' queues and the orders since
    long long day = 0;      // through the queue of the current day
    const SimOrder* previous = nullptr;
    for (const SimOrder* other : level.orders) {
        if (previous && !SameDay(previous, other)) {
            earlier = std::max(earlier, day);
            day = 0;
        }
        if (other == order)
            return std::max(earlier, day + other->MarketAhead);
        earlier += other->Remaining();
        day += other->MarketAhead + other->Remaining();
        previous = other;
    }
    return 0;
}

}  // namespace

void SimQueues::Join(SimOrder* order, std::optional<int> shown)
{
    Level& level = m_levels[order->PriceTicks];
    if (shown)
        CapQueue(level, *shown);
    // Only the market volume of the order's day is in the book it met.
    long long market = level.marketBehind;
    for (const SimOrder* other : level.orders)
        if (SameDay(other, order))
            market += other->MarketAhead;
    const long long later = shown && *shown > market ? *shown - market : 0;
    order->MarketAhead = static_cast<int>(level.marketBehind + later);
    level.marketBehind = 0;
    level.orders.push_back(order);
    order->QueueAhead =
        static_cast<int>(std::min<long long>(VolumeBefore(level, order), std::numeric_limits<int>::max()));
}

void SimQueues::Leave(SimOrder* order)
{
    auto it = m_levels.find(order->PriceTicks);
    if (it == m_levels.end())
        return;
    Level& level = it->second;
    auto at = std::find(level.orders.begin(), level.orders.end(), order);
    if (at == level.orders.end())
        return;
    if (at + 1 != level.orders.end()) {
        SimOrder* next = *(at + 1);
        if (next->EntryDay <= order->EntryDay)
            next->MarketAhead += order->MarketAhead;
    } else if (order->EntryDay == m_day)
        level.marketBehind += order->MarketAhead;
    level.orders.erase(at);
    if (level.Empty())
        m_levels.erase(it);
}

void SimQueues::Cap(const SimBookSide& side)
{
    for (auto it = m_levels.begin(); it != m_levels.end();) {
        if (std::optional<int> shown = side.Shows(it->first))
            CapQueue(it->second, *shown);
        it = it->second.Empty() ? m_levels.erase(it) : std::next(it);
    }
}

void SimQueues::NewDay(int day)
{
    const bool forget = m_day != 0;
    m_day = day;
    if (!forget)
        return;
    for (auto it = m_levels.begin(); it != m_levels.end();) {
        it->second.marketBehind = 0;
        it = it->second.Empty() ? m_levels.erase(it) : std::next(it);
    }
}

// Each day's queue on its own: taking the excess from the back leaves each
// order's market volume ahead (the running sum from the front of its day's
// queue) at most what is shown. The market volume behind the last order is
// the queues' day's: it ends that day's queue, or stands alone.
void SimQueues::CapQueue(Level& level, int shown) const
{
    long long ahead = 0;
    long long kept = 0;
    const SimOrder* previous = nullptr;
    for (SimOrder* order : level.orders) {
        if (previous && !SameDay(previous, order))
            ahead = kept = 0;
        ahead += order->MarketAhead;
        const long long capped = std::min<long long>(ahead, shown);
        order->MarketAhead = static_cast<int>(capped - kept);
        kept = capped;
        previous = order;
    }
    if (previous && previous->EntryDay != m_day)
        kept = 0;
    level.marketBehind = static_cast<int>(std::min<long long>(level.marketBehind, shown - kept));
}

int SimTaken::Left(long long price, int shown) const
{
    auto it = m_lots.find(price);
    return it == m_lots.end() ? shown : shown - it->second;
}

void SimTaken::Traded(long long last, int volume, bool asks)
{
    for (auto it = m_lots.begin(); it != m_lots.end();) {
        const long long through = asks ? last - it->first : it->first - last;
        if (through > 0)
            it->second = 0;
        else if (through == 0)
            it->second = std::max(0, it->second - volume);
        it = it->second == 0 ? m_lots.erase(it) : std::next(it);
    }
}

void SimTaken::Cap(const SimBookSide& side)
{
    for (auto it = m_lots.begin(); it != m_lots.end();) {
        if (std::optional<int> shown = side.Shows(it->first))
            it->second = std::min(it->second, *shown);
        it = it->second == 0 ? m_lots.erase(it) : std::next(it);
    }
}
