// gzip framing for quote packets, history objects and the base64 payloads of the
// bill and trade-list replies.
#pragma once

#include <string>

namespace wqsim {

class Gzip {
public:
    static std::string Compress(const std::string& data, int level = 6);
    // Compressed data that does not contain the byte sequence `forbidden`: the quote
    // packets have no escaping, so their payload must never hold the terminator.
    static std::string CompressAvoiding(const std::string& data, const std::string& forbidden);
    // Empty on failure.
    static std::string Decompress(const std::string& data);
};

}  // namespace wqsim
