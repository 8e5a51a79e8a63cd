// Wave files of PCM sound: the canonical 44-byte header ("RIFF", "WAVE",
// a 16-byte "fmt " chunk, a "data" chunk) followed by the samples.
#pragma once

#include "platform/media/WaveFormat.h"

#include <cstddef>
#include <string>
#include <vector>

// The whole file image: header and samples.
WQMEDIA_API std::vector<BYTE> BuildWaveFile(const WaveFormat& format, const BYTE* data, std::size_t length);
// Creates or truncates the file (GBK path); false when it cannot be written
// whole or the data does not fit a wave file's 32-bit sizes.
WQMEDIA_API bool WriteWaveFile(const char* gbkPath, const WaveFormat& format, const BYTE* data, std::size_t length);

// Reads a PCM wave file written by any program: chunks other than "fmt " and
// "data" are skipped, a longer "fmt " chunk is accepted, and a "data" chunk
// that claims more than the file holds yields what is there. False for a
// file that is missing or not a PCM wave file.
WQMEDIA_API bool ParseWaveFile(const std::vector<BYTE>& image, WaveFormat& format, std::vector<BYTE>& data);
WQMEDIA_API bool ReadWaveFile(const char* gbkPath, WaveFormat& format, std::vector<BYTE>& data);
