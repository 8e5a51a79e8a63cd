// Reading the web service's JSON replies. Replies reach the centre as ANSI
// (GBK) text; they are parsed as the UTF-8 the service sent, so that a GBK
// trail byte equal to '\' cannot break a string and \u escapes decode right,
// and every text taken out is converted back to GBK.
#pragma once

#include <string>

#include <json/json.h>

#include "platform/base/CString.h"

// Parses the reply into root; false for an empty text, malformed JSON or a
// reply that is not a JSON object.
bool ParseJsonReply(const CString& reply, Json::Value& root);

// "status" read for truth: a non-zero number, true, or a non-empty string,
// array or object.
bool JsonIsTrue(const Json::Value& value);

// Parsed, and "status" absent or true.
bool CheckReplyStatus(CString reply, Json::Value& root);
// "status" present and true.
bool HasTrueStatus(const Json::Value& root);

// The member of an object, or a null value for a missing member or a value
// that is not an object.
const Json::Value& JsonMember(const Json::Value& object, const char* name);

// A string as GBK text; numbers and booleans as their text; anything else empty.
std::string JsonText(const Json::Value& value);
// Numbers arrive as JSON strings or numbers; anything unreadable is 0.
int JsonInt(const Json::Value& value);
double JsonNumber(const Json::Value& value);
