// The one rule for a change ratio in the quote windows: "%.2f%%" of the
// percentage, and a percentage that rounds to 0.00 is an unsigned "0.00%"
// shown in the neutral colour (never "-0.00%" in the falling colour).
#pragma once

#include "platform/base/CString.h"

// True when the percentage shows as 0.00 with two decimals.
bool ChangeRatioRoundsToZero(double percent);
// The text of a percentage: "0.00%" when it rounds to zero.
CString ChangeRatioText(double percent);
