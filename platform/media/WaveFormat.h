// The PCM format record of wave recording and playback, laid out as wave
// files store it (16 bytes, little-endian fields).
#pragma once

#include "platform/base/WinTypes.h"

#define WQMEDIA_API __attribute__((visibility("default")))

constexpr WORD WAVE_FORMAT_PCM = 1;

#pragma pack(push, 1)
struct WaveFormat {
    WORD formatTag = WAVE_FORMAT_PCM;
    WORD channels = 0;
    DWORD samplesPerSec = 0;
    DWORD avgBytesPerSec = 0;
    WORD blockAlign = 0;
    WORD bitsPerSample = 0;
};
#pragma pack(pop)
static_assert(sizeof(WaveFormat) == 16);

// A PCM format with the derived fields (block alignment, byte rate) filled.
constexpr WaveFormat PcmWaveFormat(WORD channels, DWORD samplesPerSec, WORD bitsPerSample)
{
    WaveFormat f;
    f.channels = channels;
    f.samplesPerSec = samplesPerSec;
    f.bitsPerSample = bitsPerSample;
    f.blockAlign = static_cast<WORD>(channels * bitsPerSample / 8);
    f.avgBytesPerSec = samplesPerSec * f.blockAlign;
    return f;
}

// PCM that the sound layer can record and play: 1 or 2 channels, 8 or 16
// bits (16 bits signed, 8 bits unsigned), 1000 to 192000 samples a second,
// and derived fields that agree.
WQMEDIA_API bool IsPlayablePcm(const WaveFormat& format);
