// Cutting the quote server's byte stream into packets: the input is split into
// chunks of sizes taken from its own bytes; every packet that comes out must
// be a header plus a payload free of the terminator, and no byte may be cut
// twice or lost beyond the frames the cutter drops.
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "marketdata/PacketCutter.h"
#include "marketdata/QuotePackage.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    CPacketCutter cutter(1 << 16);
    std::vector<WQ_Pacakge*> packets;
    std::size_t at = 0;
    std::size_t cutBytes = 0;
    while (at < size) {
        std::size_t chunk = 1 + data[at] % 64;
        if (chunk > size - at)
            chunk = size - at;
        cutter.Append(reinterpret_cast<const char*>(data + at), chunk);
        at += chunk;
        cutter.Cut(packets);
        for (WQ_Pacakge* p : packets) {
            std::unique_ptr<WQ_Pacakge> owned(p);
            if (p->Length < 0 || (p->Length > 0 && !p->Payload))
                __builtin_trap();
            for (int i = 0; i + kPackageTerminatorSize <= p->Length; ++i) {
                if (std::memcmp(p->Payload + i, kPackageTerminator, kPackageTerminatorSize) == 0)
                    __builtin_trap();
            }
            cutBytes += kPackageHeaderSize + p->Length + kPackageTerminatorSize;
        }
        packets.clear();
        if (cutBytes + cutter.Pending() > at)
            __builtin_trap();
    }
    return 0;
}
