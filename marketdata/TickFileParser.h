// The tick files of the history store, after inflation: one quote a line,
// fields separated by commas, laid out like the first 37 or all 40 fields of a
// quote line.
//  - every record starts from the previous record's values;
//  - an empty trading-day field takes the requested date;
//  - a line whose volume is not above the previous line's is read only up to
//    the volume (field 15): the rest keeps the previous values;
//  - CurrentVolume is the volume growth over the previous line (0 when it fell);
//  - a line with another field count gives an empty record, which consumers skip.
#pragma once

#include <cstddef>
#include <span>

#include "include/DC_Records.h"
#include "marketdata/DayTicks.h"

DC_DayTicks ParseTickFile(const char* text, std::size_t length, int date);

// Orders ticks within one second: sets the milliseconds of quotes.back() (and
// where needed of the record before it) from its predecessors, so that two
// ticks of one second get 0 and 500, three 0, 250 and 500, four 0, 250, 500
// and 750, and further ones count on by one.
void OrderSubSecond(std::span<DC_Quote> quotes);
