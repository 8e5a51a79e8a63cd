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

void SimQueues::Join(SimOrder* order, std::optional<int> shown)
{
    Level& level = m_levels[order->PriceTicks];
    if (shown)
        CapQueue(level, *shown);
    long long market = level.marketBehind;
    long long own = 0;
    for (const SimOrder* other : level.orders) {
        market += other->MarketAhead;
        own += other->Remaining();
    }
    const long long later = shown && *shown > market ? *shown - market : 0;
    order->MarketAhead = static_cast<int>(level.marketBehind + later);
    order->QueueAhead = static_cast<int>(std::min<long long>(market + own + later, std::numeric_limits<int>::max()));
    level.marketBehind = 0;
    level.orders.push_back(order);
}

void SimQueues::Leave(SimOrder* order, bool rememberMarket)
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
    } else if (rememberMarket)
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

void SimQueues::ForgetMarket()
{
    for (auto it = m_levels.begin(); it != m_levels.end();) {
        it->second.marketBehind = 0;
        it = it->second.Empty() ? m_levels.erase(it) : std::next(it);
    }
}

// Taking the excess from the back leaves each order's market volume ahead
// (the running sum from the front) at most what is shown.
void SimQueues::CapQueue(Level& level, int shown)
{
    long long ahead = 0;
    long long kept = 0;
    for (SimOrder* order : level.orders) {
        ahead += order->MarketAhead;
        const long long capped = std::min<long long>(ahead, shown);
        order->MarketAhead = static_cast<int>(capped - kept);
        kept = capped;
    }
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
