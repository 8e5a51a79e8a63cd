// Conversion between UTF-8 (web replies and requests) and the ANSI code page.
#pragma once

#include <string>

#include "platform/base/CString.h"

// Invalid input gives an empty text.
std::string Utf8ToAnsi(const char* utf8);
// The result holds UTF-8 bytes.
CString AnsiToUtf8(const char* ansi);
