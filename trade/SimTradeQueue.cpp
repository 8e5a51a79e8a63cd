/*
 * Models where the account's orders stand in the exchange queue at each price. SimBookSide turns a
 * quote's levels into tick prices and says what each price shows. SimLine keeps blocks of market
 * lots and orders in time order, and SimQueues maps prices to lines and drops lines that empty
 * out. SimTaken tracks the lots the account's entries took from the shown levels.
 * SimQueues::NewDay sets the day that later Join and Leave calls tag and keep blocks by.
 */
#include "trade/SimTradeQueue.h"

#include <algorithm>
#include <cstddef>
#include <limits>

#include "trade/TickGrid.h"

SimBookSide::SimBookSide(const float* prices, const int* volumes, bool bids, const TickGrid& grid) : m_bids(bids)
{
    // Levels are read until the first non-positive price or the fifth level, and negative volumes
    // count as 0.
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
    // Multiplying by the sign lets one comparison serve both sides. For offers at 100, 101 and
    // 102, price 99 gives 0, 103 gives nothing, and 101 gives its volume.
    if (price * sign > m_prices[0] * sign)
        return 0;
    if (price * sign < m_prices[m_count - 1] * sign)
        return std::nullopt;
    int volume = 0;
    // Volumes are summed in case two levels round to the same tick.
    for (int i = 0; i < m_count; ++i)
        if (m_prices[i] == price)
            volume += m_volumes[i];
    return volume;
}

long long SimLine::Join(SimOrder* order, int day, SimStamp book, std::optional<int> shown)
{
    if (shown) {
        // The market lots are capped first, so the lots of today counted below never exceed what
        // the book shows. With 10 shown and 6 of today already in line, a block of 4 goes just
        // before the order.
        Cap(*shown);
        long long today = 0;
        for (const Block& block : m_blocks)
            if (!block.order && block.day == day)
                today += block.lots;
        if (*shown > today)
            m_blocks.push_back({nullptr, static_cast<int>(*shown - today), day, book});
    }
    long long ahead = 0;
    for (const Block& block : m_blocks)
        ahead += block.order ? block.order->Remaining() : block.lots;
    // An order's block keeps 0 lots, because its place is measured by Remaining().
    m_blocks.push_back({order, 0, day, book});
    return ahead;
}

void SimLine::Leave(SimOrder* order, int day)
{
    auto at = std::find_if(m_blocks.begin(), m_blocks.end(), [order](const Block& b) { return b.order == order; });
    if (at == m_blocks.end())
        return;
    m_blocks.erase(at);
    // Forgetting after the erase lets earlier-day market lots go once the order of their day that
    // kept them has left.
    Forget(day);
}

void SimLine::Forget(int day)
{
    for (size_t i = 0; i < m_blocks.size(); ++i) {
        Block& block = m_blocks[i];
        // Current-day blocks and orders are kept. A market block of another day keeps its lots
        // only while an order of that same day stands behind it.
        if (block.order || block.day == day)
            continue;
        const auto behind = m_blocks.begin() + static_cast<std::ptrdiff_t>(i) + 1;
        if (std::none_of(behind, m_blocks.end(), [&](const Block& b) { return b.order && b.day == block.day; }))
            block.lots = 0;
    }
    DropEmpty();
}

void SimLine::Cap(int shown)
{
    std::map<int, long long> lots;  // by day
    for (const Block& block : m_blocks)
        if (!block.order)
            lots[block.day] += block.lots;
    // Walking from the back takes the excess from the latest blocks. Blocks of 5 and then 4 of one
    // day, capped at 6, start with an excess of 9: the back block loses 3 and keeps 1, and the
    // front keeps 5.
    for (auto it = m_blocks.rbegin(); it != m_blocks.rend(); ++it) {
        if (it->order)
            continue;
        long long& excess = lots[it->day];
        const long long gone = std::clamp<long long>(excess - shown, 0, it->lots);
        it->lots -= static_cast<int>(gone);
        excess -= gone;
    }
    DropEmpty();
}

void SimLine::Through(const SimStamp& quote, std::vector<SimOrder*>& orders)
{
    for (Block& block : m_blocks) {
        // Blocks from a book that already held the quote came after its trades, so the walk stops
        // there.
        if (block.book.Held(quote))
            break;
        if (block.order)
            orders.push_back(block.order);
        else
            block.lots = 0;
    }
    DropEmpty();
}

void SimLine::Reach(const SimStamp& quote, int volume, std::vector<Reached>& reached)
{
    int left = volume;
    for (Block& block : m_blocks) {
        if (block.book.Held(quote))
            break;
        if (!block.order) {
            const int passed = std::min(block.lots, left);
            block.lots -= passed;
            left -= passed;
            continue;
        }
        // Each order reached gets the whole traded volume added to TradedAtPrice. Its fill is
        // limited to what passed the places before it: with 10 traded, a market block of 6 and an
        // order with 5 remaining, the block empties and the order is reached for 4.
        block.order->TradedAtPrice += volume;
        const int lots = std::min(block.order->Remaining(), left);
        left -= lots;
        if (lots > 0)
            reached.push_back({block.order, lots});
    }
    DropEmpty();
}

void SimLine::DropEmpty()
{
    // Order blocks are never dropped here, since their lots field stays 0.
    m_blocks.erase(std::remove_if(m_blocks.begin(), m_blocks.end(),
                                  [](const Block& b) { return !b.order && b.lots <= 0; }),
                   m_blocks.end());
}

void SimQueues::Join(SimOrder* order, SimStamp book, std::optional<int> shown)
{
    // operator[] creates the line on first use. QueueAhead is clamped to the largest int.
    const long long ahead = m_lines[order->PriceTicks].Join(order, m_day, book, shown);
    order->QueueAhead = static_cast<int>(std::min<long long>(ahead, std::numeric_limits<int>::max()));
}

void SimQueues::Leave(SimOrder* order)
{
    auto it = m_lines.find(order->PriceTicks);
    if (it == m_lines.end())
        return;
    it->second.Leave(order, m_day);
    if (it->second.Empty())
        m_lines.erase(it);
}

void SimQueues::Cap(const SimBookSide& side)
{
    for (auto it = m_lines.begin(); it != m_lines.end();) {
        if (std::optional<int> shown = side.Shows(it->first))
            it->second.Cap(*shown);
        // A line at a price the side does not reach is left uncapped, but it is still erased when
        // it is empty.
        it = it->second.Empty() ? m_lines.erase(it) : std::next(it);
    }
}

void SimQueues::NewDay(int day)
{
    // The first call only sets the day, because there are no earlier-day lines to forget yet.
    const bool forget = m_day != 0;
    m_day = day;
    if (!forget)
        return;
    for (auto it = m_lines.begin(); it != m_lines.end();) {
        it->second.Forget(day);
        it = it->second.Empty() ? m_lines.erase(it) : std::next(it);
    }
}

SimLine* SimQueues::At(long long price)
{
    auto it = m_lines.find(price);
    return it == m_lines.end() ? nullptr : &it->second;
}

int SimTaken::Left(long long price, int shown) const
{
    auto it = m_lots.find(price);
    return it == m_lots.end() ? shown : shown - it->second;
}

void SimTaken::Traded(long long last, int volume, bool asks)
{
    for (auto it = m_lots.begin(); it != m_lots.end();) {
        // For offers, a last price above the taken price traded through it; for bids, one below it
        // did. With 5 taken at 100, a last of 100 with volume 3 leaves 2, and a last of 101 on
        // offers clears it.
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
        // A price beyond the shown levels keeps its taken lots.
        if (std::optional<int> shown = side.Shows(it->first))
            it->second = std::min(it->second, *shown);
        it = it->second == 0 ? m_lots.erase(it) : std::next(it);
    }
}
