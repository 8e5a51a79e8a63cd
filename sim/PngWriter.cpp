/*
 * Draws an avatar as raw RGBA rows: a disc coloured from a hash of the seed, light head and body
 * shapes inside it, and transparent corners. The rows are deflated with zlib and wrapped after the
 * PNG signature in IHDR, IDAT and IEND chunks, each carrying its length and CRC.
 */
#include "PngWriter.h"

#include <zlib.h>

#include <vector>

#include "SeededHash.h"

namespace wqsim {
namespace {

void PutU32(std::string* out, uint32_t v) {
    // Writes big-endian, as PNG lengths, sizes and CRCs require.
    for (int shift = 24; shift >= 0; shift -= 8) *out += static_cast<char>((v >> shift) & 0xFF);
}

void Chunk(std::string* png, const char* type, const std::string& data) {
    PutU32(png, static_cast<uint32_t>(data.size()));
    // The CRC covers the four type bytes and the data, but not the length.
    const std::string body = std::string(type, 4) + data;
    *png += body;
    PutU32(png, static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size()))));
}

}  // namespace

std::string PngWriter::Avatar(uint64_t seed, int size) {
    const uint64_t h = Mix64(seed);
    // Each channel takes a different byte range of the hash and lies in 60..219, so the disc is
    // never black or white.
    const unsigned char r = static_cast<unsigned char>(60 + h % 160);
    const unsigned char g = static_cast<unsigned char>(60 + (h >> 8) % 160);
    const unsigned char b = static_cast<unsigned char>(60 + (h >> 16) % 160);
    std::string raw;
    // c is both the centre and the disc's radius; for size 64, c is 31.5.
    const double c = (size - 1) / 2.0;
    for (int y = 0; y < size; ++y) {
        raw += '\0';  // no filter
        for (int x = 0; x < size; ++x) {
            const double dx = x - c, dy = y - c;
            const bool inside = dx * dx + dy * dy <= c * c;
            // The head is a circle of radius about 0.35c whose centre sits a quarter radius above
            // the middle of the disc.
            const bool head = dx * dx + (dy + c * 0.25) * (dy + c * 0.25) <= c * c * 0.12;
            // The body is a circle of radius 0.6c centred 0.75c below the middle, with everything
            // above 0.15c cut off so it does not merge with the head.
            const bool body = dy > c * 0.15 && dx * dx + (dy - c * 0.75) * (dy - c * 0.75) <= c * c * 0.36;
            const unsigned char shade = (head || body) ? 255 : 0;
            raw += static_cast<char>(inside ? (shade ? 240 : r) : 0);
            raw += static_cast<char>(inside ? (shade ? 240 : g) : 0);
            raw += static_cast<char>(inside ? (shade ? 240 : b) : 0);
            raw += static_cast<char>(inside ? 255 : 0);
        }
    }
    std::vector<Bytef> packed(compressBound(static_cast<uLong>(raw.size())));
    uLongf packedLen = static_cast<uLongf>(packed.size());
    // Level 9 gives a zlib stream, the form IDAT carries.
    compress2(packed.data(), &packedLen, reinterpret_cast<const Bytef*>(raw.data()), static_cast<uLong>(raw.size()), 9);

    std::string png("\x89PNG\r\n\x1a\n", 8);
    std::string ihdr;
    PutU32(&ihdr, static_cast<uint32_t>(size));
    PutU32(&ihdr, static_cast<uint32_t>(size));
    ihdr += std::string("\x08\x06\x00\x00\x00", 5);  // 8-bit RGBA, no interlace
    Chunk(&png, "IHDR", ihdr);
    Chunk(&png, "IDAT", std::string(reinterpret_cast<char*>(packed.data()), packedLen));
    Chunk(&png, "IEND", "");
    return png;
}

}  // namespace wqsim
