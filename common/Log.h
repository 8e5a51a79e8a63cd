// The daily log: one file a local day under "\log\", shared by every thread of
// a deliverable; a line that cannot be written is dropped.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/base/CString.h"

void WriteLog(const CString& text);

// Replaces the wall clock the log reads (seconds since 1970); an empty
// function restores it. For tests.
void SetLogClock(std::function<std::int64_t()> clock);
