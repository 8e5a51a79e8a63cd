// Quote-server packets: an 8-byte command and a 4-byte type, both padded with
// zero bytes, the payload, and the terminator "@%&)". There is no length field:
// a packet ends at the first terminator.
#pragma once

#include <string>
#include <vector>

namespace wqsim {

struct QuotePacket {
    std::string command;
    std::string type;
    std::string payload;
};

class QuotePacketCodec {
public:
    static const std::string& Terminator();
    static std::string Encode(const std::string& command, const std::string& type, const std::string& payload);
    // Cuts every complete packet off the front of the buffer; a frame too short for
    // a header is dropped, as the client's reader does.
    static std::vector<QuotePacket> Cut(std::string* buffer);
};

}  // namespace wqsim
