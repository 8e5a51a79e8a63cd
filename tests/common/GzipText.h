// Packs text as one gzip member, the way the services pack their files and
// replies; optionally with a checksum of the header too.
#pragma once

#include <string>

#include <zlib.h>

inline std::string GzipText(const std::string& text, bool headerChecksum = false)
{
    z_stream zs{};
    deflateInit2(&zs, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 31, 8, Z_DEFAULT_STRATEGY);
    gz_header header{};
    if (headerChecksum) {
        header.hcrc = 1;
        deflateSetHeader(&zs, &header);
    }
    std::string out(deflateBound(&zs, text.size()) + 64, '\0');
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
    zs.avail_in = static_cast<uInt>(text.size());
    zs.next_out = reinterpret_cast<Bytef*>(out.data());
    zs.avail_out = static_cast<uInt>(out.size());
    deflate(&zs, Z_FINISH);
    out.resize(zs.total_out);
    deflateEnd(&zs);
    return out;
}
