// The clocks the program reads, with process-wide hooks so tests can drive
// them.
#pragma once

#include "platform/base/WinTypes.h"

#include <functional>

// Milliseconds from a monotonic clock, wrapping at 2^32 (about 49.7 days) like
// the system's. Compare tick counts by unsigned difference: now - start.
WQBASE_API DWORD GetTickCount();
// The wall clock, seconds since 1970-01-01 UTC (time(nullptr)).
WQBASE_API LONGLONG GetLocalTime64();

// Test hooks: while a source is set, the clock reads from it. Reset goes back
// to the real clock.
WQBASE_API void SetTickCountSource(std::function<DWORD()> source);
WQBASE_API void ResetTickCountSource();
WQBASE_API void SetLocalTimeSource(std::function<LONGLONG()> source);
WQBASE_API void ResetLocalTimeSource();
