// Internal: the sound layer's format record in the sound server's terms.
#pragma once

#include "platform/media/WaveFormat.h"

#include <pulse/sample.h>
#include <pulse/timeval.h>

namespace media {

inline pa_sample_spec ToSampleSpec(const WaveFormat& format)
{
    pa_sample_spec spec;
    spec.format = format.bitsPerSample == 8 ? PA_SAMPLE_U8 : PA_SAMPLE_S16LE;
    spec.rate = format.samplesPerSec;
    spec.channels = static_cast<uint8_t>(format.channels);
    return spec;
}

// Asks the server to hand over or take data in pieces of about this length.
constexpr pa_usec_t kPieceUsec = 50 * PA_USEC_PER_MSEC;

} // namespace media
