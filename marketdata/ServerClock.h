// The server clock: the offset between the local clock and market time, kept
// from the public time service.
#pragma once

#include <atomic>
#include <cstdint>

#include "platform/base/CString.h"

// Local clock minus server clock, in seconds; 0 until the first refresh.
int GetServerClockOffset();
void SetServerClockOffset(int offset);

// A time-service reply, trimmed, of exactly 19 characters "YYYY-MM-DD HH:MM:SS"
// as local time; 0 for anything else.
std::int64_t ParseTimeServiceReply(CString reply);

// One GET of the configured time service; 0 when it fails or cannot be read.
std::int64_t FetchServerTime(const std::atomic<bool>* cancel = nullptr);

// Fetches the time and, when it is greater than 0, sets the offset to the
// local time minus it; false (offset unchanged) otherwise. The router's
// housekeeping thread calls this every five minutes.
bool RefreshServerClock(const std::atomic<bool>* cancel = nullptr);
