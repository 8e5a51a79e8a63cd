// The outer and inner volume of a recorded day, read with nothing of the
// program's code: each trade of wqsim's tick file on the side it printed at,
// at the offer or above outer, at the bid or below inner, between them
// neither.
#pragma once

#include <climits>
#include <vector>

#include "tests/common/TickFileFold.h"

namespace tickfold {

enum class Side { None, Outer, Inner };

inline Side PrintedSide(double last, double bid, double ask)
{
    if (last >= ask - 1e-4)
        return Side::Outer;
    if (last <= bid + 1e-4)
        return Side::Inner;
    return Side::None;
}

struct Sides {
    int outer = 0;
    int inner = 0;

    void Add(Side side, int lots)
    {
        if (side == Side::Outer)
            outer += lots;
        else if (side == Side::Inner)
            inner += lots;
    }
};

// The trades of a tick file's lines up to the cumulative volume upTo, each
// on the side it printed at; a line without its book is passed over.
inline Sides PrintedSides(const std::vector<TickLine>& lines, int upTo = INT_MAX)
{
    Sides sides;
    int previous = 0;
    for (const TickLine& line : lines) {
        if (!line.book || line.volume <= previous)
            continue;
        if (line.volume > upTo)
            break;
        sides.Add(PrintedSide(line.last, line.bid, line.ask), line.volume - previous);
        previous = line.volume;
    }
    return sides;
}

}  // namespace tickfold
