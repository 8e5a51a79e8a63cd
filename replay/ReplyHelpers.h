// The checks and date reading that every web-service reply of the replay and
// account code goes through.
#pragma once

#include <cstdint>

#include <json/json.h>

#include "platform/base/CString.h"

// Parses the reply text into out. True when it is JSON and its "status"
// member is absent or true; a reply that the service marked as failed, or
// anything that is not JSON, gives false.
bool ParseJsonReply(const CString& text, Json::Value& out);

// Reads "YYYY-MM-DD HH:MM:SS" as local standard time, in seconds since 1970.
// Text that does not hold six numbers gives 0.
std::int64_t ParseDateTime(const CString& text);
