// The history series code of a contract month, which names history files and
// quote subscriptions: the breed code, for breeds whose history is split by
// year followed by a year-class letter.
#pragma once

#include "platform/base/CString.h"

// At most 11 characters. The year number is the month text without its last
// two characters (1809 gives 18, 809 gives 8).
CString MakeSeriesCode(const char* breedCode, const char* month);
