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
    std::vector<SimOrder*>& queue = m_levels[order->PriceTicks];
    if (shown)
        CapQueue(queue, *shown);
    long long market = 0;
    long long own = 0;
    for (const SimOrder* other : queue) {
        market += other->MarketAhead;
        own += other->Remaining();
    }
    order->MarketAhead = shown && *shown > market ? static_cast<int>(*shown - market) : 0;
    order->QueueAhead = static_cast<int>(std::min<long long>(market + own + order->MarketAhead, std::numeric_limits<int>::max()));
    queue.push_back(order);
}

void SimQueues::Leave(SimOrder* order)
{
    auto level = m_levels.find(order->PriceTicks);
    if (level == m_levels.end())
        return;
    std::vector<SimOrder*>& queue = level->second;
    auto at = std::find(queue.begin(), queue.end(), order);
    if (at == queue.end())
        return;
    if (at + 1 != queue.end())
        (*(at + 1))->MarketAhead += order->MarketAhead;
    queue.erase(at);
    if (queue.empty())
        m_levels.erase(level);
}

bool SimQueues::HasWaiting(long long price) const
{
    auto level = m_levels.find(price);
    return level != m_levels.end() &&
           std::any_of(level->second.begin(), level->second.end(), [](const SimOrder* o) { return o->Remaining() > 0; });
}

void SimQueues::Cap(const SimBookSide& side)
{
    for (auto& [price, queue] : m_levels)
        if (std::optional<int> shown = side.Shows(price))
            CapQueue(queue, *shown);
}

// Taking the excess from the back leaves each order's market volume ahead
// (the running sum from the front) at most what is shown.
void SimQueues::CapQueue(std::vector<SimOrder*>& queue, int shown)
{
    long long ahead = 0;
    long long kept = 0;
    for (SimOrder* order : queue) {
        ahead += order->MarketAhead;
        const long long capped = std::min<long long>(ahead, shown);
        order->MarketAhead = static_cast<int>(capped - kept);
        kept = capped;
    }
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
