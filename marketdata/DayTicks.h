// A trading day's recorded ticks as the history store hands them over inside
// the centre (tens of thousands of quotes, several MB): parsed on a download
// worker, claimed and freed by the replay or a chart's history task on
// threads of their own, and copied out once for a caller of LoadDayTicks.
// Their storage is pages of its own, given back to the system whichever
// thread frees it, so that no thread's heap keeps a day it once held.
#pragma once

#include "include/DC_Records.h"
#include "platform/base/MappedMemory.h"

using DC_DayTicks = MappedVector<DC_Quote>;
