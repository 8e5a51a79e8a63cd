// Internal: the sound layer's format record in the audio library's terms.
#pragma once

#include "platform/media/WaveFormat.h"

#include <QAudioFormat>

namespace media {

inline QAudioFormat ToAudioFormat(const WaveFormat& format)
{
    QAudioFormat q;
    q.setSampleRate(static_cast<int>(format.samplesPerSec));
    q.setChannelCount(format.channels);
    q.setSampleFormat(format.bitsPerSample == 8 ? QAudioFormat::UInt8 : QAudioFormat::Int16);
    return q;
}

} // namespace media
