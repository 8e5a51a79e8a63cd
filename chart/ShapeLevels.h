// The level and fan shapes: golden-section and percentage levels, cycle
// lines, Fibonacci time zones, speed-resistance lines and the Gann fan, and
// the linear regression channel.
#pragma once

#include "chart/Shape.h"

// Types 11 (golden section) and 12 (percentages).
class CHJFG_BFBShape : public CShape {
public:
    void Draw(CDC* dc) override;
};

// Type 13.
class CZQXShape : public CShape {
public:
    void Draw(CDC* dc) override;
};

// Type 14.
class CFBLQShape : public CShape {
public:
    void Draw(CDC* dc) override;
};

// Types 15 (speed-resistance lines) and 16 (Gann fan).
class CSZX_GSXShape : public CShape {
public:
    void Draw(CDC* dc) override;
};

// Type 17.
class CXXHG_Shape : public CShape {
public:
    void Draw(CDC* dc) override;
};

// The level ratios drawn between the two prices of type 11 or 12.
const std::vector<double>& LevelRatios(int type);
// The bar offsets of the Fibonacci time zones: 0, 1, 1, 2, 3, 5, ... at most
// count terms.
std::vector<long long> FibonacciOffsets(int count);
