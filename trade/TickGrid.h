// Prices of the matching in whole price steps. Quote prices travel as 32-bit
// floats and typed prices as doubles; comparing them directly lets float
// error decide whether a price was touched, so both are put on the
// contract's step grid once and compared as integers.
#pragma once

#include "include/DC_Records.h"

class TickGrid {
public:
    explicit TickGrid(const DC_Contract& contract);
    explicit TickGrid(double tick);

    double Tick() const { return m_tick; }
    // The nearest step: for prices that come from the market.
    long long Nearest(double price) const;
    // A limit price on the grid, rounded to the side that never pays more
    // (buy: down) or receives less (sell: up) than the price typed.
    long long Limit(double price, int direction) const;
    bool IsOnGrid(double price) const;
    // The price of a step count, without the error of the multiplication.
    double Price(long long ticks) const;

private:
    double m_tick;
};
