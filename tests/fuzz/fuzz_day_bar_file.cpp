// Day-bar files from the object store (after inflation): every kept bar must
// satisfy the acceptance rules, in strictly rising time.
#include <cstdint>

#include "marketdata/BarFileParser.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto bars = ParseDayBarFile(reinterpret_cast<const char*>(data), size);
    for (std::size_t i = 0; i < bars.size(); ++i) {
        if (bars[i].Time <= 0 || bars[i].Volume <= 0 || !(bars[i].High > 1e-5f) || !(bars[i].Low > 1e-6f))
            __builtin_trap();
        if (i && bars[i].Time <= bars[i - 1].Time)
            __builtin_trap();
    }
    return 0;
}
