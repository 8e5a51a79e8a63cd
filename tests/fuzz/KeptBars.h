// What every bar a history file parser keeps must satisfy: the acceptance
// rules (a time, a volume, positive high and low), in strictly rising time.
#pragma once

#include <cstddef>
#include <vector>

#include "include/DC_Records.h"

inline void TrapUnlessAcceptedBars(const std::vector<DC_KData>& bars)
{
    for (std::size_t i = 0; i < bars.size(); ++i) {
        if (bars[i].Time <= 0 || bars[i].Volume <= 0 || !(bars[i].High > 1e-5f) || !(bars[i].Low > 1e-6f))
            __builtin_trap();
        if (i && bars[i].Time <= bars[i - 1].Time)
            __builtin_trap();
    }
}
