/*
 * Reads the web service's JSON replies and its date-time text. ParseJsonReply fails on unreadable
 * JSON or a false status, and ParseDateTime gives local-time seconds, or 0 when the text does not
 * fit.
 */
#include "replay/ReplyHelpers.h"

#include <cstdio>
#include <ctime>
#include <memory>
#include <string>

bool ParseJsonReply(const CString& text, Json::Value& out)
{
    const std::string body = text.ToStdString();
    Json::CharReaderBuilder builder;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    std::string errors;
    // The output is cleared first, so a failed parse leaves a null value behind.
    out = Json::Value();
    // The reader throws on nesting beyond its depth limit.
    try {
        if (!reader->parse(body.data(), body.data() + body.size(), &out, &errors))
            return false;
    } catch (const Json::Exception&) {
        out = Json::Value();
        return false;
    }
    // A reply that is not an object, or has no status, counts as success.
    if (!out.isObject() || !out.isMember("status"))
        return true;
    const Json::Value& status = out["status"];
    // The service writes true/false; a number counts as its truth value.
    if (status.isBool())
        return status.asBool();
    if (status.isNumeric())
        return status.asDouble() != 0;
    // A status of any other type, such as a string or null, counts as failure.
    return false;
}

std::int64_t ParseDateTime(const CString& text)
{
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    const std::string s = text.ToStdString();
    // Fewer than six fields read gives 0.
    if (std::sscanf(s.c_str(), "%04d-%02d-%02d %02d:%02d:%02d", &year, &month, &day, &hour, &minute, &second) != 6)
        return 0;
    std::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    tm.tm_sec = second;
    // With isdst 0 the time is taken as standard time, and mktime normalizes out-of-range fields
    // such as month 13.
    tm.tm_isdst = 0;
    const std::time_t t = std::mktime(&tm);
    // The -1 that mktime returns on failure, like any time before the epoch, gives 0.
    return t < 0 ? 0 : static_cast<std::int64_t>(t);
}
