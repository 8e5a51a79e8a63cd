/*
 * Writes and reads wave images with little-endian fields: BuildWaveFile lays down the 44-byte
 * header and copies the samples, WriteWaveFile saves that image, and ReadWaveFile loads a whole
 * file for ParseWaveFile, which walks chunk by chunk to the first "data" chunk after a PCM "fmt "
 * chunk.
 */
#include "platform/media/WaveFile.h"

#include "platform/base/FileSystem.h"

#include <cstdint>
#include <cstdio>
#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>

namespace {

constexpr std::size_t kHeaderSize = 44;

void PutTag(std::vector<BYTE>& out, const char* tag)
{
    out.insert(out.end(), tag, tag + 4);
}

// Low byte first: 16 written with 4 bytes gives 10 00 00 00 in hex.
void PutLe(std::vector<BYTE>& out, std::uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<BYTE>(value >> (8 * i)));
}

// Builds the value from the highest byte down, so the bytes 0x10 0x00 read as 16.
std::uint32_t GetLe(const BYTE* p, int bytes)
{
    std::uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i)
        v = (v << 8) | p[i];
    return v;
}

void PutFormat(std::vector<BYTE>& out, const WaveFormat& f)
{
    PutLe(out, f.formatTag, 2);
    PutLe(out, f.channels, 2);
    PutLe(out, f.samplesPerSec, 4);
    PutLe(out, f.avgBytesPerSec, 4);
    PutLe(out, f.blockAlign, 2);
    PutLe(out, f.bitsPerSample, 2);
}

WaveFormat GetFormat(const BYTE* p)
{
    WaveFormat f;
    f.formatTag = static_cast<WORD>(GetLe(p, 2));
    f.channels = static_cast<WORD>(GetLe(p + 2, 2));
    f.samplesPerSec = GetLe(p + 4, 4);
    f.avgBytesPerSec = GetLe(p + 8, 4);
    f.blockAlign = static_cast<WORD>(GetLe(p + 12, 2));
    f.bitsPerSample = static_cast<WORD>(GetLe(p + 14, 2));
    return f;
}

// The RIFF size field holds 36 + length, so length may be at most 4294967295 - 36.
bool Fits(std::size_t length)
{
    return length <= std::numeric_limits<std::uint32_t>::max() - (kHeaderSize - 8);
}

} // namespace

std::vector<BYTE> BuildWaveFile(const WaveFormat& format, const BYTE* data, std::size_t length)
{
    std::vector<BYTE> out;
    if (!Fits(length))
        return out;
    out.reserve(kHeaderSize + length);
    PutTag(out, "RIFF");
    // Size of everything after this field: the remaining 36 header bytes plus the samples, for
    // example 1036 for 1000 sample bytes.
    PutLe(out, static_cast<std::uint32_t>(36 + length), 4);
    PutTag(out, "WAVE");
    PutTag(out, "fmt ");
    PutLe(out, 16, 4);
    PutFormat(out, format);
    PutTag(out, "data");
    PutLe(out, static_cast<std::uint32_t>(length), 4);
    // data is not read when length is zero, so it may then be null.
    if (length > 0)
        out.insert(out.end(), data, data + length);
    return out;
}

bool WriteWaveFile(const char* gbkPath, const WaveFormat& format, const BYTE* data, std::size_t length)
{
    // Checked here because an oversized length makes BuildWaveFile return an empty image, which
    // would otherwise be written as an empty file.
    if (!Fits(length))
        return false;
    const std::vector<BYTE> image = BuildWaveFile(format, data, length);
    FILE* file = OpenFile(gbkPath, "wb");
    if (!file)
        return false;
    const bool written = std::fwrite(image.data(), 1, image.size(), file) == image.size();
    // A failed close also fails the write, since buffered bytes are flushed there.
    return std::fclose(file) == 0 && written;
}

bool ParseWaveFile(const std::vector<BYTE>& image, WaveFormat& format, std::vector<BYTE>& data)
{
    const std::size_t size = image.size();
    if (size < 12 || std::memcmp(image.data(), "RIFF", 4) != 0 || std::memcmp(image.data() + 8, "WAVE", 4) != 0)
        return false;
    bool haveFormat = false;
    std::size_t at = 12;
    // Each chunk needs its 8-byte tag and size within the image.
    while (at + 8 <= size) {
        const BYTE* chunk = image.data() + at;
        const std::size_t chunkSize = GetLe(chunk + 4, 4);
        const std::size_t body = at + 8;
        const std::size_t available = size - body;
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            if (chunkSize < 16 || available < 16)
                return false;
            format = GetFormat(image.data() + body);
            haveFormat = true;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            // A "data" chunk before "fmt " or in a non-PCM format fails.
            if (!haveFormat || format.formatTag != WAVE_FORMAT_PCM)
                return false;
            const std::size_t length = std::min(chunkSize, available);
            data.assign(image.begin() + static_cast<std::ptrdiff_t>(body),
                        image.begin() + static_cast<std::ptrdiff_t>(body + length));
            return true;
        }
        // Reached only for skipped or "fmt " chunks; one that runs past the end of the image
        // fails.
        if (chunkSize > available)
            return false;
        // For example, chunk size 3 with its body at 20 puts the next chunk at 24.
        at = body + chunkSize + (chunkSize & 1);  // chunks are padded to even sizes
    }
    return false;
}

bool ReadWaveFile(const char* gbkPath, WaveFormat& format, std::vector<BYTE>& data)
{
    const LONGLONG size = GetFileSize(gbkPath);
    // Bounds the allocation to 32-bit sizes; a negative size fails.
    if (size < 0 || size > std::numeric_limits<std::uint32_t>::max())
        return false;
    FILE* file = OpenFile(gbkPath, "rb");
    if (!file)
        return false;
    std::vector<BYTE> image(static_cast<std::size_t>(size));
    const bool read = std::fread(image.data(), 1, image.size(), file) == image.size();
    std::fclose(file);
    return read && ParseWaveFile(image, format, data);
}
