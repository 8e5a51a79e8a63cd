// Base64 decoding of texts from the web service.
#include <cstdint>
#include <string>
#include <vector>

#include "common/Base64.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<unsigned char> decoded;
    Base64Decode(text, decoded);
    if (decoded.size() > size)
        __builtin_trap();
    // Whatever decodes must survive a round trip.
    std::string again = Base64Encode(decoded.data(), decoded.size());
    std::vector<unsigned char> twice;
    Base64Decode(again, twice);
    if (twice != decoded)
        __builtin_trap();
    return 0;
}
