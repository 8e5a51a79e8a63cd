// Day-bar files from the object store (after inflation): every kept bar must
// satisfy the acceptance rules, in strictly rising time.
#include <cstdint>

#include "marketdata/BarFileParser.h"
#include "tests/fuzz/KeptBars.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    TrapUnlessAcceptedBars(ParseDayBarFile(reinterpret_cast<const char*>(data), size));
    return 0;
}
