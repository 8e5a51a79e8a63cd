// Reading the page commands that embedded web pages send as
// "wqprotocol://command?key=value&..." addresses.
#pragma once

#include <map>
#include <string>

#include "platform/base/CString.h"

// The command: the text after the first "//" (and any "/" right after it)
// up to the next "/" or "?".
CString GetProtocolCommand(const CString& url);
// The query pairs after the first "?", split at "&" and then at "=";
// pieces without exactly one "=" are left out. No decoding.
void ParseUrlQuery(const CString& url, std::map<std::string, std::string>* out);
// The text percent-encoded for a query value: letters, digits and "-._~"
// stay, every other byte becomes %XX.
CString EncodeQueryValue(const CString& text);
