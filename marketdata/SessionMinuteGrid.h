// The trading minutes of one trading day, for minute bars longer than 15
// minutes: such a bar spans N trading minutes counted from the day's first
// minute, across session breaks. Built once per trading day and breed.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "include/DC_Records.h"

class CSessionMinuteGrid {
public:
    // Start of the N-minute bar that time t of trading day `day` falls in.
    std::int64_t SessionMinuteBarStart(std::int64_t t, int day, const DC_Breed& breed, int n);

private:
    void Build(int day, const DC_Breed& breed);

    int m_day = 0;
    const DC_Breed* m_breed = nullptr;
    std::vector<std::int64_t> m_minutes;
    std::map<std::int64_t, int> m_index;
};
