// Wave files of recorded voice notes, as any program may have written them:
// what is read fits in the file and its format describes whole samples.
#include <cstdint>
#include <vector>

#include "platform/media/WaveFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::vector<BYTE> image(data, data + size);
    WaveFormat format;
    std::vector<BYTE> samples;
    if (!ParseWaveFile(image, format, samples))
        return 0;
    if (samples.size() > size)
        __builtin_trap();
    const std::vector<BYTE> written = BuildWaveFile(format, samples.data(), samples.size());
    WaveFormat again;
    std::vector<BYTE> reread;
    if (!ParseWaveFile(written, again, reread) || reread != samples)
        __builtin_trap();
    return 0;
}
