/*
 * Keeps the local-minus-server offset in one process-wide atomic, set by fetching and parsing the
 * time service's reply; a failed fetch or an unreadable reply yields 0 and leaves the offset as it
 * was.
 */
#include "marketdata/ServerClock.h"

#include "marketdata/LocalTime.h"

#include <cstdio>
#include <ctime>

#include "common/ZolvaHttpClient.h"
#include "marketdata/ServiceSettings.h"
#include "platform/base/Clock.h"

namespace {

constexpr int kReplyLength = 19;

// A function-local static, so it is initialised on first use whatever the order of static
// initialisation.
std::atomic<int>& Offset()
{
    static std::atomic<int> offset{0};
    return offset;
}

bool InRange(int value, int low, int high)
{
    return value >= low && value <= high;
}

}  // namespace

int GetServerClockOffset()
{
    return Offset().load();
}

void SetServerClockOffset(int offset)
{
    Offset() = offset;
}

std::int64_t ParseTimeServiceReply(CString reply)
{
    reply.Trim();
    if (reply.GetLength() != kReplyLength)
        return 0;
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    char tail = 0;
    // A seventh match by %c means characters remain after the seconds, so only a count of exactly
    // 6 is accepted.
    if (std::sscanf(reply.GetString(), "%04d-%02d-%02d %02d:%02d:%02d%c", &year, &month, &day, &hour, &minute, &second,
                    &tail) != 6)
        return 0;
    if (year < 1900 || !InRange(month, 1, 12) || !InRange(day, 1, 31) || !InRange(hour, 0, 23) ||
        !InRange(minute, 0, 59) || !InRange(second, 0, 59))
        return 0;
    std::int64_t t = localtime64::Make(year, month, day, hour, minute, second);
    // A result of -1 becomes 0, the failure value the callers check for.
    return t == -1 ? 0 : t;
}

// Not logged request by request: the housekeeping asks often while the
// service is down and logs only its changes of state.
std::int64_t FetchServerTime(const std::atomic<bool>* cancel)
{
    const ZolvaHttpReply reply = ZolvaHttpClient::Instance()->Fetch(CServiceSettings::Load().TimeService, {}, cancel);
    if (!reply.Opened)
        return 0;
    return ParseTimeServiceReply(ZolvaHttpClient::ReplyText(reply.Bytes));
}

bool RefreshServerClock(const std::atomic<bool>* cancel)
{
    std::int64_t server = FetchServerTime(cancel);
    if (server <= 0)
        return false;
    // Local 1000 and server 998 give an offset of 2; the value is narrowed to 32 bits to fit an
    // int.
    SetServerClockOffset(static_cast<int>(static_cast<std::int32_t>(GetLocalTime64() - server)));
    return true;
}
