#include "marketdata/PacketCutter.h"

#include <cstring>
#include <string>

#include "marketdata/QuotePackage.h"

namespace {

// Offset of the first terminator at or after from, or npos. A large packet
// arrives in many chunks; the caller remembers how far it searched so that no
// byte is searched twice.
std::size_t FindTerminator(const char* data, std::size_t size, std::size_t from)
{
    while (from + kPackageTerminatorSize <= size) {
        const void* hit = std::memchr(data + from, kPackageTerminator[0], size - from - (kPackageTerminatorSize - 1));
        if (!hit)
            return std::string::npos;
        std::size_t at = static_cast<const char*>(hit) - data;
        if (std::memcmp(data + at, kPackageTerminator, kPackageTerminatorSize) == 0)
            return at;
        from = at + 1;
    }
    return std::string::npos;
}

}  // namespace

void CPacketCutter::Append(const char* data, std::size_t length)
{
    m_buffer.insert(m_buffer.end(), data, data + length);
}

void CPacketCutter::Cut(std::vector<WQ_Pacakge*>& out)
{
    const char* data = m_buffer.data();
    std::size_t size = m_buffer.size();
    std::size_t scan = m_scanFrom > m_start ? m_scanFrom : m_start;
    while (size - m_start >= kPackageTerminatorSize) {
        std::size_t at = FindTerminator(data, size, scan);
        if (at == std::string::npos) {
            scan = size - (kPackageTerminatorSize - 1);
            break;
        }
        std::size_t frame = at - m_start;
        if (frame >= static_cast<std::size_t>(kPackageHeaderSize)) {
            const char* head = data + m_start;
            auto* packet = new WQ_Pacakge(head + kPackageHeaderSize, static_cast<int>(frame - kPackageHeaderSize),
                                          nullptr, nullptr);
            std::memcpy(packet->Command, head, kPackageCommandSize);
            std::memcpy(packet->Type, head + kPackageCommandSize, kPackageTypeSize);
            out.push_back(packet);
        }
        m_start = at + kPackageTerminatorSize;
        scan = m_start;
    }
    m_scanFrom = scan;
    if (m_start == size) {
        m_buffer.clear();
        m_start = m_scanFrom = 0;
    } else if (m_start > 0 && m_start >= size / 2) {
        // Move the tail down only when it is at most half the buffer, so that
        // the copying stays linear in the bytes received.
        m_buffer.erase(m_buffer.begin(), m_buffer.begin() + m_start);
        m_scanFrom -= m_start;
        m_start = 0;
    }
}

void CPacketCutter::Clear()
{
    m_buffer.clear();
    m_start = m_scanFrom = 0;
}
