#include "trade/TickGrid.h"

#include <cmath>

#include "trade/SimRecords.h"

namespace {

// A contract without a usable step keeps the old resolution of the matching.
constexpr double kFallbackTick = 0.0001;
// Error of the division allowed before a price counts as off the grid.
constexpr double kGridSlack = 1e-6;
// Prices are carried to this many places after the step multiplication.
constexpr double kPriceScale = 1e6;

}  // namespace

TickGrid::TickGrid(const DC_Contract& contract)
    : TickGrid(contract.Breed ? contract.Breed->Tick : 0.0)
{
}

TickGrid::TickGrid(double tick) : m_tick(tick > 0 ? tick : kFallbackTick) {}

long long TickGrid::Nearest(double price) const
{
    return std::llround(price / m_tick);
}

long long TickGrid::Limit(double price, int direction) const
{
    double steps = price / m_tick;
    if (direction == SIM_BUY)
        return static_cast<long long>(std::floor(steps + kGridSlack));
    return static_cast<long long>(std::ceil(steps - kGridSlack));
}

bool TickGrid::IsOnGrid(double price) const
{
    double steps = price / m_tick;
    return std::fabs(steps - std::round(steps)) <= kGridSlack;
}

double TickGrid::Price(long long ticks) const
{
    return std::round(static_cast<double>(ticks) * m_tick * kPriceScale) / kPriceScale;
}
