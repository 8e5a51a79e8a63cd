// Stateless seeded randomness: every generated number is a hash of the seed and
// of where it is used (contract, day, slot), so any part of the market can be
// rebuilt on its own and always comes out the same.
#pragma once

#include <cstdint>
#include <string>

namespace wqsim {

inline uint64_t Mix64(uint64_t x) {
    x += 0x9E3779B97F4A7C15ULL;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ULL;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBULL;
    return x ^ (x >> 31);
}

inline uint64_t HashOf(uint64_t a, uint64_t b, uint64_t c = 0, uint64_t d = 0) {
    return Mix64(Mix64(Mix64(Mix64(a) ^ b) ^ c) ^ d);
}

inline uint64_t HashText(const std::string& text) {
    uint64_t h = 1469598103934665603ULL;
    for (unsigned char c : text) h = (h ^ c) * 1099511628211ULL;
    return h;
}

// Uniform in [0, 1).
inline double UnitOf(uint64_t h) { return static_cast<double>(h >> 11) * (1.0 / 9007199254740992.0); }

// Roughly standard normal: the sum of four uniform 16-bit parts, centred and scaled.
inline double NormalOf(uint64_t h) {
    double sum = 0;
    for (int i = 0; i < 4; ++i) sum += static_cast<double>((h >> (16 * i)) & 0xFFFF) / 65536.0;
    return (sum - 2.0) * 1.7320508;
}

}  // namespace wqsim
