#include "marketdata/Crc32.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <random>
#include <vector>

namespace {

// The folded checksum is zlib's for every start, length and earlier
// checksum: the lengths around the block sizes, short ones, long ones.
TEST(Crc32Test, SameChecksumAsZlib)
{
    std::vector<unsigned char> bytes(140000);
    std::mt19937 rng(18);
    for (unsigned char& b : bytes)
        b = static_cast<unsigned char>(rng());
    const std::size_t lengths[] = {0, 1, 15, 16, 17, 63, 64, 65, 79, 80, 127, 128, 129, 1000, 4095, 103000, 139983};
    for (std::size_t offset = 0; offset < 17; ++offset) {
        for (std::size_t length : lengths) {
            for (uLong start : {0ul, 0x9e3779b9ul}) {
                const unsigned char* p = bytes.data() + offset;
                EXPECT_EQ(Crc32(static_cast<std::uint32_t>(start), p, length),
                          static_cast<std::uint32_t>(crc32(start, p, static_cast<uInt>(length))))
                    << "offset " << offset << " length " << length << " start " << start;
            }
        }
    }
}

}  // namespace
