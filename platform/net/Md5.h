// MD5 digests for request signatures that a peer defines with MD5.
#pragma once

#include "platform/base/WinTypes.h"

#include <string>

// The MD5 digest of the bytes as 32 lower-case hexadecimal digits.
WQBASE_API std::string Md5Hex(const std::string& bytes);
