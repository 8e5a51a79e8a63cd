// The arithmetic of the price ladders: the row under a point, the cumulative
// depth of a five-level row, the depth-bar colour and the colours of the
// one-level ladder's best prices.
#pragma once

#include "include/DC_Records.h"
#include "platform/base/WinTypes.h"

#include <cstdint>

// The volume field id of the ladder row at y, with the ladder's top and bottom.
int LadderRowField(int y, int top, int bottom, bool fiveLevels);
// Rows 0 to 4 are the asks from level 5 down, rows 5 to 9 the bids from level 1.
std::int64_t CumulativeDepth(const DC_Quote& quote, int row);
COLORREF LightenColor(COLORREF colour, int alpha);

// What the one-level ladder remembers from one paint to the next.
struct Level1Memory {
    double Ask = 0;
    double Bid = 0;
    COLORREF AskColour = 0;
    COLORREF BidColour = 0;
};

struct Level1Colours {
    COLORREF Ask = 0;
    COLORREF Bid = 0;
};

// Mode 0 colours the best prices against the previous settlement; mode 1 by
// their last move, keeping the colour while a price stays. Updates memory.
Level1Colours ComputeLevel1Colours(const DC_Quote& quote, int mode, Level1Memory& memory);
