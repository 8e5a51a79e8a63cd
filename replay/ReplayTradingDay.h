// The trading day that a replay time belongs to, by the sessions of the
// replayed contract's breed.
#pragma once

#include <cstdint>

#include "include/DC_Records.h"

// date (yyyymmdd) is kept when the breed has no sessions.
int ReplayTradingDay(const DC_Breed* breed, int date, std::int64_t time);
