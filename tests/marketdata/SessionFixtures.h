// Breeds with the session shapes of the real exchanges, for session and bar tests.
// 2026-12-11 is a Friday, 2026-12-14 a Monday.
#pragma once

#include <cstring>
#include <ctime>
#include <vector>

#include "include/DC_Records.h"
#include "tests/common/LocalTime.h"

inline DC_Breed MakeBreed(const char* code, std::vector<DC_TimeSegment> sessions)
{
    DC_Breed b;
    std::strncpy(b.Code, code, sizeof(b.Code) - 1);
    b.Sessions = std::move(sessions);
    return b;
}

// Night session across midnight, the 10:15 break and lunch.
inline DC_Breed NightAcrossMidnight()
{
    return MakeBreed("cu", {{210000, 10000, 'P', 0}, {90000, 101500, 0, 0}, {103000, 113000, 0, 0},
                            {133000, 150000, 0, 0}});
}

// Night session ending before midnight.
inline DC_Breed NightBeforeMidnight()
{
    return MakeBreed("rb", {{210000, 230000, 'P', 0}, {90000, 101500, 0, 0}, {103000, 113000, 0, 0},
                            {133000, 150000, 0, 0}});
}

// Night session ending at midnight (To = 0).
inline DC_Breed NightToMidnight()
{
    return MakeBreed("ag", {{210000, 0, 'P', 0}, {90000, 101500, 0, 0}, {103000, 113000, 0, 0},
                            {133000, 150000, 0, 0}});
}

// Day sessions only (index futures).
inline DC_Breed DayOnly()
{
    return MakeBreed("IF", {{93000, 113000, 0, 0}, {130000, 150000, 0, 0}});
}

inline std::int64_t At(int y, int mo, int d, int h, int mi, int s = 0)
{
    return LocalTime(y, mo, d, h, mi, s);
}
