/*
 * Turns web service replies, held as ANSI text, into JSON objects and reads their members without
 * failing on missing or oddly typed values. ParseJsonReply converts the text to UTF-8 and accepts
 * only an object; the readers give a null value, empty text or zero where a member is absent.
 * Strings are converted back to ANSI, and numbers held as strings are read as numbers.
 */
#include "marketdata/WebReply.h"

#include <climits>
#include <cstdlib>
#include <memory>

#include "common/CodePages.h"

bool ParseJsonReply(const CString& reply, Json::Value& root)
{
    // Reset first, so on any failure root is null rather than left over from an earlier reply.
    root = Json::Value();
    if (reply.IsEmpty())
        return false;
    CString utf8 = AnsiToUtf8(reply);
    Json::CharReaderBuilder builder;
    builder["collectComments"] = false;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    const char* begin = utf8.GetString();
    std::string errors;
    Json::Value parsed;
    try {
        // A reply that parses but is an array or scalar is refused like malformed text; exceptions
        // from the reader count as failure too.
        if (!reader->parse(begin, begin + utf8.GetLength(), &parsed, &errors) || !parsed.isObject())
            return false;
    } catch (const std::exception&) {
        return false;
    }
    root = std::move(parsed);
    return true;
}

bool JsonIsTrue(const Json::Value& value)
{
    switch (value.type()) {
    case Json::intValue:
    case Json::uintValue:
    case Json::realValue:
        return value.asDouble() != 0;
    case Json::booleanValue:
        return value.asBool();
    case Json::stringValue:
        // Any non-empty string is true, including "0" and "false".
        return !value.asString().empty();
    case Json::arrayValue:
    case Json::objectValue:
        return value.size() > 0;
    default:
        return false;
    }
}

bool CheckReplyStatus(CString reply, Json::Value& root)
{
    if (!ParseJsonReply(reply, root))
        return false;
    const Json::Value& status = JsonMember(root, "status");
    // A reply without a status member passes here, while HasTrueStatus needs the member to be
    // true.
    return status.isNull() || JsonIsTrue(status);
}

bool HasTrueStatus(const Json::Value& root)
{
    return JsonIsTrue(JsonMember(root, "status"));
}

const Json::Value& JsonMember(const Json::Value& object, const char* name)
{
    static const Json::Value null;
    // A static null lets callers take a reference for a missing member or a non-object without a
    // check.
    if (!object.isObject())
        return null;
    const Json::Value* member = object.find(name, name + std::char_traits<char>::length(name));
    return member ? *member : null;
}

std::string JsonText(const Json::Value& value)
{
    switch (value.type()) {
    case Json::stringValue:
        return Utf8ToAnsi(value.asCString());
    case Json::intValue:
    case Json::uintValue:
    case Json::realValue:
    case Json::booleanValue:
        return value.asString();
    default:
        return std::string();
    }
}

int JsonInt(const Json::Value& value)
{
    if (value.isString()) {
        // Out-of-range text is clamped, e.g. "99999999999" gives INT_MAX; text without a number
        // gives 0.
        long long number = std::strtoll(value.asCString(), nullptr, 10);
        return static_cast<int>(number > INT_MAX ? INT_MAX : number < INT_MIN ? INT_MIN : number);
    }
    if (!value.isNumeric() && !value.isBool())
        return 0;
    // Doubles are clamped and then truncated toward zero, so 3.9 gives 3 and -3.9 gives -3; true
    // gives 1.
    double number = value.asDouble();
    if (number >= static_cast<double>(INT_MAX))
        return INT_MAX;
    if (number <= static_cast<double>(INT_MIN))
        return INT_MIN;
    return static_cast<int>(number);
}

double JsonNumber(const Json::Value& value)
{
    if (value.isString())
        return std::strtod(value.asCString(), nullptr);
    // Null, arrays and objects give 0.
    if (value.isNumeric() || value.isBool())
        return value.asDouble();
    return 0;
}
