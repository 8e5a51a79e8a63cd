/*
 * Accepts only the PCM layouts the sound layer plays: mono or stereo, 8- or 16-bit, 1000 to 192000
 * Hz, with consistent block and byte rates.
 */
#include "platform/media/WaveFormat.h"

bool IsPlayablePcm(const WaveFormat& f)
{
    return f.formatTag == WAVE_FORMAT_PCM && (f.channels == 1 || f.channels == 2) &&
           (f.bitsPerSample == 8 || f.bitsPerSample == 16) && f.samplesPerSec >= 1000 &&
           f.samplesPerSec <= 192000 && f.blockAlign == f.channels * f.bitsPerSample / 8 &&
           f.avgBytesPerSec == f.samplesPerSec * f.blockAlign;
}
