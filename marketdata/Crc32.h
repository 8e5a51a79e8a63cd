// The gzip checksum (CRC-32, as zlib's crc32 computes it) of inflated data.
#pragma once

#include <cstddef>
#include <cstdint>

// crc32(crc, data, length) of zlib: crc is the checksum of the bytes before
// data (0 for none). Where the processor multiplies without carries, blocks
// of 64 bytes are folded at a time, several times faster than zlib's tables.
std::uint32_t Crc32(std::uint32_t crc, const void* data, std::size_t length);
