// The user's list of extra chart periods for the period chooser: the file
// "\user\peirod.ini", section "Period", key "data", type and count of every period
// as decimal numbers joined by commas.
#pragma once

#include "platform/base/CString.h"

#include <vector>

struct PeriodPair {
    int type = 0;
    int count = 0;
    bool operator==(const PeriodPair&) const = default;
};

CString PeriodListIniPath();
// 5 seconds, 20 seconds and 2 days.
std::vector<PeriodPair> DefaultPeriodList();
// The stored list, or the default one for a missing, empty or odd-length text.
std::vector<PeriodPair> LoadPeriodList();
void SavePeriodList(const std::vector<PeriodPair>& periods);
