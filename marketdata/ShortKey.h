// Hashing and comparing the short keys of the quote path's indexes (contract
// keys, quote-line keys): about a dozen bytes, looked up once or twice for
// every quote line, so both are a few inline instructions without a library
// call. Only the key's own bytes are read (the loads of a short tail overlap).
#pragma once

#include <cstdint>
#include <cstring>
#include <string_view>

namespace shortkey_detail {

inline std::uint64_t Load64(const char* p)
{
    std::uint64_t v;
    std::memcpy(&v, p, sizeof(v));
    return v;
}

inline std::uint64_t Load32(const char* p)
{
    std::uint32_t v;
    std::memcpy(&v, p, sizeof(v));
    return v;
}

inline std::uint64_t Mix(std::uint64_t a, std::uint64_t b)
{
    unsigned __int128 product = static_cast<unsigned __int128>(a) * b;
    return static_cast<std::uint64_t>(product) ^ static_cast<std::uint64_t>(product >> 64);
}

}  // namespace shortkey_detail

// A multiply-fold hash of the key's bytes.
inline std::uint64_t ShortKeyHash(std::string_view key)
{
    using namespace shortkey_detail;
    constexpr std::uint64_t kSeed = 0x9e3779b97f4a7c15ull;
    constexpr std::uint64_t kMultiplier = 0xe7037ed1a0b428dbull;
    const char* p = key.data();
    std::size_t n = key.size();
    std::uint64_t h = kSeed ^ n;
    for (; n > 16; p += 16, n -= 16)
        h = Mix(Load64(p) ^ h, Load64(p + 8) ^ kMultiplier);
    std::uint64_t a = 0;
    std::uint64_t b = 0;
    if (n >= 8) {
        a = Load64(p);
        b = Load64(p + n - 8);
    } else if (n >= 4) {
        a = Load32(p);
        b = Load32(p + n - 4);
    } else if (n > 0) {
        a = static_cast<std::uint64_t>(static_cast<unsigned char>(p[0])) << 16 |
            static_cast<std::uint64_t>(static_cast<unsigned char>(p[n / 2])) << 8 |
            static_cast<unsigned char>(p[n - 1]);
    }
    return Mix(a ^ h, b ^ kMultiplier);
}

// Whether two keys are equal: with equal hashes they almost always are, so
// keys of 8 to 16 bytes are confirmed with two loads each.
inline bool SameShortKey(std::string_view a, std::string_view b)
{
    using namespace shortkey_detail;
    std::size_t n = a.size();
    if (b.size() != n)
        return false;
    if (n >= 8 && n <= 16)
        return ((Load64(a.data()) ^ Load64(b.data())) | (Load64(a.data() + n - 8) ^ Load64(b.data() + n - 8))) == 0;
    return std::memcmp(a.data(), b.data(), n) == 0;
}
