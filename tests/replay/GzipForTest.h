// Packs text the way the web service packs bills: gzip, then base64.
#pragma once

#include <string>

#include <zlib.h>

#include "common/Base64.h"

inline std::string GzipText(const std::string& text)
{
    z_stream z{};
    deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 31, 8, Z_DEFAULT_STRATEGY);
    std::string out(deflateBound(&z, text.size()) + 32, '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
    z.avail_in = static_cast<uInt>(text.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

inline std::string PackText(const std::string& text)
{
    const std::string gz = GzipText(text);
    return Base64Encode(reinterpret_cast<const unsigned char*>(gz.data()), gz.size());
}
