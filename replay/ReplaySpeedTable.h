// The replay speeds: an index 0 to 10 chosen by the user and handed to the
// market-data centre, and the multiple of real time it stands for.
#pragma once

#include "platform/base/CString.h"

constexpr int kReplaySpeedCount = 11;

// 0, 1, 5, 15, 30, 60, 120, 180, 300, 600, 900; a negative index reads as 0,
// one above 10 as 900.
int ReplaySpeedTable(int index);
// "常速" for index 1, "倍速 %dX" otherwise.
CString ReplaySpeedCaption(int index);
