// Today's one-minute bars for the history task, built from the day's quotes.
#pragma once

#include <vector>

#include "include/DC_Records.h"

// Appends one-minute bars built from the quotes after the last bar of bars
// (which is never extended). A quote counts with its volume growth over the
// last quote taken of its trading day; quotes without growth or price are
// skipped, and bars without volume are not kept.
void BuildMinuteBars(const std::vector<DC_Quote>& quotes, std::vector<DC_KData>& bars);
