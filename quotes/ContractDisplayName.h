// A contract's display name and code for the current server date: history
// series carry only the year class of a month, so the year digits shown are
// worked out from the months that follow the server date.
#pragma once

#include <cstdint>

#include "include/DC_Records.h"

// Applies only to a contract with a breed and a month text longer than two
// characters (continuous contracts keep their names).
void RefreshContractNames(DC_Contract& contract, std::int64_t serverTime, std::int64_t localTime);
