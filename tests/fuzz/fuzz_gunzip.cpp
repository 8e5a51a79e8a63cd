// Inflation of compressed payloads from the quote server, the object store and
// the web service.
#include <cstdint>

#include "marketdata/Gunzip.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    GunzipBuffer out;
    Gunzip(data, static_cast<unsigned>(size), &out);
    if (out.Data) {
        if (out.Data[out.Length] != '\0')
            __builtin_trap();
        delete[] out.Data;
    } else if (out.Length != 0) {
        __builtin_trap();
    }
    return 0;
}
