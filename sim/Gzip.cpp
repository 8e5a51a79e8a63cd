/*
 * Wraps zlib to make and read gzip data in memory, setting up and tearing down one stream per
 * call; each function returns an empty string when zlib does not complete.
 */
#include "Gzip.h"

#include <zlib.h>

#include <cstring>

namespace wqsim {
namespace {

std::string Deflate(const std::string& data, int level, int memLevel) {
    z_stream zs;
    std::memset(&zs, 0, sizeof zs);
    // Window bits 15 + 16 ask zlib for a gzip header and trailer instead of a zlib one.
    if (deflateInit2(&zs, level, Z_DEFLATED, 15 + 16, memLevel, Z_DEFAULT_STRATEGY) != Z_OK) return {};
    std::string out;
    // The output is sized up front from deflateBound plus slack, so a single Z_FINISH call can
    // finish; any other result gives an empty string.
    out.resize(deflateBound(&zs, static_cast<uLong>(data.size())) + 32);
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    zs.avail_in = static_cast<uInt>(data.size());
    zs.next_out = reinterpret_cast<Bytef*>(out.data());
    zs.avail_out = static_cast<uInt>(out.size());
    const int rc = deflate(&zs, Z_FINISH);
    out.resize(zs.total_out);
    deflateEnd(&zs);
    return rc == Z_STREAM_END ? out : std::string();
}

}  // namespace

std::string Gzip::Compress(const std::string& data, int level) { return Deflate(data, level, 8); }

std::string Gzip::CompressAvoiding(const std::string& data, const std::string& forbidden) {
    // Other settings give other bytes; one of them avoids the sequence.
    for (int memLevel = 8; memLevel >= 1; --memLevel) {
        for (int level = 6; level >= 1; --level) {
            std::string out = Deflate(data, level, memLevel);
            if (out.find(forbidden) == std::string::npos) return out;
        }
    }
    return {};
}

std::string Gzip::Decompress(const std::string& data) {
    z_stream zs;
    std::memset(&zs, 0, sizeof zs);
    // 15 + 32 lets inflate detect a gzip or a zlib header itself.
    if (inflateInit2(&zs, 15 + 32) != Z_OK) return {};
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    zs.avail_in = static_cast<uInt>(data.size());
    std::string out;
    char buf[65536];
    int rc = Z_OK;
    while (rc == Z_OK) {
        zs.next_out = reinterpret_cast<Bytef*>(buf);
        zs.avail_out = sizeof buf;
        rc = inflate(&zs, Z_NO_FLUSH);
        out.append(buf, sizeof buf - zs.avail_out);
        // Input used up before the stream ended means the data was cut short; the loop stops and
        // the call returns empty.
        if (rc == Z_BUF_ERROR && zs.avail_in == 0) break;
    }
    inflateEnd(&zs);
    return rc == Z_STREAM_END ? out : std::string();
}

}  // namespace wqsim
