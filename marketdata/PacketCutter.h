// Cuts the quote server's byte stream into packets. Bytes arrive in chunks of
// any size; a packet is complete once its terminator has arrived.
#pragma once

#include <cstddef>
#include <vector>

class WQ_Pacakge;

class CPacketCutter {
public:
    // A peer that sends this much without a terminator is not speaking the
    // protocol; the connection gives up on it instead of growing without end.
    static constexpr std::size_t kDefaultLimit = 32u << 20;

    explicit CPacketCutter(std::size_t limit = kDefaultLimit) : m_limit(limit) {}

    void Append(const char* data, std::size_t length);
    // Moves every complete packet, in stream order, to the end of out (the
    // caller owns them). A frame whose terminator comes before a full header
    // is dropped, and cutting goes on with the bytes behind it.
    void Cut(std::vector<WQ_Pacakge*>& out);
    // Bytes waiting for their terminator.
    std::size_t Pending() const { return m_buffer.size() - m_start; }
    bool OverLimit() const { return Pending() > m_limit; }
    void SetLimit(std::size_t limit) { m_limit = limit; }
    void Clear();

private:
    std::vector<char> m_buffer;
    std::size_t m_start = 0;     // first byte not yet cut
    std::size_t m_scanFrom = 0;  // no terminator begins before this offset
    std::size_t m_limit;
};
