// Tick files from the object store (after inflation): one record a line, and
// the volume growth never negative.
#include <cstdint>

#include "marketdata/TickFileParser.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto quotes = ParseTickFile(reinterpret_cast<const char*>(data), size, 20181203);
    for (const DC_Quote& q : quotes) {
        if (q.CurrentVolume < 0)
            __builtin_trap();
    }
    return 0;
}
