/*
 * Encodes quote-server packets as a zero-padded 8-byte command, a 4-byte type, the payload and the
 * terminator. Cut consumes complete frames from a stream buffer in place and leaves any incomplete
 * tail for the next read.
 */
#include "QuotePacket.h"

namespace wqsim {
namespace {

std::string Field(const std::string& text, size_t width) {
    // Longer text is truncated and shorter text is padded with zero bytes; for example, "SUB" at
    // width 4 becomes "SUB" followed by one zero byte.
    std::string out = text.substr(0, width);
    out.resize(width, '\0');
    return out;
}

// Cutting at the first zero removes the padding, while a field that fills its whole width is kept
// as it is.
std::string Unpad(const std::string& field) {
    const size_t zero = field.find('\0');
    return zero == std::string::npos ? field : field.substr(0, zero);
}

}  // namespace

const std::string& QuotePacketCodec::Terminator() {
    static const std::string terminator("\x40\x25\x26\x29", 4);
    return terminator;
}

std::string QuotePacketCodec::Encode(const std::string& command, const std::string& type, const std::string& payload) {
    return Field(command, 8) + Field(type, 4) + payload + Terminator();
}

std::vector<QuotePacket> QuotePacketCodec::Cut(std::string* buffer) {
    std::vector<QuotePacket> packets;
    while (buffer->size() >= 4) {
        const size_t at = buffer->find(Terminator());
        if (at == std::string::npos) break;
        // A frame shorter than the 12-byte header is not returned but is still erased below.
        if (at >= 12) {
            packets.push_back({Unpad(buffer->substr(0, 8)), Unpad(buffer->substr(8, 4)), buffer->substr(12, at - 12)});
        }
        buffer->erase(0, at + 4);
    }
    return packets;
}

}  // namespace wqsim
