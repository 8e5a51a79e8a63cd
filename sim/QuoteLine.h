// The 40-field quote line the quote server pushes and the tick files hold:
// trading day, exchange, series code, two-digit month, time, milliseconds,
// previous close / settlement / open interest, open, last, high, low, limits,
// volume, open interest, turnover, average price, last trade volume, then five
// bid prices, bid volumes, ask prices and ask volumes.
#pragma once

#include <string>

#include "DayPath.h"

namespace wqsim {

struct LineTag {
    std::string exchange;
    std::string series;  // series code, or the breed code for the continuous contract
    std::string month;   // two digits, or "MI"
};

class QuoteLine {
public:
    static constexpr int kFieldCount = 40;

    static std::string Format(const DayPath& path, int slot, const LineTag& tag, char separator);
    // The number of fields of a line, counted the way the client counts them.
    static int FieldCount(const std::string& line, char separator);
};

}  // namespace wqsim
