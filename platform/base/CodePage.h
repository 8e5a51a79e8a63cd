// Conversions between the program's narrow texts (GBK, the system's ANSI code
// page) and UTF-8 / UTF-16. Only the platform layer should need these: paths,
// Qt texts and web replies cross the edge here.
//
// Malformed input (a broken GBK byte pair, invalid UTF-8, a lone surrogate)
// gives an empty result. A valid character that GBK cannot hold becomes '?',
// as the system's own conversion does.
#pragma once

#include "platform/base/WinTypes.h"

#include <string>
#include <string_view>

WQBASE_API std::string GbkToUtf8(std::string_view gbk);
WQBASE_API std::string GbkToUtf8(const char* gbk);
WQBASE_API std::string Utf8ToGbk(std::string_view utf8);
WQBASE_API std::string Utf8ToGbk(const char* utf8);
WQBASE_API std::u16string GbkToUtf16(std::string_view gbk);
WQBASE_API std::u16string GbkToUtf16(const char* gbk);
WQBASE_API std::string Utf16ToGbk(std::u16string_view utf16);
