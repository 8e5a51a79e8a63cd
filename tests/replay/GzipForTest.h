// Packs text the way the web service packs bills: gzip, then base64.
#pragma once

#include <string>

#include "common/Base64.h"
#include "tests/common/GzipText.h"


inline std::string PackText(const std::string& text)
{
    const std::string gz = GzipText(text);
    return Base64Encode(reinterpret_cast<const unsigned char*>(gz.data()), gz.size());
}
