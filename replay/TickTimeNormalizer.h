// Recorded ticks are stamped by the exchange's clock and arrive a little
// before a session opens or after it closes; a replayed day puts each tick
// into its trading minute and drops the ones outside the breed's sessions.
#pragma once

#include <cstdint>

struct DC_Breed;

// True when the tick at local time *t is kept; *t may move into the session.
bool NormalizeTickTime(const DC_Breed& breed, std::int64_t* t);
